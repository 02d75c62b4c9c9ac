/*
 * Builds the account list and the single-account record window on the shared list and record
 * bases, giving them their settings, editors and user-specific hooks. The list opens the record
 * window modally with the chosen key. The record window fills its editors from the current row,
 * gathers them into a users::UserRecord, and lets NormaliseUser upper-case, trim and check it. It
 * writes the normalised text back into the editors and hands the record to InsertUser or
 * UpdateUser. passwordTyped_ tells whether the password editor changed since the account was
 * shown, so an untouched password is left out of an update.
 */
#include "core/UUsers.h"

#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

using namespace users;

namespace {

// Both windows name the same rights item, so one right governs the list and the record window
// alike.
const QString RightsItem = QStringLiteral("mnUsers");
// Stands for a stored password, whatever its length.
const QString HiddenPassword = QStringLiteral("°°°°°°");

ListSettings listUsersSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListUsers");
    s.caption = QStringLiteral("Utilisateurs");
    s.keepsPosition = false;
    s.gridName = QStringLiteral("grdUsers");
    s.select = QStringLiteral("SELECT * FROM T_USERS");
    // The record window's rowsSql orders by the same NOM, PRENOM.
    s.order = QStringLiteral("NOM, PRENOM");
    s.keyField = QStringLiteral("ID_USER");
    // No sorting by a click on a column title.
    s.columns = {ListColumn(QStringLiteral("NOM"), QStringLiteral("Nom"), 180).lookup(),
                 ListColumn(QStringLiteral("PRENOM"), QStringLiteral("Prénom"), 180).lookup(),
                 ListColumn(QStringLiteral("USER_ID"), QString(), 110).lookup()};
    s.showYear = false;
    s.shading = true;
    s.rightsItem = RightsItem;
    s.openButtonName = QStringLiteral("btnModif");
    s.menuCaption = QStringLiteral("&Menu...");
    // Deleting needs the write right and at least one row; UserDeletion then refuses the
    // supervisor's account and a number that two rows share.
    s.deleteEnabled = DeleteEnabled::WithRightAndRows;
    s.deletion = UserDeletion();
    s.firstRowAfterDelete = true;
    return s;
}

RecordSettings usersSettings()
{
    RecordSettings s;
    s.name = QStringLiteral("frmUsers");
    s.caption = QStringLiteral("Fiche Utilisateur");
    s.rowsSql = QStringLiteral("SELECT * FROM T_USERS ORDER BY NOM, PRENOM");
    s.keyField = QStringLiteral("ID_USER");
    s.generator = QStringLiteral("GEN_ID_USERS");
    s.rightsItem = RightsItem;
    s.rightDisablesButtons = true;
    s.closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?");
    s.deletion = UserDeletion();
    s.noRecordAfterDelete = true;
    s.barGradient = true;
    s.buttonAccelerators = true;
    return s;
}

// Warns, then puts the focus on the editor at fault so the operator can correct it at once.
void refuse(const QString& message, QWidget* field)
{
    ShowMessageBox(message, MsgKind::Warning, mbOK);
    field->setFocus();
}

} // namespace

TfrmListUsers::TfrmListUsers(QWidget* parent)
    : TListBase(listUsersSettings(), parent)
{
    // Refuses before any widget is built when the operator is neither the supervisor nor an
    // administrator.
    RequireAccountManager();
    button(QStringLiteral("btnModif"))->setText(QStringLiteral("Ajouter/Modifier"));
    QPalette palette = grid()->palette();
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    grid()->setPalette(palette);
}

// With no rows the key means nothing, so -1 opens the record window on no account; otherwise it
// shows the chosen one. exec blocks until the record window closes.
void TfrmListUsers::openRecord(int key)
{
    if (!writeRight())
        DenyWrite();
    TfrmUsers record(this);
    record.IdUser = rowCount() > 0 ? key : -1;
    record.exec();
}

// Returns an empty string whatever the count.
QString TfrmListUsers::countText(int /*count*/) const
{
    return {};
}

TfrmUsers::TfrmUsers(QWidget* parent)
    : TRecordBase(usersSettings(), parent)
{
    RequireAccountManager();
    auto* form = new QFormLayout(mainPanel());
    edNom = AddTextEdit(form, QStringLiteral("edNom"), QStringLiteral("Nom : "), 40, TextCase::Upper);
    edPrenom = AddTextEdit(form, QStringLiteral("edPrenom"), QStringLiteral("Prénom : "), 40, TextCase::Upper);
    // The code and password editors are capped at CodeLength and PasswordLength, the bounds that
    // IsValidLoginCode and MatchAccount check.
    edUser = AddTextEdit(form, QStringLiteral("edUser"), QStringLiteral("Code Utilisat. : "), CodeLength, TextCase::Upper);
    edPW = AddTextEdit(form, QStringLiteral("edPW"), QStringLiteral("Mot de passe : "), PasswordLength, TextCase::Upper);
    edPW->setToolTip(QStringLiteral("(Max. 10 car)"));
    // Any change sets the mark, clearing included. clear() in showRecord and clearEditors fires it
    // too, which is why both reset the flag only after clearing.
    connect(edPW, &QLineEdit::textChanged, this, [this] { passwordTyped_ = true; });
    cmbTypeUser = new QComboBox;
    cmbTypeUser->setObjectName(QStringLiteral("cmbTypeUser"));
    // Index 0 is MANAGER and 1 SIMPLE USER. The index is stored as TYPE_USER, and 0 is the type
    // that setRights turns into supervisor or administrator rights.
    cmbTypeUser->addItems({QStringLiteral("MANAGER"), QStringLiteral("SIMPLE USER")});
    form->addRow(QStringLiteral("Type : "), cmbTypeUser);
    chkBloqued = new QCheckBox(QStringLiteral("Bloquer"));
    chkBloqued->setObjectName(QStringLiteral("chkBloqued"));
    form->addRow(QString(), chkBloqued);
    // Here the popup menu comes with the right mouse button, not with "Menu".
    disconnect(button(QStringLiteral("btnMenu")), &QToolButton::clicked, nullptr, nullptr);
}

void TfrmUsers::contextMenuEvent(QContextMenuEvent* event)
{
    // Opens the base's popup menu at the mouse position; btnMenu no longer does.
    popupMenu()->popup(event->globalPos());
}

void TfrmUsers::showRecord()
{
    edNom->setText(value(QStringLiteral("NOM")).asString().trimmed());
    edPrenom->setText(value(QStringLiteral("PRENOM")).asString().trimmed());
    edUser->setText(value(QStringLiteral("USER_ID")).asString().trimmed());
    // The stored password never reaches the screen: the editor stays empty, and tells only
    // whether there is one.
    edPW->clear();
    // A blank or null PW gives no placeholder, so an empty editor without one means the account
    // has no password.
    edPW->setPlaceholderText(value(QStringLiteral("PW")).asString().trimmed().isEmpty() ? QString() : HiddenPassword);
    passwordTyped_ = false;
    // TYPE_USER is used directly as the combo index.
    cmbTypeUser->setCurrentIndex(static_cast<int>(value(QStringLiteral("TYPE_USER")).asInteger()));
    chkBloqued->setChecked(value(QStringLiteral("IS_BLOQUED")).asInteger() == 1);
    // Of the supervisor's account only the names may be changed here.
    setSupervisorFieldsEnabled(!IsSupervisorCode(value(QStringLiteral("USER_ID")).asString()));
}

void TfrmUsers::setSupervisorFieldsEnabled(bool enabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{edUser, edPW, cmbTypeUser, chkBloqued})
        field->setEnabled(enabled);
}

void TfrmUsers::clearEditors()
{
    for (QLineEdit* edit : {edNom, edPrenom, edUser, edPW})
        edit->clear();
    edPW->setPlaceholderText(QString());
    passwordTyped_ = false;
    // With -1 no type is chosen; NormaliseUser reports MissingType unless the operator picks one.
    cmbTypeUser->setCurrentIndex(-1);
    chkBloqued->setChecked(false);
    // The editors a supervisor's record disabled take the colour of the mode they come back in.
    setSupervisorFieldsEnabled(true);
    ColorEditors(mainPanel(), EditMode() != QLatin1Char('B'));
}

void TfrmUsers::focusForNew()
{
    edNom->setFocus();
}

void TfrmUsers::focusForEdit()
{
    edNom->setFocus();
}

UserRecord TfrmUsers::editedRecord(int key) const
{
    UserRecord r;
    r.idUser = key;
    r.nom = edNom->text();
    r.prenom = edPrenom->text();
    r.userId = edUser->text();
    // A new account takes what was typed, even nothing; an existing one keeps its password
    // unless a new one was typed.
    if (passwordTyped_ || EditMode() == QLatin1Char('I'))
        r.pw = edPW->text();
    // currentIndex is -1 when no type is chosen.
    r.typeUser = cmbTypeUser->currentIndex();
    r.bloqued = chkBloqued->isChecked();
    return r;
}

bool TfrmUsers::checkRecord()
{
    // NormaliseUser changes r in place. The editors then receive the upper-cased, trimmed text
    // even when a check fails, so the operator sees what would be stored.
    UserRecord r = editedRecord(IdUser);
    const UserCheck check = NormaliseUser(DM->MAIN_DB, r, EditMode());
    edNom->setText(r.nom);
    edPrenom->setText(r.prenom);
    edUser->setText(r.userId);
    // A normalised password is shown again and stays marked as typed, so editedRecord passes it on
    // to the insert or update.
    if (r.pw) {
        edPW->setText(*r.pw);
        passwordTyped_ = true;
    }
    switch (check) {
    case UserCheck::MissingName:
        refuse(QStringLiteral("Le Nom de l'utilisateur est manquant !"), edNom);
        return false;
    case UserCheck::MissingCode:
        refuse(QStringLiteral("Le Code Utilisateur est manquant !"), edUser);
        return false;
    case UserCheck::InvalidCode:
        refuse(QStringLiteral("Le Code Utilisateur ne peut contenir que les lettres A à Z, les chiffres 0 à 9 et _ !"), edUser);
        return false;
    case UserCheck::SupervisorAccount:
        DenyWrite();
    case UserCheck::CodeExists:
        refuse(QStringLiteral("Ce Code Utilisateur existe déjà !"), edUser);
        return false;
    case UserCheck::MissingType:
        refuse(QStringLiteral("Le type d'Utilisateur est manquant !"), cmbTypeUser);
        return false;
    case UserCheck::Ok:
        return true;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

void TfrmUsers::insertRecord(int key)
{
    // InsertUser checks the supervisor's code and an already used number again at write time,
    // whatever checkRecord found.
    InsertUser(DM->MAIN_DB, editedRecord(key));
}

void TfrmUsers::updateRecord(int key)
{
    // UpdateUser also refuses a number that two rows share, and it checks the supervisor's account
    // again.
    UpdateUser(DM->MAIN_DB, editedRecord(key));
}

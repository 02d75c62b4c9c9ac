/*
 * Edits one supplier: its name, activity, address, wilaya, telephone and fax, with its key shown
 * read-only. The record base moves through the FFR rows in name order. showRecord fills the
 * editors from the current row, and checkRecord normalises a SupplierRecord built from the editors
 * and refuses it when the name or wilaya is missing. insertRecord and updateRecord rebuild that
 * record from the editors and write it. The previous and next buttons step through the loaded rows
 * with moveBy, and the wilaya button opens the wilaya list, then rereads the wilaya combo while
 * keeping the current choice.
 */
#include "refdata/UFour.h"

#include "core/Action.h"
#include "core/ComboKeys.h"
#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/Suppliers.h"
#include "refdata/UWilaya.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace refdata;

namespace {

// Settings for the record base. The deletion rules come from SupplierDeletion, and the edit button
// is named btnModif.
RecordSettings fourSettings()
{
    RecordSettings s;
    s.name = QStringLiteral("frmFour");
    s.caption = QStringLiteral("Fiche Fournisseur");
    s.rowsSql = QStringLiteral("SELECT * FROM FFR ORDER BY NOM");
    s.keyField = QStringLiteral("ID_FOUR");
    s.generator = QStringLiteral("GEN_ID_TABLE");
    s.closeStyle = CloseStyle::SaveAndStay;
    s.rereadAfterRefusal = true;
    s.showYear = true;
    s.showModeText = false;
    s.userIsDbAccount = true;
    s.editButtonName = QStringLiteral("btnModif");
    s.menuCaption = QStringLiteral("&Menu...");
    s.shortcuts = false;
    s.deletion = SupplierDeletion();
    return s;
}

} // namespace

TfrmFour::TfrmFour(QWidget* parent)
    : TRecordBase(fourSettings(), parent)
{
    auto* form = new QFormLayout(mainPanel());
    edCode = AddTextEdit(form, QStringLiteral("edCode"), QStringLiteral("Code : "), 10, TextCase::AsTyped);
    // The code is the key ID_FOUR; only showRecord fills it and clearEditors empties it.
    edCode->setReadOnly(true);
    edRS = AddTextEdit(form, QStringLiteral("edRS"), QStringLiteral("Nom/R.Soc.: "), ffr::NomLength, TextCase::Upper);
    edActivite = AddTextEdit(form, QStringLiteral("edActivite"), QStringLiteral("Activité : "), ffr::ActiviteLength, TextCase::AsTyped);
    edAdr = AddTextEdit(form, QStringLiteral("edAdr"), QStringLiteral("Adresse : "), ffr::AdrLength, TextCase::AsTyped);
    auto* wilRow = new QHBoxLayout;
    cmbWil = new QComboBox;
    cmbWil->setObjectName(QStringLiteral("cmbWil"));
    btnWil = new QToolButton;
    btnWil->setObjectName(QStringLiteral("btnWil"));
    btnWil->setText(QStringLiteral("..."));
    wilRow->addWidget(cmbWil, 1);
    wilRow->addWidget(btnWil);
    form->addRow(QStringLiteral("Wilaya : "), wilRow);
    edTel = AddTextEdit(form, QStringLiteral("edTel"), QStringLiteral("Téléphone : "), ffr::TelLength, TextCase::AsTyped);
    edFax = AddTextEdit(form, QStringLiteral("edFax"), QStringLiteral("Fax : "), ffr::FaxLength, TextCase::AsTyped);
    connect(btnWil, &QToolButton::clicked, this, &TfrmFour::btnWilClick);

    // Builds a tool button that takes no focus and inserts it at the given place in the base's
    // button bar, so a click leaves the keyboard focus in the editor being used.
    const auto addMove = [this](const char* name, const QString& text, const QString& hint, int position) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);
        buttonBar()->insertWidget(position, button);
        return button;
    };
    // Positions 0 and 1 put the previous button, then the next button, before the base's own
    // buttons.
    btnPrior = addMove("btnPrior", QStringLiteral("<"), QStringLiteral("Fournisseur précédent"), 0);
    btnNext = addMove("btnNext", QStringLiteral(">"), QStringLiteral("Fournisseur suivant"), 1);
    connect(btnPrior, &QToolButton::clicked, this, &TfrmFour::btnPriorClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmFour::btnNextClick);
    button(QStringLiteral("btnAdd"))->setToolTip(QStringLiteral("Ajouter un nouveau fournisseur"));
    // An entry without an action of its own: shown, but disabled.
    auto* find = new QAction(QStringLiteral("Chercher"), this);
    find->setObjectName(QStringLiteral("actFind"));
    find->setEnabled(false);
    // The entry goes just above the close entry in the popup menu.
    popupMenu()->insertAction(action(QStringLiteral("actClose")), find);
    RunAction([this] { readWilayas(); });
}

void TfrmFour::readWilayas()
{
    FillKeyedCombo(*cmbWil, QStringLiteral("SELECT * FROM T_WIL ORDER BY LIBELLE"), QStringLiteral("ID_WIL"),
                   QStringLiteral("LIBELLE"));
}

void TfrmFour::showRecord()
{
    edCode->setText(value(QStringLiteral("ID_FOUR")).asString());
    edRS->setText(value(QStringLiteral("NOM")).asString());
    edActivite->setText(value(QStringLiteral("ACTIVITE")).asString());
    edAdr->setText(value(QStringLiteral("ADR")).asString());
    const db::Field wil = value(QStringLiteral("ID_WIL"));
    // A null wilaya becomes -1, which leaves the combo with no choice.
    SelectKey(*cmbWil, wil.isNull() ? -1 : static_cast<int>(wil.asInteger()));
    edTel->setText(value(QStringLiteral("TEL")).asString());
    edFax->setText(value(QStringLiteral("FAX")).asString());
}

void TfrmFour::clearEditors()
{
    // The code is cleared along with the editable fields.
    for (QLineEdit* edit : {edCode, edRS, edActivite, edAdr, edTel, edFax})
        edit->clear();
    cmbWil->setCurrentIndex(-1);
}

void TfrmFour::focusForNew()
{
    edRS->setFocus();
}

namespace {

// Reads every editor into a SupplierRecord under the given key; idWil is the key that SelectedKey
// reads from the wilaya combo.
SupplierRecord recordOf(const TfrmFour& w, int key)
{
    SupplierRecord r;
    r.idFour = key;
    r.nom = w.edRS->text();
    r.activite = w.edActivite->text();
    r.adr = w.edAdr->text();
    r.idWil = SelectedKey(*w.cmbWil);
    r.tel = w.edTel->text();
    r.fax = w.edFax->text();
    return r;
}

} // namespace

bool TfrmFour::checkRecord()
{
    // The record is built with the window's current key.
    SupplierRecord r = recordOf(*this, IdFour);
    const SupplierCheck check = NormaliseSupplier(r);
    // The normalised name is shown before any refusal; the other normalised fields are written
    // back only once the check passes.
    edRS->setText(r.nom);
    switch (check) {
    case SupplierCheck::MissingName:
        // A missing name brings up a warning box, while a missing wilaya brings up only an
        // information message.
        ShowMessageBox(SupplierCheckMessage(check), MsgKind::Warning, mbOK);
        edRS->setFocus();
        return false;
    case SupplierCheck::MissingWilaya:
        ShowInfo(SupplierCheckMessage(check));
        cmbWil->setFocus();
        return false;
    case SupplierCheck::Ok:
        break;
    }
    edActivite->setText(r.activite);
    edAdr->setText(r.adr);
    edTel->setText(r.tel);
    edFax->setText(r.fax);
    return true;
}

void TfrmFour::insertRecord(int key)
{
    // The record is read again from the editors, so it holds the text that checkRecord wrote back.
    InsertSupplier(DM->MAIN_DB, recordOf(*this, key));
}

void TfrmFour::updateRecord(int key)
{
    UpdateSupplier(DM->MAIN_DB, recordOf(*this, key));
}

void TfrmFour::moveBy(int step)
{
    // A change under way is dropped without a question.
    const int row = rows().recNo() + step;
    RunAction([this, row] {
        if (row >= 0 && row < rows().recordCount())
            showRow(row);
        else
            showRow(rows().recNo());
    });
}

void TfrmFour::btnPriorClick()
{
    moveBy(-1);
}

void TfrmFour::btnNextClick()
{
    moveBy(1);
}

void TfrmFour::btnWilClick()
{
    RunAction([this] {
        {
            // The inner block closes the wilaya list window before the combo is read again.
            TfrmListWilaya list(this);
            list.exec();
        }
        // A wilaya just created can be chosen; the supplier's choice stays.
        const int chosen = SelectedKey(*cmbWil);
        // The key that was chosen before the refill is selected again after it.
        readWilayas();
        SelectKey(*cmbWil, chosen);
    });
}

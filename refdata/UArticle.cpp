/*
 * Builds the article record window on TRecordBase. The settings give its table, key generator and
 * deletion rule. The overrides show a row in the editors, clear them, check a save and write it
 * through the refdata article functions. Both the check and the writes read the editors through
 * recordOf. The family combo is filled from T_FAM at construction and again after the family
 * window closes. A find action looks an article up by its numeric code.
 */
#include "refdata/UArticle.h"

#include "controls/NumEdit.h"
#include "core/Action.h"
#include "core/ComboKeys.h"
#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/Articles.h"
#include "refdata/UFam.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace refdata;

namespace {

// Keys of new articles come from GEN_ID_ART. Deleting uses the shared ArticleDeletion rule, so the
// list and this window refuse the same articles.
RecordSettings articleSettings()
{
    RecordSettings s;
    s.name = QStringLiteral("frmArticle");
    s.caption = QStringLiteral("Fiche Article");
    s.rowsSql = QStringLiteral("SELECT * FROM FART");
    s.keyField = QStringLiteral("ID_ART");
    s.generator = QStringLiteral("GEN_ID_ART");
    s.closeStyle = CloseStyle::SaveAndStay;
    s.rereadAfterRefusal = true;
    s.keepsPosition = true;
    s.showYear = true;
    s.showModeText = false;
    s.editButtonName = QStringLiteral("btnModif");
    s.menuCaption = QStringLiteral("&Menu...");
    s.newShortcut = QKeySequence(Qt::CTRL | Qt::Key_Insert);
    s.deletion = ArticleDeletion();
    return s;
}

} // namespace

TfrmArticle::TfrmArticle(QWidget* parent)
    : TRecordBase(articleSettings(), parent)
{
    auto* form = new QFormLayout(mainPanel());
    auto* famRow = new QHBoxLayout;
    cmbFamille = new QComboBox;
    cmbFamille->setObjectName(QStringLiteral("cmbFamille"));
    btnFam = new QToolButton;
    btnFam->setObjectName(QStringLiteral("btnFam"));
    btnFam->setText(QStringLiteral("..."));
    famRow->addWidget(cmbFamille, 1);
    famRow->addWidget(btnFam);
    form->addRow(QStringLiteral("Famille : "), famRow);
    edDesig = AddTextEdit(form, QStringLiteral("edDesig"), QStringLiteral("Désignation : "), fart::DesigLength,
                          TextCase::AsTyped);
    edUM = AddTextEdit(form, QStringLiteral("edUM"), QStringLiteral("U. de mesure : "), fart::UmLength, TextCase::Upper);
    edPxVente = new TNumEdit;
    edPxVente->setObjectName(QStringLiteral("edPxVente"));
    edPxVente->SetNumberFormat(TNumberFormat::Thousands);
    edPxVente->SetDecimals(2);
    form->addRow(QStringLiteral("Px Vente : "), edPxVente);
    // The filter catches Return and Enter in these two widgets; see eventFilter.
    cmbFamille->installEventFilter(this);
    edUM->installEventFilter(this);
    connect(btnFam, &QToolButton::clicked, this, &TfrmArticle::btnFamClick);

    QAction* post = action(QStringLiteral("actPost"));
    // The family button copies actPost's state now and follows its changes, so it works only while
    // actPost is enabled.
    btnFam->setEnabled(post->isEnabled());
    connect(post, &QAction::enabledChanged, btnFam, &QToolButton::setEnabled);

    auto* find = new QAction(QStringLiteral("Chercher un article"), this);
    find->setObjectName(QStringLiteral("actFind"));
    // The find entry goes just before Close in the popup menu, and its button just before the menu
    // button in the bar.
    popupMenu()->insertAction(action(QStringLiteral("actClose")), find);
    btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("Chercher"));
    btnFind->setFocusPolicy(Qt::NoFocus);
    buttonBar()->insertWidget(buttonBar()->indexOf(button(QStringLiteral("btnMenu"))), btnFind);
    // The button triggers the action and follows its enabled state, so showRecord and clearEditors
    // switch both.
    connect(btnFind, &QToolButton::clicked, find, &QAction::trigger);
    connect(find, &QAction::enabledChanged, btnFind, &QToolButton::setEnabled);
    connect(find, &QAction::triggered, this, &TfrmArticle::btnFindClick);
    // The action is also added to the window itself so its Ctrl+F4 shortcut reaches it.
    action(QStringLiteral("actClose"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    addAction(action(QStringLiteral("actClose")));
    button(QStringLiteral("btnAdd"))->setToolTip(QStringLiteral("Ajouter un nouvel article"));
    button(QStringLiteral("btnDelete"))->setToolTip(QStringLiteral("Supprimer l'article"));
    action(QStringLiteral("actDelete"))->setText(QStringLiteral("Supprimer l'article"));
    // The families are read once the editors exist, so showRecord can select a row's family.
    RunAction([this] { readFamilies(); });
}

void TfrmArticle::readFamilies()
{
    FillKeyedCombo(*cmbFamille, QStringLiteral("SELECT ID_FAM, LIBELLE FROM T_FAM ORDER BY LIBELLE"),
                   QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"));
}

void TfrmArticle::showRecord()
{
    edDesig->setText(value(QStringLiteral("DESIG")).asString());
    SelectKey(*cmbFamille, static_cast<int>(value(QStringLiteral("ID_FAM")).asInteger()));
    edUM->setText(value(QStringLiteral("UM")).asString());
    edPxVente->SetAsCurrency(value(QStringLiteral("P_VENTE")).asMoney());
    action(QStringLiteral("actFind"))->setEnabled(true);
}

void TfrmArticle::clearEditors()
{
    cmbFamille->setCurrentIndex(-1);
    edDesig->clear();
    // A new article proposes the unit "U"; with no article at all the unit stays empty.
    edUM->setText(EditMode() == QLatin1Char('I') ? QStringLiteral("U") : QString());
    edPxVente->SetAsCurrency(Money());
    action(QStringLiteral("actFind"))->setEnabled(hasRecord());
}

void TfrmArticle::focusForNew()
{
    cmbFamille->setFocus();
}

namespace {

// Builds the record from the editors as they stand. checkRecord catches a NumberConversionError
// from this read and puts focus on the price.
ArticleRecord recordOf(const TfrmArticle& w, int key)
{
    ArticleRecord r;
    r.idArt = key;
    r.idFam = SelectedKey(*w.cmbFamille);
    r.desig = w.edDesig->text();
    r.um = w.edUM->text();
    r.pVente = w.edPxVente->GetAsCurrency();
    return r;
}

} // namespace

bool TfrmArticle::checkRecord()
{
    ArticleRecord r;
    try {
        r = recordOf(*this, IdArt);
    } catch (const NumberConversionError& e) {
        ShowInfo(e.text());
        edPxVente->setFocus();
        return false;
    }
    // The normalised texts go back into the editors before any refusal, so the operator sees the
    // saved form. insertRecord and updateRecord read the editors again without normalising.
    const ArticleCheck check = NormaliseArticle(r);
    edDesig->setText(r.desig);
    edUM->setText(r.um);
    switch (check) {
    case ArticleCheck::MissingFamily:
        ShowInfo(ArticleCheckMessage(check));
        cmbFamille->setFocus();
        return false;
    case ArticleCheck::MissingDesignation:
        ShowInfo(ArticleCheckMessage(check));
        edDesig->setFocus();
        return false;
    case ArticleCheck::Ok:
        break;
    }
    // A duplicate designation is only a question: Yes lets the save go on, and any other answer
    // refuses it with focus on the designation.
    if (DesignationTakenByAnother(DM->MAIN_DB, IdArt, r.desig)
        && ShowMessageBox(QStringLiteral("La désignation existe déja ! Veuillez vérifier SVP.\rContinuer ?"),
                          MsgKind::Confirmation, mbYes | mbNo) != mrYes) {
        edDesig->setFocus();
        return false;
    }
    return true;
}

void TfrmArticle::insertRecord(int key)
{
    InsertArticle(DM->MAIN_DB, recordOf(*this, key));
}

void TfrmArticle::updateRecord(int key)
{
    UpdateArticle(DM->MAIN_DB, recordOf(*this, key));
}

bool TfrmArticle::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the family combo or the unit editor is consumed and puts focus on the
    // family combo; every other event goes to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == cmbFamille || watched == edUM)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmbFamille->setFocus();
            return true;
        }
    }
    return TRecordBase::eventFilter(watched, event);
}

void TfrmArticle::btnFamClick()
{
    RunAction([this] {
        {
            // The family window lives in this block, so it is destroyed before the combo is read
            // again.
            TfrmFam fam(this);
            fam.IdFam = -1;
            fam.exec();
        }
        // A family just created can be chosen; the article's choice stays.
        const int chosen = SelectedKey(*cmbFamille);
        readFamilies();
        SelectKey(*cmbFamille, chosen);
    });
}

bool TfrmArticle::FindArticle(const QString& code)
{
    bool found = false;
    RunAction([&] {
        bool isKey = false;
        // The code is trimmed and must be a whole number: " 42 " looks up key 42, while "42a"
        // fails without a look-up and shows the message.
        const int key = code.trimmed().toInt(&isKey);
        found = isKey && locate(key);
        if (found)
            showRow(rows().recNo());
        else
            ShowInfo(code + QStringLiteral(" : Ce Code Article est introuvable ! "));
    });
    return found;
}

void TfrmArticle::btnFindClick()
{
    // When AskText gives no value, nothing is looked up.
    if (const auto code = AskText(this, QStringLiteral("Rechercher un Article"), QStringLiteral("Tapez le Code Article : "), QString()))
        FindArticle(*code);
}

/*
 * Edits one product family: its label and its supplier, chosen in a combo filled from FFR in name
 * order. The record base drives the window: showRecord fills the editors from the current row,
 * checkRecord normalises and checks them, and insertRecord or updateRecord write through
 * InsertFamily or UpdateFamily with the key the base passes. storedFour_ holds the supplier key
 * read from the shown row, so supplierKey can save it back when the combo has no choice. The
 * supplier window opens from a button that is enabled exactly when saving is.
 */
#include "refdata/UFam.h"

#include "core/Action.h"
#include "core/ComboKeys.h"
#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/Families.h"
#include "refdata/UFour.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace refdata;

namespace {

// Settings for the record base: rows in label order and keys from GEN_ID_TABLE. Deletion runs
// FamilyInUseSql first and refuses with its message; otherwise it asks for confirmation before
// running DeleteFamilySql.
RecordSettings famSettings()
{
    RecordSettings s;
    s.name = QStringLiteral("frmFam");
    s.caption = QStringLiteral("Famille produit");
    s.rowsSql = QStringLiteral("SELECT * FROM T_FAM ORDER BY LIBELLE");
    s.keyField = QStringLiteral("ID_FAM");
    s.generator = QStringLiteral("GEN_ID_TABLE");
    s.deletion = {FamilyInUseSql(), QStringLiteral("Cet famille est déjà utilisés !\rSuppression impossible."),
                  {QStringLiteral("Etes-vous sûr de vouloir supprimer cette famille ?")}, DeleteFamilySql()};
    return s;
}

} // namespace

TfrmFam::TfrmFam(QWidget* parent)
    : TRecordBase(famSettings(), parent)
{
    auto* form = new QFormLayout(mainPanel());
    edLib = AddTextEdit(form, QStringLiteral("edLib"), QStringLiteral("Famille : "), tfam::LibelleLength, TextCase::Upper);
    auto* fourRow = new QHBoxLayout;
    cmbFour = new PickAgainComboBox;
    cmbFour->setObjectName(QStringLiteral("cmbFour"));
    btnFindFour = new QToolButton;
    btnFindFour->setObjectName(QStringLiteral("btnFindFour"));
    btnFindFour->setText(QStringLiteral("..."));
    btnFindFour->setToolTip(QStringLiteral("Sélectionner un fournisseur"));
    fourRow->addWidget(cmbFour, 1);
    fourRow->addWidget(btnFindFour);
    form->addRow(QStringLiteral("Fournisseur : "), fourRow);
    connect(btnFindFour, &QToolButton::clicked, this, &TfrmFam::btnFindFourClick);
    // Enabled only in "I" and "E", as the save is.
    QAction* post = action(QStringLiteral("actPost"));
    // Takes the save action's present state, then follows each later change of it.
    btnFindFour->setEnabled(post->isEnabled());
    connect(post, &QAction::enabledChanged, btnFindFour, &QToolButton::setEnabled);
    action(QStringLiteral("actAdd"))->setText(QStringLiteral("&Nouvelle"));
    // The supplier list is read once here; btnFindFourClick reads it again after the supplier
    // window closes.
    RunAction([this] { readSuppliers(); });
}

void TfrmFam::readSuppliers()
{
    FillKeyedCombo(*cmbFour, QStringLiteral("SELECT * FROM FFR ORDER BY NOM"), QStringLiteral("ID_FOUR"),
                   QStringLiteral("NOM"));
}

void TfrmFam::showRecord()
{
    edLib->setText(value(QStringLiteral("LIBELLE")).asString());
    const db::Field four = value(QStringLiteral("ID_FOUR"));
    // A null ID_FOUR is held as -1, the same value clearEditors sets, so SelectKey leaves no
    // supplier chosen.
    storedFour_ = four.isNull() ? -1 : static_cast<int>(four.asInteger());
    SelectKey(*cmbFour, storedFour_);
}

void TfrmFam::clearEditors()
{
    edLib->clear();
    storedFour_ = -1;
    cmbFour->setCurrentIndex(-1);
}

void TfrmFam::focusForNew()
{
    edLib->setFocus();
}

void TfrmFam::focusForEdit()
{
    edLib->setFocus();
}

int TfrmFam::supplierKey() const
{
    const int chosen = SelectedKey(*cmbFour);
    if (chosen >= 0)
        return chosen;
    // With no choice in the combo, only a family being edited whose stored key is 0 or -1 keeps
    // that key; every other case gives -1. For example, mode "E", stored 0 and an empty combo give
    // 0; stored 7 with the combo cleared gives -1; mode "I" always gives -1.
    return EditMode() == QLatin1Char('E') && storedFour_ <= 0 ? storedFour_ : -1;
}

bool TfrmFam::checkRecord()
{
    FamilyRecord r;
    r.libelle = edLib->text();
    r.idFour = supplierKey();
    const FamilyCheck check = NormaliseFamily(r);
    // The normalised label goes back into the editor before any refusal, so the operator sees the
    // text that would be saved.
    edLib->setText(r.libelle);
    switch (check) {
    case FamilyCheck::MissingLabel:
        ShowInfo(QStringLiteral("Le libellé de la famille est est manquant !"));
        edLib->setFocus();
        return false;
    case FamilyCheck::MissingSupplier:
        // Answering Yes lets the family be saved with the "none" that supplierKey returns.
        if (ShowMessageBox(QStringLiteral("Le fournisseur est manquant !\rVoulez-vous continuer ?"),
                           MsgKind::Confirmation, mbYes | mbNo) != mrYes) {
            cmbFour->setFocus();
            return false;
        }
        return true;
    case FamilyCheck::Ok:
        return true;
    }
    // Any other result refuses the save.
    return false;
}

void TfrmFam::insertRecord(int key)
{
    InsertFamily(DM->MAIN_DB, {key, edLib->text(), supplierKey()});
}

void TfrmFam::updateRecord(int key)
{
    UpdateFamily(DM->MAIN_DB, {key, edLib->text(), supplierKey()});
}

void TfrmFam::btnFindFourClick()
{
    RunAction([this] {
        {
            // The inner block ends the supplier window's life before the list is read again.
            TfrmFour four(this);
            four.IdFour = -1;
            four.exec();
        }
        // A supplier just created can be chosen; the family's choice stays.
        const int chosen = SelectedKey(*cmbFour);
        // The key that was chosen before the refill is selected again after it.
        readSuppliers();
        SelectKey(*cmbFour, chosen);
    });
}

/*
 * Builds the quarter list and its record window from settings. Both share one deletion rule: a
 * test of use, its message, one confirmation question and a delete by key. The list orders
 * quarters by their order number and opens the record window on the chosen key. The record window
 * reads all quarters in the same order, edits the order number, the label and the spending
 * ceiling, checks that the label is given and both numbers convert, and writes through
 * InsertQuarter and UpdateQuarter.
 */
#include "refdata/UQuart.h"

#include "controls/NumEdit.h"
#include "core/AsciiText.h"
#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/QuartData.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

DeleteRule QuarterDeletion()
{
    DeleteRule rule;
    rule.inUse = [](int key) { return refdata::QuarterIsUsed(DM->MAIN_DB, key); };
    rule.inUseMessage = ElementInUseMessage;
    rule.questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer ce quartier ?")};
    rule.deleteSql = QStringLiteral("DELETE FROM T_QUART WHERE ID_QUART=:KEY");
    return rule;
}

ListSettings ListQuartSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListQuart");
    s.caption = QStringLiteral("Listing des Quartiers");
    s.select = QStringLiteral("SELECT * FROM T_QUART");
    s.order = QStringLiteral("NO_ORD");
    s.keyField = QStringLiteral("ID_QUART");
    s.columns = {ListColumn(QStringLiteral("NO_ORD"), QStringLiteral("N° Ordre"), 70),
                 ListColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 260),
                 ListColumn(QStringLiteral("DEP_MAX"), QStringLiteral("Dép. Max "), 110).right()};
    s.countSuffix = QStringLiteral(" Quartiers");
    s.showYear = false;
    s.barGradient = true;
    s.rightsItem = QStringLiteral("mnQuart");
    s.menuCaption = QStringLiteral("Menu...");
    s.openButtonName = QStringLiteral("btnModif");
    s.openHint = QStringLiteral("Détails des informations");
    s.deleteEnabled = DeleteEnabled::WithRightAndRows;
    s.deletion = QuarterDeletion();
    return s;
}

RecordSettings QuartSettings()
{
    RecordSettings s;
    s.name = QStringLiteral("frmQuart");
    s.caption = QStringLiteral("Fiche Quartier");
    // The window reads every quarter with its own statement, not the list's, so its rows do not
    // depend on the list.
    s.rowsSql = QStringLiteral("SELECT * FROM T_QUART ORDER BY NO_ORD");
    s.keyField = QStringLiteral("ID_QUART");
    s.generator = QStringLiteral("GEN_ID_TABLE");
    s.rightsItem = QStringLiteral("mnQuart");
    s.rightDisablesButtons = true;
    // A key that is not found leaves the window on the last row in NO_ORD order.
    s.whenNotFound = WhenNotFound::LastRow;
    s.deletion = QuarterDeletion();
    return s;
}

} // namespace

TfrmListQuart::TfrmListQuart(QWidget* parent)
    : TListBase(ListQuartSettings(), parent)
{
    resize(520, 420);
}

void TfrmListQuart::openRecord(int key)
{
    TfrmQuart frm(this);
    frm.IdQuart = key;
    frm.exec();
}

TfrmQuart::TfrmQuart(QWidget* parent)
    : TRecordBase(QuartSettings(), parent)
{
    // The ampersand makes Alt+N the mnemonic of the add command.
    action(QStringLiteral("actAdd"))->setText(QStringLiteral("&Nouvelle"));
    auto* form = new QFormLayout(mainPanel());
    edNoOrd = new TNumEdit;
    edNoOrd->setObjectName(QStringLiteral("edNoOrd"));
    // NO_ORD is a smallint: no more characters than "-32768", so a typed number never wraps
    // around on its way to the column; a larger one is refused by the database.
    edNoOrd->SetMaxLength(6);
    form->addRow(QStringLiteral("No Ordre : "), edNoOrd);
    edLib = AddTextEdit(form, QStringLiteral("edLib"), QStringLiteral("Libellé : "), refdata::QuarterLabelLength,
                        TextCase::Upper);
    edDepMax = new TNumEdit;
    edDepMax->setObjectName(QStringLiteral("edDepMax"));
    // The ceiling is a money amount, shown with thousands grouping and two decimals.
    edDepMax->SetNumberFormat(TNumberFormat::Thousands);
    edDepMax->SetDecimals(2);
    form->addRow(QStringLiteral("Dépense Max : "), edDepMax);
}

void TfrmQuart::showRecord()
{
    // The value is narrowed to 32 bits for the box; a smallint column fits.
    edNoOrd->SetAsInteger(static_cast<std::int32_t>(value(QStringLiteral("NO_ORD")).asInteger()));
    edLib->setText(value(QStringLiteral("LIBELLE")).asString());
    edDepMax->SetAsCurrency(value(QStringLiteral("DEP_MAX")).asMoney());
}

void TfrmQuart::clearEditors()
{
    edLib->clear();
    // A new quarter starts with order number 0 and a zero ceiling.
    if (EditMode() == QLatin1Char('I')) {
        edNoOrd->SetAsInteger(0);
        edDepMax->SetAsCurrency(Money());
    } else { // no quarter to show
        edNoOrd->clear();
        edDepMax->clear();
    }
}

bool TfrmQuart::checkRecord()
{
    // A label of only spaces is trimmed to empty and refused below.
    edLib->setText(edLib->text().trimmed());
    if (edLib->text().isEmpty()) {
        ShowInfo(QStringLiteral("Le nom du quartier est est manquant !"));
        edLib->setFocus();
        return false;
    }
    // Both boxes must hold a number before anything is written.
    for (TNumEdit* box : {edNoOrd, edDepMax}) {
        try {
            box->GetAsCurrency();
        } catch (const NumberConversionError& error) {
            ShowMessageBox(error.text(), MsgKind::Error, mbOK);
            box->setFocus();
            return false;
        }
    }
    return true;
}

refdata::Quarter TfrmQuart::typedQuarter() const
{
    // The order number is the whole part of what was typed: 12.7 is saved as 12.
    return {edNoOrd->GetAsInteger(), AsciiUpper(edLib->text()), edDepMax->GetAsCurrency()};
}

void TfrmQuart::insertRecord(int key)
{
    refdata::InsertQuarter(DM->MAIN_DB, key, typedQuarter());
}

void TfrmQuart::updateRecord(int key)
{
    refdata::UpdateQuarter(DM->MAIN_DB, key, typedQuarter());
}

// A new quarter starts on the order number, an edit on the label.
void TfrmQuart::focusForNew()
{
    edNoOrd->setFocus();
}

void TfrmQuart::focusForEdit()
{
    edLib->setFocus();
}


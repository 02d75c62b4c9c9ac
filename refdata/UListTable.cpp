/*
 * Builds a list and a record window from one OneLabelTable description, so the same pair of
 * classes serves every table of a key and a label. The list's query, order, columns and filter
 * come from the table's key and label fields, and its in-use test calls the table's own isUsed
 * function. Opening a row passes the list's statement to the record window, which then works on
 * the rows the list read. The record window edits only the label, normalised by OneLabelText
 * before the check and again at each write.
 */
#include "refdata/UListTable.h"

#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

ListSettings ListTableSettings(const refdata::OneLabelTable& t, const QString& title, const QString& rights)
{
    ListSettings s;
    s.name = QStringLiteral("frmListTable");
    s.caption = title;
    // The table name is joined into the statement as text, not bound as a parameter; it comes from
    // the description passed in.
    s.select = QStringLiteral("SELECT * FROM ") + t.table;
    s.order = t.libField;
    s.keyField = t.keyField;
    s.columns = {ListColumn(t.keyField, QStringLiteral("Code"), 60).centred(),
                 ListColumn(t.libField, QStringLiteral("Libellé"), 200)};
    s.countSuffix = QStringLiteral(" Enregs");
    s.search = ListSearch::TypeAheadLocal;
    s.filterField = t.libField;
    s.rightsItem = rights;
    // The init-capture copies the table's isUsed member into the lambda, so the rule keeps its own
    // copy rather than a reference to the description.
    s.deletion.inUse = [isUsed = t.isUsed](int key) { return isUsed(DM->MAIN_DB, key); };
    s.deletion.inUseMessage = ElementInUseMessage;
    s.deletion.questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"),
                            QStringLiteral("Confirmez la suppression définitive de cet enregistrement ?")};
    s.deletion.deleteSql = refdata::OneLabelDeleteSql(t);
    s.hasMenu = false;
    s.canPick = true;
    s.stretchField = t.libField;
    s.stretchMargin = 88;
    return s;
}

RecordSettings TableSettings(const refdata::OneLabelTable& t, const QString& title, const QString& rights,
                             const QString& rowsSql)
{
    RecordSettings s;
    s.name = QStringLiteral("frmTable");
    s.caption = QStringLiteral("Fiche ") + title;
    s.rowsSql = rowsSql;
    s.keyField = t.keyField;
    s.generator = QStringLiteral("GEN_ID_TABLE");
    s.rightsItem = rights;
    // The record window offers no delete; deletion is left to the list, whose settings carry the
    // rule.
    s.canDelete = false;
    // The key of a list that shows no row (a filter that leaves none) opens no record.
    s.whenNotFound = WhenNotFound::NoRow;
    return s;
}

} // namespace

TfrmListTable::TfrmListTable(const refdata::OneLabelTable& table, const QString& tableTitle,
                             const QString& rightsObject, QWidget* parent)
    : TListBase(ListTableSettings(table, tableTitle, rightsObject), parent),
      Table(table),
      TableTitle(tableTitle),
      RightsObject(rightsObject)
{
    button(QStringLiteral("btnClose"))->setToolTip(QStringLiteral("Quitter cet écran"));
    resize(420, 420);
}

void TfrmListTable::openRecord(int key)
{
    // statement() hands the list's current statement to the window, so it steps through the rows
    // the list shows.
    TfrmTable frm(Table, TableTitle, RightsObject, statement(), this);
    frm.IdTable = key;
    frm.exec();
}

TfrmTable::TfrmTable(const refdata::OneLabelTable& table, const QString& tableTitle, const QString& rightsObject,
                     const QString& rowsSql, QWidget* parent)
    : TRecordBase(TableSettings(table, tableTitle, rightsObject, rowsSql), parent), table_(table)
{
    auto* form = new QFormLayout(mainPanel());
    edLib = AddTextEdit(form, QStringLiteral("edLib"), QStringLiteral("Libellé : "), table.labelLength, TextCase::Upper);
}

void TfrmTable::showRecord()
{
    edLib->setText(value(table_.libField).asString());
}

void TfrmTable::clearEditors()
{
    edLib->clear();
}

bool TfrmTable::checkRecord()
{
    // The box is rewritten with the normalised text first, so the emptiness test and the operator
    // both see what would be stored.
    edLib->setText(refdata::OneLabelText(edLib->text()));
    if (edLib->text().isEmpty()) {
        ShowInfo(QStringLiteral("Le libellé est obligatoire !"));
        edLib->setFocus();
        return false;
    }
    return true;
}

void TfrmTable::insertRecord(int key)
{
    // The text is normalised again here, so the stored label does not depend on what the box holds
    // after checkRecord.
    refdata::InsertOneLabel(DM->MAIN_DB, table_, key, refdata::OneLabelText(edLib->text()));
}

void TfrmTable::updateRecord(int key)
{
    refdata::UpdateOneLabel(DM->MAIN_DB, table_, key, refdata::OneLabelText(edLib->text()));
}

void TfrmTable::focusForNew()
{
    edLib->setFocus();
}

void TfrmTable::focusForEdit()
{
    edLib->setFocus();
}

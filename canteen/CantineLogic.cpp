/*
 * Reads the year's months and operations from F_OPER, turns them into a flat tree of month and
 * operation nodes, builds the list filters from a Selection, and keeps the workspace's order lists
 * open on the data module's connection. OperationCounts and OpenedOperations are read first;
 * NodeCount, NodeAt and NodeIndex then map tree rows to nodes and back over those counts.
 * OrderLists::refresh stores the selection before any list is reopened, because every reopen and
 * both totals build their SQL from that stored selection. The enabling rules and the INI settings
 * under the CANTINE section need no database.
 */
#include "canteen/CantineLogic.h"

#include "core/UDM.h"
#include "core/global.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <limits>

namespace cantine {

namespace {

// NEW_SOLDE is the balance less the net charge, with returns added back: MT_SOLDE 100, TOTAL 30,
// TOT_R 5 gives TOT_NET 25 and NEW_SOLDE 75.
const QString DetaineeOrdersSelect = QStringLiteral(
    "SELECT ID_FACT, A.ID_DET, TOTAL, NO_ECROU, NOM,        NOM_AR, MT_SOLDE, TOTAL, TOT_R, ID_QUART,       "
    "(TOTAL -  TOT_R) AS TOT_NET,       (MT_SOLDE - TOTAL + TOT_R) AS NEW_SOLDE "
    "FROM FENT_C A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET WHERE ");

// Lists an order when its net total is above the detainee's balance or above the quarter's
// ceiling, bound as CREDIT_MAX. Its NEW_SOLDE takes no account of returns, unlike the detainee
// list.
const QString OverLimitSelect = QStringLiteral(
    "SELECT ID_FACT, A.ID_DET, TOTAL, NO_ECROU, NOM,        NOM_AR, MT_SOLDE, TOTAL, TOT_R, ID_QUART,       "
    "(MT_SOLDE - TOTAL) AS NEW_SOLDE,       (TOTAL -  TOT_R) AS TOT_NET "
    "FROM FENT_C A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET "
    "WHERE (MM=:MM) AND       (NO_OPER=:NO_OPER) AND       (ID_QUART=:ID_QUART) AND       "
    "( ((TOTAL-TOT_R) > MT_SOLDE) OR         ((TOTAL-TOT_R) > :CREDIT_MAX) ) ");

// What is left of a complementary order's balance is, as for a detainee order, what he was not
// charged: its returns are deducted.
const QString ComplementaryOrdersSelect = QStringLiteral(
    "SELECT ID_FACT, A.ID_DET, TOTAL, NO_ECROU, NOM,        NOM_AR, MT_SOLDE, TOTAL, TOT_R, ID_QUART,       "
    "(MT_SOLDE - TOTAL + TOT_R) AS NEW_SOLDE,       (TOTAL -  TOT_R) AS TOT_NET "
    "FROM FENT_C_COMP A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET WHERE ");

// Supplier orders joined on supplier, month and operation; MT_N is the gross amount less returns.
const QString GlobalOrdersSelect = QStringLiteral(
    "SELECT ID_FACT, A.MM, A.NO_OPER, NO_FACT, DFACT,        A.ID_FOUR, MT_G, MT_R, NOM, ID_FAM,        "
    "(MT_G - MT_R) AS MT_N FROM FENT_CG A LEFT JOIN FFR_BC B ON (A.ID_FOUR=B.ID_FOUR) AND    (A.MM=B.MM) AND    "
    "(A.NO_OPER=B.NO_OPER) WHERE ");

const QString ComplementaryGlobalOrdersSelect = QStringLiteral(
    "SELECT ID_FACT, A.MM, A.NO_OPER, NO_FACT, DFACT,        A.ID_FOUR, MT_G, MT_R, NOM,        "
    "(MT_G - MT_R) AS MT_N FROM FENT_C_COMP_G A LEFT JOIN FFR_BC B ON (A.ID_FOUR=B.ID_FOUR) AND    (A.MM=B.MM) AND    "
    "(A.NO_OPER=B.NO_OPER) WHERE ");

// The INI section that holds the four workspace keys.
const QString Section = QStringLiteral("CANTINE");

// Months are counted from 1 to 12; OperationCounts, NodeIndex and the F_OPER reads all use this
// check.
bool validMonth(int mm)
{
    return mm >= 1 && mm <= MonthCount;
}

// Only sets the SQL with the sort's ORDER BY tail; the caller binds any parameters and opens.
void openSorted(db::Query& query, const QString& select, const ListSort& sort)
{
    query.setSql(select + QStringLiteral(" ORDER BY ") + sort.tail());
}

} // namespace

// Every month starts with the default count, so that a month absent from F_OPER still shows
// operations.
OperationCounts::OperationCounts()
{
    counts_.fill(global::NbCantDefault);
}

OperationCounts OperationCounts::Read(db::Connection& db)
{
    OperationCounts counts;
    db::ReadOnlyQuery q(db);
    q.setSql(QStringLiteral("SELECT DISTINCT MM, NB_CANT FROM F_OPER ORDER BY MM"));
    q.open();
    for (; !q.eof(); q.next()) {
        // A month outside 1..12 is read but dropped, because set ignores it.
        const int mm = static_cast<int>(q.field(QStringLiteral("MM")).asInteger());
        const db::Field count = q.field(QStringLiteral("NB_CANT"));
        // A month without a usable count keeps the default, so that its operations stay
        // reachable in the tree.
        if (validMonth(mm) && !count.isNull() && count.asInteger() >= 1)
            counts.set(mm, static_cast<int>(count.asInteger()));
    }
    // A file may give its month fewer operations than its own number: the month still shows
    // every operation that was opened, or that one could never be selected again.
    q.setSql(QStringLiteral("SELECT MM, MAX(NO_OPER) AS LAST_OPER FROM F_OPER GROUP BY MM"));
    // Example: NB_CANT 3 while operation 5 is opened gives the month 5 operations.
    q.open();
    for (; !q.eof(); q.next()) {
        const int mm = static_cast<int>(q.field(QStringLiteral("MM")).asInteger());
        const int last = static_cast<int>(q.field(QStringLiteral("LAST_OPER")).asInteger());
        counts.set(mm, std::max(counts.of(mm), last));
    }
    return counts;
}

// 0 for an invalid month, which leaves it a lone month node in the tree.
int OperationCounts::of(int mm) const
{
    return validMonth(mm) ? counts_[static_cast<std::size_t>(mm - 1)] : 0;
}

void OperationCounts::set(int mm, int count)
{
    if (validMonth(mm))
        counts_[static_cast<std::size_t>(mm - 1)] = count;
}

OpenedOperations OpenedOperations::Read(db::Connection& db)
{
    OpenedOperations opened;
    db::ReadOnlyQuery q(db);
    q.setSql(QStringLiteral("SELECT MM, NO_OPER FROM F_OPER"));
    q.open();
    for (; !q.eof(); q.next())
        opened.add(static_cast<int>(q.field(QStringLiteral("MM")).asInteger()),
                   static_cast<int>(q.field(QStringLiteral("NO_OPER")).asInteger()));
    return opened;
}

bool OpenedOperations::monthOpened(int mm) const
{
    // The set is ordered by month first, so the first pair not below (mm, lowest int) is the
    // month's first opened operation, if the month has one.
    const auto it = opened_.lower_bound({mm, std::numeric_limits<int>::min()});
    return it != opened_.end() && it->first == mm;
}

bool OpenedOperations::operationOpened(int mm, int noOper) const
{
    return opened_.contains({mm, noOper});
}

void OpenedOperations::add(int mm, int noOper)
{
    opened_.insert({mm, noOper});
}

// One node per month plus one per operation: counts of 2 for January and 3 for every other month
// give 12 + 2 + 33 = 47.
int NodeCount(const OperationCounts& counts)
{
    int total = 0;
    for (int mm = 1; mm <= MonthCount; ++mm)
        total += 1 + counts.of(mm);
    return total;
}

// Walks the months and takes each month's block off the index. With January 2 and February 3,
// index 0 is January itself, 2 is its second operation, 3 is February and 4 is February's first
// operation. Past the last block gives no node.
std::optional<TreeNode> NodeAt(const OperationCounts& counts, int index)
{
    if (index < 0)
        return std::nullopt;
    for (int mm = 1; mm <= MonthCount; ++mm) {
        if (index == 0)
            return TreeNode{mm, -1};
        if (index <= counts.of(mm))
            return TreeNode{mm, index};
        index -= 1 + counts.of(mm);
    }
    return std::nullopt;
}

// The inverse of NodeAt: February's first operation, with January holding 2, is 1 + 2 + 1 = 4.
// Operation 0, numbers below -1 and numbers above the month's count have no node.
int NodeIndex(const OperationCounts& counts, const TreeNode& node)
{
    if (!validMonth(node.mm) || node.noOper > counts.of(node.mm) || node.noOper == 0 || node.noOper < -1)
        return -1;
    int index = 0;
    for (int mm = 1; mm < node.mm; ++mm)
        index += 1 + counts.of(mm);
    return node.isMonth() ? index : index + node.noOper;
}

QString OrderFilter(const Selection& selection)
{
    // Only integers go into the text, so nothing needs quoting: month 3, operation 2 and no
    // quarter give " (MM=3)  AND (NO_OPER=2) ".
    QString filter = QStringLiteral(" (MM=") + QString::number(selection.mm) + QStringLiteral(") ");
    if (selection.hasOperation())
        filter += QStringLiteral(" AND (NO_OPER=") + QString::number(selection.noOper) + QStringLiteral(") ");
    if (selection.hasQuarter())
        filter += QStringLiteral(" AND (ID_QUART=") + QString::number(selection.quarter) + QStringLiteral(") ");
    return filter;
}

QString GlobalFilter(const Selection& selection)
{
    // Qualified with A because both joined tables have MM and NO_OPER.
    QString filter = QStringLiteral(" (A.MM=") + QString::number(selection.mm) + QStringLiteral(") ");
    if (selection.hasOperation())
        filter += QStringLiteral(" AND (A.NO_OPER=") + QString::number(selection.noOper) + QStringLiteral(") ");
    return filter;
}

QString SortKey(const QString& fieldName)
{
    // TOTAL stands twice in the select list: only the table's column names it without doubt.
    const QString key = SqlName(fieldName.toUpper());
    return key == QStringLiteral("TOTAL") ? QStringLiteral("A.TOTAL") : key;
}

// Every list reads through the data module's main connection, and the three detainee-style lists
// start sorted on NO_ECROU.
OrderLists::OrderLists(TDM& dm)
    : detainee(dm.MAIN_DB), overLimit(dm.MAIN_DB), complementary(dm.MAIN_DB), globalOrders(dm.MAIN_DB),
      complementaryGlobal(dm.MAIN_DB), detaineeSort(QStringLiteral("NO_ECROU")),
      overLimitSort(QStringLiteral("NO_ECROU")), complementarySort(QStringLiteral("NO_ECROU")), dm_(dm)
{
}

void OrderLists::refresh(const Selection& selection)
{
    // Stored first, because each reopen below and sumOfTotals read selection_.
    selection_ = selection;
    reopenDetainee();
    reopenOverLimit();
    reopenComplementary();
    reopenGlobal();
    reopenComplementaryGlobal();
    // Gross totals: SUM(TOTAL), not the net of returns.
    complementaryTotal_ = sumOfTotals(QStringLiteral("FENT_C_COMP"));
    detaineeTotal_ = sumOfTotals(QStringLiteral("FENT_C"));
}

void OrderLists::reopenDetainee()
{
    openSorted(detainee, DetaineeOrdersSelect + OrderFilter(selection_), detaineeSort);
    detainee.open();
}

void OrderLists::reopenOverLimit()
{
    // Closed and unflagged first, so that without both a quarter and an operation the list stays
    // empty and overLimitListed says so.
    overLimit.close();
    overLimitListed_ = false;
    if (!selection_.hasQuarter() || !selection_.hasOperation())
        return;
    openSorted(overLimit, OverLimitSelect, overLimitSort);
    overLimit.setParam(QStringLiteral("MM"), selection_.mm);
    overLimit.setParam(QStringLiteral("NO_OPER"), selection_.noOper);
    overLimit.setParam(QStringLiteral("ID_QUART"), selection_.quarter);
    // The quarter's spending ceiling from the data module is what CREDIT_MAX compares the net
    // total against.
    overLimit.setParam(QStringLiteral("CREDIT_MAX"), dm_.QuarterSpendingLimit(selection_.quarter));
    overLimit.open();
    overLimitListed_ = true;
}

void OrderLists::reopenComplementary()
{
    openSorted(complementary, ComplementaryOrdersSelect + OrderFilter(selection_), complementarySort);
    complementary.open();
}

void OrderLists::reopenGlobal()
{
    // Newest invoice numbers first; the supplier lists have no column sort of their own.
    globalOrders.setSql(GlobalOrdersSelect + GlobalFilter(selection_) + QStringLiteral(" ORDER BY NO_FACT DESC"));
    globalOrders.open();
}

void OrderLists::reopenComplementaryGlobal()
{
    complementaryGlobal.setSql(ComplementaryGlobalOrdersSelect + GlobalFilter(selection_)
                               + QStringLiteral("ORDER BY NO_FACT DESC"));
    complementaryGlobal.open();
}

void OrderLists::close()
{
    // Closing every list also clears the over-limit flag, as reopenOverLimit does when it lists
    // nothing.
    for (db::Query* q : {&detainee, &overLimit, &complementary, &globalOrders, &complementaryGlobal})
        q->close();
    overLimitListed_ = false;
}

Money OrderLists::sumOfTotals(const QString& table)
{
    db::ReadOnlyQuery q(dm_.MAIN_DB);
    // The table is given the alias A, so the same unqualified order filter serves both order
    // tables.
    q.setSql(QStringLiteral("SELECT SUM(TOTAL) AS TOTFACT FROM ") + table + QStringLiteral(" A WHERE ")
             + OrderFilter(selection_));
    q.open();
    return q.field(QStringLiteral("TOTFACT")).asMoney();
}

int FirstRowStartingWith(const db::Query& query, const QString& field, const QString& prefix)
{
    // -1 when the query has no such field, as well as when no row matches.
    const int column = query.fieldIndex(field);
    if (column < 0)
        return -1;
    // Scans every row in the query's current order and stops at the first match.
    for (int row = 0; row < query.recordCount(); ++row)
        if (query.value(row, column).toString().startsWith(prefix, Qt::CaseSensitive))
            return row;
    return -1;
}

QString CountAndTotal(int count, const QString& suffix, Money total)
{
    // For example 12 orders with the suffix " B.Cs - " give "12 B.Cs - " followed by the formatted
    // total.
    return QString::number(count) + suffix + total.format();
}

QHash<int, QString> ReadFamilyLabels(db::Connection& db)
{
    QHash<int, QString> labels;
    db::ReadOnlyQuery q(db);
    q.setSql(QStringLiteral("SELECT * FROM T_FAM"));
    q.open();
    // QHash::insert replaces, so when ID_FAM repeats the last row read keeps its label.
    for (; !q.eof(); q.next())
        labels.insert(static_cast<int>(q.field(QStringLiteral("ID_FAM")).asInteger()),
                      q.field(QStringLiteral("LIBELLE")).asString());
    return labels;
}

std::vector<QuarterItem> ReadQuarters(db::Connection& db)
{
    std::vector<QuarterItem> quarters;
    db::ReadOnlyQuery q(db);
    q.setSql(QStringLiteral("SELECT * FROM T_QUART ORDER BY LIBELLE"));
    q.open();
    for (; !q.eof(); q.next())
        quarters.push_back({static_cast<int>(q.field(QStringLiteral("ID_QUART")).asInteger()),
                            q.field(QStringLiteral("LIBELLE")).asString()});
    return quarters;
}

bool IsEnabled(Enabling rule, const SelectionState& state)
{
    // Month nodes and an empty selection are never operation nodes.
    const bool operationNode = state.node && !state.node->isMonth();
    switch (rule) {
    case Enabling::Always:
        return true;
    case Enabling::OperationNode:
        return operationNode;
    case Enabling::OpenedSelection:
        return state.node && state.opened;
    case Enabling::OpenedOperation:
        return operationNode && state.opened;
    case Enabling::OpenedOperationOrders:
        return operationNode && state.opened && state.detaineePage;
    case Enabling::CurrentOperation:
        return operationNode && state.isCurrentOperation;
    }
    // Reached only by a value outside the enum's cases.
    return false;
}

bool IsCurrentOperation(const TreeNode& node)
{
    // A month node never matches, even in the current operation's month.
    return !node.isMonth() && node.mm == global::CurrentOperation.mm && node.noOper == global::CurrentOperation.noOper;
}

QString WorkspaceSettingsPath()
{
    return global::AppDir + QStringLiteral("PELMORA.INI");
}

WorkspaceSettings ReadWorkspaceSettings(const QString& path)
{
    const platform::IniFile ini(path);
    WorkspaceSettings s;
    // The struct's defaults stand for any key the file lacks.
    s.mm = ini.ReadInteger(Section, QStringLiteral("MM"), s.mm);
    s.oper = ini.ReadInteger(Section, QStringLiteral("OPER"), s.oper);
    s.quart = ini.ReadInteger(Section, QStringLiteral("QUART"), s.quart);
    s.node = ini.ReadInteger(Section, QStringLiteral("NODE"), s.node);
    return s;
}

bool WriteWorkspaceSettings(const QString& path, const WorkspaceSettings& settings)
{
    platform::IniFile ini(path);
    // Stops at the first failed write, leaving the keys before it already written.
    return ini.WriteInteger(Section, QStringLiteral("MM"), settings.mm)
           && ini.WriteInteger(Section, QStringLiteral("OPER"), settings.oper)
           && ini.WriteInteger(Section, QStringLiteral("QUART"), settings.quart)
           && ini.WriteInteger(Section, QStringLiteral("NODE"), settings.node);
}

} // namespace cantine

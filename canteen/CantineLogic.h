#pragma once
// The canteen workspace without its window: the months and operations of the year and which
// of them are opened, the selection and the filters built from it, the lists of orders with
// their totals, the enabling rules of the commands and the settings kept between two openings.

#include "core/ListSort.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class TDM;

namespace cantine {

inline constexpr int MonthCount = 12;

// How many operations each month has: the NB_CANT of the month's F_OPER rows (the last one
// read when they differ), the default for a month without any; never fewer than the month's
// highest opened operation.
class OperationCounts
{
public:
    OperationCounts();
    static OperationCounts Read(db::Connection& db);

    int of(int mm) const; // mm 1..12
    void set(int mm, int count);

private:
    std::array<int, MonthCount> counts_;
};

// The operations that have an F_OPER row (their balances were imported), and so their months.
class OpenedOperations
{
public:
    static OpenedOperations Read(db::Connection& db);

    bool monthOpened(int mm) const;
    bool operationOpened(int mm, int noOper) const;
    void add(int mm, int noOper);

private:
    std::set<std::pair<int, int>> opened_;
};

// A node of the tree: a month (noOper -1, the whole month) or one of its operations.
struct TreeNode
{
    int mm = 1;
    int noOper = -1;

    bool isMonth() const { return noOper < 0; }
    bool operator==(const TreeNode&) const = default;
};

// Nodes are counted from 0 in display order: each month, then its operations.
int NodeCount(const OperationCounts& counts);
std::optional<TreeNode> NodeAt(const OperationCounts& counts, int index);
// -1 when the tree has no such node.
int NodeIndex(const OperationCounts& counts, const TreeNode& node);

// What the lists show: a month, one of its operations or all of them (-1), and a quarter
// (any value <= 0 lists every quarter).
struct Selection
{
    int mm = 1;
    int noOper = -1;
    int quarter = -1;

    bool hasOperation() const { return noOper >= 0; }
    bool hasQuarter() const { return quarter > 0; }
};

// The conditions of the lists, made of integers only.
QString OrderFilter(const Selection& selection);
QString GlobalFilter(const Selection& selection);

// What follows ORDER BY when a column title of a detainee order list is clicked.
QString SortKey(const QString& fieldName);

// The lists of the workspace over the data module's connection. Every read throws db::Error.
class OrderLists
{
public:
    explicit OrderLists(TDM& dm);

    // Reads the lists of the selection again: the detainee and complementary orders with the
    // order filter, the over-limit orders when a quarter and an operation are chosen (closed
    // otherwise), the supplier orders with the global filter, and the two gross totals.
    void refresh(const Selection& selection);
    // One list read again in its current order (after a title click or a change of an order).
    void reopenDetainee();
    void reopenOverLimit();
    void reopenComplementary();
    void reopenGlobal();
    void reopenComplementaryGlobal();
    void close();

    const Selection& selection() const { return selection_; }
    bool overLimitListed() const { return overLimitListed_; }
    Money detaineeTotal() const { return detaineeTotal_; }
    Money complementaryTotal() const { return complementaryTotal_; }

    db::ReadOnlyQuery detainee;
    db::ReadOnlyQuery overLimit;
    db::ReadOnlyQuery complementary;
    db::ReadOnlyQuery globalOrders;
    db::ReadOnlyQuery complementaryGlobal;

    ListSort detaineeSort;
    ListSort overLimitSort;
    ListSort complementarySort;

private:
    Money sumOfTotals(const QString& table);

    TDM& dm_;
    Selection selection_;
    bool overLimitListed_ = false;
    Money detaineeTotal_;
    Money complementaryTotal_;
};

// The first row (in list order) whose field begins with the prefix, case counting; -1 when none.
int FirstRowStartingWith(const db::Query& query, const QString& field, const QString& prefix);

// A status bar panel: the count, the suffix (" B.Cs - "), the total.
QString CountAndTotal(int count, const QString& suffix, Money total);

QHash<int, QString> ReadFamilyLabels(db::Connection& db);

struct QuarterItem
{
    int id = 0;
    QString label;
};
std::vector<QuarterItem> ReadQuarters(db::Connection& db);

// When a command of the workspace may be given.
enum class Enabling {
    Always,
    OperationNode,          // an operation node, opened or not
    OpenedSelection,        // an opened month or operation
    OpenedOperation,        // an operation node whose operation is opened
    OpenedOperationOrders,  // the same, while the detainee orders page is shown
    CurrentOperation,       // the selection is the newest operation with balances
};

struct SelectionState
{
    std::optional<TreeNode> node; // none when nothing is selected
    bool opened = false;
    bool isCurrentOperation = false;
    bool detaineePage = true;
};

bool IsEnabled(Enabling rule, const SelectionState& state);
// The node is the newest operation with balances (global::CurrentOperation).
bool IsCurrentOperation(const TreeNode& node);

// The workspace's last choices, in the settings file of the application folder.
struct WorkspaceSettings
{
    int mm = 1;
    int oper = -1;
    int quart = -1;
    int node = 0; // -1 when no node was selected
};

QString WorkspaceSettingsPath();
WorkspaceSettings ReadWorkspaceSettings(const QString& path);
// False when the file cannot be written.
bool WriteWorkspaceSettings(const QString& path, const WorkspaceSettings& settings);

} // namespace cantine

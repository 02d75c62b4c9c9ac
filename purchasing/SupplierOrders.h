#pragma once
// Supplier orders without a window: the sums of an operation's detainee lines, the generation of
// a family's order from them, the rebuild of an order's lines, the proposed number and the
// writes of the two supplier order windows.
//
// The two kinds differ only by their tables: a global order (FENT_CG / FDET_CG) is summed from
// the detainee orders (FENT_C / FDET_C), a complementary one (FENT_C_COMP_G / FDET_C_COMP_G) from
// the complementary orders (FENT_C_COMP / FDET_C_COMP). Both draw their keys from GEN_ID_CG and
// share the supplier snapshots of FFR_BC.
//
// A generation and a rebuild are each one unit: a statement that fails rolls back everything
// the routine wrote before its db::Error goes to the caller, and GenerateOrder and RebuildOrder
// end with the data module's CommitWork. The other writes are left uncommitted for the caller's
// one action.

#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TDM;

namespace db {
class Connection;
class Query;
} // namespace db

namespace purchasing {

struct OrderTables
{
    QString header;       // the supplier order's headers
    QString lines;        // its lines
    QString sourceHeader; // the orders it is summed from
    QString sourceLines;
};
const OrderTables& GlobalOrderTables();
const OrderTables& ComplementaryOrderTables();

// One article at one unit price over all the orders of an operation.
struct SummedGroup
{
    std::int32_t idArt = 0;
    Money price;
    Money quantity; // ordered
    Money returned; // given back
};

// The groups of the operation's orders of the family's articles, as the catalogue holds them now,
// by article then price, so that the same orders always give the same lines in the same order.
std::vector<SummedGroup> SumFamily(db::Connection& connection, const OrderTables& tables, int mm, int noOper,
                                   int idFam);

struct OrderTotals
{
    Money ordered;  // MT_G
    Money returned; // MT_R
    Money net() const { return ordered - returned; }
    OrderTotals& operator+=(const OrderTotals& other)
    {
        ordered += other.ordered;
        returned += other.returned;
        return *this;
    }
};

// The amounts of one line: its ordered and its given back quantity at its price, each cut after
// two decimals (LineAmount); its net is their difference, so that the lines' amounts of each
// kind add up to the order's totals.
OrderTotals LineAmounts(Money quantity, Money returned, Money price);

// The sums over the rows of a query holding QTE, QTE_R and P_UNIT of the lines' amounts: what a
// window shows and a rebuild writes into its header.
OrderTotals LineTotals(const db::Query& lines);

// How a generation or a rebuild shows that it goes on: start with the number of groups, then a
// step after each group.
struct Progress
{
    std::function<void(int groups)> start;
    std::function<void()> step;
};

// Writes, under the key, a line for each group once the running ordered total is no longer 0,
// numbered from 1; gives the running totals.
OrderTotals WriteLines(db::Connection& connection, const QString& lineTable, std::int32_t idFact,
                       const std::vector<SummedGroup>& groups, const Progress& progress);

struct GenerationRequest
{
    int mm = 0;
    int noOper = 0;
    int idFam = 0;
    QString noFact; // the number the window proposed
    QDate date;     // today
    QString login;
};

// Writes the order of a family for an operation, not committed: its key, or nothing when no
// article of the family had an amount (nothing is written; the key drawn is lost). It locks the
// operation first, until the transaction ends, so that two generations for one operation take
// turns whatever the timing. The order bears the number proposed, or the next one free
// (ProposedNumber) when a committed order has taken that number since; the supplier's snapshot of
// the operation is written when there is none, so that there is one per supplier and operation. A
// statement that fails rolls back all it wrote.
std::optional<std::int32_t> WriteOrder(TDM& dm, const OrderTables& tables, const GenerationRequest& request,
                                       const Progress& progress = {});

// WriteOrder, then the data module's CommitWork: the key, or nothing when nothing was written or
// the commit failed.
std::optional<std::int32_t> GenerateOrder(TDM& dm, const OrderTables& tables, const GenerationRequest& request,
                                          const Progress& progress = {});

// What a rebuild needs of the order shown.
struct OrderHeader
{
    std::int32_t idFact = -1;
    int mm = 0;
    int noOper = 0;
    int idFam = -1;
};

// The order's lines summed again from its operation for its family, its totals written from
// them, committed; false when the commit failed. Number, date, supplier and note stay.
bool RebuildOrder(TDM& dm, const OrderTables& tables, const OrderHeader& order, const Progress& progress = {});

// The next DocumentNumber of the header table, zero-padded to four characters, or the first
// number after it that no order of the table bears: after "9999" and "10000" the greatest number
// in text order is still "9999", and "10000" is given.
QString ProposedNumber(TDM& dm, const QString& headerTable);

// Another order of the header table bears that number.
bool NumberTaken(db::Connection& connection, const QString& headerTable, std::int32_t idFact, const QString& noFact);

struct HeaderChange
{
    std::int32_t idFact = -1;
    QString noFact;
    QDate date;
    QVariant idFour; // written only when the kind's save writes the supplier
    QString nb;
    QString login;
};

// The number, date, note, login and change date of an order (and its supplier when asked);
// not committed. An order deleted meanwhile: db::Error of kind RowGone.
void UpdateHeader(db::Connection& connection, const QString& headerTable, const HeaderChange& change,
                  bool writesSupplier);

// The order's lines, then its header; its supplier snapshot stays. Not committed.
void DeleteOrder(db::Connection& connection, const OrderTables& tables, std::int32_t idFact);

// Swaps line num with the one above (up) or below through a temporary number; nothing at either
// end. Gives the number the line has afterwards. Not committed.
int MoveLine(db::Connection& connection, const QString& lineTable, std::int32_t idFact, int num, int lineCount,
             bool up);

// The login as the header's 10-character USERID column holds it.
QString LoginForHeader(const QString& login);

} // namespace purchasing

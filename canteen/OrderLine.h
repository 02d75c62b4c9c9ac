#pragma once
// One line of a detainee order (FDET_C) or of a complementary order (FDET_C_COMP) without a
// window: its amount, the checks a new or changed quantity must pass, its number and its write,
// and the order's totals that follow its lines. The kind letter is the one the order windows and
// the article picker pass around: "C" for a detainee order, "M" for a complementary order.
//
// A line's amount is LineAmount (quantity x unit price cut after two decimals), in C++ as in the
// statements (LineAmountSql); an order's TOTAL and TOT_R are the sums of its lines' amounts, so
// the lines shown or printed add up to the stored totals and every check compares what is stored.

#include "db/Connection.h"
#include "db/Money.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace cantine {

// The kinds whose lines are tested against the detainee's balance and ceiling.
bool IsOrderKind(QChar kind);
// "FDET_C" for kind "C", "FDET_C_COMP" for any other.
QString LineTable(QChar kind);
// The table of the orders' headers: "FENT_C" for kind "C", "FENT_C_COMP" for any other.
QString HeaderTable(QChar kind);

// An order's totals: the sums over its lines of their amounts (TOTAL) and of the amounts of what
// was given back (TOT_R).
struct OrderTotals
{
    Money total;
    Money returned;

    Money net() const { return total - returned; }
};

// What the detainee is charged for an order, as an expression on its header's columns: TOTAL
// less TOT_R, an empty TOT_R being nothing given back; empty when TOTAL is. The accountant's file
// and the detainee's statement both read it, so that his account is debited with what the
// statement tells him.
QString OrderChargeSql();

// The totals of an order as its lines stand; 0 without lines. Kind "C" reads FDET_C, any other
// FDET_C_COMP.
OrderTotals ReadOrderTotals(db::Connection& connection, QChar kind, std::int32_t idFact);
// The sum of the amounts of a quantity column over the lines of the order whose key the
// expression idFact gives, cut line by line as the header's totals are; empty without lines.
// Kind "C" reads FDET_C, any other FDET_C_COMP.
QString LinesAmountSql(QChar kind, const QString& quantityColumn, const QString& idFact);
// The statement that sets the totals of the headers that the condition picks (on the header
// table's own columns) from their lines: TOTAL and TOT_R, of a detainee order as of a
// complementary one; 0 for a header without lines.
QString WriteOrderTotalsSql(QChar kind, const QString& condition);
// The order's header totals from its lines as this transaction sees them. Not committed.
void WriteOrderTotals(db::Connection& connection, QChar kind, std::int32_t idFact);

struct LineCheckInput
{
    QChar kind;
    Money quantity;
    Money returned; // the quantity given back
    Money oldQuantity;
    Money oldReturned;
    Money unitPrice;
    Money balance;
    Money orderTotal; // the order's net total before the change
    Money ceiling;
};

// The change of the order's net total when the line goes from (oldQuantity, oldReturned) to
// (quantity, returned): each amount cut as it is stored, so that the order's net total plus it is
// the net total the order will have.
Money LineDelta(const LineCheckInput& in);

// The refusals of a line, in the order they are checked; NoOrder when the order was deleted
// meanwhile (by another workstation).
enum class LineRefusal { None, Quantity, Returned, Balance, Ceiling, NoOrder };

// The quantity must be above 0 and the quantity given back not above it.
LineRefusal CheckQuantities(Money quantity, Money returned);
// The balance, then the ceiling, against the order's net total as it will be stored once the
// change is written: a new total equal to either is accepted. A changed line and less given back
// on the restitution voucher are both tested here, under the order's lock.
LineRefusal CheckNetTotal(Money newTotal, Money balance, Money ceiling);
// The quantities, then balance and ceiling (kinds "C" and "M" only) with the order's net total
// as it will be stored once the line is written: a new total equal to either is accepted; a line
// whose quantity and quantity given back are those read is not tested against them. A quantity
// whose amount cannot be held is refused as an incorrect quantity.
LineRefusal CheckLine(const LineCheckInput& in);
QString LineRefusalMessage(LineRefusal refusal);

struct OrderLineRecord
{
    std::int32_t idFact = 0;
    std::int32_t num = 0;
    std::int32_t idArt = 0;
    Money quantity;
    Money returned;
    Money unitPrice;
};

// The greatest NUM of the order's lines in that table plus one; 1 for an order without lines.
// The table name is checked (SqlName) before it goes into the statement.
std::int32_t NextLineNumber(db::Connection& connection, const QString& table, std::int32_t idFact);
// Not committed; a failing statement throws db::Error.
void InsertLine(db::Connection& connection, QChar kind, const OrderLineRecord& line);
// Rewrites quantity, quantity given back and price of the line named by order, number and
// article. Not committed; a failing statement throws db::Error.
void UpdateLine(db::Connection& connection, QChar kind, const OrderLineRecord& line);

// What another workstation changed meanwhile on a line that the operator changed from what he
// was shown: a conflict (db::Error of kind Conflict), which the operator reads as such, nothing
// written. The window then shows the lines as they are now.
class LineChangedMeanwhile : public db::Error
{
public:
    LineChangedMeanwhile();
};

// Under the order's lock: the line named by order, number and article still holds the quantity,
// quantity given back and unit price that were read, or LineChangedMeanwhile is thrown (also for
// a line that is gone). Kind "C" reads FDET_C, any other FDET_C_COMP.
void RequireLineAsRead(db::Connection& connection, QChar kind, const OrderLineRecord& read);

// Locks the order's header row until the transaction ends. Whoever changes an order's lines or
// totals takes this lock first, so two workstations on one order take turns and the second works
// on what the first committed. False when the order does not exist (any more). Throws db::Error,
// a wait that found no end among them.
bool LockOrder(db::Connection& connection, QChar kind, std::int32_t idFact);

struct LineWrite
{
    QChar mode = QLatin1Char('I'); // "I" a new line, "E" the line named by its number and article
    QChar kind;
    QString lineTable;     // where a new line's number is taken
    OrderLineRecord line;  // its number is taken afresh for a new line
    // A changed line's quantity and quantity given back as they were read; its price as read is
    // line.unitPrice, which is written back unchanged.
    Money oldQuantity;
    Money oldReturned;
    Money balance;
    Money ceiling;
};

struct LineWriteResult
{
    LineRefusal refusal = LineRefusal::None;
    std::optional<Money> orderTotal; // the order's net total read under the lock, before the line
    Money delta;          // what the line adds to it
    std::int32_t num = 0; // the number the line was written under
};

// One line checked and written as one unit on fresh figures, with its order's totals. For kinds
// "C" and "M" the order is locked and its net total read again before balance and ceiling are
// checked, so that a line another workstation committed meanwhile counts; a changed line must
// still be as it was read (LineChangedMeanwhile); a new line is numbered after the greatest; the
// header's totals are then written from the lines in the same transaction. Nothing is committed:
// the caller commits a written line and rolls a refused one back, which frees the lock. A failing
// statement throws db::Error.
LineWriteResult WriteLine(db::Connection& connection, const LineWrite& write);

} // namespace cantine

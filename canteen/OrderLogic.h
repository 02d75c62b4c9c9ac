#pragma once
// The detainee orders and the complementary orders of an operation without their window: the
// statements of the order window, the checks of a header save, the header and line writes
// (each under the lock that keeps two workstations from crossing), the totals and the search.
// The two kinds of order differ only by the data of OrderTables.

#include "canteen/OrderLine.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace cantine {

struct OrderTables
{
    QChar kind;            // "C" or "M": what the article picker and the line dialog are told
    QString header;        // "FENT_C" / "FENT_C_COMP"
    QString lines;         // "FDET_C" / "FDET_C_COMP"
    QString linesOrder;    // the lines' own order in the grid
    QString quartersOrder; // the order of the quarter list
    bool printsNetTotal;   // the printout shows "Total Net"
    bool checksCeiling;    // a header save tests the order's total against the quarter's ceiling
};

const OrderTables& DetaineeOrders();
const OrderTables& ComplementaryOrders();

// The orders of an operation (:MM, :NO_OPER) in prisoner-number order.
QString OrdersSql(const OrderTables& tables);
// The lines of an order (:ID_FACT) with their amounts (TOTAL and TOT_R, each cut as LineAmount
// cuts it), ordered by what follows ORDER BY.
QString LinesSql(const OrderTables& tables, const QString& orderTail);
QString QuartersSql(const OrderTables& tables);

// Stands the orders on the order of that key; on the last one when it is not among them.
void StandOnOrder(db::Query& orders, std::int32_t idFact);

// The detainee's balance in the operation; 0 when he has none there.
Money DetaineeBalance(db::Connection& connection, std::int32_t idDet, int mm, int noOper);

struct DetaineeText
{
    QString noEcrou;
    QString nomAr;
};
DetaineeText ReadDetainee(db::Connection& connection, std::int32_t idDet);

// The sums over the lines' TOTAL and TOT_R columns: the order's totals as they are stored.
OrderTotals SumLines(const db::Query& lines);

// The checks of a header save, in the order they run.
enum class HeaderCheck {
    Passed,
    NoMoney,    // a balance not above 0
    LowBalance, // a question: a balance of at most 50.00
    Spent,      // the lines' total reaches the balance
    Ceiling,
    Month,
    Operation,
    Quarter,
    Detainee,
    Duplicate,  // another order of the detainee in the operation
};

inline constexpr Money LowBalanceLimit = Money::fromUnits(50);

struct HeaderInput
{
    Money balance;
    Money total; // the gross total of the lines
    Money ceiling;
    int mm = 0;
    int noOper = 0;
    int quarter = -1;
    QString detainee; // the detainee's code as typed, trimmed
};

// The first check that stops the save; the low balance is asked unless it was answered Yes.
// The duplicate is tested by WriteHeader, under its lock.
HeaderCheck CheckHeader(const OrderTables& tables, const HeaderInput& in, bool lowBalanceAccepted);
// The message of a check; the low balance's question names the balance.
QString HeaderCheckMessage(HeaderCheck check, Money balance);

struct HeaderRecord
{
    std::int32_t idFact = 0;
    std::int32_t idDet = 0;
    int mm = 0;
    int noOper = 0;
    int quarter = 0;
    Money balance; // written with a new order only
    Money ceiling; // of the quarter saved, for a detainee order's change
};

// Writes the header of a new order (mode "I": totals 0, stamped with the server's date and
// time) or changes the detainee, quarter and operation of one (mode "E"), as one unit with the
// test that the detainee has no other order in the operation. The detainee's balance row of the
// operation is locked first, so two workstations saving orders for him take turns and the
// second finds the first's order: Duplicate, nothing written. NoMoney when he has no balance
// there. A changed detainee order whose lines, as they stand under its lock, pass the ceiling
// of the quarter it is saved in: Ceiling, nothing written. Not committed; a failing statement
// throws db::Error, of kind RowGone for an order that another workstation deleted meanwhile.
HeaderCheck WriteHeader(db::Connection& connection, const OrderTables& tables, QChar mode, const HeaderRecord& header);

// The header and its lines. Not committed.
void DeleteOrder(db::Connection& connection, const OrderTables& tables, std::int32_t idFact);
// Under the order's lock, deletes line num, closes its gap and writes the header's totals from
// the lines left. False when the order is gone. Not committed.
bool DeleteLine(db::Connection& connection, const OrderTables& tables, std::int32_t idFact, int num);

enum class MoveDirection { Up, Down };
// Under the order's lock, swaps line num with the line above (Up) or below (Down) through a
// number no real line carries, so that two lines of one article swap without a key conflict.
// False when there is nothing to swap (the first line up, the last down, one line). Not
// committed: the three statements stand or fall together with the caller's commit or rollback.
bool MoveLine(db::Connection& connection, const OrderTables& tables, std::int32_t idFact, int num, int lineCount,
              MoveDirection direction);

// The detainee of a prisoner number; none when the number is unknown.
std::optional<std::int32_t> DetaineeOfPrisonerNumber(db::Connection& connection, const QString& noEcrou);
// The row of the orders list that is the detainee's order in the operation, or, with a month not
// above 0, his first order in the list; -1 when there is none.
int FindOrderRow(const db::Query& orders, int mm, int noOper, std::int32_t idDet);

} // namespace cantine

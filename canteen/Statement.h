#pragma once
// A detainee's statement over a period, without its window: the work table, the checks of the
// period, and the build that lists his orders as debits and the payments received for him as
// credits, in date order with a running balance.

#include "db/Money.h"
#include "db/Query.h"
#include "schema/YearAdditions.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace cantine {

// The work table: a global temporary table whose rows belong to the connection that wrote them
// and last until it closes. Every session builds its own statement there, even two sessions of
// one login, and none can empty or rewrite another's lines.
inline const QString StatementTable = StatementTableAddition().table;

// The kinds of the statement's lines (TYPE_REC). Of lines recorded at one moment, a detainee
// order comes first, then a complementary order, then a payment.
inline const QString OrderLine = QStringLiteral("F");
inline const QString ComplementaryLine = QStringLiteral("M");
inline const QString PaymentLine = QStringLiteral("V");

struct Period
{
    QDate start;
    QDate end;
};

enum class PeriodCheck {
    Passed,
    BadStart,       // the start is not a date
    BadEnd,         // the end is not a date
    EndBeforeStart,
    OutsideYear,    // neither date lies in the financial year (printing only)
};

// Reads the two dates typed "DD/MM/YYYY" into `period` and checks them in that order; the year
// is checked only when it is above 0 (a statement is built for any period, printed only for one
// that touches the financial year).
PeriodCheck CheckPeriod(const QString& start, const QString& end, int year, Period& period);
QString PeriodCheckMessage(PeriodCheck check);

// Creates the work table when the database has none yet (a year database of an earlier build, or
// a new one); true when it created it, to be committed before the table is written. A table that
// another workstation creates at the same moment is taken as it is. Not committed.
bool PrepareStatementTable(db::Connection& connection);

struct StatementTotals
{
    Money debit;  // what the orders cost, and the payments taken back
    Money credit; // what was paid in
    int lines = 0;
    Money balance() const { return debit - credit; }
};

// Empties the connection's lines of the work table and fills it with one line per order of the
// detainee dated within the period (both bounds included), then one per complementary order of
// his dated within it, each debited with what the accountant's file charges him for it
// (OrderChargeSql), then one per payment, and writes the running balance of each line in date and
// time order, an order before a payment recorded at the same moment. Not committed.
StatementTotals FillStatement(db::Connection& connection, std::int32_t idDet, const Period& period);

// The statement's lines in the order they are shown and printed.
QString StatementLinesSql();

// The articles of the order of a statement line (parameter ID_FACT), read from the lines of a
// detainee order or of a complementary order as the line's type says, in line order: each line's
// quantity with its amount, then what was given back of it, if anything, on a row of its own
// (RETURNED 1) whose quantity and amount are negative. Each amount is cut as the order's totals
// were summed, so the rows add up to the order's debit to the cent, which the amount of the
// quantity kept, cut once, may miss (0.80 at 0.09 less 0.30: 0.07 - 0.02, where 0.50 gives 0.04).
// The returns are printed only when the order's restituted total is their sum, so that the rows
// add up to the debit in every case: an order whose restituted total is empty, or is not what its
// lines gave back (a complementary order stored before its returns were summed), is printed
// without them. Among its columns: ID_ART, DESIG, RETURNED, QTE, P_UNIT, AMOUNT.
QString StatementArticlesSql(const QString& lineType);

} // namespace cantine

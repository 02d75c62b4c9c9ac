#pragma once
// A detainee's statement over a period, without its window: the operator's own work table
// ("SIT_DET_" + login, so that two operators never overwrite each other's statement), the checks
// of the period, and the build that lists his orders as debits and the payments received for him
// as credits, in date order with a running balance.

#include "db/Money.h"
#include "db/Query.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace cantine {

// The work table of a login; empty when the login cannot name a table: only a code made of A to
// Z, 0 to 9 and "_" goes into the text of a statement.
QString StatementTableName(const QString& login);
// What the operator reads when his login cannot name the table.
QString StatementLoginMessage(const QString& login);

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

// Creates the work table when the database has none of that name, or gives an existing one the
// label column that holds what the operator reads ("B.C N° 0012", a payment's whole note); true
// when it changed the database's tables (to be committed before the table is written). Not
// committed.
bool PrepareStatementTable(db::Connection& connection, const QString& table);

struct StatementTotals
{
    Money debit;  // what the orders cost, and the payments taken back
    Money credit; // what was paid in
    int lines = 0;
    Money balance() const { return debit - credit; }
};

// Empties the work table and fills it with one line per order of the detainee dated within the
// period (both bounds included), then one per payment, and writes the running balance of each
// line in date and time order, an order before a payment recorded at the same moment. Not
// committed.
StatementTotals FillStatement(db::Connection& connection, const QString& table, std::int32_t idDet,
                              const Period& period);

// The statement's lines in the order they are shown and printed.
QString StatementLinesSql(const QString& table);

} // namespace cantine

#pragma once
// The quarters of the establishment (T_QUART) without a window: what the quarter windows and the
// one-label editor write, and the rule that keeps a quarter named by an order.

#include "db/Connection.h"
#include "db/Money.h"

#include <QString>

namespace refdata {

// LIBELLE is a VARCHAR(40) ASCII column.
inline constexpr int QuarterLabelLength = 40;

struct Quarter
{
    int noOrd = 0;
    QString libelle; // as saved: trimmed, upper case, accents folded
    Money depMax;
};

// A quarter is in use while a detainee order or a complementary order names it; such a quarter
// is never deleted.
bool QuarterIsUsed(db::Connection& db, int idQuart);

void InsertQuarter(db::Connection& db, int idQuart, const Quarter& quarter);
// Changes the order number, label and ceiling of the quarter; its key stays. A quarter deleted
// meanwhile: db::Error of kind RowGone.
void UpdateQuarter(db::Connection& db, int idQuart, const Quarter& quarter);

} // namespace refdata

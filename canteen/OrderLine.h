#pragma once
// One line of a detainee order (FDET_C) or of a complementary order (FDET_C_COMP) without a
// window: its amount, the checks a new or changed quantity must pass, its number and its write.
// The kind letter is the one the order windows and the article picker pass around: "C" for a
// detainee order, "M" for a complementary order.

#include "db/Money.h"

#include <QChar>
#include <QString>

#include <cstdint>

namespace db {
class Connection;
}

namespace cantine {

// The kinds whose lines are tested against the detainee's balance and ceiling.
bool IsOrderKind(QChar kind);
// "FDET_C" for kind "C", "FDET_C_COMP" for any other.
QString LineTable(QChar kind);

// Quantity x unit price computed in double and cut (not rounded) after two decimals:
// 1.25 at 0.99 is 1.23. An amount beyond what Money holds throws std::range_error.
Money LineAmount(Money quantity, Money unitPrice);
// The change of the gross line amount when the quantity goes from oldQuantity to quantity, cut
// toward zero.
Money LineDelta(Money quantity, Money oldQuantity, Money unitPrice);

// The order's net total: sum of (QTE - QTE_R) x P_UNIT over its lines, 0 without lines. Kind
// "C" reads FDET_C, any other FDET_C_COMP.
Money OrderNetTotal(db::Connection& connection, QChar kind, std::int32_t idFact);

struct LineCheckInput
{
    QChar kind;
    Money quantity;
    Money returned; // the quantity given back
    Money oldQuantity;
    Money unitPrice;
    Money balance;
    Money orderTotal; // the order's net total before the change
    Money ceiling;
};

// The refusals of a line, in the order they are checked.
enum class LineRefusal { None, Quantity, Returned, Balance, Ceiling };

// Balance and ceiling are tested (kinds "C" and "M" only) with the order's net total plus the
// change of the gross line amount: a new total equal to either is accepted. A quantity whose
// amount cannot be held is refused as an incorrect quantity.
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

} // namespace cantine

/*
 * Serves the restitution of detainee orders, using FENT_C headers and FDET_C lines only. It holds
 * the voucher's statements, reads an order's lines, checks the typed quantities against them and
 * writes them. ReadReturnRows gives the rows by line number. CheckReturned takes the typed texts
 * in that same order and keeps only the quantities that changed. WriteReturned writes those under
 * the order's lock and then rewrites the header's totals.
 */
#include "canteen/Restitution.h"

#include "canteen/OrderLogic.h"
#include "core/global.h"

#include <optional>

namespace cantine {

QString VoucherOrdersSql()
{
    return QStringLiteral("SELECT ID_FACT, A.ID_DET, TOTAL, NO_ECROU, NOM_AR, TOT_R, MT_SOLDE "
                          "FROM FENT_C A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET "
                          "WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) ORDER BY NO_ECROU");
}

QString VoucherLinesSql(const QString& orderTail)
{
    // Here TOTAL is the amount of the returned quantity QTE_R, so VoucherTotal sums what was
    // returned, not what was ordered.
    return QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE_R, B.DESIG, ") + LineAmountSql(QStringLiteral("QTE_R"))
        + QStringLiteral(" AS TOTAL, P_UNIT, UM, QTE FROM FDET_C A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
                         "WHERE ID_FACT=:ID_FACT ORDER BY ")
        + orderTail;
}

Money VoucherTotal(const db::Query& lines)
{
    // A closed query gives 0.
    Money total;
    if (!lines.isOpen())
        return total;
    const int field = lines.fieldIndex(QStringLiteral("TOTAL"));
    for (int row = 0; row < lines.recordCount(); ++row)
        total += db::Field(lines.value(row, field)).asMoney();
    return total;
}

std::vector<ReturnRow> ReadReturnRows(db::Connection& connection, std::int32_t idFact)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT A.ID_ART, NUM, P_UNIT, QTE, QTE_R, DESIG FROM FDET_C A "
                            "LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE (ID_FACT=:ID_FACT) ORDER BY NUM"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    std::vector<ReturnRow> rows;
    for (; !q.eof(); q.next())
        rows.push_back({static_cast<std::int32_t>(q.field(QStringLiteral("NUM")).asInteger()),
            static_cast<std::int32_t>(q.field(QStringLiteral("ID_ART")).asInteger()),
            q.field(QStringLiteral("DESIG")).asString().trimmed(), q.field(QStringLiteral("P_UNIT")).asMoney(),
            q.field(QStringLiteral("QTE")).asMoney(), q.field(QStringLiteral("QTE_R")).asMoney()});
    return rows;
}

ReturnCheck CheckReturned(const std::vector<ReturnRow>& rows, const QStringList& typed)
{
    ReturnCheck check;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row past the typed texts, like an empty or blank text, leaves its quantity unchanged.
        const QString text = i < static_cast<std::size_t>(typed.size()) ? typed[static_cast<qsizetype>(i)].trimmed()
                                                                        : QString();
        if (text.isEmpty())
            continue;
        // A number the quantity columns cannot hold (an exponent, five decimals) is no quantity.
        const std::optional<Money> value = IsNumber(text) ? Money::parse(text) : std::nullopt;
        ReturnFault fault = ReturnFault::None;
        // The tests run in order: on a line ordered 3, "5" is AboveOrdered, while "-5" passes that
        // test and is Negative.
        if (!value)
            fault = ReturnFault::NotNumber;
        else if (*value > rows[i].ordered)
            fault = ReturnFault::AboveOrdered;
        else if (*value < Money())
            fault = ReturnFault::Negative;
        // The first fault stops the check with its row index and an empty quantity list, so
        // nothing is written from a partly valid entry.
        if (fault != ReturnFault::None) {
            check.fault = fault;
            check.row = static_cast<int>(i);
            check.quantities.clear();
            return check;
        }
        // Example: with 3 ordered and 1 returned, "2" is kept as a change and "1" is dropped as
        // unchanged.
        if (*value != rows[i].returned)
            check.quantities.push_back({rows[i], *value});
    }
    return check;
}

QString ReturnFaultMessage(ReturnFault fault)
{
    switch (fault) {
    case ReturnFault::NotNumber:
        return QStringLiteral("Quantité restituée non numérique !");
    case ReturnFault::AboveOrdered:
        return QStringLiteral("La quantité restituée est supérieure à la quantité commandée !");
    case ReturnFault::Negative:
        return QStringLiteral("La quantité restituée doit être supérieure ou égale à 0 !");
    case ReturnFault::None:
        break;
    }
    return {};
}

namespace {

// What the order's net total may reach: the detainee's balance in the order's operation and the
// ceiling of the order's quarter, each 0 when there is none, as the order window reads them.
struct OrderLimits
{
    Money balance;
    Money ceiling;
};

OrderLimits ReadOrderLimits(db::Connection& connection, std::int32_t idFact)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT S.MT_SOLDE, Q.DEP_MAX FROM FENT_C E "
                            "LEFT JOIN F_SOLDE S ON (S.ID_DET=E.ID_DET) AND (S.MM=E.MM) AND (S.NO_OPER=E.NO_OPER) "
                            "LEFT JOIN T_QUART Q ON Q.ID_QUART=E.ID_QUART WHERE E.ID_FACT=:ID_FACT"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    // The LEFT JOINs keep the order row when its balance row or quarter is missing, leaving
    // MT_SOLDE or DEP_MAX null.
    return {q.field(QStringLiteral("MT_SOLDE")).asMoney(), q.field(QStringLiteral("DEP_MAX")).asMoney()};
}

} // namespace

LineRefusal WriteReturned(db::Connection& connection, std::int32_t idFact, const std::vector<ReturnedQuantity>& lines)
{
    const QChar kind = DetaineeOrders().kind;
    // When the lock fails, the result is NoOrder before any line is touched.
    if (!LockOrder(connection, kind, idFact))
        return LineRefusal::NoOrder;
    db::Query line(connection);
    // One update statement is rebound for each line; because ID_ART is part of the key, the update
    // matches only while the line still carries the article read.
    line.setSql(QStringLiteral("UPDATE FDET_C SET QTE_R=:QTE_R WHERE (ID_FACT=:ID_FACT) AND (NUM=:NUM) AND "
                               "(ID_ART=:ID_ART)"));
    bool lowered = false;
    for (const ReturnedQuantity& quantity : lines) {
        const ReturnRow& read = quantity.read;
        // Each line is compared with what was read, under the lock, before its update runs.
        RequireLineAsRead(connection, kind, {idFact, read.num, read.idArt, read.ordered, read.returned, read.unitPrice});
        line.setParam(QStringLiteral("QTE_R"), quantity.returned);
        line.setParam(QStringLiteral("ID_FACT"), idFact);
        line.setParam(QStringLiteral("NUM"), read.num);
        line.setParam(QStringLiteral("ID_ART"), read.idArt);
        line.execSql();
        // Only a lowered restitution sets the flag that runs the net total check against the
        // balance and ceiling; raising or keeping quantities writes the totals without it.
        lowered = lowered || quantity.returned < read.returned;
    }
    if (lowered) {
        // The lines as this transaction now sees them are what the header's totals are written from.
        const OrderLimits limits = ReadOrderLimits(connection, idFact);
        const LineRefusal refusal
            = CheckNetTotal(ReadOrderTotals(connection, kind, idFact).net(), limits.balance, limits.ceiling);
        // A refusal returns with the lines already updated, not committed, and the header's totals
        // not rewritten.
        if (refusal != LineRefusal::None)
            return refusal;
    }
    // Totals are rewritten from the lines as this transaction has just updated them.
    WriteOrderTotals(connection, kind, idFact);
    return LineRefusal::None;
}

} // namespace cantine

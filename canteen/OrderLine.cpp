/*
 * Keeps an order line and its header's totals consistent without a window. Statements are built as
 * strings around LineAmountSql, so every sum in SQL is cut line by line as LineAmount cuts in C++.
 * WriteLine drives the rest in a fixed order. It checks the quantities, locks the header, compares
 * a changed line with what was read, reads the net total under the lock and checks balance and
 * ceiling on that total plus LineDelta. It then inserts or updates the line and rewrites the
 * header totals. Only kinds 'C' and 'M' take the lock and the money checks; other kinds go
 * straight to the write.
 */
#include "canteen/OrderLine.h"

#include "core/UDM.h"
#include "core/global.h"
#include "db/Query.h"

#include <stdexcept>

namespace cantine {

namespace {

// Both the INSERT and the UPDATE name all six parameters, so this one binder serves both.
void bindLine(db::Query& q, const OrderLineRecord& line)
{
    q.setParam(QStringLiteral("ID_FACT"), line.idFact);
    q.setParam(QStringLiteral("NUM"), line.num);
    q.setParam(QStringLiteral("ID_ART"), line.idArt);
    q.setParam(QStringLiteral("QTE"), line.quantity);
    q.setParam(QStringLiteral("QTE_R"), line.returned);
    q.setParam(QStringLiteral("P_UNIT"), line.unitPrice);
}

} // namespace

bool IsOrderKind(QChar kind)
{
    // Only 'C' and 'M' give true; any other kind skips the lock, the balance and ceiling checks
    // and the totals rewrite in WriteLine.
    return kind == QLatin1Char('C') || kind == QLatin1Char('M');
}

QString LineTable(QChar kind)
{
    // Every kind but 'C', 'M' included, maps to the complementary table.
    return kind == QLatin1Char('C') ? QStringLiteral("FDET_C") : QStringLiteral("FDET_C_COMP");
}

QString HeaderTable(QChar kind)
{
    return kind == QLatin1Char('C') ? QStringLiteral("FENT_C") : QStringLiteral("FENT_C_COMP");
}

QString OrderChargeSql()
{
    // COALESCE turns an empty TOT_R into 0, while an empty TOTAL makes the whole expression empty
    // by SQL's NULL arithmetic. For example, TOTAL 120.50 with TOT_R empty gives 120.50.
    return QStringLiteral("(TOTAL - COALESCE(TOT_R, 0))");
}

OrderTotals ReadOrderTotals(db::Connection& connection, QChar kind, std::int32_t idFact)
{
    db::Query q(connection);
    // An aggregate without GROUP BY yields one row even for an order without lines, so the fields
    // are read with no eof test; both sums are then NULL.
    q.setSql(QStringLiteral("SELECT SUM(") + LineAmountSql(QStringLiteral("QTE")) + QStringLiteral(") AS TOTAL, SUM(")
             + LineAmountSql(QStringLiteral("QTE_R")) + QStringLiteral(") AS TOT_R FROM ") + LineTable(kind)
             + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    return {q.field(QStringLiteral("TOTAL")).asMoney(), q.field(QStringLiteral("TOT_R")).asMoney()};
}

QString LinesAmountSql(QChar kind, const QString& quantityColumn, const QString& idFact)
{
    // The alias L lets idFact name the outer header's column without ambiguity. For example, kind
    // 'C', QTE and "FENT_C.ID_FACT" give (SELECT SUM(amount of QTE) FROM FDET_C L WHERE
    // L.ID_FACT=FENT_C.ID_FACT).
    return QStringLiteral("(SELECT SUM(") + LineAmountSql(quantityColumn) + QStringLiteral(") FROM ") + LineTable(kind)
        + QStringLiteral(" L WHERE L.ID_FACT=") + idFact + QLatin1Char(')');
}

QString WriteOrderTotalsSql(QChar kind, const QString& condition)
{
    const QString header = HeaderTable(kind);
    const auto sum = [&](const QString& column, const QString& quantity) {
        return column + QStringLiteral("=COALESCE(") + LinesAmountSql(kind, quantity, header + QStringLiteral(".ID_FACT"))
            + QStringLiteral(", 0)");
    };
    // For kind 'C' and condition "ID_FACT=:ID_FACT" this gives UPDATE FENT_C SET
    // TOTAL=COALESCE(sum of QTE amounts, 0), TOT_R=COALESCE(sum of QTE_R amounts, 0) WHERE
    // ID_FACT=:ID_FACT. The COALESCE writes 0 for a header whose lines are all gone.
    return QStringLiteral("UPDATE ") + header + QStringLiteral(" SET ") + sum(QStringLiteral("TOTAL"), QStringLiteral("QTE"))
        + QStringLiteral(", ") + sum(QStringLiteral("TOT_R"), QStringLiteral("QTE_R")) + QStringLiteral(" WHERE ")
        + condition;
}

void WriteOrderTotals(db::Connection& connection, QChar kind, std::int32_t idFact)
{
    db::Query q(connection);
    q.setSql(WriteOrderTotalsSql(kind, QStringLiteral("ID_FACT=:ID_FACT")));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.execSql();
}

Money LineDelta(const LineCheckInput& in)
{
    const auto net = [&in](Money quantity, Money returned) {
        return LineAmount(quantity, in.unitPrice) - LineAmount(returned, in.unitPrice);
    };
    // Each of the four amounts is cut on its own, as each is stored. For example, price 1.50 going
    // from 2 ordered to 3 with nothing returned gives 4.50 - 3.00 = 1.50.
    return net(in.quantity, in.returned) - net(in.oldQuantity, in.oldReturned);
}

LineRefusal CheckQuantities(Money quantity, Money returned)
{
    // Zero and negative quantities are refused; a returned quantity equal to the quantity passes,
    // so 2 and 2 give None while 2 and 3 give Returned.
    if (quantity <= Money())
        return LineRefusal::Quantity;
    if (returned > quantity)
        return LineRefusal::Returned;
    return LineRefusal::None;
}

LineRefusal CheckLine(const LineCheckInput& in)
{
    if (const LineRefusal refusal = CheckQuantities(in.quantity, in.returned); refusal != LineRefusal::None)
        return refusal;
    // A line confirmed as it was read changes nothing the detainee is charged: even on an order
    // already above his balance or ceiling, there is nothing to refuse.
    const bool unchanged = in.quantity == in.oldQuantity && in.returned == in.oldReturned;
    if (IsOrderKind(in.kind) && !unchanged) {
        Money newTotal;
        try {
            newTotal = in.orderTotal + LineDelta(in);
        } catch (const MoneyOverflow&) {
            // An overflow in LineDelta or in the addition ends here, so an oversized line never
            // reaches the balance test.
            return LineRefusal::Quantity; // an amount no order can hold
        }
        return CheckNetTotal(newTotal, in.balance, in.ceiling);
    }
    return LineRefusal::None;
}

LineRefusal CheckNetTotal(Money newTotal, Money balance, Money ceiling)
{
    // Balance is tested first, so a total above both limits reports Balance. With balance 100 and
    // ceiling 80, a total of 90 gives Ceiling and 110 gives Balance; 80 passes.
    if (balance < newTotal)
        return LineRefusal::Balance;
    if (newTotal > ceiling)
        return LineRefusal::Ceiling;
    return LineRefusal::None;
}

QString LineRefusalMessage(LineRefusal refusal)
{
    switch (refusal) {
    case LineRefusal::Quantity:
        return QStringLiteral("La Valeur de la quantité est incorrecte !");
    case LineRefusal::Returned:
        return QStringLiteral("La quantité restituée est supérieure à la qté commandée !");
    case LineRefusal::Balance:
        return QStringLiteral("Provision insuffisante !");
    case LineRefusal::Ceiling:
        return QStringLiteral("Ce détenu a dépassé le seuil maximum autorisé !");
    case LineRefusal::NoOrder:
        return QStringLiteral("Ce bon de commande n'existe plus !");
    case LineRefusal::None:
        break;
    }
    // None, or any value the switch does not name, gives an empty message.
    return {};
}

std::int32_t NextLineNumber(db::Connection& connection, const QString& table, std::int32_t idFact)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT MAX(NUM) AS LAST_NUM FROM ") + SqlName(table) + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    // MAX over no rows still returns one NULL row; that row and any value IsNumber rejects both
    // fall to 1. Lines numbered 1, 2 and 5 give 6.
    if (q.eof())
        return 1;
    const QString last = q.field(QStringLiteral("LAST_NUM")).asString();
    return IsNumber(last) ? static_cast<std::int32_t>(last.toInt() + 1) : 1;
}

void InsertLine(db::Connection& connection, QChar kind, const OrderLineRecord& line)
{
    db::Query q(connection);
    // NUM is taken from the record as given; WriteLine sets it from NextLineNumber before calling.
    q.setSql(QStringLiteral("INSERT INTO ") + LineTable(kind)
             + QStringLiteral(" (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) VALUES(:ID_FACT, :NUM, :ID_ART, :QTE, :QTE_R, :P_UNIT)"));
    bindLine(q, line);
    q.execSql();
}

void UpdateLine(db::Connection& connection, QChar kind, const OrderLineRecord& line)
{
    db::Query q(connection);
    // The key includes ID_ART, so a record whose article differs from the stored line's matches no
    // row.
    q.setSql(QStringLiteral("UPDATE ") + LineTable(kind)
             + QStringLiteral(" SET QTE=:QTE, QTE_R=:QTE_R, P_UNIT=:P_UNIT "
                              "WHERE (ID_FACT=:ID_FACT) AND (NUM=:NUM) AND (ID_ART=:ID_ART)"));
    bindLine(q, line);
    q.execSql();
}

LineChangedMeanwhile::LineChangedMeanwhile()
    : db::Error("Les lignes ont été modifiées entre-temps : elles sont affichées telles qu'elles sont maintenant.",
                db::ErrorKind::Conflict)
{
}

void RequireLineAsRead(db::Connection& connection, QChar kind, const OrderLineRecord& read)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT QTE, QTE_R, P_UNIT FROM ") + LineTable(kind)
             + QStringLiteral(" WHERE (ID_FACT=:ID_FACT) AND (NUM=:NUM) AND (ID_ART=:ID_ART)"));
    q.setParam(QStringLiteral("ID_FACT"), read.idFact);
    q.setParam(QStringLiteral("NUM"), read.num);
    q.setParam(QStringLiteral("ID_ART"), read.idArt);
    q.open();
    // A missing row or any one of the three values differing throws; Money values are compared
    // exactly.
    if (q.eof() || q.field(QStringLiteral("QTE")).asMoney() != read.quantity
        || q.field(QStringLiteral("QTE_R")).asMoney() != read.returned
        || q.field(QStringLiteral("P_UNIT")).asMoney() != read.unitPrice)
        throw LineChangedMeanwhile();
}

bool LockOrder(db::Connection& connection, QChar kind, std::int32_t idFact)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_FACT FROM ") + HeaderTable(kind) + QStringLiteral(" WHERE ID_FACT=:ID_FACT WITH LOCK"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    // The header row missing yields eof, hence false, with nothing locked.
    return !q.eof();
}

LineWriteResult WriteLine(db::Connection& connection, const LineWrite& write)
{
    LineWriteResult result;
    // Quantities are checked before any lock or read, so a bad quantity touches nothing in the
    // database.
    result.refusal = CheckQuantities(write.line.quantity, write.line.returned);
    if (result.refusal != LineRefusal::None)
        return result;
    const bool order = IsOrderKind(write.kind);
    if (order) {
        if (!LockOrder(connection, write.kind, write.line.idFact)) {
            result.refusal = LineRefusal::NoOrder;
            return result;
        }
        // The check record is the line as written with its quantities swapped for the old ones;
        // its unit price is the price read, since an edit writes it back unchanged.
        if (write.mode != QLatin1Char('I')) {
            OrderLineRecord read = write.line;
            read.quantity = write.oldQuantity;
            read.returned = write.oldReturned;
            RequireLineAsRead(connection, write.kind, read);
        }
        // Read under the lock, so lines another workstation committed before this lock count in
        // the total the checks use.
        result.orderTotal = ReadOrderTotals(connection, write.kind, write.line.idFact).net();
        LineCheckInput in;
        in.kind = write.kind;
        in.quantity = write.line.quantity;
        in.returned = write.line.returned;
        in.oldQuantity = write.oldQuantity;
        in.oldReturned = write.oldReturned;
        in.unitPrice = write.line.unitPrice;
        in.balance = write.balance;
        in.orderTotal = *result.orderTotal;
        in.ceiling = write.ceiling;
        result.refusal = CheckLine(in);
        if (result.refusal != LineRefusal::None)
            return result;
        // Computed only after CheckLine has passed, so the overflow it could raise was already
        // turned into a Quantity refusal.
        result.delta = LineDelta(in);
    }
    OrderLineRecord line = write.line;
    if (write.mode == QLatin1Char('I')) {
        // For order kinds this runs under the header lock, so two workstations adding lines to one
        // order take turns and the second reads the first's committed maximum.
        line.num = NextLineNumber(connection, write.lineTable, line.idFact);
        InsertLine(connection, write.kind, line);
    } else {
        UpdateLine(connection, write.kind, line);
    }
    // Totals are rewritten after the line, so the subqueries see the new or changed line in this
    // transaction.
    if (order)
        WriteOrderTotals(connection, write.kind, line.idFact);
    result.num = line.num;
    return result;
}

} // namespace cantine

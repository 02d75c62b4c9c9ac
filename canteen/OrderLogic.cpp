/*
 * Builds the SQL and carries out the reads, checks and writes of an order window for both kinds of
 * order, each statement taking its table names from the OrderTables value that DetaineeOrders or
 * ComplementaryOrders returns. CheckHeader runs the field checks of a header save, and
 * HeaderCheckMessage turns its result into the text shown. WriteHeader then locks the detainee's
 * balance row, tests for a duplicate and writes. Line deletes and moves take the order's lock
 * through LockOrder before renumbering lines. Nothing here commits, so the caller's commit or
 * rollback settles each unit.
 */
#include "canteen/OrderLogic.h"

#include "core/global.h"

namespace cantine {

namespace {

    // Numbers no real line carries, through which two neighbouring lines swap.
    constexpr int TempNumUp = 3917;
    constexpr int TempNumDown = 23917;

    // Binds :ID_FACT always and :NUM only when num is given, so a statement that names :NUM needs
    // num.
    void exec(
        db::Connection& connection, const QString& sql, std::int32_t idFact, std::optional<int> num = std::nullopt)
    {
        db::Query q(connection);
        q.setSql(sql);
        q.setParam(QStringLiteral("ID_FACT"), idFact);
        if (num)
            q.setParam(QStringLiteral("NUM"), *num);
        q.execSql();
    }

} // namespace

const OrderTables& DetaineeOrders()
{
    // Built once, on the first call, and returned by reference; the values follow OrderTables'
    // field order, so lines sort by the article designation B.DESIG, quarters sort by NO_ORD, and
    // both flags are set.
    static const OrderTables tables {QLatin1Char('C'), QStringLiteral("FENT_C"), QStringLiteral("FDET_C"),
        QStringLiteral("B.DESIG"), QStringLiteral("NO_ORD"), true, true};
    return tables;
}

const OrderTables& ComplementaryOrders()
{
    // Complementary orders sort lines by NUM then ID_ART and quarters by LIBELLE, print no net
    // total and skip the ceiling test.
    static const OrderTables tables {QLatin1Char('M'), QStringLiteral("FENT_C_COMP"), QStringLiteral("FDET_C_COMP"),
        QStringLiteral("NUM, ID_ART"), QStringLiteral("LIBELLE"), false, false};
    return tables;
}

QString OrdersSql(const OrderTables& tables)
{
    // The LEFT JOIN keeps an order whose detainee row is absent, with its NO_ECROU and NOM_AR then
    // null.
    return QStringLiteral(
               "SELECT A.ID_DET, ID_FACT, MM, NO_OPER, MT_SOLDE, TOTAL, TOT_R, ID_QUART, NO_ECROU, NOM_AR FROM ")
        + tables.header
        + QStringLiteral(" A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) "
                         "ORDER BY NO_ECROU");
}

QString LinesSql(const OrderTables& tables, const QString& orderTail)
{
    // TOTAL and TOT_R are the amounts of the ordered and the returned quantity; orderTail is
    // pasted after ORDER BY as SQL text, such as an OrderTables linesOrder.
    return QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, B.DESIG, ") + LineAmountSql(QStringLiteral("QTE"))
        + QStringLiteral(" AS TOTAL, QTE_R, ") + LineAmountSql(QStringLiteral("QTE_R"))
        + QStringLiteral(" AS TOT_R, P_UNIT, UM FROM ") + tables.lines
        + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ORDER BY ") + orderTail;
}

QString QuartersSql(const OrderTables& tables)
{
    return QStringLiteral("SELECT * FROM T_QUART ORDER BY ") + tables.quartersOrder;
}

void StandOnOrder(db::Query& orders, std::int32_t idFact)
{
    // A match moves the cursor to that row; with no match the cursor goes to the last row, and an
    // empty list is left as it is.
    const int field = orders.fieldIndex(QStringLiteral("ID_FACT"));
    for (int row = 0; row < orders.recordCount(); ++row) {
        if (orders.value(row, field).toInt() == idFact) {
            orders.moveTo(row);
            return;
        }
    }
    if (orders.recordCount() > 0)
        orders.last();
}

Money DetaineeBalance(db::Connection& connection, std::int32_t idDet, int mm, int noOper)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT MT_SOLDE FROM F_SOLDE WHERE (ID_DET=:ID_DET) AND (MM=:MM) AND (NO_OPER=:NO_OPER)"));
    q.setParam(QStringLiteral("ID_DET"), idDet);
    q.setParam(QStringLiteral("MM"), mm);
    q.setParam(QStringLiteral("NO_OPER"), noOper);
    q.open();
    // No balance row in the operation gives a zero Money rather than an error.
    return q.eof() ? Money() : q.field(QStringLiteral("MT_SOLDE")).asMoney();
}

DetaineeText ReadDetainee(db::Connection& connection, std::int32_t idDet)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT NO_ECROU, NOM_AR, NOM FROM T_DETENU WHERE ID_DET=:ID_DET"));
    q.setParam(QStringLiteral("ID_DET"), idDet);
    q.open();
    // An unknown detainee gives both texts empty.
    if (q.eof())
        return {};
    return {q.field(QStringLiteral("NO_ECROU")).asString(), q.field(QStringLiteral("NOM_AR")).asString()};
}

OrderTotals SumLines(const db::Query& lines)
{
    OrderTotals totals;
    // A closed query gives zero totals; an open one sums TOTAL and TOT_R over every row, whatever
    // the cursor's position.
    if (!lines.isOpen())
        return totals;
    const int total = lines.fieldIndex(QStringLiteral("TOTAL"));
    const int returned = lines.fieldIndex(QStringLiteral("TOT_R"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        totals.total += db::Field(lines.value(row, total)).asMoney();
        totals.returned += db::Field(lines.value(row, returned)).asMoney();
    }
    return totals;
}

HeaderCheck CheckHeader(const OrderTables& tables, const HeaderInput& in, bool lowBalanceAccepted)
{
    // The first failing test is returned. Example: with a balance of 40.00, a total of 10.00 and
    // no answer yet, 40 is above 0 but at most 50, so the result is LowBalance; once that is
    // accepted, 10 is below 40 and the field tests follow.
    if (in.balance <= Money())
        return HeaderCheck::NoMoney;
    if (in.balance <= LowBalanceLimit && !lowBalanceAccepted)
        return HeaderCheck::LowBalance;
    // Equality is refused too: the gross total, restitutions not deducted.
    if (in.total >= in.balance)
        return HeaderCheck::Spent;
    // Only detainee orders test the ceiling here, and only a total strictly above it fails.
    if (tables.checksCeiling && in.total > in.ceiling)
        return HeaderCheck::Ceiling;
    if (in.mm <= 0)
        return HeaderCheck::Month;
    if (in.noOper <= 0)
        return HeaderCheck::Operation;
    // HeaderInput's default quarter of -1 fails here, as does 0.
    if (in.quarter <= 0)
        return HeaderCheck::Quarter;
    // The detainee's code is only tested for being non-empty here; the duplicate test happens in
    // WriteHeader.
    if (in.detainee.isEmpty())
        return HeaderCheck::Detainee;
    return HeaderCheck::Passed;
}

QString HeaderCheckMessage(HeaderCheck check, Money balance)
{
    // NoMoney and Spent share one message; Passed, and any value outside the switch, gives an
    // empty string.
    switch (check) {
    case HeaderCheck::NoMoney:
    case HeaderCheck::Spent:
        return QStringLiteral("Ce détenu ne dispose pas d'argent pour commander !");
    case HeaderCheck::LowBalance:
        // The balance is formatted with the currency, and the question follows after a carriage
        // return.
        return QStringLiteral("Ce détenu ne dispose que de ") + balance.format() + QLatin1Char(' ')
            + global::CurrencyString + QStringLiteral("\rVoulez-vous continuer ?");
    case HeaderCheck::Ceiling:
        return QStringLiteral("Ce détenu a dépassé le seuil maximum !");
    case HeaderCheck::Month:
        return QStringLiteral("Le mois est manquant !");
    case HeaderCheck::Operation:
        return QStringLiteral("Le N° de la cantine est manquant !");
    case HeaderCheck::Quarter:
        return QStringLiteral("Le quartie est manquant !");
    case HeaderCheck::Detainee:
        return QStringLiteral("Le détenu est manquant !");
    case HeaderCheck::Duplicate:
        return QStringLiteral("Ce détenu a déjà un B.C !");
    case HeaderCheck::Passed:
        break;
    }
    return {};
}

HeaderCheck WriteHeader(db::Connection& connection, const OrderTables& tables, QChar mode, const HeaderRecord& header)
{
    // The three keys of the detainee's operation, bound alike into the lock, the duplicate test
    // and the write.
    const auto bindOperation = [&header](db::Query& q) {
        q.setParam(QStringLiteral("ID_DET"), header.idDet);
        q.setParam(QStringLiteral("MM"), header.mm);
        q.setParam(QStringLiteral("NO_OPER"), header.noOper);
    };
    {
        // WITH LOCK holds the balance row for the rest of the transaction, and its own block ends
        // the query before the next one. A detainee with no balance row in the operation gets
        // NoMoney before anything is written.
        db::Query lock(connection);
        lock.setSql(QStringLiteral("SELECT ID_DET FROM F_SOLDE WHERE (ID_DET=:ID_DET) AND (MM=:MM) AND "
                                   "(NO_OPER=:NO_OPER) WITH LOCK"));
        bindOperation(lock);
        lock.open();
        if (lock.eof())
            return HeaderCheck::NoMoney;
    }
    {
        db::Query other(connection);
        // Excluding the order's own ID_FACT lets a change save over itself; any row found with
        // another key is a second order of the detainee in the operation.
        other.setSql(QStringLiteral("SELECT ID_FACT, ID_DET FROM ") + tables.header
            + QStringLiteral(" WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) AND (ID_FACT<>:ID_FACT) AND "
                             "(ID_DET=:ID_DET)"));
        bindOperation(other);
        other.setParam(QStringLiteral("ID_FACT"), header.idFact);
        other.open();
        if (!other.eof())
            return HeaderCheck::Duplicate;
    }
    // A changed order is checked against its quarter's ceiling on its lines as they stand under
    // the order's lock: a line written on another workstation since the order was shown counts.
    // (An order gone meanwhile is told by the update below.)
    if (mode != QLatin1Char('I') && tables.checksCeiling && LockOrder(connection, tables.kind, header.idFact)
        && ReadOrderTotals(connection, tables.kind, header.idFact).total > header.ceiling)
        return HeaderCheck::Ceiling;
    db::Query write(connection);
    // A new order starts with TOTAL and TOT_R at 0 and takes its date and time from the server's
    // CURRENT_DATE and CURRENT_TIME; the balance is written only on this path.
    if (mode == QLatin1Char('I')) {
        write.setSql(QStringLiteral("INSERT INTO ") + tables.header
            + QStringLiteral(" (ID_FACT, MM, NO_OPER, ID_QUART, ID_DET, MT_SOLDE, TOTAL, TOT_R, DFACT, HFACT) "
                             "VALUES (:ID_FACT, :MM, :NO_OPER, :ID_QUART, :ID_DET, :MT_SOLDE, :TOTAL, :TOT_R, "
                             "CURRENT_DATE, CURRENT_TIME)"));
        write.setParam(QStringLiteral("MT_SOLDE"), header.balance);
        write.setParam(QStringLiteral("TOTAL"), Money());
        write.setParam(QStringLiteral("TOT_R"), Money());
    } else {
        // A change rewrites the detainee, quarter and operation but leaves the balance and totals
        // as stored.
        write.setSql(QStringLiteral("UPDATE ") + tables.header
            + QStringLiteral(" SET ID_DET=:ID_DET, ID_QUART=:ID_QUART, MM=:MM, NO_OPER=:NO_OPER "
                             "WHERE ID_FACT=:ID_FACT"));
    }
    bindOperation(write);
    write.setParam(QStringLiteral("ID_FACT"), header.idFact);
    write.setParam(QStringLiteral("ID_QUART"), header.quarter);
    // The insert runs through execSql and the change through execRowUpdate.
    if (mode == QLatin1Char('I'))
        write.execSql();
    else
        write.execRowUpdate();
    return HeaderCheck::Passed;
}

void DeleteOrder(db::Connection& connection, const OrderTables& tables, std::int32_t idFact)
{
    // Header first, then lines; the two deletes form one unit only through the caller's
    // transaction.
    exec(
        connection, QStringLiteral("DELETE FROM ") + tables.header + QStringLiteral(" WHERE ID_FACT=:ID_FACT"), idFact);
    exec(connection, QStringLiteral("DELETE FROM ") + tables.lines + QStringLiteral(" WHERE ID_FACT=:ID_FACT"), idFact);
}

bool DeleteLine(db::Connection& connection, const OrderTables& tables, std::int32_t idFact, int num)
{
    // When LockOrder returns false, the function returns false before any line changes.
    if (!LockOrder(connection, tables.kind, idFact))
        return false;
    exec(connection,
        QStringLiteral("DELETE FROM ") + tables.lines + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"), idFact,
        num);
    exec(connection,
        QStringLiteral("UPDATE ") + tables.lines
            + QStringLiteral(" SET NUM=NUM - 1 WHERE (ID_FACT=:ID_FACT) AND (NUM>:NUM)"),
        idFact, num);
    // Totals are written from the lines left, after both statements.
    WriteOrderTotals(connection, tables.kind, idFact);
    return true;
}

bool MoveLine(db::Connection& connection, const OrderTables& tables, std::int32_t idFact, int num, int lineCount,
    MoveDirection direction)
{
    const bool up = direction == MoveDirection::Up;
    if (lineCount <= 1 || (up ? num <= 1 : num >= lineCount))
        return false;
    if (!LockOrder(connection, tables.kind, idFact))
        return false;
    const int neighbour = up ? num - 1 : num + 1;
    const QString temp = QString::number(up ? TempNumUp : TempNumDown);
    const QString update = QStringLiteral("UPDATE ") + tables.lines;
    exec(connection,
        update + QStringLiteral(" SET NUM=") + temp + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"), idFact,
        neighbour);
    exec(connection,
        update + (up ? QStringLiteral(" SET NUM=NUM - 1") : QStringLiteral(" SET NUM=NUM + 1"))
            + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"),
        idFact, num);
    exec(connection, update + QStringLiteral(" SET NUM=:NUM WHERE ID_FACT=:ID_FACT AND NUM=") + temp, idFact, num);
    return true;
}

std::optional<std::int32_t> DetaineeOfPrisonerNumber(db::Connection& connection, const QString& noEcrou)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_DET FROM T_DETENU WHERE NO_ECROU=:NO_ECROU"));
    q.setParam(QStringLiteral("NO_ECROU"), noEcrou);
    q.open();
    // An unknown prisoner number gives no value rather than a zero key.
    if (q.eof())
        return std::nullopt;
    return static_cast<std::int32_t>(q.field(QStringLiteral("ID_DET")).asInteger());
}

int FindOrderRow(const db::Query& orders, int mm, int noOper, std::int32_t idDet)
{
    // A closed list gives -1.
    if (!orders.isOpen())
        return -1;
    const int det = orders.fieldIndex(QStringLiteral("ID_DET"));
    const int month = orders.fieldIndex(QStringLiteral("MM"));
    const int oper = orders.fieldIndex(QStringLiteral("NO_OPER"));
    for (int row = 0; row < orders.recordCount(); ++row) {
        if (orders.value(row, det).toInt() != idDet)
            continue;
        // A month not above 0 ignores the operation as well and returns the detainee's first row
        // in the list's prisoner-number order; otherwise both month and operation must match.
        if (mm <= 0 || (orders.value(row, month).toInt() == mm && orders.value(row, oper).toInt() == noOper))
            return row;
    }
    return -1;
}

} // namespace cantine

/*
 * Sums the lines of an operation's source orders per article and unit price for one family, writes
 * them as a supplier order's lines and header, and keeps those orders' numbers, headers and line
 * order. Every statement names its tables through an OrderTables, so both kinds share this code. A
 * generation runs in this order: lock the operation's row, look up the family's supplier, draw a
 * key, sum and write the lines, then write the header and the supplier snapshot. WriteOrder and
 * RebuildOrder run inside AsOneUnit, so a thrown error rolls the connection back before it reaches
 * the caller. UpdateHeader, DeleteOrder and MoveLine leave their writes for the caller to commit.
 */
#include "purchasing/SupplierOrders.h"

#include "core/AsciiText.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/Query.h"

#include <set>

namespace purchasing {

namespace {

const QString Generator = QStringLiteral("GEN_ID_CG");
// The width of the header's USERID column; LoginForHeader cuts logins to it.
constexpr int UserIdLength = 10;
constexpr int TempNumUp = 3917;
// The parking numbers MoveLine gives a neighbour line while the two swap; up and down each use
// their own.
constexpr int TempNumDown = 23917;

// Runs the writes of one unit; a failure rolls back what they wrote before it goes on to the
// caller (a connection too broken to roll back has dropped the transaction already).
template <class Work>
auto AsOneUnit(db::Connection& connection, Work&& work)
{
    try {
        // The result of work() passes straight through, so WriteOrder's optional key reaches its
        // caller unchanged.
        return work();
    } catch (...) {
        try {
            // A rollback that fails is swallowed here, so the caller always sees the error that
            // stopped the work rather than the rollback's.
            connection.rollback();
        } catch (const db::Error&) {
        }
        // A bare throw rethrows the original exception object, keeping its type (db::Error or any
        // other).
        throw;
    }
}

void BindOperation(db::Query& q, int mm, int noOper)
{
    q.setParam(QStringLiteral("MM"), mm);
    q.setParam(QStringLiteral("NO_OPER"), noOper);
}

// Locks the operation's row until the transaction ends: two workstations generating for it at
// once take turns, and the second reads the numbers and snapshots the first committed. (Only an
// opened operation has a row, and only opened ones are offered for a generation.)
void LockOperation(db::Connection& connection, int mm, int noOper)
{
    db::Query lock(connection);
    lock.setSql(QStringLiteral("SELECT MM FROM F_OPER WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) WITH LOCK"));
    BindOperation(lock, mm, noOper);
    // Opening the query is what takes the lock. If MM and NO_OPER match no row, nothing is locked
    // and the statement still succeeds.
    lock.open();
}

// The supplier's snapshot for the operation, copied from FFR when the operation has none of him
// yet; a supplier without a row in FFR is copied as supplier 0 with empty texts. Under the
// operation's lock, so that there is one per supplier and operation.
void EnsureSnapshot(db::Connection& connection, const QVariant& idFour, int mm, int noOper)
{
    db::Query supplier(connection);
    supplier.setSql(QStringLiteral("SELECT * FROM FFR WHERE ID_FOUR=:ID_FOUR"));
    supplier.setParam(QStringLiteral("ID_FOUR"), idFour);
    supplier.open();
    // When FFR has no row for the supplier, every field read gives an empty db::Field, so the
    // snapshot gets empty texts.
    const auto field = [&supplier](const char* name) {
        return supplier.eof() ? db::Field() : supplier.field(QString::fromLatin1(name));
    };
    const qint64 copied = field("ID_FOUR").asInteger();

    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_FOUR FROM FFR_BC WHERE (ID_FOUR=:ID_FOUR) AND       (MM=:MM) AND       "
                            "(NO_OPER=:NO_OPER)"));
    // The existence check uses the key that would be inserted (copied), not idFour, so the check
    // and the insert agree even for a supplier missing from FFR.
    q.setParam(QStringLiteral("ID_FOUR"), copied);
    BindOperation(q, mm, noOper);
    q.open();
    if (!q.eof())
        return;

    db::Query ins(connection);
    ins.setSql(QStringLiteral("INSERT INTO FFR_BC       (ID_FOUR, NOM, ACTIVITE,        ADR, ID_WIL, MM, NO_OPER) "
                              "VALUES(:ID_FOUR, :NOM, :ACTIVITE,        :ADR, :ID_WIL, :MM, :NO_OPER)"));
    ins.setParam(QStringLiteral("ID_FOUR"), copied);
    ins.setParam(QStringLiteral("NOM"), field("NOM").asString());
    ins.setParam(QStringLiteral("ACTIVITE"), field("ACTIVITE").asString());
    ins.setParam(QStringLiteral("ADR"), field("ADR").asString());
    ins.setParam(QStringLiteral("ID_WIL"), field("ID_WIL").asInteger());
    BindOperation(ins, mm, noOper);
    ins.execSql();
}

QVariant FamilySupplier(db::Connection& connection, int idFam)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_FOUR FROM T_FAM WHERE ID_FAM=:ID_FAM"));
    q.setParam(QStringLiteral("ID_FAM"), idFam);
    q.open();
    // An invalid QVariant when the family has no row in T_FAM. WriteOrder then writes it as the
    // header's ID_FOUR and passes it to EnsureSnapshot.
    return q.eof() ? QVariant() : q.field(QStringLiteral("ID_FOUR")).value();
}

} // namespace

const OrderTables& GlobalOrderTables()
{
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the program's life.
    static const OrderTables tables{QStringLiteral("FENT_CG"), QStringLiteral("FDET_CG"), QStringLiteral("FENT_C"),
                                    QStringLiteral("FDET_C")};
    return tables;
}

const OrderTables& ComplementaryOrderTables()
{
    static const OrderTables tables{QStringLiteral("FENT_C_COMP_G"), QStringLiteral("FDET_C_COMP_G"),
                                    QStringLiteral("FENT_C_COMP"), QStringLiteral("FDET_C_COMP")};
    return tables;
}

std::vector<SummedGroup> SumFamily(db::Connection& connection, const OrderTables& tables, int mm, int noOper,
                                   int idFam)
{
    // The family's lines are found through their index on the article, and a header is looked
    // up only for them: the engine keeps the order of an outer join, and looking up a header
    // costs far more than finding a line. Each line counts at most once (the articles are
    // distinct, ID_FACT is the headers' key); the WHERE drops a line of another operation, or one
    // without a header.
    db::ReadOnlyQuery q(connection);
    q.setSql(QStringLiteral("SELECT D.ID_ART, D.P_UNIT,        SUM(D.QTE) AS TOT_QTE,        SUM(D.QTE_R) AS TOT_QTE_R "
                            "FROM (SELECT DISTINCT ID_ART FROM FART WHERE ID_FAM=:ID_FAM) A JOIN ")
             + SqlName(tables.sourceLines) + QStringLiteral(" D ON D.ID_ART=A.ID_ART LEFT JOIN ")
             + SqlName(tables.sourceHeader)
             + QStringLiteral(" E ON E.ID_FACT=D.ID_FACT WHERE (E.MM=:MM) AND (E.NO_OPER=:NO_OPER) "
                              "GROUP BY D.ID_ART, D.P_UNIT ORDER BY D.ID_ART, D.P_UNIT"));
    q.setParam(QStringLiteral("ID_FAM"), idFam);
    BindOperation(q, mm, noOper);
    q.open();
    std::vector<SummedGroup> groups;
    // recordCount is read before the loop so the vector is sized once. Fields are read by
    // position, in the SELECT's order: article, price, summed quantity, summed returns.
    groups.reserve(static_cast<std::size_t>(q.recordCount()));
    for (int row = 0; row < q.recordCount(); ++row) {
        q.moveTo(row);
        groups.push_back({static_cast<std::int32_t>(q.field(0).asInteger()), q.field(1).asMoney(), q.field(2).asMoney(),
                          q.field(3).asMoney()});
    }
    return groups;
}

OrderTotals LineAmounts(Money quantity, Money returned, Money price)
{
    // Each kind is cut separately at the same price. For example, with quantity 3, returned 1 and
    // price 1.555, each amount is cut after two decimals, as LineAmount does, before the net is
    // taken.
    return {LineAmount(quantity, price), LineAmount(returned, price)};
}

OrderTotals LineTotals(const db::Query& lines)
{
    OrderTotals totals;
    const int qte = lines.fieldIndex(QStringLiteral("QTE"));
    const int qteR = lines.fieldIndex(QStringLiteral("QTE_R"));
    const int price = lines.fieldIndex(QStringLiteral("P_UNIT"));
    const auto money = [&lines](int row, int field) { return db::Field(lines.value(row, field)).asMoney(); };
    // A closed query gives zero totals instead of reading rows. Rows are read by index through
    // value(), so the query's current row is not moved.
    for (int row = 0; lines.isOpen() && row < lines.recordCount(); ++row)
        totals += LineAmounts(money(row, qte), money(row, qteR), money(row, price));
    return totals;
}

OrderTotals WriteLines(db::Connection& connection, const QString& lineTable, std::int32_t idFact,
                       const std::vector<SummedGroup>& groups, const Progress& progress)
{
    db::Query ins(connection);
    ins.setSql(QStringLiteral("INSERT INTO ") + SqlName(lineTable)
               + QStringLiteral("       (ID_FACT, NUM, ID_ART,         QTE, QTE_R, P_UNIT) VALUES(:ID_FACT, :NUM, "
                                ":ID_ART,        :QTE, :QTE_R, :P_UNIT) "));
    OrderTotals totals;
    int num = 1;
    // Both callbacks are optional; an empty std::function is skipped, which is why the Progress
    // default {} works.
    if (progress.start)
        progress.start(static_cast<int>(groups.size()));
    for (const SummedGroup& group : groups) {
        totals += LineAmounts(group.quantity, group.returned, group.price);
        // The running total decides: a group of amount 0.00 gets a line once an earlier group
        // had an amount.
        if (totals.ordered != Money()) {
            ins.setParam(QStringLiteral("ID_FACT"), idFact);
            ins.setParam(QStringLiteral("NUM"), num++);
            ins.setParam(QStringLiteral("ID_ART"), group.idArt);
            ins.setParam(QStringLiteral("QTE"), group.quantity);
            ins.setParam(QStringLiteral("QTE_R"), group.returned);
            ins.setParam(QStringLiteral("P_UNIT"), group.price);
            ins.execSql();
        }
        if (progress.step)
            progress.step();
    }
    // The totals cover every group, including those skipped before the first ordered amount.
    return totals;
}

std::optional<std::int32_t> WriteOrder(TDM& dm, const OrderTables& tables, const GenerationRequest& request,
                                       const Progress& progress)
{
    db::Connection& connection = dm.MAIN_DB;
    return AsOneUnit(connection, [&]() -> std::optional<std::int32_t> {
        // The lock is taken before anything is read, so the sums, the number check and the
        // snapshot check all see what an earlier generation for this operation committed.
        LockOperation(connection, request.mm, request.noOper);
        const QVariant idFour = FamilySupplier(connection, request.idFam);
        // The key is drawn before anything is summed and spent even when nothing is written.
        const std::int32_t idFact = dm.NextGeneratorValue(Generator);
        const OrderTotals totals =
            WriteLines(connection, tables.lines, idFact,
                       SumFamily(connection, tables, request.mm, request.noOper, request.idFam), progress);
        // Lines are never written when the running ordered total stays 0, so returning here leaves
        // only the drawn key spent.
        if (totals.ordered == Money())
            return std::nullopt;

        // A number that another workstation's order took since it was proposed is not given twice:
        // a generation for this operation that took it has committed before the lock was ours.
        const QString noFact = NumberTaken(connection, tables.header, idFact, request.noFact)
                                   ? ProposedNumber(dm, tables.header)
                                   : request.noFact;
        db::Query ins(connection);
        ins.setSql(QStringLiteral("INSERT INTO ") + SqlName(tables.header)
                   + QStringLiteral("      (ID_FACT, NO_FACT, DFACT, MM,        NO_OPER, ID_FOUR, ID_FAM, MT_G, MT_R,  "
                                    "      NB, USERID, DATE_M, DATE_C) VALUES(:ID_FACT, :NO_FACT, :DFACT, :MM,        "
                                    ":NO_OPER, :ID_FOUR, :ID_FAM, :MT_G, :MT_R,         :NB, :USERID, :DATE_M, :DATE_C)"));
        ins.setParam(QStringLiteral("ID_FACT"), idFact);
        // The number is stored folded to ASCII, which is why NumberTaken folds the number it looks
        // for in the same way.
        ins.setParam(QStringLiteral("NO_FACT"), AsciiFold(noFact));
        ins.setParam(QStringLiteral("DFACT"), request.date);
        ins.setParam(QStringLiteral("MM"), request.mm);
        ins.setParam(QStringLiteral("NO_OPER"), request.noOper);
        ins.setParam(QStringLiteral("ID_FOUR"), idFour);
        ins.setParam(QStringLiteral("ID_FAM"), request.idFam);
        ins.setParam(QStringLiteral("MT_G"), totals.ordered);
        ins.setParam(QStringLiteral("MT_R"), totals.returned);
        // A new order starts with an empty note. It gets the same date as its order date, change
        // date and creation date.
        ins.setParam(QStringLiteral("NB"), QString());
        ins.setParam(QStringLiteral("USERID"), LoginForHeader(request.login));
        ins.setParam(QStringLiteral("DATE_M"), request.date);
        ins.setParam(QStringLiteral("DATE_C"), request.date);
        ins.execSql();
        // The snapshot is written after the header, under the same lock, so a second generation
        // for the same supplier finds it and skips the insert.
        EnsureSnapshot(connection, idFour, request.mm, request.noOper);
        return idFact;
    });
}

std::optional<std::int32_t> GenerateOrder(TDM& dm, const OrderTables& tables, const GenerationRequest& request,
                                          const Progress& progress)
{
    const std::optional<std::int32_t> written = WriteOrder(dm, tables, request, progress);
    // The commit is attempted even when nothing was written. A failed commit and an empty
    // generation both give nullopt, and an exception from WriteOrder skips the commit entirely.
    if (!dm.CommitWork())
        return std::nullopt;
    return written;
}

bool RebuildOrder(TDM& dm, const OrderTables& tables, const OrderHeader& order, const Progress& progress)
{
    db::Connection& connection = dm.MAIN_DB;
    AsOneUnit(connection, [&] {
        db::Query del(connection);
        // Removing every old line first lets WriteLines number the new lines from 1 again without
        // colliding with old numbers.
        del.setSql(QStringLiteral("DELETE FROM ") + SqlName(tables.lines) + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
        del.setParam(QStringLiteral("ID_FACT"), order.idFact);
        del.execSql();
        WriteLines(connection, tables.lines, order.idFact,
                   SumFamily(connection, tables, order.mm, order.noOper, order.idFam), progress);

        // The header's totals are those of the lines now written.
        db::Query lines(connection);
        // Reading the rows back makes the totals exactly those of the stored lines, not those of
        // every summed group that WriteLines counted.
        lines.setSql(QStringLiteral("SELECT QTE, QTE_R, P_UNIT FROM ") + SqlName(tables.lines)
                     + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
        lines.setParam(QStringLiteral("ID_FACT"), order.idFact);
        lines.open();
        const OrderTotals totals = LineTotals(lines);
        db::Query upd(connection);
        upd.setSql(QStringLiteral("UPDATE ") + SqlName(tables.header)
                   + QStringLiteral(" SET        MT_G=:MT_G,        MT_R=:MT_R WHERE ID_FACT=:ID_FACT"));
        upd.setParam(QStringLiteral("MT_G"), totals.ordered);
        upd.setParam(QStringLiteral("MT_R"), totals.returned);
        upd.setParam(QStringLiteral("ID_FACT"), order.idFact);
        upd.execSql();
    });
    // The commit happens outside AsOneUnit, so a failed commit is reported as false rather than
    // rolled back here.
    return dm.CommitWork();
}

QString ProposedNumber(TDM& dm, const QString& headerTable)
{
    db::ReadOnlyQuery q(dm.MAIN_DB);
    q.setSql(QStringLiteral("SELECT NO_FACT FROM ") + SqlName(headerTable));
    q.open();
    std::set<QString> given;
    for (int row = 0; row < q.recordCount(); ++row)
        given.insert(q.value(row, 0).toString().trimmed());
    // For example, if NextDocumentNumber gives 12 and "0012" and "0013" are both taken, the loop
    // returns "0014". The loop ends only when it finds a free text, which it does because the set
    // is finite.
    for (std::int32_t number = dm.NextDocumentNumber(headerTable);; ++number) {
        QString padded = PadLeft(QString::number(number), QStringLiteral("0"), 4);
        if (!given.contains(padded))
            return padded;
    }
}

bool NumberTaken(db::Connection& connection, const QString& headerTable, std::int32_t idFact, const QString& noFact)
{
    db::ReadOnlyQuery q(connection);
    q.setSql(QStringLiteral("SELECT ID_FACT, NO_FACT FROM ") + SqlName(headerTable)
             + QStringLiteral(" WHERE (ID_FACT<>:ID_FACT) AND        (NO_FACT=:NO_FACT)"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.setParam(QStringLiteral("NO_FACT"), AsciiFold(noFact));
    q.open();
    return !q.eof();
}

void UpdateHeader(db::Connection& connection, const QString& headerTable, const HeaderChange& change,
                  bool writesSupplier)
{
    db::Query upd(connection);
    // The ID_FOUR clause and its parameter depend on the same flag, so the SQL and its bound
    // parameters always match.
    upd.setSql(QStringLiteral("UPDATE ") + SqlName(headerTable)
               + QStringLiteral(" SET        NO_FACT=:NO_FACT,        DFACT=:DFACT,")
               + (writesSupplier ? QStringLiteral("        ID_FOUR=:ID_FOUR,") : QString())
               + QStringLiteral("        NB=:NB,        USERID=:USERID,        DATE_M=:DATE_M WHERE ID_FACT=:ID_FACT "));
    upd.setParam(QStringLiteral("NO_FACT"), AsciiFold(change.noFact));
    upd.setParam(QStringLiteral("DFACT"), change.date);
    if (writesSupplier)
        upd.setParam(QStringLiteral("ID_FOUR"), change.idFour);
    upd.setParam(QStringLiteral("NB"), AsciiFold(change.nb));
    upd.setParam(QStringLiteral("USERID"), LoginForHeader(change.login));
    // The change date comes from this workstation's clock at the time of the call, not from the
    // caller.
    upd.setParam(QStringLiteral("DATE_M"), QDate::currentDate());
    upd.setParam(QStringLiteral("ID_FACT"), change.idFact);
    // execRowUpdate is what reports an order deleted meanwhile (RowGone), as the header's comment
    // says; a plain execSql would not.
    upd.execRowUpdate();
}

void DeleteOrder(db::Connection& connection, const OrderTables& tables, std::int32_t idFact)
{
    // The lines go first, then the header, both by the same key. A key with no rows deletes
    // nothing and raises no error.
    for (const QString& table : {tables.lines, tables.header}) {
        db::Query del(connection);
        del.setSql(QStringLiteral("DELETE FROM ") + SqlName(table) + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
        del.setParam(QStringLiteral("ID_FACT"), idFact);
        del.execSql();
    }
}

int MoveLine(db::Connection& connection, const QString& lineTable, std::int32_t idFact, int num, int lineCount,
             bool up)
{
    // At the first line going up, at the last going down, or with a single line, nothing is
    // written and the number is returned unchanged.
    if (lineCount <= 1 || (up ? num <= 1 : num >= lineCount))
        return num;
    const int neighbour = up ? num - 1 : num + 1;
    const int parked = up ? TempNumUp : TempNumDown;
    const QString table = SqlName(lineTable);
    db::Query q(connection);
    // One Query is reused for all three statements. NUM is bound only when the SQL has that
    // parameter, since the third statement matches on the literal parking number instead.
    const auto run = [&](const QString& set, const QString& where, int value) {
        q.setSql(QStringLiteral("UPDATE  ") + table + set + where);
        q.setParam(QStringLiteral("ID_FACT"), idFact);
        if (q.paramNames().contains(QStringLiteral("NUM")))
            q.setParam(QStringLiteral("NUM"), value);
        q.execSql();
    };
    const QString byNum = QStringLiteral("WHERE ID_FACT=:ID_FACT AND NUM=:NUM ");
    // The neighbour is parked, the line takes its place, the neighbour takes the line's.
    run(QStringLiteral(" SET NUM=%1 ").arg(parked), byNum, neighbour);
    run(up ? QStringLiteral(" SET NUM=NUM - 1 ") : QStringLiteral(" SET NUM=NUM + 1 "), byNum, num);
    run(QStringLiteral(" SET NUM=:NUM "), QStringLiteral("WHERE ID_FACT=:ID_FACT AND NUM=%1").arg(parked), num);
    return neighbour;
}

QString LoginForHeader(const QString& login)
{
    // The login is folded to ASCII before it is cut, so the 10-character limit applies to the
    // stored text.
    return AsciiFold(login).left(UserIdLength);
}

} // namespace purchasing

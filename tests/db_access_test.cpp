// The access layer against the real engines: every test runs on an embedded file and on the
// local server.

#include "db/ConnectionImpl.h"
#include "db/Query.h"
#include "support/DatabaseFaults.h"
#include "support/TcpRelay.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using test::Engine;

// Shared by every DbAccess test and by DbSilentServer, and run through ScriptRunner one statement
// at a time. The generator feeds the trigger and generator tests. CODE is fixed-width, so the
// padding it returns is checked. NOM is ASCII and 30 long, which the refusal cases below rely on.
// MT takes the two-decimal domain that Money reads and writes.
const char* const Schema = R"(
CREATE DOMAIN DEC_15_2 AS DECIMAL(15,2);
CREATE GENERATOR GEN_ID_T;
CREATE TABLE T (
  ID INTEGER NOT NULL,
  CODE CHAR(5) CHARACTER SET ASCII,
  NOM VARCHAR(30) CHARACTER SET ASCII,
  NOM_AR VARCHAR(60) CHARACTER SET UTF8,
  MT DEC_15_2,
  N SMALLINT,
  D DATE,
  TM TIME,
  TS TIMESTAMP,
  MEMO BLOB SUB_TYPE 1 CHARACTER SET UTF8,
  CONSTRAINT PK_T PRIMARY KEY (ID)
);
)";

// Each test gets a fresh database, on the engine named by the parameter. The two engines are
// listed at the instantiation at the end of the file.
class DbAccess : public ::testing::TestWithParam<Engine>
{
protected:
    // The schema is committed before any test starts, so connections the tests open later (such as
    // `other`) see table T as well.
    void SetUp() override
    {
        // The connection is made only after the database exists, and the schema runs only on that
        // open connection.
        database = std::make_unique<test::TestDatabase>(GetParam());
        connection = database->connect();
        db::ScriptRunner(*connection).run(QString::fromUtf8(Schema));
        connection->commit();
    }

    // Inserts one row with the given id and amount.
    void insert(int id, Money amount = {})
    {
        db::Query q(*connection);
        q.setSql("INSERT INTO T (ID, MT) VALUES (:ID, :MT)");
        q.setParam("ID", id);
        q.setParam("MT", amount);
        q.execSql();
    }

    // Static and given any connection, so a test can write through either of its two attachments.
    static void exec(db::Connection& c, const QString& sql)
    {
        db::Query q(c);
        q.setSql(sql);
        q.execSql();
    }

    // Counts what c's current transaction can see. asInteger gives a qint64, narrowed here to int.
    int count(db::Connection& c)
    {
        db::Query q(c);
        q.setSql("SELECT COUNT(*) AS N FROM T");
        q.open();
        return static_cast<int>(q.field("N").asInteger());
    }

    // Declared before `connection`, so it is destroyed after it: the attachment closes before the
    // database it points to goes away.
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<db::Connection> connection;
};

// MON$DATABASE describes the attached database. The lower-case "dialect" also shows that field
// lookup ignores case.
TEST_P(DbAccess, CreatesADialect3DatabaseOfPageSize4096WithoutCharacterSet)
{
    db::Query q(*connection);
    q.setSql("SELECT MON$SQL_DIALECT AS DIALECT, MON$PAGE_SIZE AS PAGE_SIZE FROM MON$DATABASE");
    q.open();
    EXPECT_EQ(q.field("dialect").asInteger(), 3);
    EXPECT_EQ(q.field("PAGE_SIZE").asInteger(), 4096);
    q.setSql("SELECT RDB$CHARACTER_SET_NAME AS CS FROM RDB$DATABASE");
    q.open();
    // An empty name and NONE both mean no default character set.
    EXPECT_TRUE(q.field("CS").asString().isEmpty() || q.field("CS").asString() == "NONE");
}

TEST_P(DbAccess, ConnectionAndCreationFailuresCarryTheServerText)
{
    // Passes only when the action throws db::Error and its text holds the fragment. Any other
    // exception escapes and fails the test.
    const auto expectError = [](const std::function<void()>& action, const char* fragment) {
        try {
            action();
            ADD_FAILURE() << "no error; expected " << fragment;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    };
    db::Connection missing;
    database->configure(missing);
    // replace works on the returned copy, so only `missing` points at the absent file.
    missing.setDatabase(database->database().replace("PELMORA_TEST.DAT", "MISSING.DAT"));
    expectError([&] { missing.connect(); }, "MISSING.DAT");
    EXPECT_FALSE(missing.connected());
    // A query on a connection that never attached fails with a French text naming the connection.
    expectError([&] { db::Query(missing).open(); }, "connexion");

    // Closes the attachment before the creation attempts. createDatabase is static and takes only
    // a protocol and a statement.
    connection->disconnect();
    expectError([&] { db::Connection::createDatabase(database->protocol(), test::TestDatabase::createStatement(database->database())); },
                "PELMORA_TEST.DAT"); // never over an existing file
    // A statement the engine cannot parse: the error quotes the statement.
    expectError([&] { db::Connection::createDatabase(database->protocol(), "CREATE DATABASE nowhere"); }, "CREATE DATABASE");
    // An unknown protocol name: the error names the protocol.
    expectError([&] { db::Connection::createDatabase("mysql-5", test::TestDatabase::createStatement("/tmp/X.DAT")); }, "mysql-5");
}

TEST_P(DbAccess, ScriptWithSetTermTriggerAndColonInLiteral)
{
    // The script needs SET TERM to change the terminator, and ';' in a comment, a literal or a
    // block body must not end a statement. The generator starts at 0, so GEN_ID gives the two rows
    // IDs 1 and 2.
    db::ScriptRunner(*connection).run(QStringLiteral(R"(
-- the key comes from the generator; ':' in a literal is no parameter
SET TERM ^ ;
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ID_T, 1); /* ; inside the body */
END^
SET TERM ; ^
COMMIT;
INSERT INTO T (NOM) VALUES ('A:B;C');
INSERT INTO T (NOM) VALUES ('10:30');
)"));
    connection->commit();
    db::Query q(*connection);
    q.setSql("SELECT ID, NOM FROM T ORDER BY ID");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field("ID").asInteger(), 1);
    EXPECT_EQ(q.field("NOM").asString(), "A:B;C");
    q.next();
    EXPECT_EQ(q.field("ID").asInteger(), 2);
    EXPECT_EQ(q.field("NOM").asString(), "10:30");

    try {
        // The first insert runs and the third never does. The error names the missing table.
        db::ScriptRunner(*connection).run("INSERT INTO T (NOM) VALUES ('ok');\nINSERT INTO NO_SUCH_TABLE VALUES (1);\nINSERT INTO T (NOM) VALUES ('never');");
        FAIL() << "a failing statement must stop the script";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
    }
    // The rollback also drops the 'ok' row that ran before the failure, so only the two committed
    // rows remain.
    connection->rollback();
    EXPECT_EQ(count(*connection), 2);
}

TEST_P(DbAccess, AmountsTextsDatesAndNullsComeBackExactly)
{
    const QString arabic = QString::fromUtf8("محمد بن عبد الله");
    const QDate date(2026, 2, 28);
    const QTime time(23, 59, 58);
    // One cent, minus one cent, an ordinary amount, and 999999999999999 cents, the largest value
    // fifteen digits with two decimals can hold.
    const Money amounts[] = {Money::fromCents(1), Money::fromCents(-1), Money::fromCents(13993), Money::fromCents(999999999999999)};
    db::Query insert(*connection);
    insert.setSql("INSERT INTO T (ID, CODE, NOM, NOM_AR, MT, N, D, TM, TS, MEMO) "
                  "VALUES (:ID, :CODE, :NOM, :NOM_AR, :MT, :N, :D, :TM, :TS, :MEMO)");
    for (int i = 0; i < 4; ++i) {
        insert.setParam("ID", i + 1);
        insert.setParam("CODE", "AB");
        insert.setParam("NOM", QStringLiteral("NOM %1").arg(i));
        insert.setParam("NOM_AR", arabic);
        insert.setParam("MT", amounts[i]);
        // An empty QVariant binds SQL NULL; only the fourth row has N null.
        insert.setParam("N", i == 3 ? QVariant() : QVariant(-7));
        insert.setParam("D", date);
        insert.setParam("TM", time);
        insert.setParam("TS", QDateTime(date, time));
        insert.setParam("MEMO", arabic + QStringLiteral("\nligne 2"));
        EXPECT_EQ(insert.execSql(), 1);
    }
    connection->commit();

    db::Query q(*connection);
    q.setSql("SELECT * FROM T WHERE ID > :FROM ORDER BY ID");
    q.setParam("from", 0);
    q.open();
    ASSERT_EQ(q.recordCount(), 4);
    // The loop moves the index and the cursor together, so row i is the one read.
    for (int i = 0; i < 4; ++i, q.next()) {
        SCOPED_TRACE(i);
        // An INTEGER column comes back as a qint64 QVariant, not an int.
        EXPECT_EQ(q.field("id").value(), QVariant(qint64(i + 1)));
        EXPECT_EQ(q.field("CODE").asString(), "AB"); // CHAR: the padding is dropped
        EXPECT_EQ(q.field("NOM").asString(), QStringLiteral("NOM %1").arg(i));
        EXPECT_EQ(q.field("NOM_AR").asString(), arabic);
        // The decimal column must come back as Money, not as a floating value that could lose
        // cents.
        ASSERT_EQ(q.field("MT").value().metaType(), QMetaType::fromType<Money>());
        EXPECT_EQ(q.field("MT").asMoney(), amounts[i]);
        EXPECT_EQ(q.field("N").isNull(), i == 3);
        // A null field reads as 0 through asInteger.
        EXPECT_EQ(q.field("N").asInteger(), i == 3 ? 0 : -7);
        EXPECT_EQ(q.field("D").asDate(), date);
        EXPECT_EQ(q.field("TM").asTime(), time);
        EXPECT_EQ(q.field("TS").asDateTime(), QDateTime(date, time));
        EXPECT_EQ(q.field("MEMO").asString(), arabic + QStringLiteral("\nligne 2"));
    }
    // After the loop the cursor stays on the last row, so this is the largest amount, formatted
    // with spaces between thousands.
    EXPECT_EQ(q.field("MT").asMoney().format(), "9 999 999 999 999.99");

    // Sums keep their scale; amounts with more decimals than the column round half away.
    q.setSql("SELECT SUM(MT) AS TOTAL FROM T WHERE ID < 4");
    q.open();
    EXPECT_EQ(q.field("TOTAL").asMoney(), Money::fromCents(13993));
    db::Query update(*connection);
    update.setSql("UPDATE T SET MT = :MT WHERE ID <= :ID");
    // Given with more decimals than the column's two, this amount is stored as -101 cents: the
    // half goes away from zero.
    update.setParam("MT", Money::fromRaw(-10050));
    update.setParam("ID", 2);
    // Rows 1 and 2 match ID <= 2, so two rows change.
    EXPECT_EQ(update.execSql(), 2);
    q.setSql("SELECT MT FROM T WHERE ID = 1");
    q.open();
    EXPECT_EQ(q.field("MT").asMoney(), Money::fromCents(-101));
}

// A text without character set holds what its writer put there: UTF-8 when it is, else the
// Windows program's code page 1252.
TEST_P(DbAccess, TextWithoutCharacterSetIsUtf8OrCodePage1252)
{
    db::Query q(*connection);
    // Each cast gives raw bytes with no character set. The expected strings below show the first
    // read as UTF-8, the second as code page 1252, and plain ASCII reading the same either way.
    q.setSql("SELECT CAST(X'C59263C3A9' AS VARCHAR(10) CHARACTER SET NONE) AS UTF, "
             "CAST(X'8C63E9809F' AS VARCHAR(10) CHARACTER SET NONE) AS CP, "
             "CAST('ABC' AS VARCHAR(10) CHARACTER SET NONE) AS PLAIN FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("UTF").asString(), QString::fromUtf8("Œcé"));
    EXPECT_EQ(q.field("CP").asString(), QString::fromUtf8("Œcé€Ÿ"));
    EXPECT_EQ(q.field("PLAIN").asString(), "ABC");
}

TEST_P(DbAccess, TextBoundToOtherTypesIsConvertedOrRefusedByTheServer)
{
    db::Query q(*connection);
    q.setSql("INSERT INTO T (ID, MT, D, N) VALUES (:ID, :MT, :D, :N)");
    q.setParam("ID", "12");
    q.setParam("MT", "1234.56");
    // Read as day, then month: 5 March 2026, as checked below.
    q.setParam("D", "05/03/2026"); // the program's own day/month order
    q.setParam("N", QVariant());
    q.execSql();
    q.setSql("SELECT ID, MT, D FROM T");
    q.open();
    EXPECT_EQ(q.field("ID").asInteger(), 12);
    EXPECT_EQ(q.field("MT").asMoney(), Money::fromCents(123456));
    EXPECT_EQ(q.field("D").asDate(), QDate(2026, 3, 5));

    // Each case updates every row, the one inserted above included. 40000 is outside SMALLINT's
    // range of -32768 to 32767, 31 characters exceed VARCHAR(30), and "é" has no ASCII form.
    const struct { const char* column; QVariant value; const char* text; } refused[] = {
        {"ID", QVariant("abc"), "conversion error"},
        {"N", QVariant(40000), "overflow"},
        {"NOM", QVariant(QString(31, QLatin1Char('x'))), "truncation"},
        {"NOM", QVariant(QStringLiteral("é")), "transliterate"},
    };
    for (const auto& r : refused) {
        q.setSql(QStringLiteral("UPDATE T SET %1 = :V").arg(QLatin1String(r.column)));
        q.setParam("V", r.value);
        try {
            q.execSql();
            ADD_FAILURE() << r.column << " accepted " << r.value.toString().toStdString();
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find(r.text), std::string::npos) << e.what();
        }
    }
}

TEST_P(DbAccess, PrimaryKeyViolationGivesTheServerTextAndRollsBack)
{
    insert(1);
    try {
        // The second insert of ID 1 fails while the first is still uncommitted in the same
        // transaction.
        insert(1);
        FAIL() << "the duplicate key was accepted";
    } catch (const db::Error& e) {
        const QString text = e.text();
        EXPECT_TRUE(text.contains("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"")) << e.what();
        EXPECT_TRUE(text.contains("Problematic key value is (\"ID\" = 1)")) << e.what();
    }
    // The rollback undoes the whole transaction, the first insert too, so T is empty again.
    connection->rollback();
    EXPECT_EQ(count(*connection), 0);

    db::Query q(*connection);
    q.setSql("INSERT INTO T (ID) VALUES (:ID)");
    q.setParamNull("ID");
    // ID is both NOT NULL and the primary key.
    EXPECT_THROW(q.execSql(), db::Error); // NOT NULL: the server refuses it
    // An unknown parameter name is refused when it is set, before any execution.
    EXPECT_THROW(q.setParam("NOPE", 1), db::Error);
    // The misspelled keyword is refused when the statement is opened.
    q.setSql("SELEC 1 FROM RDB$DATABASE");
    try {
        q.open();
        FAIL() << "a syntax error was accepted";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Token unknown"), std::string::npos) << e.what();
    }
}

TEST_P(DbAccess, ReadCommittedAcrossTwoConnectionsAndSharedGenerators)
{
    // A second attachment whose transaction stays open across the checks below.
    auto other = database->connect();
    insert(1);
    EXPECT_EQ(count(*other), 0);
    connection->commit();
    // Read committed: other sees the row without starting a new transaction.
    EXPECT_EQ(count(*other), 1); // the same open transaction of the other sees it now

    db::Query next(*connection);
    next.setSql("SELECT GEN_ID(GEN_ID_T, 1) AS NUM FROM RDB$DATABASE");
    next.open();
    // The generator started at 0 and no trigger used it here, so the first increment gives 1.
    EXPECT_EQ(next.field("NUM").asInteger(), 1);
    db::Query seen(*other);
    seen.setSql("SELECT GEN_ID(GEN_ID_T, 0) AS NUM FROM RDB$DATABASE");
    seen.open();
    EXPECT_EQ(seen.field("NUM").asInteger(), 1); // generators are outside transactions

    // Uncommitted work is committed when the connection closes.
    insert(2);
    // insert(2) was never committed; the disconnection commits it, as the count seen by other
    // shows.
    connection->disconnect();
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(count(*other), 2);
    connection->connect();
    EXPECT_EQ(count(*connection), 2);
}

TEST_P(DbAccess, StatementStaysPreparedWhileTheSqlIsUnchanged)
{
    db::Query write(*connection);
    db::Query monitor(*connection);
    // Finds the attachment's own prepared INSERT statement among the monitoring rows.
    monitor.setSql("SELECT MON$STATEMENT_ID AS ID FROM MON$STATEMENTS "
                   "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'INSERT INTO T'");
    auto statementId = [&] {
        // This commit also commits the rows inserted so far.
        connection->commit(); // a new transaction takes a new monitoring snapshot
        monitor.open();
        EXPECT_EQ(monitor.recordCount(), 1);
        return monitor.field("ID").asInteger();
    };
    write.setSql("INSERT INTO T (ID) VALUES (:ID)");
    write.setParam("ID", 1);
    write.execSql();
    const qint64 first = statementId();
    write.setParam("ID", 2);
    write.execSql();
    // Setting the same text again must not prepare it anew, so the monitor still finds the first
    // statement id.
    write.setSql("INSERT INTO T (ID) VALUES (:ID)"); // the same text again
    write.setParam("ID", 3);
    write.execSql();
    EXPECT_EQ(statementId(), first);

    // After a reconnection the statement is prepared anew on the new attachment.
    connection->disconnect();
    connection->connect();
    // The Query object is the same, but the old attachment is gone. The insert of 4 succeeding and
    // the count of four show it works on the new one.
    write.setParam("ID", 4);
    write.execSql();
    EXPECT_EQ(count(*connection), 4);
}

TEST_P(DbAccess, RowsAreKeptAndNavigable)
{
    // IDs 1 to 3, each with an amount of that many units.
    for (int id = 1; id <= 3; ++id)
        insert(id, Money::fromUnits(id));
    db::Query q(*connection);
    q.setSql("SELECT ID, MT AS Montant FROM T ORDER BY ID DESC");
    q.open();
    ASSERT_EQ(q.fieldCount(), 2);
    // Names come back upper-case, the alias too. fieldIndex ignores case and gives -1 for an
    // unknown name, while field() throws for it.
    EXPECT_EQ(q.fieldName(1), "MONTANT");
    EXPECT_EQ(q.fieldIndex("montant"), 1);
    EXPECT_EQ(q.fieldIndex("nope"), -1);
    EXPECT_THROW(q.field("nope"), db::Error);
    // A freshly opened result stands on its first row, which counts as bof.
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    QList<qint64> seen;
    for (; !q.eof(); q.next())
        seen << q.field("ID").asInteger();
    EXPECT_EQ(seen, (QList<qint64>{3, 2, 1}));
    // Three rows are indexed 0 to 2; stepping past the last sets eof but leaves the cursor on
    // index 2.
    EXPECT_EQ(q.recNo(), 2); // eof stays on the last row
    // From index 2 back to index 1, which holds ID 2.
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.first();
    // prior() before the first row sets bof and keeps recNo at 0.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 0);
    // Index 2 holds ID 1, whose amount is one unit. value() reads any kept row by index.
    q.moveTo(2);
    EXPECT_EQ(q.value(q.recNo(), 1).value<Money>(), Money::fromUnits(1));

    // An empty result: no row, null fields.
    q.setSql("SELECT ID FROM T WHERE ID < 0");
    // An open result with no row: recNo is -1 and eof and bof are both true.
    q.open();
    EXPECT_TRUE(q.isOpen());
    EXPECT_TRUE(q.eof() && q.bof());
    EXPECT_EQ(q.recNo(), -1);
    EXPECT_TRUE(q.field("ID").isNull());
    q.close();
    EXPECT_FALSE(q.isOpen());
}

TEST_P(DbAccess, OpenAndExecSqlTakeEitherKindOfStatement)
{
    db::Query q(*connection);
    q.setSql("INSERT INTO T (ID, NOM) VALUES (7, 'SEPT')");
    // A statement without a result set still runs through open(), leaving zero rows.
    q.open(); // runs it; nothing to show
    EXPECT_EQ(q.recordCount(), 0);
    q.setSql("INSERT INTO T (ID) VALUES (8) RETURNING ID * 10 AS TEN");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("TEN").asInteger(), 80);
    q.setSql("SELECT ID FROM T");
    // execSql on a SELECT returns the rows it produced, here IDs 7 and 8.
    EXPECT_EQ(q.execSql(), 2);
    q.setSql("INSERT INTO T (ID) SELECT ID + 100 FROM T");
    // Copies both rows as 107 and 108.
    EXPECT_EQ(q.execSql(), 2);
    q.setSql("DELETE FROM T WHERE ID > :ID");
    q.setParam("ID", 7);
    // IDs 8, 107 and 108 are above 7; only 7 remains.
    EXPECT_EQ(q.execSql(), 3);
    q.setSql("COMMIT");
    // Committed through the SQL text itself, so a fresh connection counts the single row.
    q.execSql(); // ends the connection's transaction, which starts the next
    auto other = database->connect();
    EXPECT_EQ(count(*other), 1);
}

// What the operator reads depends on the kind: a failure that is not the connection's own.
db::ErrorKind kindOf(const std::function<void()>& action)
{
    // Returns the kind of the db::Error the action throws. Without an error it records a failure
    // and returns Other, so expecting Other still fails the test.
    try {
        action();
    } catch (const db::Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return db::ErrorKind::Other;
}

TEST_P(DbAccess, ACommitWhoseNextTransactionCannotStartIsCommittedAndTheConnectionLost)
{
    // The helpers work on the connection before the row is written. They make the next transaction
    // start fail after the commit.
    test::addStartRefusal(*connection);
    insert(1);
    test::refuseNextStarts(*connection);

    // The commit itself succeeds; only the start of the following transaction fails, and that
    // marks the connection lost.
    connection->commit(); // does not throw: the row is saved
    EXPECT_TRUE(connection->lost());
    EXPECT_FALSE(connection->connected());
    EXPECT_TRUE(connection->lossText().contains(test::StartRefusedText)) << connection->lossText().toStdString();
    auto other = database->connect();
    EXPECT_EQ(count(*other), 1);

    try {
        count(*connection);
        ADD_FAILURE() << "a lost connection answered";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
        // Each later call fails as ConnectionLost and carries the text recorded at the loss.
        EXPECT_EQ(e.text(), connection->lossText());
    }
    EXPECT_EQ(kindOf([&] { connection->rollback(); }), db::ErrorKind::ConnectionLost);

    // Reconnecting clears the lost state and starts a working session.
    connection->connect(); // a new attachment, a new session
    EXPECT_FALSE(connection->lost());
    insert(2);
    connection->commit();
    EXPECT_EQ(count(*other), 2);
}

TEST_P(DbAccess, ARowChangedElsewhereIsAConflictAfterABoundedWait)
{
    insert(1);
    connection->commit();
    auto other = database->connect();
    db::Query timeout(*other);
    timeout.setSql("SELECT MON$LOCK_TIMEOUT AS T FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION");
    timeout.open();
    // Each transaction carries its lock timeout, read here from the monitoring tables: 10 by
    // default.
    EXPECT_EQ(timeout.field("T").asInteger(), db::DefaultLockTimeout);
    EXPECT_EQ(db::DefaultLockTimeout, 10);
    // The engine counts the wait in whole seconds: two make more than one.
    other->setLockTimeout(2);
    // The update below runs in a transaction started after the timeout was changed.
    other->commit();

    // Left uncommitted, so connection holds row 1 while other tries to change it.
    exec(*connection, "UPDATE T SET NOM = 'ICI' WHERE ID = 1");
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(kindOf([&] { exec(*other, "UPDATE T SET NOM = 'AILLEURS' WHERE ID = 1"); }), db::ErrorKind::Conflict);
    // With a 2-second bound, 900 ms to 6 s tolerates whole-second rounding and a slow machine.
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_LT(waited.elapsed(), 6000);

    // The holder commits during the wait: the waiting update meets a row changed under it.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        connection->commit();
    });
    EXPECT_EQ(kindOf([&] { exec(*other, "UPDATE T SET NOM = 'AILLEURS' WHERE ID = 1"); }), db::ErrorKind::Conflict);
    holder.join();
    other->commit();

    db::Query q(*other);
    q.setSql("SELECT NOM FROM T WHERE ID = 1");
    q.open();
    // other's failed updates left nothing, so the first writer's value stands.
    EXPECT_EQ(q.field("NOM").asString(), "ICI");
    // A duplicate key on a committed row counts as Other, not Conflict.
    EXPECT_EQ(kindOf([&] { insert(1); }), db::ErrorKind::Other); // a duplicate key is no conflict
}

// A disk that fills during a long write makes the rollback of that write fail as well. What
// the engine still holds of it must never be committed: not by the next commit, not by the
// disconnection.
TEST(DbEmbedded, AFailedRollbackLosesTheConnectionAndNeverCommitsTheHalfWrite)
{
    const test::TestDatabase database(Engine::Embedded);
    auto connection = database.connect();
    db::Query q(*connection);
    q.setSql("CREATE TABLE T (ID INTEGER, NOM VARCHAR(150))");
    q.execSql();
    connection->commit();
    q.setSql("INSERT INTO T (ID, NOM) VALUES (:ID, :NOM)");
    q.setParam("ID", 0);
    q.setParam("NOM", "AVANT");
    q.execSql();
    connection->commit();

    {
        // Room for some seventy thousand rows: a rollback of that many fails on a full disk.
        const test::FullDisk full(QFileInfo(database.filePath()).size() + 1024 * 4096);
        try {
            // The million is only a ceiling; the disk fills long before it.
            for (int id = 1; id < 1000000; ++id) {
                q.setParam("ID", id);
                q.setParam("NOM", QString(150, QLatin1Char('X')));
                q.execSql();
            }
            FAIL() << "the disk never filled";
        } catch (const db::Error& e) {
            ASSERT_NE(std::string(e.what()).find("I/O error"), std::string::npos) << e.what();
        }
        try {
            connection->rollback();
            FAIL() << "the rollback went through on a full disk";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
            EXPECT_NE(std::string(e.what()).find("I/O error"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(connection->lost());
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(kindOf([&] { connection->commit(); }), db::ErrorKind::ConnectionLost);
    // Disconnecting a lost connection commits nothing and clears the lost state.
    connection->disconnect();
    EXPECT_FALSE(connection->lost());

    connection->connect();
    db::Query rows(*connection);
    rows.setSql("SELECT COUNT(*) AS N FROM T");
    rows.open();
    // Only the 'AVANT' row committed before the disk filled is there; none of the half write.
    EXPECT_EQ(rows.field("N").asInteger(), 1);
}

TEST(DbServer, APathWithoutAddressGoesToTheLocalServer)
{
    const test::TestDatabase database(Engine::Server);
    db::Connection local;
    database.configure(local);
    // The bare file path, with no host in front, sent through the server protocol.
    local.setDatabase(database.filePath());
    local.connect();
    db::Query q(local);
    q.setSql("SELECT MON$REMOTE_PROTOCOL AS P FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q.open();
    EXPECT_FALSE(q.field("P").asString().isEmpty()); // reached over the network, not the embedded engine
}

// A server that falls silent (a machine lost, a network cut that nothing reports): the client's
// socket stays open and no answer comes, which the client library would wait for without end.
class DbSilentServer : public ::testing::Test
{
protected:
    // The connection reaches the server only through the relay, so silencing the relay silences
    // the server. The members are built in their declared order: the database, then the relay,
    // then the connection.
    void SetUp() override
    {
        connection.setProtocol(database.protocol());
        connection.setDatabase(relay.database(database.filePath()));
        connection.setUser(test::DbUser);
        connection.setPassword(test::DbPassword);
        connection.connect();
        db::ScriptRunner(connection).run(QString::fromUtf8(Schema));
        connection.commit();
    }
    // Tests change the process-wide response bound; it is put back for the tests that follow.
    void TearDown() override { db::SetResponseTimeout(db::DefaultResponseTimeout); }

    // A row written (the transaction open), then the server falls silent; the watch starts.
    void writeThenFallSilent()
    {
        db::Query q(connection);
        q.setSql("INSERT INTO T (ID) VALUES (1)");
        q.execSql();
        relay.silence();
        waited.start();
    }

    const test::TestDatabase database{Engine::Server};
    test::TcpRelay relay;
    db::Connection connection;
    QElapsedTimer waited;
};

TEST_F(DbSilentServer, ACallWaitsNoLongerThanTheBoundThenTheConnectionIsLost)
{
    // A 2-second bound, named again in the error text checked below.
    db::SetResponseTimeout(std::chrono::seconds(2));
    writeThenFallSilent();
    {
        const test::FreezeGuard guard(std::chrono::seconds(30), "a statement waits for a silent server");
        try {
            db::Query q(connection);
            q.setSql("INSERT INTO T (ID) VALUES (2)");
            q.execSql();
            ADD_FAILURE() << "the statement went through a silent relay";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::ConnectionLost);
            // The text opens with how long the server has been silent, then carries the client's
            // own text.
            EXPECT_TRUE(e.text().startsWith("Le serveur ne répond plus depuis 2 secondes.\n")) << e.what();
        }
    }
    EXPECT_GE(waited.elapsed(), 1900);
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_TRUE(connection.lost());

    // Attaching again to the silent server: the first exchange is bounded too.
    waited.restart();
    {
        const test::FreezeGuard guard(std::chrono::seconds(30), "an attachment waits for a silent server");
        try {
            // Attaching again through the still silent relay fails as NoAnswer, not
            // ConnectionLost.
            connection.connect();
            ADD_FAILURE() << "attached through a silent relay";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::NoAnswer) << e.what();
        }
    }
    EXPECT_LT(waited.elapsed(), 10000);
}

TEST_F(DbSilentServer, AConnectionGivenUpLetsGoAtOnceWithoutWaitingForTheServer)
{
    // The bound as the program has it: what lets go here is not the watchdog.
    writeThenFallSilent();
    {
        const test::FreezeGuard guard(std::chrono::seconds(30), "releasing a transaction waits for a silent server");
        // As after a failure that says the attachment is gone, the transaction still open.
        connection.impl().lose(QStringLiteral("connection shutdown"));
    }
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_TRUE(connection.lost());
    EXPECT_FALSE(connection.connected());
}

// Runs every DbAccess test once per engine, and names each run after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, DbAccess, ::testing::Values(Engine::Embedded, Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

} // namespace

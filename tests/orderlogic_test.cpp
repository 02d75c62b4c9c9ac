/*
 * Exercises the order rules that sit below the windows. It covers CheckHeader's refusals and the
 * order it tests them in, and WriteHeader inserting and editing a header with a duplicate refused.
 * It also covers deleting and moving lines with renumbering, line amounts cut to the cent in both
 * SQL and C++, and two connections saving one detainee at once. The fixtures build on
 * OperationDataTest, which supplies DM, MM, NoOper and helpers such as addQuarter, addDetainee,
 * addOrder and addLineTo. The write calls leave their transaction open, so each test ends it with
 * DM->CommitWork or a rollback before reading back.
 */
#include "canteen/OrderLogic.h"

#include "core/UDM.h"
#include "core/global.h"
#include "db/Query.h"
#include "support/OrderData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace cantine;
using namespace std::chrono_literals;

namespace {

// Parses a literal amount; value() unwraps the parse result, so every literal given here must be a
// well-formed amount.
Money m(const char* text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// One row of the CheckHeader table. Amounts are text for m. A month or operation of 0, or a
// quarter of -1 or 0, counts as missing, as the rows below use them. An empty detainee means none,
// and lowBalanceAccepted is the operator's answer to the low-balance question.
struct SaveCase {
    const char* name;
    bool complementary;
    const char *balance, *total, *ceiling;
    int mm, noOper, quarter;
    const char* detainee;
    bool lowBalanceAccepted;
    HeaderCheck expected;
};

// A balance of 0 or below is NoMoney. Exactly 50.00 asks (LowBalance) unless already answered,
// while 50.01 passes. A total equal to the balance is Spent, but 99.99 on 100 passes. 2500.01 on a
// ceiling of 2500 is Ceiling, while 2500 passes. Complementary rows skip the ceiling (2600 over
// 2500 passes) yet still refuse equality. The last row breaks every field at once and still gets
// NoMoney, so the balance is tested first.
const SaveCase saveCases[] = {
    {"balance 0", false, "0", "0", "2500", 3, 1, 61, "1", false, HeaderCheck::NoMoney},
    {"balance -1", false, "-1", "0", "2500", 3, 1, 61, "1", false, HeaderCheck::NoMoney},
    {"balance 50.00 asks", false, "50", "0", "2500", 3, 1, 61, "1", false, HeaderCheck::LowBalance},
    {"balance 50.00 answered Yes", false, "50", "0", "2500", 3, 1, 61, "1", true, HeaderCheck::Passed},
    {"balance 50.01 does not ask", false, "50.01", "0", "2500", 3, 1, 61, "1", false, HeaderCheck::Passed},
    {"total equal to the balance", false, "100", "100", "2500", 3, 1, 61, "1", false, HeaderCheck::Spent},
    {"total just below the balance", false, "100", "99.99", "2500", 3, 1, 61, "1", false, HeaderCheck::Passed},
    {"total above the ceiling", false, "5000", "2500.01", "2500", 3, 1, 61, "1", false, HeaderCheck::Ceiling},
    {"total at the ceiling", false, "5000", "2500", "2500", 3, 1, 61, "1", false, HeaderCheck::Passed},
    {"complementary: no ceiling", true, "5000", "2600", "2500", 3, 1, 61, "1", false, HeaderCheck::Passed},
    {"complementary: equality refused", true, "100", "100", "2500", 3, 1, 61, "1", false, HeaderCheck::Spent},
    {"month missing", false, "100", "0", "2500", 0, 1, 61, "1", false, HeaderCheck::Month},
    {"operation missing", false, "100", "0", "2500", 3, 0, 61, "1", false, HeaderCheck::Operation},
    {"no quarter", false, "100", "0", "2500", 3, 1, -1, "1", false, HeaderCheck::Quarter},
    {"quarter 0", false, "100", "0", "2500", 3, 1, 0, "1", false, HeaderCheck::Quarter},
    {"detainee missing", false, "100", "0", "2500", 3, 1, 61, "", false, HeaderCheck::Detainee},
    {"balance checked before the rest", false, "0", "0", "2500", 0, 0, -1, "", false, HeaderCheck::NoMoney},
};

TEST(OrderSave, ChecksInTheirOrder)
{
    for (const SaveCase& c : saveCases) {
        // Tags any failure with the row's name, since every row runs inside this one test.
        SCOPED_TRACE(c.name);
        HeaderInput in;
        in.balance = m(c.balance);
        in.total = m(c.total);
        in.ceiling = m(c.ceiling);
        in.mm = c.mm;
        in.noOper = c.noOper;
        in.quarter = c.quarter;
        in.detainee = QString::fromLatin1(c.detainee);
        // A complementary row is checked against ComplementaryOrders' tables, every other row
        // against DetaineeOrders'.
        EXPECT_EQ(CheckHeader(c.complementary ? ComplementaryOrders() : DetaineeOrders(), in, c.lowBalanceAccepted),
            c.expected);
    }
    // The low-balance question shows the balance with two decimals and breaks its line with a
    // carriage return.
    EXPECT_EQ(HeaderCheckMessage(HeaderCheck::LowBalance, m("50")),
        QStringLiteral("Ce détenu ne dispose que de 50.00  \rVoulez-vous continuer ?"));
}

// Adds one quarter, with a ceiling of 2500 and order number 1, for the orders of each test.
class OrderLogicTest : public OperationDataTest {
protected:
    void SetUp() override
    {
        OperationDataTest::SetUp();
        quarter = addQuarter(QStringLiteral("QUARTIER A"), QStringLiteral("2500"), 1);
    }

    // Builds a header for the detainee in the fixture's operation and quarter, with a balance of
    // 120 and the ceiling left at its default. An idFact of 0 draws a new key from GEN_ID_BC, so
    // two calls make two distinct orders, and any clash between them can only come from the
    // detainee.
    HeaderRecord header(int idDet, int idFact = 0)
    {
        HeaderRecord h;
        h.idFact = idFact ? idFact : DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
        h.idDet = idDet;
        h.mm = MM;
        h.noOper = NoOper;
        h.quarter = quarter;
        h.balance = Money::fromUnits(120);
        return h;
    }

    // Reads the first column of a one-row query as an int; used below both for counts and to read
    // a quarter key.
    int count(const QString& sql) { return scalar(sql).toInt(); }

    int quarter = 0;
};

TEST_F(OrderLogicTest, OneOrderOfEachKindPerDetaineeAndOperation)
{
    // An empty balance text leaves omar without a balance in the operation, for the NoMoney case
    // at the end.
    const int ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("120"));
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QString());

    HeaderRecord first = header(ali);
    // 'I' inserts; the row stays uncommitted until CommitWork.
    ASSERT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('I'), first), HeaderCheck::Passed);
    ASSERT_TRUE(DM->CommitWork());
    db::Query row(DM->MAIN_DB);
    row.setSql(QStringLiteral("SELECT A.*, CURRENT_DATE AS TODAY FROM FENT_C A WHERE ID_FACT=:ID"));
    row.setParam(QStringLiteral("ID"), first.idFact);
    row.open();
    // The stored balance is the record's 120, and both totals start at zero.
    EXPECT_EQ(row.field(QStringLiteral("MT_SOLDE")).asMoney(), Money::fromUnits(120));
    EXPECT_EQ(row.field(QStringLiteral("TOTAL")).asMoney(), Money());
    EXPECT_EQ(row.field(QStringLiteral("TOT_R")).asMoney(), Money());
    EXPECT_EQ(row.field(QStringLiteral("ID_QUART")).asInteger(), quarter);
    // Stamped with the server's date and time, so that the detainee's statement places it.
    EXPECT_EQ(row.field(QStringLiteral("DFACT")).asDate(), row.field(QStringLiteral("TODAY")).asDate());
    EXPECT_FALSE(row.field(QStringLiteral("HFACT")).isNull());
    // The insert leaves NO_FACT null.
    EXPECT_TRUE(row.field(QStringLiteral("NO_FACT")).isNull());

    // A second order for him is refused and writes nothing.
    EXPECT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('I'), header(ali)), HeaderCheck::Duplicate);
    // Ends whatever the refused write left open, so the count sees committed rows only.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT_C WHERE ID_DET=%1").arg(ali)), 1);

    // Its own header changes: quarter and operation only, the amounts are the other writers'.
    exec(QStringLiteral("UPDATE FENT_C SET TOTAL=33, TOT_R=3 WHERE ID_FACT=%1").arg(first.idFact));
    const int other = addQuarter(QStringLiteral("QUARTIER B"), QStringLiteral("100"), 2);
    first.quarter = other;
    // A balance of 1 in the record must not reach the row: the expected string keeps MT_SOLDE at
    // 120, along with the 33 and 3 written by hand.
    first.balance = Money::fromUnits(1);
    // The ceiling is quarter B's own 100, which the stored total of 33 stays within.
    first.ceiling = DM->QuarterSpendingLimit(other);
    ASSERT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('E'), first), HeaderCheck::Passed);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_QUART || ':' || MT_SOLDE || ':' || TOTAL || ':' || TOT_R FROM FENT_C "
                                    "WHERE ID_FACT=%1")
                         .arg(first.idFact))
                  .toString(),
        QStringLiteral("%1:120.00:33.00:3.00").arg(other));

    // A move to a quarter whose ceiling its lines pass is refused on the lines as they stand,
    // whatever total the window showed: a line written elsewhere since counts.
    addLineTo(QStringLiteral("FDET_C"), first.idFact, 1, addArticle(QStringLiteral("CAFE"), QStringLiteral("20.01")),
        QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("20.01"));
    // A copy of the saved header moved to quarter C, whose ceiling of 20 the 20.01 line passes by
    // one cent.
    HeaderRecord moved = first;
    moved.quarter = addQuarter(QStringLiteral("QUARTIER C"), QStringLiteral("20"), 3);
    moved.ceiling = DM->QuarterSpendingLimit(moved.quarter);
    EXPECT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('E'), moved), HeaderCheck::Ceiling);
    DM->MAIN_DB.rollback();
    // count reads the quarter key here: the refused move leaves the order in quarter B.
    EXPECT_EQ(count(QStringLiteral("SELECT ID_QUART FROM FENT_C WHERE ID_FACT=%1").arg(first.idFact)), other);

    // The complementary order is independent of the detainee order, and as unique.
    ASSERT_EQ(WriteHeader(DM->MAIN_DB, ComplementaryOrders(), QLatin1Char('I'), header(ali)), HeaderCheck::Passed);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(WriteHeader(DM->MAIN_DB, ComplementaryOrders(), QLatin1Char('I'), header(ali)), HeaderCheck::Duplicate);
    DM->MAIN_DB.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT_C_COMP WHERE ID_DET=%1").arg(ali)), 1);

    // Without a balance in the operation there is nothing to order with.
    EXPECT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('I'), header(omar)), HeaderCheck::NoMoney);
    DM->MAIN_DB.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FENT_C WHERE ID_DET=%1").arg(omar)), 0);
}

// Adds soap at 5, milk at 2 and one detainee order for a detainee holding 500, which the line
// tests work on.
class OrderLinesLogicTest : public OrderLogicTest {
protected:
    void SetUp() override
    {
        OrderLogicTest::SetUp();
        soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("5"));
        milk = addArticle(QStringLiteral("LAIT"), QStringLiteral("2"));
        const int ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("500"));
        order = addOrder(DetaineeOrders(), ali, quarter, QStringLiteral("500"));
    }

    // Lines 1..n of the order, one per article given.
    void addLines(std::initializer_list<int> articles)
    {
        // Line n gets quantity n at a unit price of 1, so its amount is n and its quantity tells
        // which line it started as.
        int num = 0;
        for (int article : articles) {
            ++num;
            addLineTo(QStringLiteral("FDET_C"), order, num, article, QString::number(num), QStringLiteral("0"),
                QStringLiteral("1"));
        }
    }
    // "NUM:ID_ART:QTE" of each committed line.
    QStringList numbering()
    {
        // committedLinesOf gives each line as colon-separated fields starting with NUM, ID_ART and
        // QTE; section keeps those three.
        QStringList shown;
        for (const QString& line : committedLinesOf(QStringLiteral("FDET_C"), order))
            shown << line.section(QLatin1Char(':'), 0, 2);
        return shown;
    }
    // Builds an expected entry, with the quantity in the two-decimal form the database returns.
    QString line(int num, int article, int qte) { return QStringLiteral("%1:%2:%3.00").arg(num).arg(article).arg(qte); }

    int soap = 0;
    int milk = 0;
    int order = 0;
};

TEST_F(OrderLinesLogicTest, ADeletedLineClosesItsGap)
{
    addLines({soap, milk, milk, milk});
    ASSERT_TRUE(DeleteLine(DM->MAIN_DB, DetaineeOrders(), order, 2));
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(numbering(), (QStringList {line(1, soap, 1), line(2, milk, 3), line(3, milk, 4)}));

    // An order deleted meanwhile has no lines left to renumber.
    EXPECT_FALSE(DeleteLine(DM->MAIN_DB, DetaineeOrders(), order + 1000, 1));
}

TEST_F(OrderLinesLogicTest, MovesSwapNeighboursAlsoOfOneArticle)
{
    addLines({soap, milk, milk});
    struct Move {
        int num;
        MoveDirection direction;
        bool moved;
        int articles[3];
        int quantities[3];
    };
    const Move moves[] = {
        {2, MoveDirection::Up, true, {milk, soap, milk}, {2, 1, 3}},
        {1, MoveDirection::Up, false, {milk, soap, milk}, {2, 1, 3}},   // the first line up
        {3, MoveDirection::Down, false, {milk, soap, milk}, {2, 1, 3}}, // the last line down
        {2, MoveDirection::Down, true, {milk, milk, soap}, {2, 3, 1}},
        {1, MoveDirection::Down, true, {milk, milk, soap}, {3, 2, 1}}, // one article on both lines
        {2, MoveDirection::Up, true, {milk, milk, soap}, {2, 3, 1}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(QStringLiteral("line %1 %2")
                         .arg(move.num)
                         .arg(move.direction == MoveDirection::Up ? "up" : "down")
                         .toStdString());
        // The fifth argument is the line count the caller holds: 3 here, and 1 at the end, where
        // no move is possible.
        EXPECT_EQ(MoveLine(DM->MAIN_DB, DetaineeOrders(), order, move.num, 3, move.direction), move.moved);
        ASSERT_TRUE(DM->CommitWork());
        QStringList expected;
        for (int i = 0; i < 3; ++i)
            expected << line(i + 1, move.articles[i], move.quantities[i]);
        EXPECT_EQ(numbering(), expected);
    }
    EXPECT_FALSE(MoveLine(DM->MAIN_DB, DetaineeOrders(), order, 1, 1, MoveDirection::Down)); // one line
}

TEST_F(OrderLinesLogicTest, TotalsAreTheSumsOfTheCutLineAmounts)
{
    // 1.50 x 0.99 = 1.485, 1.25 x 12.50 = 15.625 and 0.05 x 0.25 = 0.0125, each cut to the cent.
    addLineTo(QStringLiteral("FDET_C"), order, 1, soap, QStringLiteral("1.5"), QStringLiteral("1.25"),
        QStringLiteral("0.99"));
    addLineTo(QStringLiteral("FDET_C"), order, 2, milk, QStringLiteral("1.25"), QStringLiteral("0"),
        QStringLiteral("12.5"));
    addLineTo(QStringLiteral("FDET_C"), order, 3, soap, QStringLiteral("0.05"), QStringLiteral("0.05"),
        QStringLiteral("0.25"));
    // The cut is not a rounding: 1.485 gives 1.48 and 15.625 gives 15.62. Returned amounts follow
    // the same rule, 1.25 x 0.99 = 1.2375 giving 1.23. So TOTAL sums 1.48 + 15.62 + 0.01 = 17.11
    // and TOT_R sums 1.23 + 0.00 + 0.01 = 1.24.
    db::Query lines(DM->MAIN_DB);
    // LinesSql builds the line query for the table set, ordered on the column given and taking
    // ID_FACT as its parameter.
    lines.setSql(LinesSql(DetaineeOrders(), QStringLiteral("NUM")));
    lines.setParam(QStringLiteral("ID_FACT"), order);
    lines.open();
    QStringList shown;
    for (; !lines.eof(); lines.next())
        shown << lines.field(QStringLiteral("TOTAL")).asMoney().format() + QLatin1Char('/')
                + lines.field(QStringLiteral("TOT_R")).asMoney().format();
    EXPECT_EQ(shown, (QStringList {"1.48/1.23", "15.62/0.00", "0.01/0.01"}));
    // What the window sums from its lines is what the database sums and stores.
    const OrderTotals totals = SumLines(lines);
    EXPECT_EQ(totals.total, m("17.11"));
    EXPECT_EQ(totals.returned, m("1.24"));
    // 'C' goes with the detainee tables here and 'M' with the complementary ones below, matching
    // the table each result is compared with.
    const OrderTotals read = ReadOrderTotals(DM->MAIN_DB, QLatin1Char('C'), order);
    EXPECT_EQ(read.total, totals.total);
    EXPECT_EQ(read.returned, totals.returned);
    WriteOrderTotals(DM->MAIN_DB, QLatin1Char('C'), order);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), order), QStringLiteral("17.11:1.24"));

    // A complementary header takes both totals from its lines the same way; without lines, 0.
    const int comp = addOrder(ComplementaryOrders(), 1, quarter, QStringLiteral("500"));
    // Seeds wrong totals by hand, so the write with no lines must replace them with zero.
    exec(QStringLiteral("UPDATE FENT_C_COMP SET TOTAL=9, TOT_R=7 WHERE ID_FACT=%1").arg(comp));
    WriteOrderTotals(DM->MAIN_DB, QLatin1Char('M'), comp);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C_COMP"), comp), QStringLiteral("0.00:0.00"));
    addLineTo(QStringLiteral("FDET_C_COMP"), comp, 1, soap, QStringLiteral("1.5"), QStringLiteral("1.25"),
        QStringLiteral("0.99"));
    WriteOrderTotals(DM->MAIN_DB, QLatin1Char('M'), comp);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C_COMP"), comp), QStringLiteral("1.48:1.23"));
}

// The statements cut a line's amount exactly as LineAmount does in the program.
TEST_F(OrderLogicTest, TheDatabaseCutsLineAmountsAsTheProgramDoes)
{
    // A scratch table of quantity and price pairs in the DEC_15_2 domain.
    exec(QStringLiteral("CREATE TABLE AMOUNTS (QTE DEC_15_2, P_UNIT DEC_15_2)"));
    ASSERT_TRUE(DM->CommitWork());
    // The pairs mix products falling below the cent, large products such as 12345.67 x 89012.34,
    // and a negative quantity, so both sides must agree beyond the easy cases.
    const char* pairs[][2] = {{"19.99", "1.25"}, {"0.02", "0.99"}, {"1.5", "0.99"}, {"1.25", "12.5"}, {"7", "19.99"},
        {"4.5", "0.99"}, {"3", "0.1"}, {"0.01", "0.01"}, {"1234567.89", "1"}, {"999.99", "999.99"},
        {"12345.67", "89012.34"}, {"-1.25", "0.99"}};
    db::Query insert(DM->MAIN_DB);
    insert.setSql(QStringLiteral("INSERT INTO AMOUNTS (QTE, P_UNIT) VALUES (:QTE, :P_UNIT)"));
    for (const auto& pair : pairs) {
        insert.setParam(QStringLiteral("QTE"), m(pair[0]));
        insert.setParam(QStringLiteral("P_UNIT"), m(pair[1]));
        insert.execSql();
    }
    db::Query q(DM->MAIN_DB);
    // The SQL expression is built for the quantity column named and evaluated on each row beside
    // its inputs.
    q.setSql(QStringLiteral("SELECT QTE, P_UNIT, ") + LineAmountSql(QStringLiteral("QTE"))
        + QStringLiteral(" AS AMOUNT FROM AMOUNTS"));
    q.open();
    int rows = 0;
    for (; !q.eof(); q.next(), ++rows) {
        const Money qte = q.field(QStringLiteral("QTE")).asMoney();
        const Money price = q.field(QStringLiteral("P_UNIT")).asMoney();
        EXPECT_EQ(q.field(QStringLiteral("AMOUNT")).asMoney(), LineAmount(qte, price))
            << qte.format().toStdString() << " x " << price.format().toStdString();
    }
    // The row count shows that the loop compared every pair inserted and did not pass on an empty
    // result.
    EXPECT_EQ(rows, static_cast<int>(std::size(pairs)));
}

TEST_F(OrderLinesLogicTest, ADeletedLineTakesItsAmountOutOfTheTotalsInTheSameUnit)
{
    addLines({soap, milk, milk}); // 1.00 + 2.00 + 3.00
    WriteOrderTotals(DM->MAIN_DB, QLatin1Char('C'), order);
    ASSERT_TRUE(DM->CommitWork());
    ASSERT_TRUE(DeleteLine(DM->MAIN_DB, DetaineeOrders(), order, 2));
    // Nothing committed yet: a rollback now takes back the line and the totals together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(TOTAL AS VARCHAR(20)) FROM FENT_C WHERE ID_FACT=%1").arg(order))
                  .toString(),
        QStringLiteral("4.00"));
    // The rollback brings back both the line and 6.00, so the delete and the totals write share
    // one transaction.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), order), QStringLiteral("6.00:0.00"));
    EXPECT_EQ(numbering().size(), 3);
    ASSERT_TRUE(DeleteLine(DM->MAIN_DB, DetaineeOrders(), order, 2));
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), order), QStringLiteral("4.00:0.00"));
}

// Two workstations on one database, each with its own connection.
class OrderRaceTest : public OperationDataTest, public ::testing::WithParamInterface<test::Engine> {
protected:
    // The engine is set in the constructor, which gtest runs before SetUp, so it is in place when
    // the fixture connects.
    OrderRaceTest() { engine = GetParam(); }
};

TEST_P(OrderRaceTest, TwoWorkstationsSavingOneDetaineeMakeOneOrder)
{
    const int quarter = addQuarter(QStringLiteral("QUARTIER A"), QStringLiteral("2500"), 1);
    // A second data module, which opens its own connection to the same database.
    TDM elsewhere;
    ASSERT_TRUE(elsewhere.MAIN_DB.connected());
    for (const OrderTables* tables : {&DetaineeOrders(), &ComplementaryOrders()}) {
        SCOPED_TRACE(tables->header.toStdString());
        // The prisoner number ends with the table set's kind, so each pass uses a new detainee.
        const int ali = addDetainee(QStringLiteral("20") + tables->kind, QStringLiteral("علي"), QStringLiteral("100"));
        const auto record = [&](int key) {
            return HeaderRecord {key, ali, MM, NoOper, quarter, Money::fromUnits(100), Money::fromUnits(2500)};
        };
        // Two distinct keys: the second write can only be refused on the detainee, never on the
        // key.
        const HeaderRecord here = record(DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC")));
        const HeaderRecord there = record(DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC")));
        ASSERT_EQ(WriteHeader(DM->MAIN_DB, *tables, QLatin1Char('I'), here), HeaderCheck::Passed);
        // The rival write runs on another thread through the other connection while the first
        // transaction is still open.
        auto other = std::async(
            std::launch::async, [&] { return WriteHeader(elsewhere.MAIN_DB, *tables, QLatin1Char('I'), there); });
        // The second waits for the first to end its transaction instead of checking beside it.
        EXPECT_EQ(other.wait_for(400ms), std::future_status::timeout);
        ASSERT_TRUE(DM->CommitWork());
        // Once the first commits, the waiting write goes on, finds the committed order and reports
        // Duplicate.
        EXPECT_EQ(other.get(), HeaderCheck::Duplicate);
        // Ends the refused write's transaction on the other connection.
        elsewhere.MAIN_DB.rollback();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_DET=%2").arg(tables->header).arg(ali)).toInt(), 1);
    }
}

// Runs the race on the embedded engine and on a server, each instance named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, OrderRaceTest, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
    [](const auto& info) { return std::string(test::engineName(info.param)); });

} // namespace

/*
 * Tests the order-line rules and the quantity dialog used for order lines. CheckLine, LineAmount
 * and LineDelta are run as plain functions over a table of cases. TfrmQte is then filled as its
 * callers fill it (prepareNew for a new line, prepareChange for an existing one), shown, typed
 * into and confirmed. The tests then read back the committed lines, the order totals and the
 * messages gathered in folder through the OrderDataTest helpers. WriteLine is raced on two
 * connections for each database engine, and a line changed on another connection while the dialog
 * is open must be refused.
 */
#include "canteen/OrderLine.h"
#include "canteen/UQte.h"

#include "controls/NumEdit.h"
#include "support/OrderData.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace cantine;

namespace {

// Every text in the tables is a valid decimal, so the parse result is unwrapped directly.
Money m(const char* text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// One CheckLine case: the kind letter, then as decimal texts the new and old quantity, the new and
// old quantity given back, the unit price, the balance, the order's current total and the ceiling,
// and the refusal expected.
struct CheckCase
{
    const char* name;
    char kind;
    const char *qte, *qteR, *oldQte, *oldQteR, *price, *balance, *total, *ceiling;
    LineRefusal expected;
};

// Cases sit on both sides of each limit. For 'total reaches the balance', 90 + 2 x 5 = 100 equals
// the balance and passes, while 3 x 5 gives 105 and is refused. For the ceiling pair, 2490 + 10 =
// 2500 passes and 2490 + 10.01 does not. When both limits are passed, Balance is reported. A
// lowering that leaves the order above a limit is still refused: 90 - 10 = 80 stays above a
// balance of 50.
const CheckCase checkCases[] = {
    {"zero quantity", 'C', "0", "0", "0", "0", "5", "100", "0", "2500", LineRefusal::Quantity},
    {"smallest quantity", 'C', "0.01", "0", "0", "0", "5", "100", "0", "2500", LineRefusal::None},
    {"all given back", 'C', "2", "2", "0", "0", "5", "100", "0", "2500", LineRefusal::None},
    {"more given back than ordered", 'C', "2", "2.01", "0", "0", "5", "100", "0", "2500", LineRefusal::Returned},
    {"total reaches the balance", 'C', "2", "0", "0", "0", "5", "100", "90", "2500", LineRefusal::None},
    {"total above the balance", 'C', "3", "0", "0", "0", "5", "100", "90", "2500", LineRefusal::Balance},
    {"total reaches the ceiling", 'M', "1", "0", "0", "0", "10", "9000", "2490", "2500", LineRefusal::None},
    {"total above the ceiling", 'M', "1", "0", "0", "0", "10.01", "9000", "2490", "2500", LineRefusal::Ceiling},
    {"balance checked before the ceiling", 'C', "1", "0", "0", "0", "100", "50", "2490", "2500", LineRefusal::Balance},
    {"lowering within limits", 'C', "1", "0", "5", "0", "10", "100", "90", "2500", LineRefusal::None},
    {"lowering an order already above", 'C', "4", "0", "5", "0", "10", "50", "90", "2500", LineRefusal::Balance},
    {"return alone on an order within", 'C', "5", "3", "5", "0", "10", "100", "90", "2500", LineRefusal::None},
    {"return alone on an order above", 'C', "5", "3", "5", "0", "10", "9000", "2600", "2500", LineRefusal::Ceiling},
    // What is stored counts: a return taken back raises the order's net total.
    {"return taken back beyond the balance", 'C', "5", "0", "5", "3", "10", "100", "80", "2500", LineRefusal::Balance},
    // A line confirmed as read changes nothing: not refused, even on an order above both.
    {"unchanged line on an order above", 'M', "5", "3", "5", "3", "10", "50", "90", "80", LineRefusal::None},
    // Each amount cut as stored: 24.98 (19.99 x 1.25) + 0.01 (0.02 x 0.99) is 24.99.
    {"a line cut to the cent", 'C', "0.02", "0", "0", "0", "0.99", "25", "24.98", "2500", LineRefusal::None},
    {"a cent above the balance", 'C', "0.02", "0", "0", "0", "1", "25", "24.99", "2500", LineRefusal::Balance},
    // 1.25 to 2.50 at 0.99: 2.47 - 1.23 = 1.24, not 1.23 (1.2375 cut).
    {"a change is the difference of the cut amounts", 'C', "2.5", "0", "1.25", "0", "0.99", "99.99", "98.76", "2500",
     LineRefusal::Balance},
    {"amount beyond any order", 'C', "999999999999", "0", "0", "0", "99999", "100", "0", "2500", LineRefusal::Quantity},
    {"new total beyond any order", 'C', "1", "0", "0", "0", "900000000000000", "900000000000000", "900000000000000",
     "900000000000000", LineRefusal::Quantity},
    {"other kinds skip the money checks", 'X', "3", "0", "0", "0", "5", "0", "90", "0", LineRefusal::None},
};

} // namespace

TEST(OrderLineLogic, ChecksInTheirOrder)
{
    for (const CheckCase& c : checkCases) {
        // All cases share the single EXPECT below, so the trace names the failing case.
        SCOPED_TRACE(c.name);
        LineCheckInput in;
        // Kinds 'C' and 'M' take the money checks; the 'X' case shows another kind passes with a
        // zero balance.
        in.kind = QLatin1Char(c.kind);
        in.quantity = m(c.qte);
        in.returned = m(c.qteR);
        in.oldQuantity = m(c.oldQte);
        in.oldReturned = m(c.oldQteR);
        in.unitPrice = m(c.price);
        in.balance = m(c.balance);
        in.orderTotal = m(c.total);
        in.ceiling = m(c.ceiling);
        EXPECT_EQ(CheckLine(in), c.expected);
    }
}

TEST(OrderLineLogic, AmountsAreCutAfterTwoDecimals)
{
    // 1.25 x 0.99 = 1.2375, cut rather than rounded to 1.23.
    EXPECT_EQ(LineAmount(m("1.25"), m("0.99")), m("1.23"));
    EXPECT_EQ(LineAmount(m("3"), m("0.1")), m("0.3")); // 0.30000000000000004 in double
    // A large amount keeps its cents exactly.
    EXPECT_EQ(LineAmount(m("1234567.89"), m("1")), m("1234567.89"));
    // A decrease is the difference of the two cut amounts: 0.99 - 2.22.
    LineCheckInput in;
    in.quantity = m("1");
    in.oldQuantity = m("2.25");
    in.unitPrice = m("0.99");
    // 2.25 x 0.99 = 2.2275 cuts to 2.22, and 1 x 0.99 = 0.99, so the delta is -1.23, not the cut
    // of -1.2375.
    EXPECT_EQ(LineDelta(in), m("-1.23"));
}

// Fixture on OrderDataTest's database that adds one article priced 5 and sets the spending limit
// to 2500 before each test.
class LineDialogTest : public OrderDataTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, because addArticle writes into the data it prepares.
        OrderDataTest::SetUp();
        soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("5"));
        // A process-wide value, set again for each test so every test starts with a ceiling of
        // 2500.
        global::CurrentSpendingLimit = Money::fromUnits(2500);
    }

    // The dialog as the article picker opens it for a new line.
    void prepareNew(TfrmQte& dlg, const char* balance)
    {
        // 'I' is the new-line mode; kind 'C' goes with the table FDET_C.
        dlg.Mode = QLatin1Char('I');
        dlg.Kind = QLatin1Char('C');
        dlg.Qte = Money::fromUnits(1);
        dlg.PUnit = Money::fromUnits(5);
        dlg.Balance = m(balance);
        dlg.OrderTotal = Money::fromUnits(12345); // replaced by the lines' net total on show
        dlg.TableDet = QStringLiteral("FDET_C");
        dlg.IdFact = OrderId;
        dlg.IdArt = soap;
        // The fixture's OrderLines, whose refreshed signal and ContainsArticle the tests check.
        dlg.Lines = orderLines.get();
    }

    // The dialog as the order window opens it on an existing line of its order.
    void prepareChange(TfrmQte& dlg, QChar kind, int num, Money qte, Money qteR, Money price, const char* balance)
    {
        // 'E' is the change mode; OldQte equals Qte, so the dialog starts from the line as stored.
        dlg.Mode = QLatin1Char('E');
        dlg.Kind = kind;
        dlg.Qte = dlg.OldQte = qte;
        dlg.QteR = qteR;
        dlg.PUnit = price;
        dlg.Balance = m(balance);
        // The table follows the kind: a later test shows an 'M' line living in FDET_C_COMP.
        dlg.TableDet = LineTable(kind);
        dlg.IdFact = OrderId;
        dlg.IdArt = soap;
        dlg.Num = num;
        dlg.Lines = orderLines.get();
    }

    // Replaces the box's text as a user would (select all, Backspace, then key by key), so the
    // box's key filter and change handling run. An empty text leaves the box empty.
    static void typeQuantity(TfrmQte& dlg, const QString& text)
    {
        dlg.edQte->setFocus();
        dlg.edQte->selectAll();
        QTest::keyClick(dlg.edQte, Qt::Key_Backspace);
        QTest::keyClicks(dlg.edQte, text);
    }

    // Id of the article added in SetUp, used by every line and dialog.
    int soap = 0;
};

TEST_F(LineDialogTest, ShowsTheOrdersNetTotalAndTheLineAmount)
{
    // An existing line with 10 ordered and 2 given back at 5.00, a net 40.00 that the dialog must
    // find by itself instead of the 12345 put in OrderTotal.
    addLine(QStringLiteral("FDET_C"), 1, soap, QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("5"));
    TfrmQte dlg;
    prepareNew(dlg, "100");
    EXPECT_FALSE(dlg.Recalculated);
    dlg.show();
    // Recalculated turns true only on show, when OrderTotal is replaced.
    EXPECT_TRUE(dlg.Recalculated);
    EXPECT_EQ(dlg.OrderTotal, Money::fromUnits(40)); // (10 - 2) x 5: the quantity given back is deducted
    EXPECT_EQ(dlg.lSoldeInit->text(), QStringLiteral("100.00"));
    EXPECT_EQ(dlg.lTotal->text(), QStringLiteral("40.00"));
    // 100.00 balance less the 40.00 net total.
    EXPECT_EQ(dlg.lSolde->text(), QStringLiteral("60.00"));
    // The new line's amount: 1 x 5.00.
    EXPECT_EQ(dlg.lTotTTC->text(), QStringLiteral("5.00"));

    dlg.PUnit = m("0.99");
    dlg.edPU->SetAsCurrency(m("0.99"));
    typeQuantity(dlg, QStringLiteral("1.25"));
    // 1.25 x 0.99 = 1.2375, shown cut to 1.23.
    EXPECT_EQ(dlg.lTotTTC->text(), QStringLiteral("1.23"));
    // A quantity whose amount no order can hold shows no amount and is refused.
    dlg.edPU->SetAsCurrency(Money::fromUnits(99999));
    // 999999999999 x 99999 is about 1e17, beyond any order's total, so the amount label goes
    // blank.
    typeQuantity(dlg, QStringLiteral("999999999999"));
    EXPECT_EQ(dlg.lTotTTC->text(), QString());
    dlg.btnOk->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("La Valeur de la quantité est incorrecte !")});
    // A valid price and quantity are restored before the key checks.
    dlg.edPU->SetAsCurrency(m("0.99"));
    typeQuantity(dlg, QStringLiteral("1.25"));

    // Letters and signs never reach the box.
    QTest::keyClicks(dlg.edQte, QStringLiteral("a-+"));
    EXPECT_EQ(dlg.edQte->GetAsCurrency(), m("1.25"));

    // Enter in a box moves on instead of running the default button.
    QApplication::setActiveWindow(&dlg);
    dlg.edQte->setFocus();
    QTest::keyClick(dlg.edQte, Qt::Key_Return);
    EXPECT_TRUE(dlg.edQte_R->hasFocus());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")).size(), 1); // the line added before the dialog opened
}

TEST_F(LineDialogTest, NewLinesAreNumberedAfterTheLastAndCommittedAtOnce)
{
    QSignalSpy refreshed(orderLines.get(), &OrderLines::refreshed);
    {
        TfrmQte dlg;
        prepareNew(dlg, "100");
        dlg.show();
        typeQuantity(dlg, QStringLiteral("2"));
        // F10 confirms the dialog as the OK button does.
        QTest::keyClick(&dlg, Qt::Key_F10);
        EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.OrderTotal, Money::fromUnits(10));
    }
    // Committed lines read as num:article:quantity:returned:price; the first line of an empty
    // order gets number 1.
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")), QStringList{QStringLiteral("1:%1:2.00:0.00:5.00").arg(soap)});
    // The spy, started before the first dialog, sees one refresh for the one written line.
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(orderLines->ContainsArticle(soap));

    for (int num = 2; num <= 4; ++num)
        addLine(QStringLiteral("FDET_C"), num, soap, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"));
    TfrmQte dlg;
    prepareNew(dlg, "100");
    dlg.show();
    // OK with prepareNew's quantity of 1 at 5.00.
    dlg.btnOk->click();
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")).last(), QStringLiteral("5:%1:1.00:0.00:5.00").arg(soap));
}

TEST_F(LineDialogTest, RefusalsWriteNothingAndKeepTheDialogOpen)
{
    addLine(QStringLiteral("FDET_C"), 1, soap, QStringLiteral("18"), QStringLiteral("0"), QStringLiteral("5"));
    TfrmQte dlg;
    prepareNew(dlg, "100"); // 90.00 ordered: two more at 5.00 fit, three do not
    dlg.show();
    // 3 x 5 = 15 on top of 90 gives 105, over the balance of 100.
    typeQuantity(dlg, QStringLiteral("3"));
    dlg.btnOk->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Provision insuffisante !")});
    EXPECT_TRUE(dlg.isVisible());

    folder->messages.clear();
    typeQuantity(dlg, QString()); // an empty quantity box
    dlg.btnOk->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("La Valeur de la quantité est incorrecte !")});
    // Only the line added before the dialog remains.
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")).size(), 1);

    folder->messages.clear();
    // 2 x 5 = 10 brings the order to exactly 100, which the balance allows.
    typeQuantity(dlg, QStringLiteral("2"));
    dlg.btnOk->click();
    EXPECT_TRUE(folder->messages.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")).size(), 2);
}

TEST_F(LineDialogTest, AChangedLineIsRewrittenInItsOwnTable)
{
    // Line number 3 of kind 'M' in its own table: 4 at 5.00.
    addLine(QStringLiteral("FDET_C_COMP"), 3, soap, QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("5"));
    TfrmQte dlg;
    prepareChange(dlg, QLatin1Char('M'), 3, Money::fromUnits(4), Money(), Money::fromUnits(5), "20");
    dlg.show();
    // The order's net total: 4 x 5.00.
    EXPECT_EQ(dlg.lTotal->text(), QStringLiteral("20.00"));
    typeQuantity(dlg, QStringLiteral("3"));
    // The quantity given back is typed as 1.
    dlg.edQte_R->setFocus();
    dlg.edQte_R->selectAll();
    QTest::keyClicks(dlg.edQte_R, QStringLiteral("1"));
    dlg.btnOk->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C_COMP")), QStringList{QStringLiteral("3:%1:3.00:1.00:5.00").arg(soap)});
    EXPECT_EQ(dlg.OrderTotal, Money::fromUnits(10)); // 15.00 ordered, 5.00 given back
    // The 'M' header holds the ordered and given-back totals: 3 x 5 and 1 x 5.
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C_COMP"), OrderId), QStringLiteral("15.00:5.00"));
    // Nothing is written to the 'C' table.
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

TEST_F(LineDialogTest, AFailingStatementIsShownRolledBackAndKeepsTheDialogOpen)
{
    QSignalSpy refreshed(orderLines.get(), &OrderLines::refreshed);
    TfrmQte dlg;
    prepareNew(dlg, "100");
    // A table name ending in an SQL comment makes the write statement fail in the database.
    dlg.TableDet = QStringLiteral("FDET_C WHERE 1=1 --");
    dlg.show();
    dlg.btnOk->click();
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(dlg.isVisible());
    // The lines are still refreshed once after the failed write.
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

// Balance 25.00: 19.99 at 1.25 (24.9875) and 0.02 at 0.99 (0.0198) are stored as 24.98 and 0.01;
// the order then holds 24.99, and the dialog compares the balance with that very figure.
TEST_F(LineDialogTest, EachLineIsWrittenWithTheOrdersTotalsAsStored)
{
    // The header's balance is set to 25 and committed before any dialog opens.
    exec(QStringLiteral("UPDATE FENT_C SET MT_SOLDE=25 WHERE ID_FACT=%1").arg(OrderId));
    ASSERT_TRUE(DM->CommitWork());
    const struct
    {
        const char *price, *quantity;
        const char* message; // none: written
        const char *header, *rest;
    } lines[] = {
        {"1.25", "19.99", nullptr, "24.98:0.00", "0.02"},
        {"0.99", "0.02", nullptr, "24.99:0.00", "0.01"},
        {"1", "0.02", "Provision insuffisante !", "24.99:0.00", "0.01"},
        {"1", "0.01", nullptr, "25.00:0.00", "0.00"},
    };
    // Each new dialog works on the same order, so totals build up. The first line stores 24.98,
    // the second 0.01 for 24.99, and then 0.02 would give 25.01 and is refused. The last line of
    // 0.01 reaches exactly 25.00, leaving 0.00.
    for (const auto& line : lines) {
        SCOPED_TRACE(line.quantity);
        folder->messages.clear();
        TfrmQte dlg;
        prepareNew(dlg, "25");
        dlg.PUnit = m(line.price);
        dlg.show();
        typeQuantity(dlg, QString::fromLatin1(line.quantity));
        dlg.btnOk->click();
        // No message means the line was written.
        EXPECT_EQ(folder->texts(), line.message ? QStringList {QString::fromUtf8(line.message)} : QStringList {});
        // Written at once with the header, before any window rewrites it.
        EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), OrderId), QString::fromLatin1(line.header));
        EXPECT_EQ(dlg.lSolde->text(), QString::fromLatin1(line.rest));
    }
}

TEST_F(LineDialogTest, ALineWhoseTotalsCannotBeWrittenIsNotWrittenEither)
{
    exec(QStringLiteral("CREATE EXCEPTION E_TOTAL 'total refuse'"));
    // The exception and trigger make every update of FENT_C fail, so the order's totals cannot be
    // written.
    exec(QStringLiteral("CREATE TRIGGER T_TOTAL FOR FENT_C BEFORE UPDATE AS BEGIN EXCEPTION E_TOTAL; END"));
    ASSERT_TRUE(DM->CommitWork());
    TfrmQte dlg;
    prepareNew(dlg, "100");
    dlg.show();
    dlg.btnOk->click();
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_TRUE(folder->messages[0].text.contains(QStringLiteral("total refuse")));
    EXPECT_TRUE(dlg.isVisible());
    // A line is written only with its totals: the failed header update leaves no line behind.
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

TEST_F(LineDialogTest, CalculatorShowsAnAmountOrError)
{
    TfrmQte dlg;
    prepareNew(dlg, "100");
    dlg.show();
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"(1.5+2)*3", "10.50"}, {"10/4", "2.50"}, {"1/0", "Error"}, {"2*(3", "Error"}, {"1=2abc", "12.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.edCalc->setFocus();
        dlg.edCalc->clear();
        QTest::keyClicks(dlg.edCalc, QString::fromLatin1(c.typed)); // characters other than arithmetic are swallowed
        QTest::keyClick(dlg.edCalc, Qt::Key_Return);
        EXPECT_EQ(dlg.lResult->text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(dlg.isVisible()); // Enter there is "=", not OK
    }
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

// Two workstations adding lines to one order at the same moment, each on its own connection.
class LineRaceTest : public OrderDataTest, public ::testing::WithParamInterface<test::Engine>
{
protected:
    // The engine comes from the suite parameter and is set in the constructor, so it is in place
    // before SetUp runs.
    LineRaceTest() { engine = GetParam(); }

    // A new 'C' line for the fixture's order against a balance of 100 and a ceiling of 2500; only
    // the article, quantity and price vary.
    LineWrite newLine(int idArt, const char* qte, const char* price)
    {
        LineWrite w;
        w.mode = QLatin1Char('I');
        w.kind = QLatin1Char('C');
        w.lineTable = QStringLiteral("FDET_C");
        w.line.idFact = OrderId;
        w.line.idArt = idArt;
        w.line.quantity = m(qte);
        w.line.unitPrice = m(price);
        w.balance = Money::fromUnits(100);
        w.ceiling = Money::fromUnits(2500);
        return w;
    }
};

TEST_P(LineRaceTest, NeitherOverspendsTheBalanceNorSharesANumber)
{
    using namespace std::chrono_literals;
    const int soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("60"));
    // A second data module with its own connection stands for the other workstation.
    TDM elsewhere;
    ASSERT_TRUE(elsewhere.MAIN_DB.connected());

    // Both add 60.00 to an order of nothing, against a balance of 100.00.
    ASSERT_EQ(WriteLine(DM->MAIN_DB, newLine(soap, "1", "60")).refusal, LineRefusal::None);
    // The other write runs on its own thread, since it blocks while the first connection's
    // uncommitted write holds the order.
    auto other = std::async(std::launch::async, [&] { return WriteLine(elsewhere.MAIN_DB, newLine(soap, "1", "60")); });
    EXPECT_EQ(other.wait_for(400ms), std::future_status::timeout); // it waits for the order's lock
    ASSERT_TRUE(DM->CommitWork());
    // After the commit the other write reads 60.00 as the order's total; 60 + 60 = 120 is over the
    // balance of 100.
    const LineWriteResult refused = other.get();
    EXPECT_EQ(refused.refusal, LineRefusal::Balance);
    EXPECT_EQ(refused.orderTotal, Money::fromUnits(60)); // read afresh under the lock
    // Its transaction is rolled back so the next round starts from the committed state.
    elsewhere.MAIN_DB.rollback();

    // Both add a line that fits: the second is numbered after the first's.
    ASSERT_EQ(WriteLine(DM->MAIN_DB, newLine(soap, "0.5", "60")).num, 2);
    other = std::async(std::launch::async, [&] { return WriteLine(elsewhere.MAIN_DB, newLine(soap, "1", "10")); });
    EXPECT_EQ(other.wait_for(400ms), std::future_status::timeout);
    ASSERT_TRUE(DM->CommitWork());
    const LineWriteResult written = other.get();
    EXPECT_EQ(written.refusal, LineRefusal::None);
    EXPECT_EQ(written.num, 3);
    // The total read under the lock before this line is 60 + 30 = 90; adding 10 reaches the
    // balance of 100 exactly, so the line is accepted.
    EXPECT_EQ(written.orderTotal, Money::fromUnits(90));
    elsewhere.MAIN_DB.commit();
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")),
              (QStringList{QStringLiteral("1:%1:1.00:0.00:60.00").arg(soap), QStringLiteral("2:%1:0.50:0.00:60.00").arg(soap),
                           QStringLiteral("3:%1:1.00:0.00:10.00").arg(soap)}));
}

// Each race runs on both engines, and the name generator turns the engine into the test's name
// suffix.
INSTANTIATE_TEST_SUITE_P(Engines, LineRaceTest, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

// A line open in the dialog while another workstation changes it: the dialog's figures are no
// longer the line's, so nothing is written over the other's.
class LineConflictTest : public LineDialogTest, public ::testing::WithParamInterface<test::Engine>
{
protected:
    // The engine is set in the constructor, before SetUp runs, as in LineRaceTest.
    LineConflictTest() { engine = GetParam(); }
};

TEST_P(LineConflictTest, AChangedLineThatAnotherWorkstationChangedIsRefusedAndShownAsItIsNow)
{
    // The line both workstations first read: 4 ordered, 1 given back, at 5.00.
    addLine(QStringLiteral("FDET_C"), 1, soap, QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("5"));
    const struct
    {
        const char* elsewhere; // what the other workstation commits while the dialog is open
        const char* line;      // the line as it then stays
    } cases[] = {
        // The sale price raised and "Mettre à jour les prix" run: the old price is not written back.
        {"UPDATE FDET_C SET P_UNIT=6 WHERE NUM=1", "1:%1:4.00:1.00:6.00"},
        {"UPDATE FDET_C SET QTE_R=2 WHERE NUM=1", "1:%1:4.00:2.00:6.00"},
    };
    // The cases run in turn on the same line: the second starts from the 6.00 price left by the
    // first, so its expected line keeps 6.00.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        folder->messages.clear();
        TfrmQte dlg;
        // The dialog always opens with the first-read figures, which then differ from the stored
        // line.
        prepareChange(dlg, QLatin1Char('C'), 1, Money::fromUnits(4), Money::fromUnits(1), Money::fromUnits(5), "100");
        dlg.show();
        // The other connection commits its statement while the dialog is open.
        ExecElsewhere(DM->MAIN_DB, QString::fromLatin1(c.elsewhere));
        QSignalSpy refreshed(orderLines.get(), &OrderLines::refreshed);
        typeQuantity(dlg, QStringLiteral("3"));
        dlg.btnOk->click();
        EXPECT_EQ(folder->texts(), QStringList {ChangedMeanwhile});
        // Unlike the other refusals, this one closes the dialog and refreshes the lines, so the
        // order shows the line as it now is.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(refreshed.count(), 1);
        // The other workstation's change stays; the typed quantity 3 is not written.
        EXPECT_EQ(committedLines(QStringLiteral("FDET_C")), QStringList {QString::fromLatin1(c.line).arg(soap)});
    }

    // Unchanged meanwhile, the same change is written.
    folder->messages.clear();
    TfrmQte dlg;
    // Opened this time with the figures the line really holds: 4, 2 given back, at 6.00.
    prepareChange(dlg, QLatin1Char('C'), 1, Money::fromUnits(4), Money::fromUnits(2), Money::fromUnits(6), "100");
    dlg.show();
    typeQuantity(dlg, QStringLiteral("3"));
    dlg.btnOk->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")), QStringList {QStringLiteral("1:%1:3.00:2.00:6.00").arg(soap)});
    // 3 x 6 = 18 ordered and 2 x 6 = 12 given back.
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), OrderId), QStringLiteral("18.00:12.00"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LineConflictTest, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

TEST_F(LineDialogTest, ALineOfAnOrderDeletedMeanwhileIsRefused)
{
    // The order header is deleted and committed before the dialog tries to write.
    exec(QStringLiteral("DELETE FROM FENT_C WHERE ID_FACT=%1").arg(OrderId));
    ASSERT_TRUE(DM->CommitWork());
    TfrmQte dlg;
    prepareNew(dlg, "100");
    dlg.show();
    dlg.btnOk->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Ce bon de commande n'existe plus !")});
    // The dialog stays open and no line is written.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

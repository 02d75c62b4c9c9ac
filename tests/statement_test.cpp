// The detainee statement on a real year database: the build into the session's own lines of the
// work table (running balance, inclusive bounds, what never enters, two sessions at once), the
// window (settings, checks, grid, totals, the detainee given by the workspace, a failed build)
// and the printed statement with and without each order's articles, printed from its previewer
// as it shows it.

#include "canteen/OrderLine.h"
#include "canteen/OrderLogic.h"
#include "canteen/Statement.h"
#include "canteen/UCantine.h"
#include "canteen/URptSitClient.h"
#include "canteen/USitDetenu.h"
#include "db/QueryModel.h"
#include "platform/IniFile.h"
#include "refdata/UListDet.h"
#include "report/PreparedReport.h"
#include "report/UPreview.h"
#include "support/ModalSteps.h"
#include "support/OrderData.h"
#include "support/PdfText.h"
#include "support/PreviewCapture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace cantine;

namespace {

class StatementTest : public OperationDataTest
{
protected:
    void SetUp() override
    {
        OperationDataTest::SetUp();
        global::CurrentLogin = QStringLiteral("MANAGER");
        global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
        ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("500"));
    }
    void TearDown() override
    {
        global::CurrentLogin = QStringLiteral("MANAGER");
        OperationDataTest::TearDown();
    }

    // An order dated as given (an empty date: none), in the detainee orders or another header
    // table, nothing given back, committed; its key.
    int order(int idDet, const QString& date, const QString& time, const QString& total, const QString& noFact = {},
              const QString& header = QStringLiteral("FENT_C"))
    {
        const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
        const auto quoted = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + text + QLatin1Char('\'');
        };
        exec(QStringLiteral("INSERT INTO %9 (ID_FACT, MM, NO_OPER, NO_FACT, DFACT, HFACT, ID_DET, MT_SOLDE, TOTAL, "
                            "TOT_R) VALUES (%1, %2, %3, %4, %5, %6, %7, 500, %8, 0)")
                 .arg(id)
                 .arg(MM)
                 .arg(NoOper)
                 .arg(quoted(noFact), quoted(date), quoted(time))
                 .arg(idDet)
                 .arg(total, header));
        EXPECT_TRUE(DM->CommitWork());
        return id;
    }

    struct Line
    {
        int idArt;
        const char* quantity;
        const char* returned;
        const char* price;
    };
    // An order of the detainee taken at 10:00 on the day, in the detainee orders (kind "C") or
    // the complementary ones (kind "M"), with its lines numbered from 1 and its header totals
    // written from them as the order windows write them, committed; its key.
    int orderWithLines(int idDet, const QString& date, const QString& noFact, std::initializer_list<Line> lines,
                       QChar kind = QLatin1Char('C'))
    {
        const int id = order(idDet, date, "10:00:00", "0", noFact, HeaderTable(kind));
        int num = 0;
        for (const Line& line : lines)
            addLineTo(LineTable(kind), id, ++num, line.idArt, line.quantity, line.returned, line.price);
        WriteOrderTotals(DM->MAIN_DB, kind, id);
        EXPECT_TRUE(DM->CommitWork());
        return id;
    }
    void payment(int idDet, const QString& date, const QString& time, const QString& amount, const QString& nota)
    {
        exec(QStringLiteral("INSERT INTO F_MANDAT (ID_MDT, DATE_MDT, TIME_MDT, ID_DET, MONTANT, NOTA) "
                            "VALUES (%1, '%2', '%3', %4, %5, '%6')")
                 .arg(++payments_)
                 .arg(date, time)
                 .arg(idDet)
                 .arg(amount, nota));
        EXPECT_TRUE(DM->CommitWork());
    }

    // The statement built and committed on a session's connection (DM's by default).
    StatementTotals build(int idDet, const QString& start, const QString& end, db::Connection* session = nullptr)
    {
        db::Connection& connection = session ? *session : DM->MAIN_DB;
        Period period;
        EXPECT_EQ(CheckPeriod(start, end, 0, period), PeriodCheck::Passed);
        if (PrepareStatementTable(connection))
            connection.commit();
        const StatementTotals totals = FillStatement(connection, idDet, period);
        connection.commit();
        return totals;
    }

    // The committed lines of a session (DM's by default) as "date|label|debit|credit|balance", in
    // the statement's order.
    QStringList lines(db::Connection* session = nullptr)
    {
        db::Connection& connection = session ? *session : DM->MAIN_DB;
        connection.rollback();
        db::Query q(connection);
        q.setSql(StatementLinesSql());
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QStringList {q.field(QStringLiteral("DATE_SIT")).asDate().toString(QStringLiteral("dd/MM")),
                                q.field(QStringLiteral("LIBELLE")).asString(),
                                q.field(QStringLiteral("MT_DB")).asMoney().toPlainString(),
                                q.field(QStringLiteral("MT_CR")).asMoney().toPlainString(),
                                q.field(QStringLiteral("MT_SLD")).asMoney().toPlainString()}
                       .join(QLatin1Char('|'));
        return out;
    }

    // The window on the detainee, with the period typed, its statement built.
    void showBuilt(TfrmSitDetenu& w, const QString& start = "01/03/2026", const QString& end = "31/03/2026")
    {
        w.IdDet = ali;
        w.show();
        w.DateDeb->setText(start);
        w.DateFin->setText(end);
        ASSERT_TRUE(w.btnOk->isEnabled());
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
    }

    // The detailed statement of the session's lines as printed: under each order's debit its
    // articles as "designation|quantity|unit price|amount", what was given back on a row of its own.
    struct PrintedOrder
    {
        QString debit;
        QStringList articles;
    };
    static std::vector<PrintedOrder> printedOrders()
    {
        TfrmRptSitClient frm;
        frm.WithDetail = true;
        const auto pages = frm.RptSitClient.prepare();
        std::vector<PrintedOrder> orders;
        for (const report::DrawItem& item : pages->page(1).items) {
            if (item.band == QLatin1String("bdDetail") && item.name == QLatin1String("dbLibelle"))
                orders.emplace_back();
            else if (item.band == QLatin1String("bdDetail") && item.name == QLatin1String("dbDebit"))
                orders.back().debit = item.text;
            else if (item.band == QLatin1String("bdSubDetail") && item.name == QLatin1String("dbDesig"))
                orders.back().articles << item.text;
            else if (item.band == QLatin1String("bdSubDetail")
                     && (item.name == QLatin1String("dbQte") || item.name == QLatin1String("dbPUnit")
                         || item.name == QLatin1String("lMontant")))
                orders.back().articles.back() += QLatin1Char('|') + item.text;
        }
        // Whatever the rows, they add up to the order's debit.
        for (const PrintedOrder& order : orders) {
            Money sum;
            for (const QString& article : order.articles)
                sum += *Money::parse(article.section(QLatin1Char('|'), 3));
            EXPECT_EQ(sum, *Money::parse(order.debit)) << order.articles.join(QLatin1Char(' ')).toStdString();
        }
        return orders;
    }

    int ali = 0;
    int payments_ = 0;
};

// ---------------------------------------------------------------- the build

TEST_F(StatementTest, RunningBalanceWithAnOrderAndAPaymentAtOneMomentAndANegativePayment)
{
    // Inserted payment first, order last: the statement still places the order first.
    payment(ali, "2026-03-10", "10:00:00", "1000", "MANDAT POSTAL 77");
    payment(ali, "2026-03-12", "08:00:00", "-50", "ANNULATION");
    order(ali, "2026-03-10", "10:00:00", "300", "12");

    const StatementTotals totals = build(ali, "01/03/2026", "31/03/2026");
    EXPECT_EQ(lines(), QStringList({"10/03|B.C N° 12|300.00|0.00|300.00",
                                                     "10/03|MANDAT POSTAL 77|0.00|1000.00|-700.00",
                                                     "12/03|ANNULATION|50.00|0.00|-650.00"}));
    EXPECT_EQ(totals.debit, Money::fromUnits(350));
    EXPECT_EQ(totals.credit, Money::fromUnits(1000));
    EXPECT_EQ(totals.balance(), Money::fromUnits(-650));
    EXPECT_EQ(totals.lines, 3);
    // The payment stands 127 seconds after the moment it was recorded.
    EXPECT_EQ(scalar("SELECT TIME_SIT FROM SIT_DET WHERE TYPE_REC='V' AND MT_CR>0").toTime(),
              QTime(10, 2, 7, 59));
}

TEST_F(StatementTest, BothBoundsIncludedAndOnlyTheDetaineesDatedOrders)
{
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    order(ali, "2026-02-28", "23:59:59", "1", "BEFORE");
    order(ali, "2026-03-01", "00:00:00", "2", "FIRST");
    order(ali, "2026-03-31", "23:59:59", "4", "LAST");
    order(ali, "2026-04-01", "00:00:00", "8", "AFTER");
    order(ali, {}, {}, "16", "NODATE");
    order(omar, "2026-03-15", "12:00:00", "32", "OMAR");
    // His complementary orders by the same rule.
    order(ali, "2026-03-15", "12:00:00", "64", "C1", "FENT_C_COMP");
    order(ali, "2026-04-01", "00:00:00", "1024", "C2", "FENT_C_COMP");
    order(omar, "2026-03-15", "12:00:00", "2048", "C3", "FENT_C_COMP");
    // A note as long as its column holds is shown whole.
    payment(ali, "2026-03-31", "22:00:00", "128", "LE DERNIER JOUR DU MOIS, MANDAT RECU PAR LA POSTE DE BLIDA 9");
    payment(ali, "2026-04-01", "00:00:00", "256", "TROP TARD");
    // Neither numbered nor given a time: known by its key, placed at midnight.
    const int bare = order(ali, "2026-03-20", {}, "512");

    build(ali, "01/03/2026", "31/03/2026");
    EXPECT_EQ(lines(), QStringList({"01/03|B.C N° FIRST|2.00|0.00|2.00",
                                                     "15/03|B.C. Comp. N° C1|64.00|0.00|66.00",
                                                     "20/03|B.C N° " + QString::number(bare) + "|512.00|0.00|578.00",
                                                     "31/03|LE DERNIER JOUR DU MOIS, MANDAT RECU PAR LA POSTE DE BLIDA 9|0.00|128.00|450.00",
                                                     "31/03|B.C N° LAST|4.00|0.00|454.00"}));
}

TEST_F(StatementTest, AnOrderTakenInTheProgramIsListedUnderItsKeyOnTheDayItWasTaken)
{
    HeaderRecord header;
    header.idFact = DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
    header.idDet = ali;
    header.mm = MM;
    header.noOper = NoOper;
    header.quarter = addQuarter(QStringLiteral("A"), {}, 1);
    header.balance = Money::fromUnits(500);
    ASSERT_EQ(WriteHeader(DM->MAIN_DB, DetaineeOrders(), QLatin1Char('I'), header), HeaderCheck::Passed);
    exec(QStringLiteral("UPDATE FENT_C SET TOTAL=45 WHERE ID_FACT=%1").arg(header.idFact));
    ASSERT_TRUE(DM->CommitWork());
    // His complementary order, taken afterwards, the same way.
    HeaderRecord complementary = header;
    complementary.idFact = DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
    ASSERT_EQ(WriteHeader(DM->MAIN_DB, ComplementaryOrders(), QLatin1Char('I'), complementary), HeaderCheck::Passed);
    exec(QStringLiteral("UPDATE FENT_C_COMP SET TOTAL=30 WHERE ID_FACT=%1").arg(complementary.idFact));
    ASSERT_TRUE(DM->CommitWork());

    const QDate today = scalar("SELECT CURRENT_DATE FROM RDB$DATABASE").toDate();
    build(ali, today.toString("dd/MM/yyyy"), today.toString("dd/MM/yyyy"));
    EXPECT_EQ(lines(),
              QStringList({today.toString("dd/MM") + "|B.C N° " + QString::number(header.idFact) + "|45.00|0.00|45.00",
                           today.toString("dd/MM") + "|B.C. Comp. N° " + QString::number(complementary.idFact)
                               + "|30.00|0.00|75.00"}));
}

// A detainee who gave back part of what he ordered, in two operations: order 12 of March's first
// operation (two radios at 199.99, one given back, and a blanket at 220.00: 619.98 ordered,
// 419.99 charged), and order 13 of April's, whose amounts are cut line by line: tea, 0.80 at 0.09
// with 0.30 given back (0.07 less 0.02, where the 0.50 kept would come to 0.04), and soap given
// back whole. The header totals are written from the lines, as the order windows write them.
class StatementReturnsTest : public StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        const int radio = addArticle(QStringLiteral("POSTE RADIO"), QStringLiteral("199.99"));
        const int blanket = addArticle(QStringLiteral("COUVERTURE"), QStringLiteral("220"));
        const int tea = addArticle(QStringLiteral("THE"), QStringLiteral("0.09"));
        const int soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("1"));
        const int march
            = orderWithLines(ali, "2026-03-10", "12", {{radio, "2", "1", "199.99"}, {blanket, "1", "0", "220"}});
        const int april = orderWithLines(ali, "2026-03-20", "13", {{tea, "0.8", "0.3", "0.09"}, {soap, "3", "3", "1"}});
        exec(QStringLiteral("UPDATE FENT_C SET MM=4 WHERE ID_FACT=%1").arg(april));
        ASSERT_TRUE(DM->CommitWork());
        ASSERT_EQ(CommittedTotals(DM->MAIN_DB, "FENT_C", march), QStringLiteral("619.98:199.99"));
    }
};

TEST_F(StatementReturnsTest, EachOrderIsDebitedWithWhatTheAccountantsFileChargesForIt)
{
    const StatementTotals totals = build(ali, "01/03/2026", "31/03/2026");
    EXPECT_EQ(lines(), QStringList({"10/03|B.C N° 12|419.99|0.00|419.99", "20/03|B.C N° 13|0.05|0.00|420.04"}));
    EXPECT_EQ(totals.debit, Money::fromCents(42004));

    // The file of each operation charges him the same figure.
    EXPECT_EQ(charged(ali, 3), Money::fromCents(41999));
    EXPECT_EQ(charged(ali, 4), Money::fromCents(5));
}

TEST_F(StatementReturnsTest, TheWindowAndThePrintedArticlesAddUpToWhatWasCharged)
{
    TfrmSitDetenu w;
    showBuilt(w);
    ASSERT_EQ(w.grdSit->model()->rowCount(), 2);
    EXPECT_EQ(w.grdSit->model()->index(0, 2).data().toString(), QStringLiteral("419.99"));
    EXPECT_EQ(w.lDB->text(), QStringLiteral("420.04"));
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("420.04"));

    const std::vector<PrintedOrder> orders = printedOrders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].debit, QStringLiteral("419.99"));
    EXPECT_EQ(orders[0].articles,
              QStringList({"POSTE RADIO|2.00|199.99|399.98", "Restitution : POSTE RADIO|-1.00|199.99|-199.99",
                           "COUVERTURE|1.00|220.00|220.00"}));
    EXPECT_EQ(orders[1].debit, QStringLiteral("0.05"));
    EXPECT_EQ(orders[1].articles,
              QStringList({"THE|0.80|0.09|0.07", "Restitution : THE|-0.30|0.09|-0.02", "SAVON|3.00|1.00|3.00",
                           "Restitution : SAVON|-3.00|1.00|-3.00"}));
}

// A detainee charged in one operation for an order and a complementary order of 10.00 each: the
// order's 12.00 of soap less 2.00 given back, the complementary order's 15.00 of coffee less 5.00, both
// taken on 10/03 at 10:00, when 50.00 was paid in for him. The header totals are written from
// the lines, as the order windows write them.
class StatementComplementaryTest : public StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        const int soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("4"));
        const int coffee = addArticle(QStringLiteral("CAFE"), QStringLiteral("5"));
        orderWithLines(ali, "2026-03-10", "12", {{soap, "3", "0.5", "4"}});
        orderWithLines(ali, "2026-03-10", "3", {{coffee, "3", "1", "5"}}, QLatin1Char('M'));
        payment(ali, "2026-03-10", "10:00:00", "50", "MANDAT");
    }
};

TEST_F(StatementComplementaryTest, TheStatementDebitsWhatTheAccountantsFileChargesForBothOrders)
{
    const Money charge = charged(ali, MM);
    ASSERT_EQ(charge, Money::fromUnits(20));

    // The window: the complementary order after the order, before the payment of that moment.
    TfrmSitDetenu w;
    showBuilt(w);
    QStringList rows;
    for (int row = 0; row < w.grdSit->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 4; ++column)
            cells << w.grdSit->model()->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, QStringList({"B.C N° 12|10.00|0.00|10.00", "B.C. Comp. N° 3|10.00|0.00|20.00",
                                 "MANDAT|0.00|50.00|-30.00"}));
    EXPECT_EQ(w.lDB->text(), charge.format().trimmed());
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("-30.00"));

    // Both printouts: each order's debit with its running balance, and the closing balance.
    PreviewCapture capture;
    w.menuEntry("mnPrint")->trigger();
    w.menuEntry("mnPrintDetail")->trigger();
    ASSERT_EQ(capture.previews.size(), 2u);
    for (const auto& preview : capture.previews) {
        const QStringList page = preview.pages.at(0);
        // The texts that follow a label on the page.
        const auto after = [&page](const QString& label, int count) {
            const qsizetype at = page.indexOf(label);
            return at < 0 ? QStringList() : page.mid(at + 1, count);
        };
        EXPECT_EQ(after(QStringLiteral("B.C N° 12"), 2), QStringList({"10.00", "10.00"}));
        EXPECT_EQ(after(QStringLiteral("B.C. Comp. N° 3"), 2), QStringList({"10.00", "20.00"}));
        EXPECT_EQ(after(QStringLiteral("Solde : "), 1), QStringList({"-30.00"}));
    }

    // With the detail, each order's articles under it, adding up to its debit.
    const QStringList detailed = capture.previews[1].pages.at(0);
    const qsizetype first = detailed.indexOf(QStringLiteral("B.C N° 12"));
    const qsizetype second = detailed.indexOf(QStringLiteral("B.C. Comp. N° 3"));
    const qsizetype payment = detailed.indexOf(QStringLiteral("MANDAT"));
    ASSERT_TRUE(first < second && second < payment);
    const QStringList soaps = detailed.mid(first, second - first);
    for (const char* text : {"SAVON", "3.00", "12.00", "Restitution : SAVON", "-0.50", "-2.00"})
        EXPECT_TRUE(soaps.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(soaps.contains(QStringLiteral("CAFE")));
    const QStringList coffees = detailed.mid(second, payment - second);
    for (const char* text : {"Ident.", "CAFE", "3.00", "5.00", "15.00", "Restitution : CAFE", "-1.00", "-5.00"})
        EXPECT_TRUE(coffees.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(coffees.contains(QStringLiteral("SAVON")));
}

// An order whose restitution total is empty gave nothing back: the statement debits it whole and
// the accountant's file charges it whole; one without a total is charged nothing by either.
TEST_F(StatementTest, AnEmptyRestitutionTotalIsChargedWholeOnBothSides)
{
    const int detaineeOrder = order(ali, "2026-03-10", "10:00:00", "40", "12");
    const int complementary = order(ali, "2026-03-11", "10:00:00", "8", "3", "FENT_C_COMP");
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    const int blank = order(omar, "2026-03-10", "10:00:00", "0", "13");
    exec(QStringLiteral("UPDATE FENT_C SET TOT_R=NULL WHERE ID_FACT=%1").arg(detaineeOrder));
    exec(QStringLiteral("UPDATE FENT_C_COMP SET TOT_R=NULL WHERE ID_FACT=%1").arg(complementary));
    exec(QStringLiteral("UPDATE FENT_C SET TOTAL=NULL, TOT_R=5 WHERE ID_FACT=%1").arg(blank));
    ASSERT_TRUE(DM->CommitWork());

    EXPECT_EQ(build(ali, "01/03/2026", "31/03/2026").debit, Money::fromUnits(48));
    EXPECT_EQ(charged(ali, MM), Money::fromUnits(48));
    EXPECT_EQ(build(omar, "01/03/2026", "31/03/2026").debit, Money());
    EXPECT_EQ(charged(omar, MM), Money());
}

// Orders whose lines hold returns but are charged whole: one whose restitution total is empty,
// and a complementary order stored with the 0 it was created with before its returns were
// summed. Their detail leaves the returns out, so that it adds up to what they are debited.
TEST_F(StatementTest, AnOrderChargedWholeIsDetailedWithoutItsReturns)
{
    const int soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("4"));
    const int detaineeOrder = orderWithLines(ali, "2026-03-10", "12", {{soap, "3", "1", "4"}});
    const int complementary = orderWithLines(ali, "2026-03-11", "3", {{soap, "2", "1", "4"}}, QLatin1Char('M'));
    exec(QStringLiteral("UPDATE FENT_C SET TOT_R=NULL WHERE ID_FACT=%1").arg(detaineeOrder));
    exec(QStringLiteral("UPDATE FENT_C_COMP SET TOT_R=0 WHERE ID_FACT=%1").arg(complementary));
    ASSERT_TRUE(DM->CommitWork());

    EXPECT_EQ(build(ali, "01/03/2026", "31/03/2026").debit, Money::fromUnits(20));
    EXPECT_EQ(charged(ali), Money::fromUnits(20));
    const std::vector<PrintedOrder> orders = printedOrders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].debit, QStringLiteral("12.00"));
    EXPECT_EQ(orders[0].articles, QStringList({"SAVON|3.00|4.00|12.00"}));
    EXPECT_EQ(orders[1].debit, QStringLiteral("8.00"));
    EXPECT_EQ(orders[1].articles, QStringList({"SAVON|2.00|4.00|8.00"}));
}

// Two sessions on one server database, of one login or two (the supervisor and the
// administrators may work on two workstations at once), build statements at the same moment.
class StatementSessionsTest : public StatementTest
{
protected:
    StatementSessionsTest() { engine = test::Engine::Server; }
};

TEST_F(StatementSessionsTest, NeitherEmptiesNorRewritesTheOthersStatement)
{
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    order(ali, "2026-03-05", "09:00:00", "10", "1");
    order(omar, "2026-03-06", "09:00:00", "20", "2");
    order(omar, "2026-03-07", "09:00:00", "5", "3");
    TDM elsewhere;
    ASSERT_TRUE(elsewhere.MAIN_DB.connected());
    Period march;
    ASSERT_EQ(CheckPeriod("01/03/2026", "31/03/2026", 0, march), PeriodCheck::Passed);

    // The first build of the year creates the work table; the other session, creating it at the
    // same moment, waits for that creation and takes the table it made.
    ASSERT_TRUE(PrepareStatementTable(DM->MAIN_DB));
    auto creation = std::async(std::launch::async, [&] { return PrepareStatementTable(elsewhere.MAIN_DB); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_FALSE(creation.get());
    elsewhere.MAIN_DB.commit();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name STARTING WITH 'SIT_DET'").toInt(), 2)
        << "the schema's table of the first login and the work table";

    // Each builds while the other's build is not committed yet: neither waits for the other.
    FillStatement(DM->MAIN_DB, ali, march);
    auto other = std::async(std::launch::async, [&] {
        const StatementTotals totals = FillStatement(elsewhere.MAIN_DB, omar, march);
        elsewhere.MAIN_DB.commit();
        return totals;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(other.get().debit, Money::fromUnits(25));
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(lines(), QStringList({"05/03|B.C N° 1|10.00|0.00|10.00"}));
    EXPECT_EQ(lines(&elsewhere.MAIN_DB),
              QStringList({"06/03|B.C N° 2|20.00|0.00|20.00", "07/03|B.C N° 3|5.00|0.00|25.00"}));

    // A new build empties only the session's own lines.
    build(ali, "01/04/2026", "30/04/2026");
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(lines(&elsewhere.MAIN_DB).size(), 2);
}

TEST(StatementPeriod, ChecksInOrderAndTheYearOnlyForPrinting)
{
    struct Case
    {
        const char* start;
        const char* end;
        int year;
        PeriodCheck expected;
    };
    const Case cases[] = {
        {"", "31/03/2026", 0, PeriodCheck::BadStart},
        {"31/02/2026", "", 0, PeriodCheck::BadStart},
        {"01/03/2026", "1/3/26", 0, PeriodCheck::BadEnd},
        {"01/03/2026", "28/02/2026", 0, PeriodCheck::EndBeforeStart},
        {"01/03/2026", "01/03/2026", 2026, PeriodCheck::Passed},
        {" 1/3/2026 ", "31/12/2026", 2026, PeriodCheck::Passed},
        {"01/01/2025", "31/12/2026", 2026, PeriodCheck::Passed},
        {"01/01/2025", "31/12/2025", 0, PeriodCheck::Passed},
        {"01/01/2025", "31/12/2025", 2026, PeriodCheck::OutsideYear},
        {"01/01/2025", "01/01/2027", 2026, PeriodCheck::OutsideYear},
    };
    for (const Case& c : cases) {
        Period period;
        EXPECT_EQ(CheckPeriod(c.start, c.end, c.year, period), c.expected) << c.start << " - " << c.end;
    }
    EXPECT_EQ(PeriodCheckMessage(PeriodCheck::OutsideYear), QStringLiteral("La période est hors exercice !"));
}

// ---------------------------------------------------------------- the window

class StatementWindowTest : public StatementTest
{
protected:
    void SetUp() override
    {
        StatementTest::SetUp();
        order(ali, "2026-03-10", "10:00:00", "300", "12");
        payment(ali, "2026-03-10", "10:00:00", "1000", "MANDAT");
        const int cafe = addArticle(QStringLiteral("CAFE"), QStringLiteral("0.99"));
        const int sucre = addArticle(QStringLiteral("SUCRE"), QStringLiteral("2"));
        const int id = scalar("SELECT ID_FACT FROM FENT_C WHERE NO_FACT='12'").toInt();
        addLineTo("FDET_C", id, 1, sucre, "2", "0", "100");
        addLineTo("FDET_C", id, 2, cafe, "1.5", "0", "0.99");
    }

    static QString cell(const TfrmSitDetenu& w, int row, int column)
    {
        return w.grdSit->model()->index(row, column).data().toString();
    }

    // What the detainee picker was given when it opened.
    struct Picker
    {
        bool pickMode = false;
        int idDet = 0;
    };
    // The operator picks the detainee of that prisoner number through the window's picker.
    static Picker pick(TfrmSitDetenu& w, const QString& noEcrou)
    {
        Picker given;
        WhenModalShows<TfrmListDet>([&given, noEcrou](TfrmListDet& picker) {
            given = {picker.PickMode, picker.IdDet};
            QTableView* grid = picker.grid();
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 0).data().toString() == noEcrou)
                    grid->setCurrentIndex(grid->model()->index(row, 0));
            picker.button(QStringLiteral("btnOk"))->click();
        });
        QTest::mouseClick(w.btnFindClient, Qt::LeftButton);
        return given;
    }
};

TEST_F(StatementWindowTest, OpensWithoutSettingsOnTheYearToTodayWithNoDetainee)
{
    TfrmSitDetenu w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Situation Détenu"));
    EXPECT_EQ(w.DateDeb->text(), QStringLiteral("01/01/2026"));
    EXPECT_EQ(w.DateFin->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(w.IdDet, -1);
    EXPECT_TRUE(w.edCd_Det->text().isEmpty());
    EXPECT_FALSE(w.btnOk->isEnabled());
    EXPECT_FALSE(w.btnPrint->isEnabled());
    for (QLabel* total : {w.lDB, w.lCr, w.lSolde, w.lSoldde})
        EXPECT_EQ(total->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.statusText(0), QStringLiteral("MANAGER"));
    EXPECT_EQ(w.statusText(1), QStringLiteral("2026"));
    // Every column shows in full: the label takes what the others leave, room for a whole note.
    EXPECT_GE(w.grdSit->columnWidth(1),
              w.grdSit->fontMetrics().horizontalAdvance("VIREMENT DE LA FAMILLE RECU PAR LE GREFFE DE LA PRISON BLIDA"));
}

TEST_F(StatementWindowTest, TheDetaineeGivenByKeyIsReadBuiltShownAndRemembered)
{
    {
        TfrmSitDetenu w;
        showBuilt(w);
        EXPECT_EQ(w.edCd_Det->text(), QString::number(ali));
        EXPECT_EQ(w.lDetenu->text(), QStringLiteral("علي"));
        EXPECT_EQ(w.NoEcrou(), QStringLiteral("1001"));
        ASSERT_EQ(w.grdSit->model()->rowCount(), 2);
        EXPECT_EQ(cell(w, 0, 0), QStringLiteral("10/03/2026"));
        EXPECT_EQ(cell(w, 0, 1), QStringLiteral("B.C N° 12"));
        EXPECT_EQ(cell(w, 0, 2), QStringLiteral("300.00"));
        EXPECT_EQ(cell(w, 1, 3), QStringLiteral("1 000.00"));
        EXPECT_EQ(cell(w, 1, 4), QStringLiteral("-700.00"));
        // The order on light grey, the payment on the grid's own colour; the balance in bold.
        const QAbstractItemModel* m = w.grdSit->model();
        EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF5, 0xF5, 0xF5));
        EXPECT_FALSE(m->index(1, 1).data(Qt::BackgroundRole).isValid());
        EXPECT_TRUE(m->index(1, 4).data(Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(w.lDB->text(), QStringLiteral("300.00"));
        EXPECT_EQ(w.lCr->text(), QStringLiteral("1 000.00"));
        EXPECT_EQ(w.lSolde->text(), QStringLiteral("-700.00"));
        EXPECT_EQ(w.lSoldde->text(), QStringLiteral("-700.00"));
        EXPECT_TRUE(w.btnPrint->isEnabled());
        w.DateDeb->setText(QStringLiteral("05/03/2026"));
        w.close();
    }
    const platform::IniFile ini(global::DataDir + "PELMORA.INI");
    EXPECT_EQ(ini.ReadString("SIT_DET", "CODE_DET", {}), QString::number(ali));
    EXPECT_EQ(ini.ReadString("SIT_DET", "NO_ECROU", {}), QStringLiteral("1001"));
    EXPECT_EQ(ini.ReadString("SIT_DET", "DETENU", {}), QStringLiteral("علي"));

    TfrmSitDetenu again;
    again.show();
    EXPECT_EQ(again.IdDet, ali);
    EXPECT_EQ(again.DateDeb->text(), QStringLiteral("05/03/2026"));
    EXPECT_EQ(again.DateFin->text(), QStringLiteral("31/03/2026"));
    EXPECT_EQ(again.lDetenu->text(), QStringLiteral("علي"));
    EXPECT_TRUE(again.btnOk->isEnabled());
}

TEST_F(StatementWindowTest, OneLineLeavesNothingToPrint)
{
    TfrmSitDetenu w;
    showBuilt(w, "11/03/2026", "31/03/2026");
    EXPECT_EQ(w.grdSit->model()->rowCount(), 0);
    EXPECT_FALSE(w.btnPrint->isEnabled());
    payment(ali, "2026-03-20", "09:00:00", "5", "MANDAT 2");
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    EXPECT_EQ(w.grdSit->model()->rowCount(), 1);
    EXPECT_FALSE(w.btnPrint->isEnabled());
    EXPECT_FALSE(w.menuEntry("mnPrintDetail")->isEnabled());
    w.DateDeb->setText(QStringLiteral("01/03/2026"));
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    EXPECT_EQ(w.grdSit->model()->rowCount(), 3);
    EXPECT_TRUE(w.menuEntry("mnPrintDetail")->isEnabled());
}

TEST_F(StatementWindowTest, AWrongPeriodIsToldAndNothingIsBuilt)
{
    struct Case
    {
        const char* start;
        const char* end;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"1er mars", "31/03/2026", "La date de debut période est incorrecte !", "DateDeb"},
        {"01/03/2026", "31/13/2026", "La date de fin période est incorrecte !", "DateFin"},
        {"01/03/2026", "28/02/2026", "La date de fin est inferieure à la date de debut !", "DateDeb"},
    };
    TfrmSitDetenu w;
    w.IdDet = ali;
    w.show();
    w.activateWindow();
    for (const Case& c : cases) {
        folder->messages.clear();
        w.DateDeb->setText(QString::fromUtf8(c.start));
        w.DateFin->setText(QString::fromUtf8(c.end));
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        EXPECT_EQ(folder->texts(), QStringList {QString::fromUtf8(c.message)});
        EXPECT_EQ(w.focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_FALSE(w.statement().isOpen());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name='SIT_DET'").toInt(), 0);
}

TEST_F(StatementWindowTest, ABuildThatFailsIsToldInFrenchAboveTheServersText)
{
    // A table of the work table's name that cannot take a statement's lines.
    exec("CREATE TABLE SIT_DET (X INTEGER)");
    ASSERT_TRUE(DM->CommitWork());
    TfrmSitDetenu w;
    showBuilt(w);
    ASSERT_EQ(folder->messages.size(), 1u);
    const QString text = folder->messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("La situation du détenu n'a pas pu être établie.\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("ID_FACT"))) << "the server's text below";
    EXPECT_FALSE(w.statement().isOpen());
    EXPECT_FALSE(w.btnPrint->isEnabled());
}

TEST_F(StatementWindowTest, PickingADetaineeReplacesTheOneShownAndClosesHisStatement)
{
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    TfrmSitDetenu w;
    showBuilt(w);
    ASSERT_TRUE(w.statement().isOpen());
    const Picker given = pick(w, QStringLiteral("1002"));
    EXPECT_TRUE(given.pickMode);
    EXPECT_EQ(given.idDet, ali);
    EXPECT_EQ(w.IdDet, omar);
    EXPECT_EQ(w.edCd_Det->text(), QString::number(omar));
    EXPECT_EQ(w.lDetenu->text(), QStringLiteral("عمر"));
    EXPECT_FALSE(w.statement().isOpen());
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(w.btnPrint->isEnabled());
    EXPECT_TRUE(w.btnOk->isEnabled());

    WhenModalShows<TfrmListDet>([](TfrmListDet& picker) { picker.reject(); });
    QTest::mouseClick(w.btnFindClient, Qt::LeftButton);
    EXPECT_EQ(w.IdDet, -1);
    EXPECT_TRUE(w.edCd_Det->text().isEmpty());
    EXPECT_FALSE(w.btnOk->isEnabled());
}

TEST_F(StatementWindowTest, PrintsTheLinesAndWithTheDetailEachOrdersArticles)
{
    TfrmSitDetenu w;
    showBuilt(w);
    PreviewCapture capture;
    w.menuEntry("mnPrint")->trigger();
    w.menuEntry("mnPrintDetail")->trigger();
    ASSERT_EQ(capture.previews.size(), 2u);
    EXPECT_TRUE(capture.previews[0].caption.startsWith(QStringLiteral("Situation par client - 1 page")));

    const QStringList plain = capture.previews[0].pages.at(0);
    for (const char* text : {"ETABLISSEMENT DE REEDUCATION", "SITUATION PAR DETENU", "Détenu : 1001 - علي",
                             "Période du 01/03/2026  au 31/03/2026", "No", "Date", "Libellé", "Débit ", "Crédit ",
                             "Solde ", "B.C N° 12", "MANDAT", "300.00", "1 000.00", "Solde : ", "Page : 1"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(text))) << text;
    // Each line once: its number, date and amounts; a debit or credit of nothing is left blank.
    EXPECT_EQ(plain.count(QStringLiteral("10/03/2026")), 2);
    EXPECT_EQ(plain.count(QStringLiteral("0.00")), 0);
    EXPECT_EQ(plain.count(QStringLiteral("-700.00")), 2); // the last balance and the summary's
    EXPECT_FALSE(plain.contains(QStringLiteral("CAFE")));

    const QStringList detailed = capture.previews[1].pages.at(0);
    const qsizetype order = detailed.indexOf(QStringLiteral("B.C N° 12"));
    const qsizetype payment = detailed.indexOf(QStringLiteral("MANDAT"));
    ASSERT_LT(order, payment);
    // Under the order, its articles in line order with their amounts (1.50 x 0.99 = 1.485, cut).
    const QStringList articles = detailed.mid(order, payment - order);
    for (const char* text : {"Ident.", "Désignation", "Quantité", "Px Unitaire", "T o t a l ", "SUCRE", "2.00",
                             "100.00", "200.00", "CAFE", "1.50", "0.99", "1.48"})
        EXPECT_TRUE(articles.contains(QString::fromUtf8(text))) << text;
    EXPECT_LT(articles.indexOf(QStringLiteral("SUCRE")), articles.indexOf(QStringLiteral("CAFE")));
    // Nothing under the payment.
    EXPECT_FALSE(detailed.mid(payment).contains(QStringLiteral("Ident.")));
}

// With the previewer of one detainee's statement open, the operator builds another's in the
// window and prints from the previewer: the paper is the statement the previewer shows, of the
// first detainee alone, as it was shown.
TEST_F(StatementWindowTest, ThePreviewerPrintsTheStatementItShowsWhateverTheWindowBuildsMeanwhile)
{
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    payment(omar, "2026-03-14", "09:00:00", "1000", "MANDAT OMAR");
    order(omar, "2026-03-15", "11:00:00", "419.99", "77");
    TfrmSitDetenu w;
    showBuilt(w);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("situation.pdf"));
    TfrmPreview::SetPrintDialogRunner([&pdf](QPrintDialog&, QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    });
    WhenPreviewReady([&](TfrmPreview& preview) {
        pick(w, QStringLiteral("1002"));
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        EXPECT_EQ(w.IdDet, omar);
        EXPECT_EQ(cell(w, 1, 1), QStringLiteral("B.C N° 77"));
        EXPECT_EQ(w.lSolde->text(), QStringLiteral("-580.01"));
        QTest::mouseClick(preview.Print, Qt::LeftButton);
        preview.close();
    });
    w.menuEntry("mnPrintDetail")->trigger();
    TfrmPreview::SetPrintDialogRunner({});

    const QString printed = PdfText(pdf);
    for (const char* text : {"1001", "B.C N° 12", "SUCRE", "CAFE", "MANDAT", "-700.00", "Solde :"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"1002", "B.C N° 77", "OMAR", "419.99", "-580.01"})
        EXPECT_FALSE(printed.contains(QString::fromUtf8(text))) << text;
}

// The previewer belongs to the window it was opened from, which the window system keeps it above;
// "Fermer" on that window closes it too, instead of leaving it hidden, and the window's modal
// loop ends as the operator asked.
TEST_F(StatementWindowTest, ThePreviewerStaysAboveItsWindowAndClosesWithIt)
{
    TfrmSitDetenu w;
    w.IdDet = ali;
    w.DateDeb->setText(QStringLiteral("01/03/2026"));
    w.DateFin->setText(QStringLiteral("31/03/2026"));
    QPointer<TfrmPreview> shown;
    // Should the previewer outlive the window, the test says so and closes it rather than wait.
    QTimer outlived;
    outlived.setSingleShot(true);
    QObject::connect(&outlived, &QTimer::timeout, [&shown] {
        if (!shown)
            return;
        ADD_FAILURE() << "the previewer outlives its window, " << (shown->isVisible() ? "shown" : "hidden");
        shown->close();
    });
    WhenPreviewReady([&](TfrmPreview& preview) {
        shown = &preview;
        EXPECT_EQ(preview.windowType(), Qt::Dialog);
        EXPECT_EQ(preview.windowHandle()->transientParent(), w.windowHandle());
        // Modal over the window, which the window system then keeps under it.
        EXPECT_EQ(preview.windowModality(), Qt::WindowModal);
        EXPECT_EQ(QApplication::activeModalWidget(), &preview);
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        outlived.start(2000);
    });
    QTimer::singleShot(0, &w, [&w] {
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        w.menuEntry("mnPrint")->trigger();
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StatementWindowTest, ANoteAsLongAsItsColumnHoldsIsPrintedWholeOnTheLinesItNeeds)
{
    const QString note = QStringLiteral("VIREMENT DE LA FAMILLE RECU PAR LE GREFFE DE LA PRISON BLIDA");
    payment(ali, "2026-03-09", "09:00:00", "20", note);
    build(ali, "01/03/2026", "31/03/2026");
    TfrmRptSitClient frm;
    const auto pages = frm.RptSitClient.prepare();
    const auto labels = pages->page(1).named("dbLibelle");
    const auto dates = pages->page(1).named("dbDate");
    ASSERT_EQ(labels.size(), 3u);
    ASSERT_EQ(labels[0]->text, note);
    EXPECT_EQ(labels[0]->lines.size(), 2);
    EXPECT_EQ(labels[0]->lines.join(QLatin1Char(' ')), note);
    // The next line starts under it, and the order's label reads as the operator knows it.
    EXPECT_LE(labels[0]->rect.bottom(), dates[1]->rect.top());
    EXPECT_EQ(labels[1]->text, QStringLiteral("B.C N° 12"));
}

TEST_F(StatementWindowTest, APeriodOutsideTheYearIsBuiltButNotPrinted)
{
    payment(ali, "2025-06-01", "10:00:00", "40", "ANCIEN");
    payment(ali, "2025-07-01", "10:00:00", "60", "ANCIEN 2");
    TfrmSitDetenu w;
    showBuilt(w, "01/01/2025", "31/12/2025");
    ASSERT_EQ(w.grdSit->model()->rowCount(), 2);
    folder->messages.clear();
    PreviewCapture capture;
    w.menuEntry("mnPrint")->trigger();
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("La période est hors exercice !")});
    EXPECT_TRUE(capture.previews.empty());

    w.DateFin->setText(QStringLiteral("31/12/2026"));
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    w.menuEntry("mnPrint")->trigger();
    ASSERT_EQ(capture.previews.size(), 1u);
    EXPECT_TRUE(capture.previews[0].pages.at(0).contains(QStringLiteral("Période du 01/01/2025  au 31/12/2026")));
}

TEST_F(StatementWindowTest, TheWorkspaceOpensTheStatementOfTheListedOrdersDetainee)
{
    const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("100"));
    const int quarter = addQuarter(QStringLiteral("A"), {}, 1);
    addOrder(DetaineeOrders(), omar, quarter, "100");
    TfrmCantine cantine;
    cantine.show();
    ASSERT_TRUE(cantine.selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), {MM, NoOper})));
    cantine.grdListBC_Det->setCurrentIndex(cantine.grdListBC_Det->model()->index(1, 0));
    int shown = -1;
    QString name;
    WhenModalShows<TfrmSitDetenu>([&](TfrmSitDetenu& w) {
        shown = w.IdDet;
        name = w.lDetenu->text();
        w.close();
    });
    cantine.command("mnSitDet")->trigger();
    EXPECT_EQ(shown, omar);
    EXPECT_EQ(name, QStringLiteral("عمر"));
}

} // namespace

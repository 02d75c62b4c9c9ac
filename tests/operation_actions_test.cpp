// The canteen workspace's two actions over a whole operation on a real year database: the
// current sale prices taken into the detainee orders, and one article given back on every
// detainee order and global supplier order of the operation (global orders written by the
// supplier order generation). Each is one unit: a failure half way changes nothing.

#include "canteen/OperationActions.h"
#include "canteen/OrderLogic.h"
#include "canteen/UAddArt.h"
#include "canteen/UCantine.h"
#include "purchasing/SupplierOrders.h"
#include "support/ModalSteps.h"
#include "support/OrderData.h"
#include "support/SupplierOrderData.h"

#include <QAction>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace cantine;

namespace {

// The first column of a committed row.
QString committed(const QString& sql)
{
    // The rollback ends this connection's open transaction, so the query reads only committed
    // data. Any pending uncommitted work on MAIN_DB is lost, so call this only after a commit.
    DM->MAIN_DB.rollback();
    // Returns the first column of the first row, as a string.
    return Scalar(DM->MAIN_DB, sql).toString();
}

// A noOper of -1 selects the whole month rather than one operation. The check is EXPECT, not
// ASSERT, because this function returns a value.
std::unique_ptr<TfrmCantine> openWorkspaceOn(int mm, int noOper)
{
    auto workspace = std::make_unique<TfrmCantine>();
    workspace->show();
    EXPECT_TRUE(workspace->selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), TreeNode {mm, noOper})));
    return workspace;
}

class PriceUpdate : public OperationDataTest
{
protected:
    void SetUp() override
    {
        OperationDataTest::SetUp();
        // Each line is given as: table, order, line number, article, quantity, quantity returned
        // and unit price, matching the committed "quantity:returned:price" endings checked below.
        const int quarter = addQuarter(QStringLiteral("QUARTIER A"), QStringLiteral("2500"), 1);
        const int ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("500"));
        const int omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("500"));
        soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("10"));
        const int sugar = addArticle(QStringLiteral("SUCRE"), QStringLiteral("0.25"));
        // An article with a NULL sale price, whose line must keep its own price of 4.
        const int unpriced = addArticle(QStringLiteral("SANS PRIX"), QStringLiteral("NULL"));
        order = addOrder(DetaineeOrders(), ali, quarter, QStringLiteral("500"));
        addLineTo(QStringLiteral("FDET_C"), order, 1, soap, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("10"));
        // 1.50 x 0.25 = 0.375: the line's amount is cut to 0.37.
        addLineTo(QStringLiteral("FDET_C"), order, 2, sugar, QStringLiteral("1.5"), QStringLiteral("0.5"),
            QStringLiteral("0.25"));
        addLineTo(QStringLiteral("FDET_C"), order, 3, unpriced, QStringLiteral("2"), QStringLiteral("0"),
            QStringLiteral("4"));
        // Each stored total is one cent above what its lines sum to (30.00 + 0.37 + 8.00 = 38.37,
        // and 10.00 + 0.12 = 10.12). Shifting the old totals by the price change would give 44.38,
        // so 44.37 shows the totals are rebuilt from the lines.
        exec(QStringLiteral("UPDATE FENT_C SET TOTAL=38.38, TOT_R=10.13 WHERE ID_FACT=%1").arg(order));
        // An order without lines whose totals were left behind.
        empty = addOrder(DetaineeOrders(), omar, quarter, QStringLiteral("500"));
        // Stale totals on an order with no lines, which must come back as 0.00:0.00.
        exec(QStringLiteral("UPDATE FENT_C SET TOTAL=5, TOT_R=1 WHERE ID_FACT=%1").arg(empty));
        // The same article in a complementary order and in an order of another operation.
        complementary = addOrder(ComplementaryOrders(), ali, quarter, QStringLiteral("500"));
        addLineTo(QStringLiteral("FDET_C_COMP"), complementary, 1, soap, QStringLiteral("3"), QStringLiteral("0"),
            QStringLiteral("10"));
        exec(QStringLiteral("UPDATE FENT_C_COMP SET TOTAL=30 WHERE ID_FACT=%1").arg(complementary));
        // Order 900 is written directly into operation 2 of the same month and must be left as it
        // is.
        exec(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                            "VALUES (900, %1, 2, %2, 500, 30, 0)")
                .arg(MM)
                .arg(omar));
        addLineTo(QStringLiteral("FDET_C"), 900, 1, soap, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("10"));
        // The sale price rises from 10 to 12 only after every line was written at 10.
        exec(QStringLiteral("UPDATE FART SET P_VENTE=12 WHERE ID_ART=%1").arg(soap));
        // The action starts from committed data, and the tests compare against committed rows.
        ASSERT_TRUE(DM->CommitWork());
    }

    int soap = 0;
    int order = 0, empty = 0, complementary = 0;
};

TEST_F(PriceUpdate, LinesTakeTheSalePriceAndTotalsFollowAsTheOrderWindowWritesThem)
{
    // The test commits after the call and then reads only committed rows.
    UpdatePrices(DM->MAIN_DB, MM, NoOper);
    ASSERT_TRUE(DM->CommitWork());
    const QStringList lines = committedLinesOf(QStringLiteral("FDET_C"), order);
    ASSERT_EQ(lines.size(), 3);
    // The soap line now sells 3 at 12.00 and gives back 1 at 12.00, which accounts for the 6.00
    // rise in TOTAL and the 12.00 part of TOT_R.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(":3.00:1.00:12.00"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(":2.00:0.00:4.00"))) << "no sale price: the line keeps its own";
    // 36.00 + 0.37 (0.375 cut) + 8.00, and 12.00 + 0.12 (0.125 cut): TOTAL rose by 6.00 and TOT_R
    // follows the price.
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), order), QStringLiteral("44.37:12.12"));
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), empty), QStringLiteral("0.00:0.00"));

    // The order window sums the same figures from its lines.
    db::Query same(DM->MAIN_DB);
    // The same lines query and sum the order window uses; its totals must match what the action
    // stored.
    same.setSql(LinesSql(DetaineeOrders(), QStringLiteral("NUM")));
    same.setParam(QStringLiteral("ID_FACT"), order);
    same.open();
    const OrderTotals shown = SumLines(same);
    EXPECT_EQ(shown.total.format() + QLatin1Char(':') + shown.returned.format(),
        committedTotalsOf(QStringLiteral("FENT_C"), order));

    // Neither the complementary order nor another operation's order moves.
    EXPECT_TRUE(committedLinesOf(QStringLiteral("FDET_C_COMP"), complementary)[0].endsWith(QStringLiteral(":10.00")));
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(TOTAL AS VARCHAR(20)) FROM FENT_C_COMP WHERE ID_FACT=%1")
                  .arg(complementary)),
        QStringLiteral("30.00"));
    EXPECT_TRUE(committedLinesOf(QStringLiteral("FDET_C"), 900)[0].endsWith(QStringLiteral(":10.00")));
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), 900), QStringLiteral("30.00:0.00"));
}

TEST_F(PriceUpdate, TheWorkspaceOffersItInTheNewestOperationWithBalancesOnly)
{
    // Operation 2 is opened but has no balances: operation 1 is the newest with balances.
    exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (%1, 2, 5, 0)").arg(MM));
    ASSERT_TRUE(DM->CommitWork());
    auto workspace = openWorkspaceOn(MM, 2);
    QAction* update = workspace->command(QStringLiteral("mnUpdatePrices"));
    // The command stays off for operation 2 and for the whole month (-1), and comes on only on the
    // operation with balances.
    EXPECT_FALSE(update->isEnabled());
    workspace->selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), TreeNode {MM, -1}));
    EXPECT_FALSE(update->isEnabled());
    workspace->selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), TreeNode {MM, NoOper}));
    ASSERT_TRUE(update->isEnabled());

    folder->messages.clear();
    // The action runs without asking anything or reporting anything.
    update->trigger();
    EXPECT_TRUE(folder->messages.empty());
    EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), order), QStringLiteral("44.37:12.12"));
    // The list shows the new totals.
    const db::Query& listed = workspace->lists().detainee;
    // The workspace's detainee list is refreshed with the new total.
    EXPECT_EQ(db::Field(listed.value(0, listed.fieldIndex(QStringLiteral("TOTAL")))).asMoney(),
        *Money::parse(QStringLiteral("44.37")));
    workspace->reject();
}

class ArticleRestitution : public SupplierOrderData
{
protected:
    void SetUp() override
    {
        SupplierOrderData::SetUp();
        // A third detainee holds article A; he also gave one C back.
        order3 = addOrder(QStringLiteral("FENT_C"), 3, 2);
        addLine(QStringLiteral("FDET_C"), order3, 1, artA, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("19.99"));
        addLine(QStringLiteral("FDET_C"), order3, 2, artC, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5.00"));
        // Two global orders of A's family, one of C's, and a complementary one of A's.
        for (const int family : {f1, f1, f2})
            globals.push_back(*purchasing::GenerateOrder(*DM, purchasing::GlobalOrderTables(), request(family)));
        complementaryGlobal = *purchasing::GenerateOrder(*DM, purchasing::ComplementaryOrderTables(), request(f1));
        // The confirmation question is answered Yes unless a test changes it.
        folder->answer = mrYes;
    }

    // Every generated order goes to month 3, operation 2, the operation the restitution runs in.
    purchasing::GenerationRequest request(int idFam)
    {
        purchasing::GenerationRequest r;
        r.mm = 3;
        r.noOper = 2;
        r.idFam = idFam;
        r.noFact = QStringLiteral("0001");
        r.date = QDate::currentDate();
        r.login = QStringLiteral("MANAGER");
        return r;
    }

    // Everything either action may change, and what it must not, as committed.
    QStringList state()
    {
        QStringList all;
        // One string per row, its fields joined with ':', over every detainee, global and
        // complementary table either action could touch. Comparing two snapshots proves nothing
        // changed.
        for (const char* sql : {"SELECT ID_FACT, NUM, QTE_R, P_UNIT FROM FDET_C ORDER BY 1, 2",
                 "SELECT ID_FACT, TOTAL, TOT_R FROM FENT_C ORDER BY 1",
                 "SELECT ID_FACT, NUM, QTE_R FROM FDET_CG ORDER BY 1, 2", "SELECT ID_FACT, MT_R FROM FENT_CG ORDER BY 1",
                 "SELECT ID_FACT, NUM, QTE_R FROM FDET_C_COMP ORDER BY 1, 2",
                 "SELECT ID_FACT, TOTAL, TOT_R FROM FENT_C_COMP ORDER BY 1",
                 "SELECT ID_FACT, NUM, QTE_R FROM FDET_C_COMP_G ORDER BY 1, 2",
                 "SELECT ID_FACT, MT_R FROM FENT_C_COMP_G ORDER BY 1"}) {
            // The rollback before each query makes the snapshot show committed data only.
            DM->MAIN_DB.rollback();
            db::Query q(DM->MAIN_DB);
            q.setSql(QString::fromLatin1(sql));
            q.open();
            for (; !q.eof(); q.next()) {
                QStringList row;
                for (int i = 0; i < q.fieldCount(); ++i)
                    row << db::Field(q.value(q.recNo(), i)).asString();
                all << row.join(QLatin1Char(':'));
            }
        }
        return all;
    }

    // "Restituer un article" choosing article A, or cancelling the picker.
    void returnArticleA(TfrmCantine& workspace, bool choose = true)
    {
        // The handler has to be registered before the trigger, because the picker opens as a modal
        // while trigger() runs. Typing "caf" and Return picks article A, whose name the
        // confirmation shows.
        WhenModalShows<TfrmAddArt>([choose](TfrmAddArt& picker) {
            EXPECT_EQ(picker.Kind, QLatin1Char('X'));
            if (!choose) {
                picker.reject();
                return;
            }
            QTest::keyClicks(picker.grid(), QStringLiteral("caf"));
            QTest::keyClick(picker.grid(), Qt::Key_Return);
        });
        workspace.command(QStringLiteral("mnRestArt"))->trigger();
    }

    int order3 = 0;
    std::vector<std::int32_t> globals;
    std::int32_t complementaryGlobal = 0;
};

// The exact success text; the failure test checks it never appears.
const QString Success = QStringLiteral("La restitution a été réalisée avec succés.");

TEST_F(ArticleRestitution, TheArticleIsGivenBackOnEveryDetaineeAndGlobalOrderOfTheOperation)
{
    const QStringList before = state();
    // Snapshots of what must not move: the complementary global order's lines and the MT_R of C's
    // global order.
    const QStringList complementaryLines = CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C_COMP_G"), complementaryGlobal);
    const QString otherMtR = committed(
        QStringLiteral("SELECT CAST(MT_R AS VARCHAR(20)) FROM FENT_CG WHERE ID_FACT=%1").arg(globals[2]));

    // A whole month: nothing to give back in, nothing asked.
    auto workspace = openWorkspaceOn(3, -1);
    folder->messages.clear();
    workspace->command(QStringLiteral("mnRestArt"))->trigger();
    // On a whole month the action stops with one message, before the picker opens.
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Veuillez choisir une cantine SVP !")});
    EXPECT_EQ(state(), before);

    // The picker cancelled, then the question answered No.
    workspace->selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), TreeNode {3, 2}));
    folder->messages.clear();
    // Cancelling the picker ends the action with no message.
    returnArticleA(*workspace, false);
    EXPECT_TRUE(folder->messages.empty());
    folder->answer = mrNo;
    returnArticleA(*workspace);
    // Answering No shows only the confirmation, with two carriage returns before "id - name", and
    // changes nothing.
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Confirmer la restitution de l'article suivant : \r\r")
                                      + QString::number(artA) + QStringLiteral(" - CAFE MOULU 250G")});
    EXPECT_EQ(state(), before);

    folder->answer = mrYes;
    folder->messages.clear();
    returnArticleA(*workspace);
    // The confirmation and then the success message.
    ASSERT_EQ(folder->texts().size(), 2);
    EXPECT_EQ(folder->texts()[1], Success);

    // Each detainee's A lines are given back in full, the others keep theirs, and each TOT_R is
    // that of its lines.
    const QString a = QString::number(artA), c = QString::number(artC), b = QString::number(artB);
    // Each A line's returned quantity now equals its quantity. TOT_R is rebuilt from the lines:
    // order1 is 3 × 19.99 = 59.97, order2 is 4 × 19.99 + 21.50 = 101.46, and order3 is 2 × 19.99 +
    // 5.00 = 44.98.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C"), order1),
        (QStringList {"1:" + a + ":3.00:3.00:19.99", "2:" + c + ":2.00:0.00:5.00"}));
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C"), order2),
        (QStringList {"1:" + a + ":4.00:4.00:19.99", "2:" + a + ":1.00:1.00:21.50", "3:" + b + ":1.50:0.00:0.25"}));
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C"), order3),
        (QStringList {"1:" + a + ":2.00:2.00:19.99", "2:" + c + ":1.00:1.00:5.00"}));
    EXPECT_TRUE(CommittedTotals(DM->MAIN_DB, QStringLiteral("FENT_C"), order1).endsWith(QStringLiteral(":59.97")));
    EXPECT_TRUE(CommittedTotals(DM->MAIN_DB, QStringLiteral("FENT_C"), order2).endsWith(QStringLiteral(":101.46")));
    EXPECT_TRUE(CommittedTotals(DM->MAIN_DB, QStringLiteral("FENT_C"), order3).endsWith(QStringLiteral(":44.98")));

    // Both global orders of A's family give A back in full and their MT_R follows; C's does not move.
    for (const int global : {globals[0], globals[1]}) {
        SCOPED_TRACE(global);
        // Each global order of A's family has two A lines, and both are given back in full.
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM FDET_CG WHERE ID_FACT=%1 AND ID_ART=%2 AND QTE_R=QTE")
                          .arg(global)
                          .arg(artA))
                      .toInt(),
            2);
        EXPECT_EQ(committed(QStringLiteral("SELECT CAST(MT_R AS VARCHAR(20)) FROM FENT_CG WHERE ID_FACT=%1").arg(global)),
            QStringLiteral("201.41"));
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(MT_R AS VARCHAR(20)) FROM FENT_CG WHERE ID_FACT=%1").arg(globals[2])),
        otherMtR);

    // Complementary orders, their global order and the other operation are untouched.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C_COMP_G"), complementaryGlobal), complementaryLines);
    // The sums of returned quantities in the complementary detainee lines and in operation 1 stay
    // at their earlier values.
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(SUM(QTE_R) AS VARCHAR(20)) FROM FDET_C_COMP")),
        QStringLiteral("2.00"));
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(SUM(L.QTE_R) AS VARCHAR(20)) FROM FDET_C L "
                                       "JOIN FENT_C H ON H.ID_FACT=L.ID_FACT WHERE H.NO_OPER=1")),
        QStringLiteral("0.00"));
    workspace->reject();
}

TEST_F(ArticleRestitution, AFailureHalfWayChangesNothingAndIsNeverReportedAsASuccess)
{
    // Gives operation 2 a balance row, since the price action is offered only in the newest
    // operation with balances. The new A price makes the price update change lines.
    exec(QStringLiteral("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (%1, 3, 2, 1000)").arg(order1));
    exec(QStringLiteral("UPDATE FART SET P_VENTE=25 WHERE ID_ART=%1").arg(artA));
    exec(QStringLiteral("CREATE EXCEPTION E_HALF_WAY 'refus a mi-chemin'"));
    // A header update refused by the database, or a transaction whose commit is refused after
    // one: either comes after the lines were written.
    exec(QStringLiteral("CREATE TRIGGER T_FAIL FOR %1 INACTIVE BEFORE UPDATE AS DECLARE VARIABLE V INTEGER; BEGIN "
                        "IF (RDB$GET_CONTEXT('USER_SESSION', 'FAIL') = 'STATEMENT') THEN EXCEPTION E_HALF_WAY; "
                        "V = RDB$SET_CONTEXT('USER_TRANSACTION', 'FAIL_COMMIT', '1'); END")
            .arg(QStringLiteral("FENT_CG")));
    exec(QStringLiteral("CREATE TRIGGER T_FAIL_C FOR FENT_C INACTIVE BEFORE UPDATE AS DECLARE VARIABLE V INTEGER; "
                        "BEGIN IF (RDB$GET_CONTEXT('USER_SESSION', 'FAIL') = 'STATEMENT') THEN EXCEPTION E_HALF_WAY; "
                        "V = RDB$SET_CONTEXT('USER_TRANSACTION', 'FAIL_COMMIT', '1'); END"));
    // This trigger stays active throughout but raises only in a transaction a header trigger has
    // marked, so the setup and DDL commits pass.
    exec(QStringLiteral("CREATE TRIGGER T_FAIL_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                        "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'FAIL_COMMIT') = '1') THEN EXCEPTION E_HALF_WAY; END"));
    ASSERT_TRUE(DM->CommitWork());
    const QStringList before = state();

    struct Case
    {
        const char* what;
        const char* trigger; // on the table updated after the lines
        const char* fault;
        const char* command;
    };
    const Case cases[] = {
        {"restitution, a statement", "T_FAIL", "STATEMENT", "mnRestArt"},
        {"restitution, the commit", "T_FAIL", "COMMIT", "mnRestArt"},
        {"prices, a statement", "T_FAIL_C", "STATEMENT", "mnUpdatePrices"},
        {"prices, the commit", "T_FAIL_C", "COMMIT", "mnUpdatePrices"},
    };
    auto workspace = openWorkspaceOn(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger is armed and committed before the fault is set in the session context.
        exec(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QString::fromLatin1(c.trigger)));
        ASSERT_TRUE(DM->CommitWork());
        // STATEMENT makes the header update fail; any other value, here COMMIT, lets it pass and
        // makes the commit fail.
        Scalar(DM->MAIN_DB,
            QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'FAIL', '%1') FROM RDB$DATABASE")
                .arg(QString::fromLatin1(c.fault)));
        folder->messages.clear();
        if (QString::fromLatin1(c.command) == QStringLiteral("mnRestArt"))
            returnArticleA(*workspace);
        else
            workspace->command(QStringLiteral("mnUpdatePrices"))->trigger();
        const QStringList shown = folder->texts();
        // The last message must carry the database's exception text, and the success text must not
        // appear.
        EXPECT_FALSE(shown.contains(Success));
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().contains(QStringLiteral("refus a mi-chemin"))) << shown.last().toStdString();
        // Clears the session flag before the snapshot and the commit that disarms the trigger.
        Scalar(DM->MAIN_DB, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'FAIL', NULL) FROM RDB$DATABASE"));
        // The whole action was undone, lines included.
        EXPECT_EQ(state(), before);
        // Disarmed and committed, so the next case has only its own trigger active.
        exec(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QString::fromLatin1(c.trigger)));
        ASSERT_TRUE(DM->CommitWork());
    }
    workspace->reject();
}

} // namespace

// The canteen workspace on a real year database: the lists of a selection, the orders over
// their limit, the tree of months and operations, the totals, the settings kept between two
// openings, the commands, and an import that opens an operation.

#include "canteen/CantineLogic.h"
#include "canteen/UBC.h"
#include "canteen/UBC_Comp.h"
#include "canteen/UCantine.h"
#include "canteen/UImp_Solde.h"
#include "platform/IniFile.h"
#include "purchasing/SupplierOrderWindow.h"
#include "refdata/QuartData.h"
#include "support/BalanceFileBuilder.h"
#include "support/ModalSteps.h"
#include "support/ModelAnswers.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using cantine::Selection;
using cantine::TreeNode;

namespace {

// Fixture on a year database from DataModuleTest, which supplies DM, exec and the captured message
// folder. The helpers insert rows directly, and the window is opened only after the data is in
// place.
class Cantine : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // CurrentOperation is global, so it is reset here to keep one test's operation from
        // leaking into the next.
        global::CurrentOperation = CanteenOperation{};
    }

    void TearDown() override
    {
        // The window is destroyed before the base teardown, while the database module it reads
        // from still exists.
        window.reset();
        DataModuleTest::TearDown();
    }

    void openOperation(int mm, int noOper, int nbCant = 5)
    {
        // The F_OPER row is what makes an operation count as opened. NB_CANT is the number of
        // operations the tree gives that month, as
        // TreeShowsTwelveMonthsTheirOperationsAndWhichAreOpened checks.
        exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (%1, %2, %3, 0)")
                 .arg(mm)
                 .arg(noOper)
                 .arg(nbCant));
    }

    void detainee(int id, const QString& noEcrou)
    {
        // Both name columns get "NOM <id>", so each detainee differs only by its id and its
        // prisoner number.
        exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (%1, '%2', 'NOM %1', 'NOM %1')")
                 .arg(id)
                 .arg(noEcrou));
    }

    void quarter(int id, const char* label, const char* depMax)
    {
        // The ceiling is parsed with Money::parse and dereferenced, so depMax must be a valid
        // amount.
        refdata::InsertQuarter(DM->MAIN_DB, id, refdata::Quarter{1, QString::fromLatin1(label), *Money::parse(QString::fromLatin1(depMax))});
    }

    // An order header; amounts as decimal text.
    void order(const char* table, int idFact, int mm, int noOper, int idQuart, int idDet, const char* solde,
               const char* total, const char* totR = "0")
    {
        // Values go into the SQL unquoted, so the amounts must be plain decimal text. The three
        // amounts are passed in a single multi-argument arg call that fills %7, %8 and %9
        // together.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                            "VALUES (%2, %3, %4, %5, %6, %7, %8, %9)")
                 .arg(QString::fromLatin1(table))
                 .arg(idFact)
                 .arg(mm)
                 .arg(noOper)
                 .arg(idQuart)
                 .arg(idDet)
                 .arg(QString::fromLatin1(solde), QString::fromLatin1(total), QString::fromLatin1(totR)));
    }

    void supplierOrder(const char* table, int idFact, int mm, int noOper, const char* noFact)
    {
        // Every supplier order gets the same amounts and family; only its operation and number
        // vary.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, NO_FACT, MT_G, MT_R, ID_FAM) VALUES (%2, %3, %4, '%5', 10, 0, 1)")
                 .arg(QString::fromLatin1(table))
                 .arg(idFact)
                 .arg(mm)
                 .arg(noOper)
                 .arg(QString::fromLatin1(noFact)));
    }

    // The ID_FACT column of a list, in list order.
    static QList<int> ids(const db::Query& q)
    {
        QList<int> list;
        // A closed query, for example an over-limit list that was not built, gives an empty list.
        if (!q.isOpen())
            return list;
        // The column is looked up by name, so the list's column order does not matter.
        const int column = q.fieldIndex(QStringLiteral("ID_FACT"));
        for (int row = 0; row < q.recordCount(); ++row)
            list << q.value(row, column).toInt();
        return list;
    }

    void openWindow()
    {
        window = std::make_unique<TfrmCantine>();
        // The window is shown so that visibility checks on its panels mean something.
        window->show();
    }

    void closeWindow()
    {
        // The settings tests read the file right after this returns, so closing the window has to
        // write them.
        window->reject();
        window.reset();
    }

    QTreeWidgetItem* node(int index) const
    {
        // Counts are read from the database each time, so node indexes follow operations opened
        // since the window was built. A month is the top-level item mm-1, and operation n is its
        // child n-1.
        const auto n = cantine::NodeAt(cantine::OperationCounts::Read(DM->MAIN_DB), index);
        QTreeWidgetItem* month = window->myTV->topLevelItem(n->mm - 1);
        return n->isMonth() ? month : month->child(n->noOper - 1);
    }

    // Index of a node in the window's tree (months with their operations, in order).
    int indexOf(int mm, int noOper) const
    {
        // NodeIndex gives -1 for a node the tree does not have, for example operation 4 of a month
        // with three.
        return cantine::NodeIndex(cantine::OperationCounts::Read(DM->MAIN_DB), TreeNode{mm, noOper});
    }

    void chooseQuarter(int id)
    {
        // The quarter is chosen through the popup as a user would. Closing the popup without a
        // choice drops the filter, as StatusPanelsTotalsAndTheQuarterBox shows.
        window->cmbQuart->showPopup();
        window->cmbQuart->setCurrentIndex(window->cmbQuart->findData(id));
        window->cmbQuart->hidePopup();
    }

    cantine::WorkspaceSettings savedSettings() const
    {
        return cantine::ReadWorkspaceSettings(cantine::WorkspaceSettingsPath());
    }

    std::unique_ptr<TfrmCantine> window;
};

// Orders of March, operations 1 and 2, in quarters 5 and 200 (a key above 127), and of April.
class CantineOrders : public Cantine
{
protected:
    // Prisoner numbers run 101 to 105, then 1200 and 1250. March operation 2 has orders 12, 13, 15
    // and 16 totalling 900, and quarter 200 holds 13 and 15 (450). Complementary order 21 is in
    // March operation 2 and 22 in operation 1; supplier orders 31 to 33 and 41 spread over March
    // and April.
    void SetUp() override
    {
        Cantine::SetUp();
        quarter(5, "NORD", "1000");
        quarter(200, "SUD", "1000");
        for (int id = 1; id <= 5; ++id)
            detainee(id, QStringLiteral("10%1").arg(id));
        detainee(6, QStringLiteral("1200"));
        detainee(7, QStringLiteral("1250"));
        order("FENT_C", 11, 3, 1, 5, 1, "500", "100");
        order("FENT_C", 12, 3, 2, 5, 2, "500", "200", "50");
        order("FENT_C", 13, 3, 2, 200, 3, "500", "300");
        order("FENT_C", 14, 4, 1, 5, 4, "500", "400");
        order("FENT_C", 15, 3, 2, 200, 6, "500", "150");
        order("FENT_C", 16, 3, 2, 5, 7, "500", "250");
        order("FENT_C_COMP", 21, 3, 2, 200, 3, "500", "30");
        order("FENT_C_COMP", 22, 3, 1, 5, 1, "500", "10");
        supplierOrder("FENT_CG", 31, 3, 1, "0001");
        supplierOrder("FENT_CG", 32, 3, 2, "0002");
        supplierOrder("FENT_CG", 33, 4, 2, "0003");
        supplierOrder("FENT_C_COMP_G", 41, 3, 2, "0001");
    }
};

TEST_F(CantineOrders, TheSelectionFiltersEveryList)
{
    // Each case gives a selection, the WHERE text it builds, the ID_FACT lists expected in list
    // order, and the two totals as formatted text.
    struct Case
    {
        const char* what;
        Selection selection;
        QString filter;
        QList<int> detainee, complementary, global, complementaryGlobal;
        const char* detaineeTotal;
        const char* complementaryTotal;
    };
    // A selection is month, operation and quarter, with -1 meaning all. For March 2 the totals are
    // 200+300+150+250 = 900, and the whole month adds order 11 for 1 000.00. A quarter of 0 adds
    // no filter, and a quarter still filters a month that has no operation chosen.
    const std::vector<Case> cases = {
        {"an operation", {3, 2, -1}, " (MM=3)  AND (NO_OPER=2) ", {12, 13, 15, 16}, {21}, {32}, {41}, "900.00", "30.00"},
        {"a whole month", {3, -1, -1}, " (MM=3) ", {11, 12, 13, 15, 16}, {22, 21}, {32, 31}, {41}, "1 000.00", "40.00"},
        {"a quarter above 127", {3, 2, 200}, " (MM=3)  AND (NO_OPER=2)  AND (ID_QUART=200) ", {13, 15}, {21}, {32}, {41},
         "450.00", "30.00"},
        {"a quarter of 0 filters nothing", {3, 2, 0}, " (MM=3)  AND (NO_OPER=2) ", {12, 13, 15, 16}, {21}, {32}, {41},
         "900.00", "30.00"},
        {"a month without orders", {7, -1, 5}, " (MM=7)  AND (ID_QUART=5) ", {}, {}, {}, {}, "0.00", "0.00"},
    };
    cantine::OrderLists lists(*DM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cantine::OrderFilter(c.selection), c.filter);
        // One OrderLists object is refreshed for every case, so each refresh has to replace the
        // lists the previous selection built.
        lists.refresh(c.selection);
        EXPECT_EQ(ids(lists.detainee), c.detainee);
        EXPECT_EQ(ids(lists.complementary), c.complementary);
        EXPECT_EQ(ids(lists.globalOrders), c.global);
        EXPECT_EQ(ids(lists.complementaryGlobal), c.complementaryGlobal);
        // Gross totals: what was given back is not deducted.
        EXPECT_EQ(lists.detaineeTotal().format(), QString::fromLatin1(c.detaineeTotal));
        EXPECT_EQ(lists.complementaryTotal().format(), QString::fromLatin1(c.complementaryTotal));
    }
    // The supplier-order filter never carries the quarter, which is why every case above lists the
    // same supplier orders whatever its quarter.
    EXPECT_EQ(cantine::GlobalFilter({3, 2, 200}), QStringLiteral(" (A.MM=3)  AND (A.NO_OPER=2) "));
}

TEST_F(Cantine, OverLimitListsOrdersAboveTheBalanceOrTheCeiling)
{
    quarter(9, "EST", "1000");
    quarter(10, "OUEST", "100");
    for (int id = 1; id <= 8; ++id)
        detainee(id, QStringLiteral("E%1").arg(id));
    // Quarter 9 has a ceiling of 1000, and the net is TOTAL minus TOT_R. An order is listed when
    // its net is strictly above its balance or strictly above the ceiling: 600>500, 1200>1000,
    // 1000>500 and 1000.01>1000 list orders 1, 2, 5 and 8. Order 3 is equal, and order 4 nets 400.
    order("FENT_C", 1, 6, 1, 9, 1, "500", "600");          // net above the balance
    order("FENT_C", 2, 6, 1, 9, 2, "5000", "1200");        // net above the ceiling
    order("FENT_C", 3, 6, 1, 9, 3, "500", "500");          // net equal to the balance
    order("FENT_C", 4, 6, 1, 9, 4, "500", "1100", "700");  // given back under both
    order("FENT_C", 5, 6, 1, 9, 5, "500", "1000");         // net equal to the ceiling, above the balance
    order("FENT_C", 6, 6, 1, 10, 6, "500", "600");         // another quarter
    order("FENT_C", 7, 6, 2, 9, 7, "500", "600");          // another operation
    order("FENT_C", 8, 6, 1, 9, 8, "5000", "1000.01");     // a cent above the ceiling

    cantine::OrderLists lists(*DM);
    lists.refresh({6, 1, 9});
    ASSERT_TRUE(lists.overLimitListed());
    EXPECT_EQ(ids(lists.overLimit), QList<int>({1, 2, 5, 8}));
    // Quarter 10 has a ceiling of only 100, and order 6 nets 600 against a balance of 500.
    lists.refresh({6, 1, 10});
    EXPECT_EQ(ids(lists.overLimit), QList<int>({6}));

    // The over-limit list is built only when both an operation and a quarter are chosen; otherwise
    // it stays closed.
    for (const Selection& s : {Selection{6, 1, -1}, Selection{6, -1, 9}}) {
        lists.refresh(s);
        EXPECT_FALSE(lists.overLimitListed());
        EXPECT_FALSE(lists.overLimit.isOpen());
    }
}

TEST_F(Cantine, TreeShowsTwelveMonthsTheirOperationsAndWhichAreOpened)
{
    // February gets 7 operations and May 3. September's count of 0 falls back to 5, as every month
    // without a row does.
    openOperation(2, 1, 7);
    openOperation(5, 3, 3);
    openOperation(9, 2, 0); // a count the tree cannot use keeps the default
    openWindow();

    QTreeWidget* tree = window->myTV;
    ASSERT_EQ(tree->topLevelItemCount(), 12);
    for (int m = 0; m < 12; ++m) {
        QTreeWidgetItem* month = tree->topLevelItem(m);
        EXPECT_EQ(month->text(0), global::MonthNames[static_cast<std::size_t>(m + 1)]);
        EXPECT_EQ(month->childCount(), m == 1 ? 7 : m == 4 ? 3 : 5) << m;
        EXPECT_TRUE(month->font(0).bold());
        EXPECT_EQ(month->font(0).pointSize(), 12);
        const bool opened = m == 1 || m == 4 || m == 8;
        // Months with an F_OPER row take one colour and the others another; September counts as
        // opened despite its count of 0.
        EXPECT_EQ(month->foreground(0).color(), opened ? QColor(0, 0, 128) : QColor(128, 128, 128)) << m;
    }
    EXPECT_EQ(tree->topLevelItem(1)->child(6)->text(0), QStringLiteral("Cantine 7"));
    // An opened operation and one not opened differ in colour, and operations are not bold, unlike
    // months.
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->foreground(0).color(), QColor(192, 192, 192));
    EXPECT_EQ(tree->topLevelItem(4)->child(2)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_FALSE(tree->topLevelItem(4)->child(2)->font(0).bold());

    // Node indexes count each month and then its operations.
    const auto counts = cantine::OperationCounts::Read(DM->MAIN_DB);
    // 12 months plus 7 + 3 + 5×10 operations gives 72 nodes. January takes 0–5 and February 6–13,
    // so March starts at 14; April takes 20–25, so May is 26 and its third operation is 29.
    // December's fifth is 71, the last, so 72 is out of range.
    EXPECT_EQ(cantine::NodeCount(counts), 12 + 7 + 3 + 5 * 10);
    for (const auto& [index, n] : std::vector<std::pair<int, TreeNode>>{
             {0, {1, -1}}, {5, {1, 5}}, {6, {2, -1}}, {13, {2, 7}}, {14, {3, -1}}, {26, {5, -1}}, {29, {5, 3}}, {71, {12, 5}}}) {
        EXPECT_EQ(cantine::NodeAt(counts, index), n) << index;
        EXPECT_EQ(cantine::NodeIndex(counts, n), index) << index;
    }
    EXPECT_FALSE(cantine::NodeAt(counts, 72));
    EXPECT_EQ(cantine::NodeIndex(counts, TreeNode{5, 4}), -1);
}

// A file may give its month fewer operations than its own number (3/2 with NB_CANT 1): the
// month still shows up to its highest opened operation, so that one can be selected.
TEST_F(Cantine, AMonthShowsItsOpenedOperationsWhateverItsCount)
{
    // March has NB_CANT 1 but operation 2 opened, so it shows 2 operations. July has 0 and
    // operation 8 opened, so it shows 8, more than the default 5.
    openOperation(3, 2, 1);
    openOperation(7, 8, 0);
    openWindow();

    ASSERT_EQ(window->myTV->topLevelItem(2)->childCount(), 2);
    EXPECT_EQ(window->myTV->topLevelItem(6)->childCount(), 8);
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    EXPECT_EQ(window->lNum->text(), QStringLiteral("2"));
    EXPECT_EQ(window->myTV->currentItem()->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_TRUE(window->selectionOpened());
}

// Totals too large for the program's amounts stop the refresh with a message in French; the
// window stays usable.
TEST_F(Cantine, TotalsBeyondWhatAmountsHoldAreAnErrorMessage)
{
    openOperation(3, 2);
    detainee(1, QStringLiteral("A1"));
    detainee(2, QStringLiteral("A2"));
    // Each total alone is accepted, but their sum of 1.2e15 is beyond what Money holds.
    order("FENT_C", 1, 3, 2, 0, 1, "0", "600000000000000");
    order("FENT_C", 2, 3, 2, 0, 2, "0", "600000000000000");
    openWindow();
    // Messages from opening the window are cleared, so the single expected message is the one from
    // the refresh.
    folder->messages.clear();
    window->myTV->setCurrentItem(node(indexOf(3, 2)));

    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(folder->messages[0].text.startsWith(QStringLiteral("Montant hors limites"))) << folder->messages[0].text.toStdString();
    EXPECT_EQ(window->statusText(2), QString());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CantineOrders, StatusPanelsTotalsAndTheQuarterBox)
{
    openOperation(3, 2);
    global::CurrentLogin = QStringLiteral("AMINA");
    openWindow();
    // The limit is set after the window opens, so the check below shows that selecting the
    // operation writes it.
    global::CurrentSpendingLimit = Money::fromUnits(70);
    window->myTV->setCurrentItem(node(indexOf(3, 2)));

    EXPECT_EQ(window->lMonth->text(), QStringLiteral("Mars"));
    EXPECT_EQ(window->lNum->text(), QStringLiteral("2"));
    EXPECT_EQ(global::CurrentSpendingLimit, Money::fromUnits(2500));
    EXPECT_TRUE(window->pCtrl_BC->isVisible());
    EXPECT_FALSE(window->pnlVersion->isVisible());
    EXPECT_EQ(window->statusText(0), QStringLiteral("AMINA"));
    EXPECT_EQ(window->statusText(1), QStringLiteral("2026"));
    // Four orders 12, 13, 15 and 16 total 900, gross of the 50 given back on order 12.
    EXPECT_EQ(window->statusText(2), QStringLiteral("4 B.Cs - 900.00"));
    EXPECT_EQ(window->statusText(3), QStringLiteral("1 B.Cs comp. - 30.00"));
    EXPECT_EQ(window->lTot_BC_Det->text(), QStringLiteral("900.00"));
    // The total label follows the current page: the complementary page shows 30.00 for order 21.
    window->pCtrl_BC->setCurrentWidget(window->pgBC_Comp);
    EXPECT_EQ(window->lTot_BC_Det->text(), QStringLiteral("30.00"));
    window->pCtrl_BC->setCurrentWidget(window->pgBC_G);
    EXPECT_EQ(window->lTot_BC_Det->text(), QStringLiteral("30.00"));
    EXPECT_EQ(window->grdListBC_G->model()->index(0, 0).data().toString(), QStringLiteral("Mars"));
    window->pCtrl_BC->setCurrentWidget(window->pgBC);
    EXPECT_EQ(window->lTot_BC_Det->text(), QStringLiteral("900.00"));

    // Without a quarter the hint shows in place of the over-limit list.
    EXPECT_TRUE(window->pnlInfos->isVisible());
    EXPECT_FALSE(window->grdListBC_Det_Neg->isVisible());
    chooseQuarter(200);
    EXPECT_EQ(window->selection().quarter, 200);
    // Quarter 200 keeps orders 13 and 15, 300+150 = 450.
    EXPECT_EQ(window->statusText(2), QStringLiteral("2 B.Cs - 450.00"));
    EXPECT_FALSE(window->pnlInfos->isVisible());
    EXPECT_TRUE(window->grdListBC_Det_Neg->isVisible());

    // Opening the list and closing it without a choice drops the filter.
    window->cmbQuart->showPopup();
    window->cmbQuart->hidePopup();
    EXPECT_EQ(window->selection().quarter, -1);
    EXPECT_EQ(window->statusText(2), QStringLiteral("4 B.Cs - 900.00"));

    // Whole month: every operation's orders, the over-limit list closed.
    chooseQuarter(5);
    window->myTV->setCurrentItem(node(indexOf(3, -1)));
    EXPECT_EQ(window->lNum->text(), QStringLiteral("Toutes"));
    EXPECT_EQ(window->statusText(2), QStringLiteral("3 B.Cs - 550.00"));
    EXPECT_TRUE(window->pnlInfos->isVisible());
}

// A cell kept from the whole month's lists is past the last row of the operation's: the grids
// answer nothing for it, neither a text colour nor a computed month or family.
TEST_F(CantineOrders, TheGridsAnswerNothingForACellPastTheirRows)
{
    openOperation(3, 2);
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, -1)));
    struct Cell
    {
        QTableView* grid;
        int column;
        QModelIndex kept;
    };
    std::vector<Cell> cells = {
        {window->grdListBC_Det, 3, {}}, {window->grdListBC_G, 0, {}}, {window->grdListBC_G, 3, {}}};
    for (Cell& c : cells)
        c.kept = c.grid->model()->index(c.grid->model()->rowCount() - 1, c.column);
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.grid->objectName().toStdString() + " " + std::to_string(c.column));
        ASSERT_TRUE(c.kept.isValid());
        // The index is still valid because its row is at least 0, though beyond the shrunken row
        // count.
        ASSERT_GE(c.kept.row(), c.grid->model()->rowCount());
        EXPECT_TRUE(AnswersNothing(*c.grid->model(), c.kept));
        // The invalid index is checked too, since views may ask the model about it.
        EXPECT_TRUE(AnswersNothing(*c.grid->model(), QModelIndex()));
    }
}

// The quarter box shows the longest quarter name whole, the search box has room for a number and
// every page's tab is whole, also in a window made as narrow as it goes.
TEST_F(Cantine, TheQuarterBoxAndThePageTabsAreNeverCut)
{
    quarter(1, "QUARTIER HOMMES", "1000");
    quarter(2, "QUARTIER DES MINEURS ET JEUNES", "1000");
    openOperation(3, 2);
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    // 200 pixels is below the window's minimum width, so the window ends up as narrow as its
    // layout allows.
    window->resize(200, window->height());
    QApplication::processEvents();
    ASSERT_TRUE(window->pCtrl_BC->isVisible());

    QStyleOptionComboBox option;
    option.initFrom(window->cmbQuart);
    // The text has to fit the combo box's edit field, not its whole width, because the field
    // leaves out the arrow and the frame.
    const QRect field = window->cmbQuart->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                   QStyle::SC_ComboBoxEditField, window->cmbQuart);
    for (int i = 0; i < window->cmbQuart->count(); ++i) {
        window->cmbQuart->setCurrentIndex(i);
        SCOPED_TRACE(window->cmbQuart->currentText().toStdString());
        EXPECT_GE(field.width(), window->cmbQuart->fontMetrics().horizontalAdvance(window->cmbQuart->currentText()));
    }

    EXPECT_GE(window->edSearchBC->width(), 80);
    // The supplier takes the width the other columns leave, and never less than its own.
    window->pCtrl_BC->setCurrentWidget(window->pgBC_G);
    QApplication::processEvents();
    EXPECT_GE(window->grdListBC_G->columnWidth(2), 200);

    const QTabBar* tabs = window->pCtrl_BC->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        // Each tab must end inside the tab bar, and the tab bar inside the page control.
        EXPECT_LE(tabs->tabRect(i).right(), tabs->width() - 1);
        EXPECT_LE(tabs->geometry().right(), window->pCtrl_BC->width() - 1);
    }
}

TEST_F(CantineOrders, ADoubleClickOpensTheOrderWindowOnTheOrderAndItsChangesAreListed)
{
    openOperation(3, 2);
    // Detainee 3 gets a balance, and order 13 gets one line of 2 × 10, so saving the header
    // rewrites its total to 20.
    exec(QStringLiteral("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (3, 3, 2, 500)"));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (1, 61, 10, 'U', 'SAVON')"));
    exec(QStringLiteral("INSERT INTO FDET_C (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) VALUES (13, 1, 1, 2, 0, 10)"));
    ASSERT_TRUE(DM->CommitWork());
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    const auto doubleClickRow = [](QTableView* grid, int row) {
        const QModelIndex index = grid->model()->index(row, 0);
        grid->setCurrentIndex(index);
        // The signal is emitted directly rather than clicked, so the row chosen does not depend on
        // pixel positions.
        Q_EMIT grid->doubleClicked(index);
    };

    // The orders listed are 12, 13, 15, 16: the second is order 13. Its header saved again
    // rewrites its total from its line.
    WhenModalShows<TfrmBC>([](TfrmBC& order) {
        EXPECT_EQ(order.IdFact, 13);
        EXPECT_EQ(order.MM, 3);
        EXPECT_EQ(order.NoOper, 2);
        order.btnEdit->click();
        EXPECT_EQ(order.EditMode(), QLatin1Char('E'));
        order.btnSave->click();
        EXPECT_TRUE(order.Modified);
        EXPECT_EQ(order.Total(), Money::fromUnits(20));
        order.btnClose->click();
    });
    doubleClickRow(window->grdListBC_Det, 1);
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    // Order 13's 300 becomes 20, so 900 − 300 + 20 = 620.
    EXPECT_EQ(window->statusText(2), QStringLiteral("4 B.Cs - 620.00"));
    // After the refresh the grid stays on the row it was on.
    EXPECT_EQ(window->grdListBC_Det->currentIndex().row(), 1);
    EXPECT_EQ(window->grdListBC_Det->model()->index(1, 3).data().toString(), QStringLiteral("20.00"));

    window->pCtrl_BC->setCurrentWidget(window->pgBC_Comp);
    WhenModalShows<TfrmBC_Comp>([](TfrmBC_Comp& order) {
        EXPECT_EQ(order.IdFact, 21);
        order.btnClose->click();
    });
    doubleClickRow(window->grdListBC_Det_Comp, 0);
}

TEST_F(CantineOrders, TitleClicksSortAndTheSearchMovesToAPrisonerNumber)
{
    openOperation(3, 2);
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    const db::Query& rows = window->lists().detainee;
    // The detainee list starts ordered by prisoner number.
    ASSERT_TRUE(rows.sql().endsWith(QStringLiteral(" ORDER BY NO_ECROU")));

    QHeaderView* header = window->grdListBC_Det->horizontalHeader();
    const int spending = 3;
    ASSERT_EQ(window->grdListBC_Det->model()->headerData(spending, Qt::Horizontal).toString(), QStringLiteral("Dépenses"));
    // Each click on the spending title switches between ascending and descending order, so the
    // third click is ascending again.
    for (const char* tail : {" ORDER BY A.TOTAL", " ORDER BY A.TOTAL DESCENDING", " ORDER BY A.TOTAL"}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(spending) + 5, 5));
        EXPECT_TRUE(rows.sql().endsWith(QString::fromLatin1(tail))) << rows.sql().toStdString();
    }
    // Ascending by spending: 150, 200, 250, 300 are orders 15, 12, 16, 13.
    EXPECT_EQ(ids(rows), QList<int>({15, 12, 16, 13}));

    // The detainees listed are 102, 103, 1200 and 1250 (ordered by their spending).
    const auto current = [this] {
        const QModelIndex index = window->grdListBC_Det->currentIndex();
        return window->grdListBC_Det->model()->index(index.row(), 0).data().toString();
    };
    window->edSearchBC->setFocus();
    QTest::keyClick(window->edSearchBC, Qt::Key_1);
    EXPECT_EQ(current(), QStringLiteral("1200"));
    QTest::keyClick(window->edSearchBC, Qt::Key_0);
    EXPECT_EQ(current(), QStringLiteral("102"));
    QTest::keyClick(window->edSearchBC, Qt::Key_3);
    EXPECT_EQ(current(), QStringLiteral("103"));
    QTest::keyClick(window->edSearchBC, Qt::Key_9); // no "1039": the row stays
    EXPECT_EQ(current(), QStringLiteral("103"));
    // Setting the text directly also searches, not only typing.
    window->edSearchBC->setText(QStringLiteral("125"));
    EXPECT_EQ(current(), QStringLiteral("1250"));
    EXPECT_FALSE(window->edSearchBC->isReadOnly());
}

TEST_F(Cantine, CommandsFollowTheSelection)
{
    using cantine::Enabling;
    struct Case
    {
        const char* what;
        cantine::SelectionState state;
        std::vector<Enabling> enabled;
    };
    const std::optional<TreeNode> month = TreeNode{3, -1}, operation = TreeNode{3, 2};
    // The four fields are the selected node, whether it is opened, whether it is the current
    // operation, and whether the orders page is shown. Each case lists exactly the rules that must
    // hold; every rule not listed must not.
    const std::vector<Case> cases = {
        {"nothing selected", {std::nullopt, false, false, true}, {Enabling::Always}},
        {"a month not opened", {month, false, false, true}, {Enabling::Always}},
        {"an opened month", {month, true, false, true}, {Enabling::Always, Enabling::OpenedSelection}},
        {"an operation not opened", {operation, false, false, true}, {Enabling::Always, Enabling::OperationNode}},
        {"an opened operation",
         {operation, true, false, true},
         {Enabling::Always, Enabling::OperationNode, Enabling::OpenedSelection, Enabling::OpenedOperation,
          Enabling::OpenedOperationOrders}},
        {"an opened operation on another page",
         {operation, true, false, false},
         {Enabling::Always, Enabling::OperationNode, Enabling::OpenedSelection, Enabling::OpenedOperation}},
        {"the current operation",
         {operation, true, true, true},
         {Enabling::Always, Enabling::OperationNode, Enabling::OpenedSelection, Enabling::OpenedOperation,
          Enabling::OpenedOperationOrders, Enabling::CurrentOperation}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Enabling rule : {Enabling::Always, Enabling::OperationNode, Enabling::OpenedSelection, Enabling::OpenedOperation,
                              Enabling::OpenedOperationOrders, Enabling::CurrentOperation}) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), rule) != c.enabled.end();
            EXPECT_EQ(cantine::IsEnabled(rule, c.state), expected) << static_cast<int>(rule);
        }
    }
    // Only the operation node that matches CurrentOperation counts; its month node does not.
    global::CurrentOperation = CanteenOperation{3, 2};
    EXPECT_TRUE(cantine::IsCurrentOperation(TreeNode{3, 2}));
    EXPECT_FALSE(cantine::IsCurrentOperation(TreeNode{3, -1}));

    // In the window: the import needs an operation node; the price update the newest operation
    // with balances (this one has none); every other command of an opened operation is offered.
    openOperation(3, 2);
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, -1)));
    EXPECT_FALSE(window->command(QStringLiteral("mnImpSolde"))->isEnabled());
    EXPECT_FALSE(window->btnImpSolde->isEnabled());
    folder->messages.clear();
    // Triggering the disabled action does nothing: no import window, no message.
    window->command(QStringLiteral("mnImpSolde"))->trigger();
    EXPECT_TRUE(folder->messages.empty());
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    EXPECT_TRUE(window->btnImpSolde->isEnabled());
    // March 2 has no balances, so the price update stays disabled.
    EXPECT_FALSE(window->command(QStringLiteral("mnUpdatePrices"))->isEnabled());
    for (const char* name : {"mnEditBC", "mnEditBC_C", "mnBC_G", "mnBC_Comp_G", "mnEditBR", "mnRestArt", "mnSitDet",
                             "mnPrintBC_Det", "mnExporToGrefCom"})
        EXPECT_TRUE(window->command(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window->btnEditBC->isEnabled());
    EXPECT_TRUE(window->btnPrint->isEnabled());
    EXPECT_EQ(window->btnEditBC->toolTip(), QStringLiteral("Mise à jour des Bons de commandes détenus"));
    window->pCtrl_BC->setCurrentWidget(window->pgBC_Comp);
    EXPECT_EQ(window->btnEditBC->toolTip(), QStringLiteral("Mise à jour des B.C complémentaires"));
}

TEST_F(CantineOrders, TheSupplierOrderCommandsOpenTheListedOrderInItsWindow)
{
    openOperation(3, 2);
    openWindow();
    ASSERT_TRUE(window->selectNode(indexOf(3, 2)));
    struct Seen
    {
        QString window;
        int idFact = 0;
        QString number;
    };
    std::vector<Seen> seen;
    // The check is queued before the click because the click blocks inside the modal window's
    // loop. The queued step records what the window shows and rejects it.
    const auto closeNextOrderWindow = [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto* order = qobject_cast<TSupplierOrderWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(order, nullptr);
            seen.push_back({order->objectName(), order->IdFact, order->edNoFact->text()});
            order->reject();
        });
    };
    window->pCtrl_BC->setCurrentWidget(window->pgBC_G);
    ASSERT_TRUE(window->btnEditBC->isEnabled());
    // On the supplier orders page the edit button opens the listed order 32, number 0002.
    closeNextOrderWindow();
    QTest::mouseClick(window->btnEditBC, Qt::LeftButton);
    window->pCtrl_BC->setCurrentWidget(window->pgBC_Comp_G);
    closeNextOrderWindow();
    window->command(QStringLiteral("mnBC_Comp_G"))->trigger();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, QStringLiteral("frmBC_G"));
    EXPECT_EQ(seen[0].idFact, 32);
    EXPECT_EQ(seen[0].number, QStringLiteral("0002"));
    EXPECT_EQ(seen[1].window, QStringLiteral("frmBC_Comp_G"));
    EXPECT_EQ(seen[1].idFact, 41);
    // Opening and closing the order windows leaves the supplier list as it was.
    EXPECT_EQ(ids(window->lists().globalOrders), QList<int>{32});
}

TEST_F(Cantine, SettingsAreReadAtOpeningAndWrittenAtClose)
{
    const QString path = cantine::WorkspaceSettingsPath();
    // The settings live in an INI file in the program folder.
    EXPECT_EQ(path, global::AppDir + QStringLiteral("PELMORA.INI"));

    // No settings file: January is selected, whole, and not opened.
    openOperation(2, 3);
    quarter(150, "CENTRE", "2500");
    openWindow();
    ASSERT_TRUE(window->selectedNode());
    // With no saved node, January is selected as a whole month. It has no F_OPER row, so the page
    // control is hidden and the version panel shows.
    EXPECT_EQ(*window->selectedNode(), (TreeNode{1, -1}));
    EXPECT_EQ(window->lNum->text(), QStringLiteral("Toutes"));
    EXPECT_FALSE(window->pCtrl_BC->isVisible());
    EXPECT_TRUE(window->pnlVersion->isVisible());

    window->myTV->setCurrentItem(node(indexOf(2, 3)));
    chooseQuarter(150);
    closeWindow();
    cantine::WorkspaceSettings saved = savedSettings();
    EXPECT_EQ(saved.mm, 2);
    EXPECT_EQ(saved.oper, 3);
    EXPECT_EQ(saved.quart, 150);
    // The tree index saved is the flat node index, 2/3 here, alongside month, operation and
    // quarter.
    EXPECT_EQ(saved.node, indexOf(2, 3));

    openWindow();
    ASSERT_TRUE(window->selectedNode());
    EXPECT_EQ(*window->selectedNode(), (TreeNode{2, 3}));
    EXPECT_EQ(window->myTV->currentItem(), node(indexOf(2, 3)));
    // The quarter comes back both as the box's text and as the selection's filter.
    EXPECT_EQ(window->cmbQuart->currentText(), QStringLiteral("CENTRE"));
    EXPECT_EQ(window->selection().quarter, 150);
    EXPECT_TRUE(window->selectionOpened());

    window->myTV->setCurrentItem(node(indexOf(2, -1)));
    closeWindow();
    saved = savedSettings();
    // A whole month is saved with operation -1.
    EXPECT_EQ(saved.oper, -1);
    EXPECT_EQ(saved.node, indexOf(2, -1));
    openWindow();
    EXPECT_EQ(window->myTV->currentItem(), node(indexOf(2, -1)));
    closeWindow();

    // A node beyond the last: nothing selected, the lists closed, and -1 written back.
    platform::IniFile(path).WriteInteger(QStringLiteral("CANTINE"), QStringLiteral("NODE"), 72);
    openWindow();
    EXPECT_FALSE(window->selectedNode());
    EXPECT_EQ(window->myTV->currentItem(), nullptr);
    EXPECT_FALSE(window->lists().detainee.isOpen());
    EXPECT_FALSE(window->btnImpSolde->isEnabled());
    closeWindow();
    EXPECT_EQ(savedSettings().node, -1);
}

TEST_F(Cantine, AnImportFromTheWorkspaceOpensTheOperation)
{
    // There is no F_OPER row, so March 2 is not opened though it already has an order.
    detainee(1, QStringLiteral("A1"));
    order("FENT_C", 1, 3, 2, 0, 1, "0", "120");
    openWindow();
    window->myTV->setCurrentItem(node(indexOf(3, 2)));
    ASSERT_FALSE(window->selectionOpened());
    EXPECT_EQ(node(indexOf(3, 2))->foreground(0).color(), QColor(192, 192, 192));
    EXPECT_FALSE(window->pCtrl_BC->isVisible());

    const QString file = global::AppDir + QStringLiteral("CANTINE_MARS_2.DAT");
    // The header is month 3, operation 2, with 6 operations. Detainee A1's 3000000 shows as
    // 300.00. Detainee 2 has no row in T_DETENU and so gets no listed order.
    ASSERT_TRUE(BalanceFileBuilder().header(3, 2, 6).detainee(1, "A1", "ALI", "", 3000000).detainee(2, "A2", "OMAR", "", 1).save(file));
    // The folder answers Yes to the question the import asks.
    folder->answer = mrYes;
    bool shown = false;
    // The import window is modal, so its steps are queued before the click that opens it.
    QTimer::singleShot(0, [&] {
        auto* import = qobject_cast<TfrmImp_Solde*>(QApplication::activeModalWidget());
        ASSERT_NE(import, nullptr);
        shown = true;
        EXPECT_EQ(import->MM, 3);
        EXPECT_EQ(import->NoOper, 2);
        import->chooseFile(file);
        EXPECT_TRUE(import->applyImport());
        import->reject();
    });
    QTest::mouseClick(window->btnImpSolde, Qt::LeftButton);
    ASSERT_TRUE(shown);

    // The month now has six operations, the imported one opened, selected and listed.
    EXPECT_EQ(window->myTV->topLevelItem(2)->childCount(), 6);
    // Importing opens the operation; the same node stays selected and the lists are refreshed.
    EXPECT_EQ(window->myTV->currentItem(), node(indexOf(3, 2)));
    EXPECT_EQ(node(indexOf(3, 2))->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(window->myTV->topLevelItem(2)->foreground(0).color(), QColor(0, 0, 128));
    EXPECT_TRUE(window->selectionOpened());
    EXPECT_TRUE(window->pCtrl_BC->isVisible());
    EXPECT_EQ(ids(window->lists().detainee), QList<int>({1}));
    EXPECT_EQ(window->grdListBC_Det->model()->index(0, 2).data().toString(), QStringLiteral("300.00"));
    // 300.00 balance less the 120 order gives 180.00.
    EXPECT_EQ(window->grdListBC_Det->model()->index(0, 6).data().toString(), QStringLiteral("180.00"));
    EXPECT_EQ(global::CurrentOperation.mm, 3);
    EXPECT_EQ(global::CurrentOperation.noOper, 2);
}

} // namespace

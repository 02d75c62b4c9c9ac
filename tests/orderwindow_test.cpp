/*
 * Drives the order windows, TfrmBC for detainee orders and TfrmBC_Comp for complementary ones,
 * through keys and clicks as an operator would. It checks what they show against what the database
 * holds. Each modal dialog is answered by a WhenModalShows handler registered before the key or
 * click that opens it, and handlers nest for a dialog opened from another. The fixture's folder
 * collects every message box and gives back folder->answer. header() rolls back the main
 * connection before reading, so it shows only what the windows have committed.
 */
#include "canteen/CantineLogic.h"
#include "canteen/Statement.h"
#include "canteen/UAddArt.h"
#include "canteen/UBC.h"
#include "canteen/UBC_Comp.h"
#include "canteen/UFindFact.h"
#include "canteen/UQte.h"
#include "controls/NumEdit.h"
#include "core/UDM.h"
#include "platform/IniFile.h"
#include "refdata/UListDet.h"
#include "refdata/UListTable.h"
#include "support/ModalSteps.h"
#include "support/OrderData.h"
#include "support/PreviewCapture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace cantine;

namespace {

// Stands on the first row of the grid whose column shows the text.
bool standOn(QTableView* grid, int column, const QString& text)
{
    // Scans rows top to bottom and stops on the first exact match; on false, the current row is
    // left as it was.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex index = grid->model()->index(row, column);
        if (index.data().toString() == text) {
            grid->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// The grid's rows as "N°:Désignation", top to bottom.
QStringList rowsOf(QTableView* grid)
{
    QStringList rows;
    // Column 0 holds the line number and column 2 the designation.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        rows << grid->model()->index(row, 0).data().toString() + QLatin1Char(':')
                + grid->model()->index(row, 2).data().toString();
    return rows;
}

// The detainee picker answered with the detainee of that prisoner number (none: cancelled).
void pickDetainee(const QString& noEcrou)
{
    // Registered before the key that opens the picker, which must be in pick mode. An empty
    // number, or one the grid lacks, cancels the picker as an operator would.
    WhenModalShows<TfrmListDet>([noEcrou](TfrmListDet& picker) {
        EXPECT_TRUE(picker.PickMode);
        if (noEcrou.isEmpty() || !standOn(picker.grid(), 0, noEcrou))
            picker.reject();
        else
            picker.button(QStringLiteral("btnOk"))->click();
    });
}

class OrderWindowTest : public OperationDataTest {
protected:
    void SetUp() override
    {
        // Quarter A has the higher order number, so B comes first where the combo sorts on it.
        // Their ceilings, 2500 and 100, drive the quarter-change cases.
        OperationDataTest::SetUp();
        quarterA = addQuarter(QStringLiteral("QUARTIER A"), QStringLiteral("2500"), 2);
        quarterB = addQuarter(QStringLiteral("QUARTIER B"), QStringLiteral("100"), 1);
        // Balances sit around the rules: 500 for ordinary orders, 50.00, which asks, 50.01, which
        // does not, and 0, which is refused.
        ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("500"));
        omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("50"));
        said = addDetainee(QStringLiteral("1003"), QStringLiteral("سعيد"), QStringLiteral("50.01"));
        karim = addDetainee(QStringLiteral("1004"), QStringLiteral("كريم"), QStringLiteral("0"));
        // Prices 5, 2 and 12.50 give the totals checked below, such as 2 x 5 + 3 x 2 + 1 x 12.50 =
        // 28.50.
        soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("5"));
        milk = addArticle(QStringLiteral("LAIT"), QStringLiteral("2"));
        coffee = addArticle(QStringLiteral("CAFE"), QStringLiteral("12.5"));
    }

    // Sets the key, month and operation before show() and makes the window active so that key
    // clicks reach it; the default -1 names no order.
    template <class Window> std::unique_ptr<Window> open(int idFact = -1)
    {
        auto window = std::make_unique<Window>();
        window->IdFact = idFact;
        window->MM = MM;
        window->NoOper = NoOper;
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }

    // New order for the detainee in the quarter, saved with F8.
    void newOrder(TfrmBC& window, const QString& noEcrou, const QString& quarter)
    {
        // The picker's handler is set before F7 opens it.
        pickDetainee(noEcrou);
        QTest::keyClick(&window, Qt::Key_F7);
        // Back to the window once the picker has closed.
        QApplication::setActiveWindow(&window);
        // findText gives -1 for an unknown label, which leaves the combo with no quarter.
        window.cmbQuart->setCurrentIndex(window.cmbQuart->findText(quarter));
        QTest::keyClick(&window, Qt::Key_F8);
    }

    // One line to add: the designation to stand on in the picker, the quantity to type and the
    // quantity given back.
    struct NewLine {
        NewLine(const char* desig, const char* quantity, const char* returned = "")
            : desig(QString::fromUtf8(desig)), quantity(QString::fromUtf8(quantity)),
              returned(QString::fromUtf8(returned))
        {
        }
        QString desig;
        QString quantity;
        QString returned; // none typed when empty
    };
    // Insert, then each article with its quantity (and what was given back of it) through the
    // line dialog, then the picker closed.
    void addLines(TfrmBC& window, QChar expectedKind, const std::vector<NewLine>& lines)
    {
        // The picker must open for the window's kind, 'C' or 'M'. For each line, a dialog handler
        // is set before Return opens the line dialog. The picker is closed once all lines are in.
        WhenModalShows<TfrmAddArt>([&](TfrmAddArt& picker) {
            EXPECT_EQ(picker.Kind, expectedKind);
            for (const auto& [desig, quantity, returned] : lines) {
                WhenModalShows<TfrmQte>([quantity, returned](TfrmQte& dialog) {
                    dialog.edQte->selectAll();
                    QTest::keyClicks(dialog.edQte, quantity);
                    if (!returned.isEmpty()) {
                        dialog.edQte_R->selectAll();
                        QTest::keyClicks(dialog.edQte_R, returned);
                    }
                    dialog.btnOk->click();
                    if (dialog.isVisible()) // refused: the operator gives up
                        dialog.reject();
                });
                EXPECT_TRUE(standOn(picker.grid(), 0, desig));
                QTest::keyClick(picker.grid(), Qt::Key_Return);
            }
            picker.reject();
        });
        // Insert on the grid opens the picker; the handlers above run while this key is handled.
        QTest::keyClick(window.grdBC, Qt::Key_Insert);
        QApplication::setActiveWindow(&window);
    }

    // Rolls back the main connection first, so the string holds committed values only, as
    // ID_DET:ID_QUART:MT_SOLDE:TOTAL:TOT_R.
    QString header(const QString& table, int idFact)
    {
        DM->MAIN_DB.rollback();
        return scalar(
            QStringLiteral("SELECT ID_DET || ':' || ID_QUART || ':' || MT_SOLDE || ':' || TOTAL || ':' || TOT_R "
                           "FROM %1 WHERE ID_FACT=%2")
                .arg(table)
                .arg(idFact))
            .toString();
    }
    // Counts every row of the table, with no filter.
    int orders(const QString& table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    int quarterA = 0, quarterB = 0;
    int ali = 0, omar = 0, said = 0, karim = 0;
    int soap = 0, milk = 0, coffee = 0;
};

TEST_F(OrderWindowTest, AnOrderIsTakenLineByLine)
{
    auto window = open<TfrmBC>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bon de Commande - Détenu"));
    EXPECT_EQ(window->lMonth->text(), QStringLiteral("Mars"));
    // An operation without orders: New, Find and the moves between orders only.
    EXPECT_TRUE(window->btnNew->isEnabled());
    EXPECT_TRUE(window->btnFind->isEnabled());
    for (QToolButton* b :
        {window->btnEdit, window->btnDelFact, window->btnSave, window->btnAddLine, window->btnModifLine})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The quarters in their order number: B (1) before A (2).
    EXPECT_EQ(window->cmbQuart->itemText(0), QStringLiteral("QUARTIER B"));

    newOrder(*window, QStringLiteral("1001"), QStringLiteral("QUARTIER A"));
    // Any message here means the save was refused; the failure prints every text the folder
    // collected.
    ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    // A saved new order goes back to browse mode 'B', with its key set and Modified raised.
    EXPECT_EQ(window->EditMode(), QLatin1Char('B'));
    EXPECT_GT(window->IdFact, 0);
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(header(QStringLiteral("FENT_C"), window->IdFact),
        QStringLiteral("%1:%2:500.00:0.00:0.00").arg(ali).arg(quarterA));
    EXPECT_EQ(window->lNoEcrou->text(), QStringLiteral("1001"));
    EXPECT_EQ(window->lNomDet->text(), QStringLiteral("علي"));
    // Saving sets the global spending limit to the chosen quarter's ceiling.
    EXPECT_EQ(global::CurrentSpendingLimit, Money::fromUnits(2500));
    EXPECT_TRUE(window->btnAddLine->isEnabled());

    // 2 soaps at 5, 3 milks at 2 and 1 coffee at 12.50 make 10 + 6 + 12.50 = 28.50, leaving 500 -
    // 28.50 = 471.50.
    addLines(*window, QLatin1Char('C'), {{"SAVON", "2"}, {"LAIT", "3"}, {"CAFE", "1"}});
    ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(window->LineCount(), 3);
    EXPECT_EQ(header(QStringLiteral("FENT_C"), window->IdFact),
        QStringLiteral("%1:%2:500.00:28.50:0.00").arg(ali).arg(quarterA));
    EXPECT_EQ(window->lTotal->text(), QStringLiteral("28.50"));
    EXPECT_EQ(window->lSolde->text(), QStringLiteral("471.50"));
    EXPECT_EQ(window->statusText(3), QStringLiteral("3 Articles"));
    // Sorted on the designation; the numbers say the order they were added in.
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"3:CAFE", "2:LAIT", "1:SAVON"}));

    // A change of a line: 1 of the 2 soaps given back.
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("1")));
    WhenModalShows<TfrmQte>([](TfrmQte& dialog) {
        EXPECT_EQ(dialog.Mode, QLatin1Char('E'));
        dialog.edQte_R->selectAll();
        QTest::keyClicks(dialog.edQte_R, QStringLiteral("1"));
        dialog.btnOk->click();
    });
    window->btnModifLine->click();
    QApplication::setActiveWindow(window.get());
    // Giving back 1 soap stores 5.00 as TOT_R. The net is 28.50 - 5.00 = 23.50 and the balance
    // shown is 500 - 23.50 = 476.50, so the window takes the net, not the total, off the balance.
    EXPECT_EQ(header(QStringLiteral("FENT_C"), window->IdFact),
        QStringLiteral("%1:%2:500.00:28.50:5.00").arg(ali).arg(quarterA));
    EXPECT_EQ(window->lTot_N->text(), QStringLiteral("23.50"));
    EXPECT_EQ(window->lSolde->text(), QStringLiteral("476.50"));

    // Ctrl+Del on the milk, Yes: the coffee becomes line 2.
    ASSERT_TRUE(standOn(window->grdBC, 2, QStringLiteral("LAIT")));
    // Yes answers the confirmation the delete asks.
    folder->answer = mrYes;
    QTest::keyClick(window->grdBC, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"2:CAFE", "1:SAVON"}));
    // Removing 3 milks at 2 takes 6.00 off, giving 28.50 - 6.00 = 22.50; the 5.00 given back
    // stays.
    EXPECT_EQ(header(QStringLiteral("FENT_C"), window->IdFact),
        QStringLiteral("%1:%2:500.00:22.50:5.00").arg(ali).arg(quarterA));

    // Header changes: the quarter only; its own order does not count as a second one.
    folder->messages.clear();
    window->btnEdit->click();
    EXPECT_EQ(window->EditMode(), QLatin1Char('E'));
    window->cmbQuart->setCurrentIndex(window->cmbQuart->findText(QStringLiteral("QUARTIER B")));
    window->btnSave->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(header(QStringLiteral("FENT_C"), window->IdFact),
        QStringLiteral("%1:%2:500.00:22.50:5.00").arg(ali).arg(quarterB));
    // The limit now follows quarter B's 100, which 22.50 stays within.
    EXPECT_EQ(global::CurrentSpendingLimit, Money::fromUnits(100));
    // The header edit keeps the order's date.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DFACT FROM FENT_C WHERE ID_FACT=%1").arg(window->IdFact)).isNull());

    // A new order starts without lines, and the status bar says so.
    pickDetainee(QStringLiteral("1002"));
    QTest::keyClick(window.get(), Qt::Key_F7);
    // F7 without F8 leaves the window in insert mode 'I'.
    EXPECT_EQ(window->EditMode(), QLatin1Char('I'));
    EXPECT_EQ(window->statusText(3), QStringLiteral("0 Articles"));
}

// Each line shows behind the picker as soon as the line dialog has written it, and the totals
// shown, stored and summed from the grid's line column are one figure: 1.25 x 12.50 is 15.62.
TEST_F(OrderWindowTest, EachLineShowsAtOnceWithTheTotalsAsStored)
{
    const int order = addOrder(DetaineeOrders(), ali, quarterA, QStringLiteral("500"));
    auto window = open<TfrmBC>(order);
    // Reads column 6, the line amount, on every row.
    const auto lineColumn = [&window] {
        QStringList amounts;
        for (int row = 0; row < window->grdBC->model()->rowCount(); ++row)
            amounts << window->grdBC->model()->index(row, 6).data().toString();
        return amounts;
    };
    // Both lines are added while the picker stays open; each pass sets the line dialog's handler
    // before Return.
    WhenModalShows<TfrmAddArt>([&](TfrmAddArt& picker) {
        for (int added = 1; added <= 2; ++added) {
            WhenModalShows<TfrmQte>([](TfrmQte& dialog) {
                dialog.edQte->selectAll();
                QTest::keyClicks(dialog.edQte, QStringLiteral("1.25"));
                dialog.btnOk->click();
            });
            folder->answer = mrYes; // the coffee a second time
            EXPECT_TRUE(standOn(picker.grid(), 0, QStringLiteral("CAFE")));
            QTest::keyClick(picker.grid(), Qt::Key_Return);
            // The picker is still open: the window behind it already shows the line, and the
            // order's totals are already stored with it.
            EXPECT_EQ(window->LineCount(), added);
            EXPECT_EQ(window->statusText(3), QStringLiteral("%1 Articles").arg(added));
        }
        // 1.25 x 12.50 = 15.625, cut to 15.62 on each line. 2 x 15.62 = 31.24, and 500 - 31.24 =
        // 468.76. Cutting the exact sum, 31.25, would not match.
        EXPECT_EQ(lineColumn(), (QStringList {"15.62", "15.62"}));
        EXPECT_EQ(window->lTotal->text(), QStringLiteral("31.24"));
        EXPECT_EQ(window->lSolde->text(), QStringLiteral("468.76"));
        EXPECT_EQ(header(QStringLiteral("FENT_C"), order),
            QStringLiteral("%1:%2:500.00:31.24:0.00").arg(ali).arg(quarterA));
        picker.reject();
    });
    // Insert opens the picker, and every check above runs inside it; closing it changes no total.
    QTest::keyClick(window->grdBC, Qt::Key_Insert);
    EXPECT_EQ(window->lTotal->text(), QStringLiteral("31.24"));
    EXPECT_EQ(header(QStringLiteral("FENT_C"), order),
        QStringLiteral("%1:%2:500.00:31.24:0.00").arg(ali).arg(quarterA));
}

// The ceiling that holds is the one of the quarter the order is saved in.
TEST_F(OrderWindowTest, MovingAnOrderToAQuarterWhoseCeilingItPassesIsRefused)
{
    // A balance of 2000 with one line at 1685.49: within A's 2500, above C's 1500.
    const int rich = addDetainee(QStringLiteral("1005"), QStringLiteral("رشيد"), QStringLiteral("2000"));
    addQuarter(QStringLiteral("QUARTIER C"), QStringLiteral("1500"), 3);
    const int tv = addArticle(QStringLiteral("TELEVISEUR"), QStringLiteral("1685.49"));
    const int order = addOrder(DetaineeOrders(), rich, quarterA, QStringLiteral("2000"));
    addLineTo(QStringLiteral("FDET_C"), order, 1, tv, QStringLiteral("1"), QStringLiteral("0"),
        QStringLiteral("1685.49"));
    // Sets the stored TOTAL to the line's amount.
    exec(QStringLiteral("UPDATE FENT_C SET TOTAL=1685.49 WHERE ID_FACT=%1").arg(order));
    ASSERT_TRUE(DM->CommitWork());
    auto window = open<TfrmBC>(order);
    window->btnEdit->click();
    window->cmbQuart->setCurrentIndex(window->cmbQuart->findText(QStringLiteral("QUARTIER C")));
    window->btnSave->click();
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Ce détenu a dépassé le seuil maximum !")});
    // The refusal keeps the window in edit mode and the order in quarter A.
    EXPECT_EQ(window->EditMode(), QLatin1Char('E'));
    EXPECT_EQ(header(QStringLiteral("FENT_C"), order),
        QStringLiteral("%1:%2:2000.00:1685.49:0.00").arg(rich).arg(quarterA));

    // Back to a quarter whose ceiling it keeps within: saved.
    folder->messages.clear();
    window->cmbQuart->setCurrentIndex(window->cmbQuart->findText(QStringLiteral("QUARTIER A")));
    window->btnSave->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(window->EditMode(), QLatin1Char('B'));
}

TEST_F(OrderWindowTest, SaveRefusalsKeepTheNewOrderOnScreen)
{
    // An order for ali already exists, for the duplicate case below.
    addOrder(DetaineeOrders(), ali, quarterA, QStringLiteral("500"));
    auto window = open<TfrmBC>();

    // 50.00 asks; No writes nothing and keeps the new order.
    folder->answer = mrNo;
    newOrder(*window, QStringLiteral("1002"), QStringLiteral("QUARTIER A"));
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    EXPECT_TRUE(folder->messages[0].text.startsWith(QStringLiteral("Ce détenu ne dispose que de 50.00")));
    EXPECT_EQ(window->EditMode(), QLatin1Char('I'));
    EXPECT_EQ(orders(QStringLiteral("FENT_C")), 1);
    // Yes saves.
    folder->answer = mrYes;
    // F8 again, answered Yes, saves the same new order.
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(window->EditMode(), QLatin1Char('B'));
    EXPECT_EQ(orders(QStringLiteral("FENT_C")), 2);

    // A second order for a detainee who has one: refused under the lock, nothing written.
    folder->messages.clear();
    newOrder(*window, QStringLiteral("1001"), QStringLiteral("QUARTIER A"));
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Ce détenu a déjà un B.C !")});
    EXPECT_EQ(window->EditMode(), QLatin1Char('I'));
    EXPECT_EQ(orders(QStringLiteral("FENT_C")), 2);
    EXPECT_TRUE(window->edCdDet->hasFocus());

    // Without money, then without a quarter.
    folder->messages.clear();
    // Cancel drops the refused order before the next one.
    window->btnCancel->click();
    // karim's balance of 0 is refused on F8 with the first message. The quarter is then cleared
    // and F3 picks said, whose 50.01 asks nothing. So the next F8 is refused only for the missing
    // quarter.
    newOrder(*window, QStringLiteral("1004"), QStringLiteral("QUARTIER A"));
    window->cmbQuart->setCurrentIndex(-1);
    pickDetainee(QStringLiteral("1003"));
    QTest::keyClick(window.get(), Qt::Key_F3);
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(folder->texts(),
        (QStringList {QStringLiteral("Ce détenu ne dispose pas d'argent pour commander !"),
            QStringLiteral("Le quartie est manquant !")}));
    EXPECT_EQ(orders(QStringLiteral("FENT_C")), 2);

    // Esc cancels the new order; a second Esc closes the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->EditMode(), QLatin1Char('B'));
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

class OrderLinesWindowTest : public OrderWindowTest {
protected:
    void SetUp() override
    {
        OrderWindowTest::SetUp();
        // The fixture order gets 500 on whichever table set tables() names.
        order = addOrder(tables(), ali, quarterA, QStringLiteral("500"));
        // The milk twice on neighbouring lines.
        addLineTo(tables().lines, order, 1, soap, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("5"));
        // Coffee 2 at 12.50 with 1 given back: the order holds 5 + 25 + 6 + 8 = 44.00, with 12.50
        // returned.
        addLineTo(tables().lines, order, 2, coffee, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12.5"));
        addLineTo(tables().lines, order, 3, milk, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("2"));
        addLineTo(tables().lines, order, 4, milk, QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2"));
    }
    // Virtual so that ComplementaryLinesWindowTest reruns the fixture on the complementary tables;
    // SetUp calls it after construction, where the override is in effect.
    virtual const OrderTables& tables() const { return DetaineeOrders(); }
    QStringList numbering() { return committedLinesOf(tables().lines, order); }
    // Builds a full committed line: number, article, quantity, quantity given back and price.
    QString line(int num, int article, const char* qte, const char* qteR, const char* price)
    {
        return QStringLiteral("%1:%2:%3:%4:%5").arg(num).arg(article).arg(qte, qteR, price);
    }

    int order = 0;
};

TEST_F(OrderLinesWindowTest, DeletingLineTwoOfFourRenumbersAndRewritesTheTotals)
{
    auto window = open<TfrmBC>(order);
    EXPECT_EQ(window->LineCount(), 4);
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("2")));
    folder->answer = mrYes;
    window->btnDelLine->click();
    EXPECT_EQ(numbering(),
        (QStringList {line(1, soap, "1.00", "0.00", "5.00"), line(2, milk, "3.00", "0.00", "2.00"),
            line(3, milk, "4.00", "0.00", "2.00")}));
    EXPECT_EQ(
        header(QStringLiteral("FENT_C"), order), QStringLiteral("%1:%2:500.00:19.00:0.00").arg(ali).arg(quarterA));
    EXPECT_EQ(window->LineCount(), 3);
    EXPECT_EQ(window->statusText(3), QStringLiteral("3 Articles"));

    // The new last line moves no further down; No to a delete keeps the line.
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("3")));
    window->btnDecal_Down->click();
    folder->answer = mrNo;
    window->btnDelLine->click();
    EXPECT_EQ(numbering().size(), 3);
    EXPECT_EQ(numbering().last(), line(3, milk, "4.00", "0.00", "2.00"));
}

// The window is marked modified only by what its line dialogs wrote: a picker closed at once and
// a cancelled line dialog leave it as it was.
TEST_F(OrderLinesWindowTest, OnlyAWrittenLineMarksTheWindowModified)
{
    auto window = open<TfrmBC>(order);
    WhenModalShows<TfrmAddArt>([](TfrmAddArt& picker) { picker.reject(); });
    // The picker closed at once and the cancelled line dialog must both leave Modified false.
    window->btnAddLine->click();
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("1")));
    WhenModalShows<TfrmQte>([](TfrmQte& dialog) { dialog.reject(); });
    window->btnModifLine->click();
    EXPECT_FALSE(window->Modified);

    WhenModalShows<TfrmQte>([](TfrmQte& dialog) {
        dialog.edQte->selectAll();
        QTest::keyClicks(dialog.edQte, QStringLiteral("2"));
        dialog.btnOk->click();
    });
    // Soap goes from 1 to 2 at 5: 44.00 + 5.00 = 49.00, with the 12.50 given back unchanged.
    window->btnModifLine->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(
        header(QStringLiteral("FENT_C"), order), QStringLiteral("%1:%2:500.00:49.00:12.50").arg(ali).arg(quarterA));
    EXPECT_EQ(window->lTotal->text(), QStringLiteral("49.00"));
}

// Reruns the line fixture on ComplementaryOrders' tables.
class ComplementaryLinesWindowTest : public OrderLinesWindowTest {
protected:
    const OrderTables& tables() const override { return ComplementaryOrders(); }
};

TEST_F(ComplementaryLinesWindowTest, MovesReorderTheLinesAndAFailureHalfWayChangesNothing)
{
    auto window = open<TfrmBC_Comp>(order);
    // Ordered by number: a move changes the rows' order.
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"1:SAVON", "2:CAFE", "3:LAIT", "4:LAIT"}));
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("2")));
    QTest::keyClick(window->grdBC, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"1:SAVON", "2:LAIT", "3:CAFE", "4:LAIT"}));
    EXPECT_EQ(window->grdBC->currentIndex().row(), 2); // still on the moved line
    QTest::keyClick(window->grdBC, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(window->grdBC, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"1:CAFE", "2:SAVON", "3:LAIT", "4:LAIT"}));
    // The two milks swap without a key conflict.
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("3")));
    window->btnDecal_Down->click();
    EXPECT_EQ(numbering(),
        (QStringList {line(1, coffee, "2.00", "1.00", "12.50"), line(2, soap, "1.00", "0.00", "5.00"),
            line(3, milk, "4.00", "0.00", "2.00"), line(4, milk, "3.00", "0.00", "2.00")}));
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_FALSE(window->Modified); // a move changes no amount

    // The last of the three statements fails: the first two are undone with it.
    exec(QStringLiteral("CREATE EXCEPTION E_MOVE 'deplacement refuse'"));
    // The trigger raises E_MOVE, carrying the text the message is checked for, on an update of a
    // row whose old NUM is 3917.
    exec(QStringLiteral("CREATE TRIGGER T_MOVE FOR FDET_C_COMP BEFORE UPDATE AS BEGIN IF (OLD.NUM = 3917) THEN "
                        "EXCEPTION E_MOVE; END"));
    ASSERT_TRUE(DM->CommitWork());
    // The committed lines before the move, compared with those after the failure.
    const QStringList before = numbering();
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("2")));
    window->btnDecal_Up->click();
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(folder->messages[0].text.contains(QStringLiteral("deplacement refuse")));
    // Both the committed lines and the grid keep their state from before the move.
    EXPECT_EQ(numbering(), before);
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"1:CAFE", "2:SAVON", "3:LAIT", "4:LAIT"}));
}

TEST_F(OrderWindowTest, TheComplementaryWindowKeepsItsOwnOrders)
{
    const int detaineeOrder = addOrder(DetaineeOrders(), ali, quarterB, QStringLiteral("500"));
    auto window = open<TfrmBC_Comp>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("B.C complémentaire - Détenu"));
    // The complementary window has no net label, has a print button and hides the mnBR entry.
    EXPECT_EQ(window->lTot_N, nullptr);
    ASSERT_NE(window->btnPrint, nullptr);
    EXPECT_FALSE(window->menuEntry(QStringLiteral("mnBR"))->isVisible());
    EXPECT_EQ(window->btnNew->toolTip(), QStringLiteral("Nouveau B.C Complémentaire"));
    // The quarters by label.
    EXPECT_EQ(window->cmbQuart->itemText(0), QStringLiteral("QUARTIER A"));

    // A detainee with a detainee order may have a complementary one, checked on his whole
    // balance and without the quarter's ceiling.
    newOrder(*window, QStringLiteral("1001"), QStringLiteral("QUARTIER B"));
    ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    // 9 coffees at 12.50 come to 112.50 and are refused with the message below; the grid
    // afterwards shows that no line was added.
    addLines(*window, QLatin1Char('M'), {{"CAFE", "9"}});
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Ce détenu a dépassé le seuil maximum autorisé !")});
    folder->messages.clear();
    // 4 x 12.50 + 2 x 5 = 60.00, stored on the complementary order, while his detainee order keeps
    // 0.00.
    addLines(*window, QLatin1Char('M'), {{"CAFE", "4"}, {"SAVON", "2"}});
    ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(header(QStringLiteral("FENT_C_COMP"), window->IdFact),
        QStringLiteral("%1:%2:500.00:60.00:0.00").arg(ali).arg(quarterB));
    EXPECT_EQ(header(QStringLiteral("FENT_C"), detaineeOrder),
        QStringLiteral("%1:%2:500.00:0.00:0.00").arg(ali).arg(quarterB));
    EXPECT_EQ(rowsOf(window->grdBC), (QStringList {"1:CAFE", "2:SAVON"}));

    // Its header above the ceiling is saved again without objection.
    exec(QStringLiteral("UPDATE T_QUART SET DEP_MAX=50 WHERE ID_QUART=%1").arg(quarterB));
    ASSERT_TRUE(DM->CommitWork());
    window->btnEdit->click();
    window->btnCancel->click();
    // After Edit and Cancel, the global limit reads the new 50.
    EXPECT_EQ(global::CurrentSpendingLimit, Money::fromUnits(50));
    window->btnEdit->click();
    // Saving the header again, with 60.00 above the 50 ceiling, raises no message.
    window->btnSave->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();

    // A second complementary order for him is refused.
    newOrder(*window, QStringLiteral("1001"), QStringLiteral("QUARTIER A"));
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Ce détenu a déjà un B.C !")});
    EXPECT_EQ(orders(QStringLiteral("FENT_C_COMP")), 1);
}

// A complementary order is charged the net that its line dialog checked against the balance:
// on 100.00, 10 at 10.00 with 2 given back (80.00), then 2 at 10.00 (100.00).
TEST_F(OrderWindowTest, AComplementaryOrderIsChargedWhatItsLinesLeft)
{
    const int rachid = addDetainee(QStringLiteral("1005"), QStringLiteral("رشيد"), QStringLiteral("100"));
    const int sugar = addArticle(QStringLiteral("SUCRE"), QStringLiteral("10"));
    addArticle(QStringLiteral("THE"), QStringLiteral("10"));
    auto window = open<TfrmBC_Comp>();
    newOrder(*window, QStringLiteral("1005"), QStringLiteral("QUARTIER A"));
    // Sugar 10 at 10.00 with 2 given back (100.00, 20.00 returned) and tea 2 at 10.00 (20.00).
    // That gives a total of 120.00, 20.00 returned and a net of 100.00. So the balance shown is
    // 100 - 100 = 0.00.
    addLines(*window, QLatin1Char('M'), {{"SUCRE", "10", "2"}, {"THE", "2"}});
    ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    const QString stored = QStringLiteral("%1:%2:100.00:120.00:20.00").arg(rachid).arg(quarterA);
    EXPECT_EQ(header(QStringLiteral("FENT_C_COMP"), window->IdFact), stored);
    EXPECT_EQ(window->lTot_R->text(), QStringLiteral("20.00"));
    EXPECT_EQ(window->lSolde->text(), QStringLiteral("0.00"));
    // The export, the statement and the workspace charge him that net, nothing beyond his balance.
    EXPECT_EQ(charged(rachid), Money::fromUnits(100));
    // A one-day period on the server's current date, so the statement covers the order just
    // written.
    Period today;
    today.start = today.end = scalar("SELECT CURRENT_DATE FROM RDB$DATABASE").toDate();
    // The statement table is committed only when PrepareStatementTable returns true.
    if (PrepareStatementTable(DM->MAIN_DB))
        DM->MAIN_DB.commit();
    EXPECT_EQ(FillStatement(DM->MAIN_DB, rachid, today).debit, Money::fromUnits(100));
    // Ends the statement's transaction before the lists read.
    DM->MAIN_DB.rollback();
    OrderLists lists(*DM);
    lists.refresh({MM, NoOper, -1});
    ASSERT_EQ(lists.complementary.recordCount(), 1);
    // Expected to be zero: the balance of 100 less the 100 net.
    EXPECT_EQ(lists.complementary.field(QStringLiteral("NEW_SOLDE")).asMoney(), Money());

    // The first line changed with nothing typed: the dialog starts with what it gave back, and
    // OK, on an order at its balance, writes the line as it was.
    ASSERT_TRUE(standOn(window->grdBC, 0, QStringLiteral("1")));
    // The handler also checks that OK closes the dialog rather than refusing it.
    WhenModalShows<TfrmQte>([](TfrmQte& dialog) {
        EXPECT_EQ(dialog.edQte_R->text(), QStringLiteral("2.00"));
        dialog.btnOk->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    window->btnModifLine->click();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    // The line is written back as it was: 10 at 10.00 with 2.00 given back.
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C_COMP"), window->IdFact).first(),
        QStringLiteral("1:%1:10.00:2.00:10.00").arg(sugar));
    EXPECT_EQ(header(QStringLiteral("FENT_C_COMP"), window->IdFact), stored);
}

TEST_F(OrderWindowTest, FindShowsTheOrderOfAPrisonerNumber)
{
    addOrder(DetaineeOrders(), ali, quarterA, QStringLiteral("500"));
    // omar's order is added last, and it is the one the window opens on when given no key.
    const int omarsOrder = addOrder(DetaineeOrders(), omar, quarterA, QStringLiteral("50"));
    auto window = open<TfrmBC>();
    // Each search registers the dialog's handler, checks its caption and defaults (the operation's
    // month and number), types the number and presses OK.
    const auto find = [&](const QString& noEcrou) {
        WhenModalShows<TfrmFindFact>([noEcrou](TfrmFindFact& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Chercher un B.C ..."));
            EXPECT_GE(dialog.width(), CaptionWidth(dialog.windowTitle())) << "the caption shows whole";
            EXPECT_EQ(dialog.cmbMonth->currentText(), QStringLiteral("M A R S"));
            EXPECT_EQ(dialog.cmbNum->currentText(), QStringLiteral("1"));
            QTest::keyClicks(dialog.edNoEcrou, noEcrou);
            dialog.btnOk->click();
        });
        window->btnFind->click();
    };
    // Opened on an order that is not there: the last one.
    EXPECT_EQ(window->IdFact, omarsOrder);
    find(QStringLiteral("1001"));
    EXPECT_TRUE(folder->messages.empty());
    EXPECT_EQ(window->lNoEcrou->text(), QStringLiteral("1001"));
    const int alisOrder = window->IdFact;

    const struct {
        const char* typed;
        const char* why;
    } misses[] = {{"9999", "unknown prisoner number"}, {"1003", "known without an order here"}};
    for (const auto& miss : misses) {
        SCOPED_TRACE(miss.why);
        folder->messages.clear();
        find(QString::fromLatin1(miss.typed));
        EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("N° d'écrou introuvable !")});
        EXPECT_EQ(window->IdFact, alisOrder);
    }
}

TEST_F(OrderWindowTest, TheQuarterButtonOpensTheQuarterEditor)
{
    auto window = open<TfrmBC>();
    pickDetainee(QString()); // cancelled
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(window->EditMode(), QLatin1Char('I'));
    EXPECT_TRUE(window->btnQuart->isEnabled());
    // Adds quarter C while the list is open; once the list closes, the window's combo must include
    // it.
    WhenModalShows<TfrmListTable>([this](TfrmListTable& list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Quartiers"));
        EXPECT_EQ(list.Table.table, QStringLiteral("T_QUART"));
        addQuarter(QStringLiteral("QUARTIER C"), QString(), 3);
        list.reject();
    });
    window->btnQuart->click();
    EXPECT_GE(window->cmbQuart->findText(QStringLiteral("QUARTIER C")), 0);
}

TEST_F(OrderWindowTest, ClosingAsksWhileEditingAndKeepsTheOrderShown)
{
    const int order = addOrder(DetaineeOrders(), ali, quarterA, QStringLiteral("500"));
    auto window = open<TfrmBC>(order);
    window->btnEdit->click();
    // Cancel on the unsaved-changes question keeps the window open; No below closes it without
    // saving.
    folder->answer = mrCancel;
    window->btnClose->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(folder->texts(),
        QStringList {QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                    "Voulez-vous les enregistrer maintenant ?")});
    folder->answer = mrNo;
    window->btnClose->click();
    EXPECT_FALSE(window->isVisible());
    // Closing writes the shown order's key under PARAM, ID_BC in PELMORA.INI in the application
    // folder.
    EXPECT_EQ(platform::IniFile(global::AppDir + "PELMORA.INI")
                  .ReadInteger(QStringLiteral("PARAM"), QStringLiteral("ID_BC"), 0),
        order);
    // Closing also leaves seven rows for the GRDBC grid in T_GRID.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_GRID WHERE GRID_NAME='GRDBC'")).toInt(), 7);

    // An operation without orders writes -1.
    exec(QStringLiteral("DELETE FROM FENT_C"));
    ASSERT_TRUE(DM->CommitWork());
    // Reopens on the deleted key with no orders left.
    window = open<TfrmBC>(order);
    window->btnClose->click();
    EXPECT_EQ(platform::IniFile(global::AppDir + "PELMORA.INI")
                  .ReadInteger(QStringLiteral("PARAM"), QStringLiteral("ID_BC"), 0),
        -1);
}

// Another workstation deletes the order while it is being changed here: nothing is written, the
// operator reads that it no longer exists, and the window shows the orders as they are now.
TEST_F(OrderWindowTest, SavingAnOrderThatAnotherWorkstationDeletedSaysSoAndShowsTheOrdersLeft)
{
    const int kept = addOrder(DetaineeOrders(), omar, quarterB, QStringLiteral("50"));
    const int gone = addOrder(DetaineeOrders(), ali, quarterA, QStringLiteral("500"));
    auto window = open<TfrmBC>(gone);
    ASSERT_EQ(window->IdFact, gone);
    window->btnEdit->click();
    ASSERT_EQ(window->EditMode(), QLatin1Char('E'));
    window->cmbQuart->setCurrentIndex(window->cmbQuart->findText(QStringLiteral("QUARTIER B")));
    // Deletes the order from another connection after the window has loaded it for editing.
    ExecElsewhere(DM->MAIN_DB, QStringLiteral("DELETE FROM FENT_C WHERE ID_FACT=%1").arg(gone));
    folder->messages.clear();
    window->btnSave->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Cet élément n'existe plus : un autre poste l'a supprimé.\r"
                                                          "Les modifications n'ont pas été enregistrées.")});
    EXPECT_EQ(window->EditMode(), QLatin1Char('B'));
    // The window falls back to browse mode on the order that remains.
    EXPECT_EQ(window->IdFact, kept);
    EXPECT_EQ(orders(QStringLiteral("FENT_C")), 1);
}

TEST_F(OrderLinesWindowTest, PrintPreviewsTheOrderShown)
{
    // Sets the establishment status the preview's heading must show.
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
    auto window = open<TfrmBC>(order);
    // Collects each preview opened while it exists.
    PreviewCapture capture;
    window->menuEntry(QStringLiteral("mnPrint"))->trigger();
    ASSERT_EQ(capture.previews.size(), 1u);
    const auto& preview = capture.previews[0];
    ASSERT_EQ(preview.pages.size(), 1u);
    const QStringList& texts = preview.pages[0];
    // Figures of the fixture's order: coffee at 12.50 and 25.00 for its line, a total of 44.00, a
    // net of 44.00 - 12.50 = 31.50, and 500 - 31.50 = 468.50 left.
    for (const char* expected :
        {"ETABLISSEMENT DE REEDUCATION", "Bon de Commande - Détenu", "Mars 2026", "1001", "علي", "QUARTIER A", "SAVON",
            "CAFE", "12.50", "25.00", "Total du Bon", "44.00", "Total Net", "31.50", "Reste", "468.50"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << texts.join(QLatin1Char('|')).toStdString();
    // Lines in the window's order, the designation's.
    EXPECT_LT(texts.indexOf(QStringLiteral("CAFE")), texts.indexOf(QStringLiteral("SAVON")));
}

} // namespace

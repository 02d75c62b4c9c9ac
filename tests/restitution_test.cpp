// The restitution voucher and its grid on a real year database: the quantities given back typed,
// checked and written with the order's restituted total as one unit, each to its own line; the
// voucher opened from the order window and from the canteen workspace.

#include "canteen/OrderLogic.h"
#include "canteen/UBC.h"
#include "canteen/UBC_Comp.h"
#include "canteen/UBR.h"
#include "canteen/UCantine.h"
#include "canteen/UGetDet_R.h"
#include "support/ModalSteps.h"
#include "support/OrderData.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace cantine;

namespace {

// Each test starts from one detainee order in the fixture's operation: 2 of an article at 10 and 3
// at 5, a total of 35 with nothing given back. A second detainee is ready for tests that add
// orders. Questions are answered Yes unless a test changes the answer.
class Restitution : public OperationDataTest
{
protected:
    void SetUp() override
    {
        OperationDataTest::SetUp();
        quarter = addQuarter(QStringLiteral("QUARTIER A"), QStringLiteral("2500"), 1);
        ali = addDetainee(QStringLiteral("1001"), QStringLiteral("علي"), QStringLiteral("500"));
        omar = addDetainee(QStringLiteral("1002"), QStringLiteral("عمر"), QStringLiteral("300"));
        soap = addArticle(QStringLiteral("SAVON"), QStringLiteral("10"));
        milk = addArticle(QStringLiteral("LAIT"), QStringLiteral("5"));
        oil = addArticle(QStringLiteral("HUILE"), QStringLiteral("7.5"));
        order = addOrder(DetaineeOrders(), ali, quarter, QStringLiteral("500"));
        // After the article come the ordered quantity, the quantity given back and the unit price,
        // in the order line() lists them.
        addLineTo(QStringLiteral("FDET_C"), order, 1, soap, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("10"));
        addLineTo(QStringLiteral("FDET_C"), order, 2, milk, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("5"));
        setTotals(order, QStringLiteral("35"), QStringLiteral("0"));
        folder->answer = mrYes;
    }

    // Writes the order's totals straight to FENT_C and commits, outside any voucher.
    void setTotals(int idFact, const QString& total, const QString& totR)
    {
        exec(QStringLiteral("UPDATE FENT_C SET TOTAL=%1, TOT_R=%2 WHERE ID_FACT=%3").arg(total, totR).arg(idFact));
        EXPECT_TRUE(DM->CommitWork());
    }

    // The committed TOT_R of an order, and what remains of the detainee's balance.
    QString committedTotR(int idFact)
    {
        // Rolling back first ends any open transaction on the main connection, so the query reads
        // what is committed now.
        DM->MAIN_DB.rollback();
        return scalar(QStringLiteral("SELECT CAST(TOT_R AS VARCHAR(20)) FROM FENT_C WHERE ID_FACT=%1").arg(idFact))
            .toString();
    }
    Money remaining(int idFact)
    {
        DM->MAIN_DB.rollback();
        // With TOTAL fixed, every unit given back raises this by one, so giving back the fixture's
        // whole 35 lifts it by 35.
        return db::Field(scalar(QStringLiteral("SELECT MT_SOLDE - TOTAL + TOT_R FROM FENT_C WHERE ID_FACT=%1")
                                    .arg(idFact)))
            .asMoney();
    }
    QString line(int num, int idArt, const char* qte, const char* qteR, const char* price)
    {
        // Builds a line in the colon-separated form committedLinesOf returns: number, article,
        // ordered, given back, price.
        return QStringLiteral("%1:%2:%3:%4:%5").arg(num).arg(idArt).arg(
            QString::fromLatin1(qte), QString::fromLatin1(qteR), QString::fromLatin1(price));
    }

    std::unique_ptr<TfrmBR> openVoucher(int idFact, int noOper = NoOper)
    {
        auto voucher = std::make_unique<TfrmBR>();
        voucher->MM = MM;
        voucher->NoOper = static_cast<std::int8_t>(noOper);
        voucher->IdFact = idFact;
        voucher->show();
        QApplication::setActiveWindow(voucher.get());
        return voucher;
    }

    // "Modifier la ligne" with the steps run in the grid; the grid must be closed by them.
    void inGrid(TfrmBR& voucher, std::function<void(TfrmGetDet_R&)> steps)
    {
        // The handler is set before the click because the click opens the grid modally and returns
        // only once the grid closes.
        WhenModalShows<TfrmGetDet_R>(std::move(steps));
        voucher.btnModifLine->click();
    }

    static QStringList column(const QTableWidget* grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->item(row, column)->text();
        return texts;
    }

    int quarter = 0, ali = 0, omar = 0;
    int soap = 0, milk = 0, oil = 0;
    int order = 0;
};

TEST_F(Restitution, AllGivenBackThenResetEachWritesTheLinesWithTheTotal)
{
    const Money before = remaining(order);
    auto voucher = openVoucher(order);
    EXPECT_EQ(voucher->lNoEcrou->text(), QStringLiteral("1001"));
    EXPECT_EQ(voucher->lDet->text(), QStringLiteral("علي"));
    EXPECT_EQ(voucher->statusText(3), QStringLiteral("2 Articles"));

    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        EXPECT_EQ(grid.lNoEcrou->text(), QStringLiteral("1001"));
        // Column 4 holds the ordered quantities and column 5 the quantities given back, which
        // "restore all" copies from column 4.
        EXPECT_EQ(column(grid.grdRendu, 4), (QStringList {"2", "3"}));
        grid.btnRestAll->click();
        EXPECT_EQ(column(grid.grdRendu, 5), (QStringList {"2", "3"}));
        grid.btnOk->click();
    });
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "2.00", "10.00"), line(2, milk, "3.00", "3.00", "5.00")}));
    // 2 × 10 + 3 × 5 = 35, written in the same unit as the lines.
    EXPECT_EQ(committedTotR(order), QStringLiteral("35.00"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("35.00"));
    EXPECT_EQ(remaining(order) - before, Money::fromUnits(35));

    // Answering No to the question leaves the column as it is.
    inGrid(*voucher, [this](TfrmGetDet_R& grid) {
        folder->answer = mrNo;
        grid.btnRAZ->click();
        EXPECT_EQ(column(grid.grdRendu, 5), (QStringList {"2", "3"}));
        folder->answer = mrYes;
        grid.btnRAZ->click();
        EXPECT_EQ(column(grid.grdRendu, 5), (QStringList {"0", "0"}));
        grid.btnOk->click();
    });
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "0.00", "10.00"), line(2, milk, "3.00", "0.00", "5.00")}));
    EXPECT_EQ(committedTotR(order), QStringLiteral("0.00"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("0.00"));
}

TEST_F(Restitution, TheGridRefusesAQuantityItCannotAcceptAndWritesNothing)
{
    // A third line, 4 ordered and 1 given back at 7.5, makes the total 20 + 15 + 30 = 65 and the
    // amount given back 7.5.
    addLineTo(QStringLiteral("FDET_C"), order, 3, oil, QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("7.5"));
    setTotals(order, QStringLiteral("65"), QStringLiteral("7.5"));
    const QStringList lines = committedLinesOf(QStringLiteral("FDET_C"), order);
    struct Case
    {
        QStringList typed; // the three cells of "Qté Restituée"
        const char* message;
        int row; // where the cursor goes
    };
    // Row 1 is the line ordered 3, so typing 4 there passes the ordered quantity; 1e2 counts as
    // non-numeric, and an empty cell keeps its line's quantity. Each case is refused with one
    // message, the cursor goes to the faulty row's quantity, and TOT_R stays 7.50.
    const Case cases[] = {
        {{"", "4", ""}, "La quantité restituée est supérieure à la quantité commandée !", 1},
        {{"", "-1", ""}, "La quantité restituée doit être supérieure ou égale à 0 !", 1},
        {{"1", "", "abc"}, "Quantité restituée non numérique !", 2},
        {{"1e2", "", ""}, "Quantité restituée non numérique !", 0},
        // The first fault stops the check.
        {{"abc", "4", "-1"}, "Quantité restituée non numérique !", 0},
    };
    auto voucher = openVoucher(order);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join(QLatin1Char('|')).toStdString());
        folder->messages.clear();
        inGrid(*voucher, [&c](TfrmGetDet_R& grid) {
            for (int row = 0; row < 3; ++row)
                grid.grdRendu->item(row, TfrmGetDet_R::ReturnedColumn)->setText(c.typed[row]);
            grid.btnOk->click();
            EXPECT_TRUE(grid.isVisible());
            EXPECT_EQ(grid.grdRendu->currentRow(), c.row);
            EXPECT_EQ(grid.grdRendu->currentColumn(), TfrmGetDet_R::ReturnedColumn);
            // Closing with reject drops the typed quantities before the next case.
            grid.reject();
        });
        EXPECT_EQ(folder->texts(), QStringList {QString::fromUtf8(c.message)});
        EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order), lines);
        EXPECT_EQ(committedTotR(order), QStringLiteral("7.50"));
    }

    // An emptied cell keeps its line's quantity; what is typed is trimmed.
    folder->messages.clear();
    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        grid.grdRendu->item(0, TfrmGetDet_R::ReturnedColumn)->setText(QStringLiteral(" 1 "));
        grid.grdRendu->item(2, TfrmGetDet_R::ReturnedColumn)->setText(QStringLiteral("  "));
        grid.btnOk->click();
    });
    EXPECT_TRUE(folder->messages.empty());
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "1.00", "10.00"), line(2, milk, "3.00", "0.00", "5.00"),
            line(3, oil, "4.00", "1.00", "7.50")}));
    // Row 0's " 1 " gives 1, row 2's blank keeps its 1 and row 1 keeps 0: 1 × 10 + 0 × 5 + 1 × 7.5
    // = 17.50.
    EXPECT_EQ(committedTotR(order), QStringLiteral("17.50"));
}

TEST_F(Restitution, EachRowIsWrittenToTheLineItWasReadFrom)
{
    // The same article on two lines whose numbers have a gap: the second row is line 3.
    const int other = addOrder(DetaineeOrders(), omar, quarter, QStringLiteral("300"));
    addLineTo(QStringLiteral("FDET_C"), other, 1, soap, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("10"));
    addLineTo(QStringLiteral("FDET_C"), other, 3, soap, QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("10"));
    auto voucher = openVoucher(other);
    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        // Column 0 shows each row's own line number, 1 and 3, not its position.
        EXPECT_EQ(column(grid.grdRendu, 0), (QStringList {"1", "3"}));
        // Typed as the operator types: the cursor stands on the quantity of the first row.
        QTest::keyClicks(grid.grdRendu, QStringLiteral("1"));
        grid.grdRendu->setCurrentCell(1, 0); // a click elsewhere in the row lands on its quantity
        EXPECT_EQ(grid.grdRendu->currentColumn(), TfrmGetDet_R::ReturnedColumn);
        QTest::keyClicks(grid.grdRendu, QStringLiteral("5"));
        grid.btnOk->click();
    });
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), other),
        (QStringList {line(1, soap, "2.00", "1.00", "10.00"), line(3, soap, "5.00", "5.00", "10.00")}));
    // 1 × 10 + 5 × 10 = 60.
    EXPECT_EQ(committedTotR(other), QStringLiteral("60.00"));
}

TEST_F(Restitution, EscapeWritesNothing)
{
    setTotals(order, QStringLiteral("35"), QStringLiteral("0"));
    auto voucher = openVoucher(order);
    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        grid.btnRestAll->click();
        // Escape closes the grid as a cancel, so the quantities "restore all" filled in are never
        // written.
        QTest::keyClick(&grid, Qt::Key_Escape);
    });
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "0.00", "10.00"), line(2, milk, "3.00", "0.00", "5.00")}));
    EXPECT_EQ(committedTotR(order), QStringLiteral("0.00"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("0.00"));
}

TEST_F(Restitution, ResettingALineLowersTheTotalByItsAmount)
{
    addLineTo(QStringLiteral("FDET_C"), order, 3, oil, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("7.5"));
    addLineTo(QStringLiteral("FDET_C"), order, 4, milk, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"));
    setTotals(order, QStringLiteral("70"), QStringLiteral("20"));
    auto voucher = openVoucher(order);
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("20.00"));
    voucher->grdBC->setCurrentIndex(voucher->grdBC->model()->index(2, 0)); // line 3
    // Ctrl+Delete resets the current line's quantity given back, lowering TOT_R by its 15 to 5.
    QTest::keyClick(voucher->grdBC, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(committedTotR(order), QStringLiteral("5.00"));
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order)[2], line(3, oil, "4.00", "0.00", "7.50"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("5.00"));
    // The cursor stays on the row that was reset.
    EXPECT_EQ(voucher->grdBC->currentIndex().row(), 2);
}

// Less given back is more spent: the order's net total as it will be stored must stay within the
// detainee's balance and his quarter's ceiling, on either way of lowering a quantity given back.
TEST_F(Restitution, LessGivenBackIsTestedAgainstTheBalanceAndTheCeiling)
{
    // This quarter's ceiling of 26.22 is one cent under the order's net once its first line is
    // given back down to 0.
    const int tight = addQuarter(QStringLiteral("QUARTIER B"), QStringLiteral("26.22"), 2);
    const int tea = addArticle(QStringLiteral("THE"), QStringLiteral("1.25"));
    const int coffee = addArticle(QStringLiteral("CAFE"), QStringLiteral("1.25"));
    const QString noMoney = QStringLiteral("Provision insuffisante !");
    const QString ceiling = QStringLiteral("Ce détenu a dépassé le seuil maximum autorisé !");
    enum class Way { Reset, Grid };
    struct Case
    {
        const char* balance;
        int quarter;
        Way way;
        int row;           // the grid's row typed
        const char* typed; // what is typed there
        QString message;   // none: written
        const char* totals;
    };
    // 19.99 at 1.25 (24.98) with 1 given back (1.25), and 1 at 1.25: stored 26.23 and 1.25, a net
    // of 24.98. Giving the first line's back to 0 makes the net 26.23.
    const Case cases[] = {
        {"25", quarter, Way::Reset, 0, "0", noMoney, "26.23:1.25"},
        {"25", quarter, Way::Grid, 0, "0", noMoney, "26.23:1.25"},
        {"500", tight, Way::Reset, 0, "0", ceiling, "26.23:1.25"},
        {"500", tight, Way::Grid, 0, "0", ceiling, "26.23:1.25"},
        {"26.23", quarter, Way::Reset, 0, "0", {}, "26.23:0.00"},
        {"26.23", quarter, Way::Grid, 0, "0", {}, "26.23:0.00"},
        {"26.23", quarter, Way::Grid, 0, "0.5", {}, "26.23:0.62"},
        // More given back on an order already above the balance only lowers what is spent.
        {"20", quarter, Way::Grid, 1, "1", {}, "26.23:2.50"},
    };
    int prisoner = 2000;
    // A balance of 25 is under the 26.23 net and is refused for money; the tight quarter refuses
    // with its ceiling message; a balance of exactly 26.23 passes. Typing 0.5 gives 0.5 × 1.25 =
    // 0.625, cut to 0.62, for a net of 25.61. In the last case the net falls from 24.98 to 23.73,
    // still above 20 but lower.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << (c.way == Way::Reset ? " reset " : " grid ") << c.typed);
        const QString balance = QString::fromLatin1(c.balance);
        // The case's balance goes to both the new detainee and the order, and each case's detainee
        // number is the next from 2001 on.
        const int id = addOrder(DetaineeOrders(),
            addDetainee(QString::number(++prisoner), QStringLiteral("سعيد"), balance), c.quarter, balance);
        addLineTo(QStringLiteral("FDET_C"), id, 1, tea, QStringLiteral("19.99"), QStringLiteral("1"),
            QStringLiteral("1.25"));
        addLineTo(QStringLiteral("FDET_C"), id, 2, coffee, QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("1.25"));
        setTotals(id, QStringLiteral("26.23"), QStringLiteral("1.25"));
        const QStringList lines = committedLinesOf(QStringLiteral("FDET_C"), id);
        folder->messages.clear();

        auto voucher = openVoucher(id);
        if (c.way == Way::Reset) {
            // On the reset way, the voucher's delete button sets the chosen row's quantity given
            // back to 0.
            voucher->grdBC->setCurrentIndex(voucher->grdBC->model()->index(c.row, 0));
            voucher->btnDelLine->click();
        } else {
            inGrid(*voucher, [&c](TfrmGetDet_R& grid) {
                grid.grdRendu->item(c.row, TfrmGetDet_R::ReturnedColumn)->setText(QString::fromLatin1(c.typed));
                grid.btnOk->click();
                // Refused, the grid stays with what was typed, to be changed or dropped.
                EXPECT_EQ(grid.isVisible(), !c.message.isEmpty());
                EXPECT_EQ(grid.grdRendu->item(c.row, TfrmGetDet_R::ReturnedColumn)->text(),
                    QString::fromLatin1(c.typed));
                if (grid.isVisible())
                    grid.reject();
            });
        }
        // A refused case shows exactly its one message, and an accepted one shows none.
        EXPECT_EQ(folder->texts(), c.message.isEmpty() ? QStringList() : QStringList {c.message});
        const QString totals = QString::fromLatin1(c.totals);
        EXPECT_EQ(committedTotalsOf(QStringLiteral("FENT_C"), id), totals);
        // The voucher's total shows the TOT_R part, after the colon.
        EXPECT_EQ(voucher->lTotal->text(), totals.section(QLatin1Char(':'), 1));
        if (!c.message.isEmpty()) {
            // A refusal leaves the lines exactly as they were committed.
            EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), id), lines);
        }
        voucher->reject();
    }
}

TEST_F(Restitution, AFailedTotalLeavesTheLinesAsTheyWere)
{
    exec(QStringLiteral("CREATE EXCEPTION E_TOT_R 'total refuse'"));
    // The trigger refuses any update that changes TOT_R, so the write fails on the total; because
    // lines and total form one unit, the lines stay unwritten too.
    exec(QStringLiteral("CREATE TRIGGER T_TOT_R FOR FENT_C BEFORE UPDATE AS BEGIN IF (NEW.TOT_R <> OLD.TOT_R) THEN "
                        "EXCEPTION E_TOT_R; END"));
    ASSERT_TRUE(DM->CommitWork());
    auto voucher = openVoucher(order);
    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        grid.btnRestAll->click();
        grid.btnOk->click();
        EXPECT_TRUE(grid.isVisible()); // what was typed stays, to be validated again or dropped
        grid.reject();
    });
    ASSERT_FALSE(folder->messages.empty());
    // The last message carries the database exception's text.
    EXPECT_TRUE(folder->texts().last().contains(QStringLiteral("total refuse")));
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "0.00", "10.00"), line(2, milk, "3.00", "0.00", "5.00")}));
    EXPECT_EQ(committedTotR(order), QStringLiteral("0.00"));
}

// 1.25 of 0.99 given back is 1.23 (1.2375 cut) in the voucher's lines, its total and TOT_R.
TEST_F(Restitution, TheVoucherShowsAndStoresTheCutAmounts)
{
    const int sugar = addArticle(QStringLiteral("SUCRE"), QStringLiteral("0.99"));
    addLineTo(QStringLiteral("FDET_C"), order, 3, sugar, QStringLiteral("2"), QStringLiteral("0"),
        QStringLiteral("0.99"));
    auto voucher = openVoucher(order);
    inGrid(*voucher, [](TfrmGetDet_R& grid) {
        grid.grdRendu->item(2, TfrmGetDet_R::ReturnedColumn)->setText(QStringLiteral("1.25"));
        grid.btnOk->click();
    });
    // Column 5 of the voucher's grid is the line's amount given back, cut like the total.
    EXPECT_EQ(voucher->grdBC->model()->index(2, 5).data().toString(), QStringLiteral("1.23"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("1.23"));
    EXPECT_EQ(committedTotR(order), QStringLiteral("1.23"));
}

// Two workstations on one order's restitution, each with its own connection: what one gives
// back is never written over by the other.
class RestitutionRace : public Restitution, public ::testing::WithParamInterface<test::Engine>
{
protected:
    // The engine comes from the test parameter and is set in the constructor, before SetUp runs.
    RestitutionRace() { engine = GetParam(); }

    // The other workstation's voucher gives back that quantity of a line and validates.
    void giveBackElsewhere(int num, int idArt, const char* ordered, const char* before, const char* price,
        const char* quantity)
    {
        // A separate TDM with its own MAIN_DB connection plays the other workstation.
        TDM elsewhere;
        ASSERT_TRUE(elsewhere.MAIN_DB.connected());
        // The row as that workstation read it before its change, passed to WriteReturned together
        // with the new quantity.
        ReturnRow read;
        read.num = num;
        read.idArt = idArt;
        read.ordered = *Money::parse(QString::fromLatin1(ordered));
        read.returned = *Money::parse(QString::fromLatin1(before));
        read.unitPrice = *Money::parse(QString::fromLatin1(price));
        ASSERT_EQ(WriteReturned(
                      elsewhere.MAIN_DB, order, {ReturnedQuantity {read, *Money::parse(QString::fromLatin1(quantity))}}),
            LineRefusal::None);
        // Committed at once, so the voucher's own later write meets the change.
        elsewhere.MAIN_DB.commit();
    }
};

TEST_P(RestitutionRace, EachWritesOnlyTheLinesItChangedAndNeverOverAnothersChange)
{
    addLineTo(QStringLiteral("FDET_C"), order, 3, oil, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("7.5"));
    auto voucher = openVoucher(order);

    // Here line 1 gets 2 while line 3 got 3 elsewhere after the grid was read: both stay.
    inGrid(*voucher, [this](TfrmGetDet_R& grid) {
        giveBackElsewhere(3, oil, "3", "0", "7.5", "3");
        grid.grdRendu->item(0, TfrmGetDet_R::ReturnedColumn)->setText(QStringLiteral("2"));
        grid.btnOk->click();
        EXPECT_FALSE(grid.isVisible());
    });
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order),
        (QStringList {line(1, soap, "2.00", "2.00", "10.00"), line(2, milk, "3.00", "0.00", "5.00"),
            line(3, oil, "3.00", "3.00", "7.50")}));
    EXPECT_EQ(committedTotR(order), QStringLiteral("42.50"));
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("42.50"));

    // Both changed line 2: the second to validate is refused and shown the line as it is now.
    inGrid(*voucher, [this](TfrmGetDet_R& grid) {
        giveBackElsewhere(2, milk, "3", "0", "5", "1");
        grid.grdRendu->item(1, TfrmGetDet_R::ReturnedColumn)->setText(QStringLiteral("3"));
        grid.btnOk->click();
        EXPECT_EQ(folder->texts(), QStringList {ChangedMeanwhile});
        EXPECT_TRUE(grid.isVisible());
        EXPECT_EQ(column(grid.grdRendu, TfrmGetDet_R::ReturnedColumn), (QStringList {"2", "1", "3"}));
        grid.reject();
    });
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order)[1], line(2, milk, "3.00", "1.00", "5.00"));
    EXPECT_EQ(committedTotR(order), QStringLiteral("47.50"));

    // "Supprimer une ligne" on a line changed elsewhere since the voucher showed it: refused too.
    folder->messages.clear();
    voucher->grdBC->setCurrentIndex(voucher->grdBC->model()->index(0, 0));
    giveBackElsewhere(1, soap, "2", "2", "10", "1");
    voucher->btnDelLine->click();
    EXPECT_EQ(folder->texts(), QStringList {ChangedMeanwhile});
    EXPECT_EQ(committedLinesOf(QStringLiteral("FDET_C"), order)[0], line(1, soap, "2.00", "1.00", "10.00"));
    // Though the delete is refused, the voucher shows the committed total as it now stands.
    EXPECT_EQ(voucher->lTotal->text(), QStringLiteral("37.50"));
}

// Each race test runs once per database engine, named after that engine.
INSTANTIATE_TEST_SUITE_P(Engines, RestitutionRace, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
    [](const auto& info) { return std::string(test::engineName(info.param)); });

TEST_F(Restitution, TheVoucherBrowsesTheOperationsOrders)
{
    // Ali (1001) and Omar (1002); the second order has no lines.
    const int second = addOrder(DetaineeOrders(), omar, quarter, QStringLiteral("300"));
    // An order that no longer exists: the operation's last order.
    auto voucher = openVoucher(-5);
    EXPECT_EQ(voucher->IdFact, second);
    EXPECT_EQ(voucher->lMonth->text(), QStringLiteral("Mars"));
    EXPECT_EQ(voucher->statusText(3), QStringLiteral("0 Articles"));
    // With no lines, neither modifying nor deleting a line is offered.
    EXPECT_FALSE(voucher->btnModifLine->isEnabled());
    EXPECT_FALSE(voucher->menuEntry(QStringLiteral("mnDelLine"))->isEnabled());
    voucher->btnNext->click(); // already the last
    EXPECT_EQ(voucher->IdFact, second);
    voucher->btnPrior->click();
    EXPECT_EQ(voucher->IdFact, order);
    EXPECT_TRUE(voucher->btnDelLine->isEnabled());
    voucher->btnPrior->click(); // already the first
    EXPECT_EQ(voucher->IdFact, order);
    voucher->reject();

    // An operation without orders.
    auto empty = openVoucher(order, 2);
    // Opened on operation 2, which has no orders, the voucher holds id -1 and shows a zero total.
    EXPECT_EQ(empty->IdFact, -1);
    EXPECT_EQ(empty->lTotal->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(empty->btnModifLine->isEnabled());
}

TEST_F(Restitution, TheOrderWindowOpensTheVoucherOnItsOrderAndShowsItsNewTotals)
{
    addLineTo(QStringLiteral("FDET_C"), order, 3, oil, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("7.5"));
    setTotals(order, QStringLiteral("65"), QStringLiteral("15"));
    TfrmBC window;
    window.IdFact = order;
    window.MM = MM;
    window.NoOper = NoOper;
    window.show();
    EXPECT_EQ(window.lTot_R->text(), QStringLiteral("15.00"));
    ASSERT_TRUE(window.btnEditBR->isEnabled());
    WhenModalShows<TfrmBR>([this](TfrmBR& voucher) {
        EXPECT_EQ(voucher.IdFact, order);
        voucher.grdBC->setCurrentIndex(voucher.grdBC->model()->index(2, 0));
        voucher.btnDelLine->click();
        voucher.reject();
    });
    // The window opens the voucher modally on its own order and rereads its totals once it closes.
    window.btnEditBR->click();
    EXPECT_EQ(window.lTot_R->text(), QStringLiteral("0.00"));
    // 435 is 500 less the 65 ordered, now that nothing is given back.
    EXPECT_EQ(window.lSolde->text(), QStringLiteral("435.00"));
    window.reject();

    // Complementary orders have no voucher.
    const int complementary = addOrder(ComplementaryOrders(), ali, quarter, QStringLiteral("500"));
    addLineTo(QStringLiteral("FDET_C_COMP"), complementary, 1, soap, QStringLiteral("1"), QStringLiteral("0"),
        QStringLiteral("10"));
    TfrmBC_Comp other;
    other.IdFact = complementary;
    other.MM = MM;
    other.NoOper = NoOper;
    other.show();
    EXPECT_FALSE(other.btnEditBR->isEnabled());
    EXPECT_FALSE(other.menuEntry(QStringLiteral("mnBR"))->isVisible());
    other.reject();
}

TEST_F(Restitution, TheWorkspaceOpensTheVoucherOnTheListedOrder)
{
    const int second = addOrder(DetaineeOrders(), omar, quarter, QStringLiteral("300"));
    addLineTo(QStringLiteral("FDET_C"), second, 1, milk, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("5"));
    TfrmCantine workspace;
    workspace.show();
    // Selecting the operation's node fills the order list the command acts on.
    ASSERT_TRUE(workspace.selectNode(NodeIndex(OperationCounts::Read(DM->MAIN_DB), TreeNode {MM, NoOper})));
    QAction* edit = workspace.command(QStringLiteral("mnEditBR"));
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_TRUE(workspace.btnEditBR->isEnabled());
    // Row 1 of the list is the second detainee's order.
    workspace.grdListBC_Det->setCurrentIndex(workspace.grdListBC_Det->model()->index(1, 0)); // Omar's
    WhenModalShows<TfrmBR>([&](TfrmBR& voucher) {
        EXPECT_EQ(voucher.IdFact, second);
        WhenModalShows<TfrmGetDet_R>([](TfrmGetDet_R& grid) {
            grid.btnRestAll->click();
            grid.btnOk->click();
        });
        voucher.btnModifLine->click();
        voucher.reject();
    });
    workspace.btnEditBR->click();
    // The list shows the new total and stands on the order still.
    const QModelIndex current = workspace.grdListBC_Det->currentIndex();
    EXPECT_EQ(current.row(), 1);
    const db::Query& listed = workspace.lists().detainee;
    // The list has reread TOT_R: the second order's 2 at 5, all given back, make 10.
    EXPECT_EQ(db::Field(listed.value(1, listed.fieldIndex(QStringLiteral("TOT_R")))).asMoney(), Money::fromUnits(10));

    // The operation's orders deleted meanwhile: nothing to open.
    exec(QStringLiteral("DELETE FROM FENT_C"));
    ASSERT_TRUE(DM->CommitWork());
    const OperationCounts counts = OperationCounts::Read(DM->MAIN_DB);
    // Selecting another node and then the operation again rereads its now empty list.
    workspace.selectNode(NodeIndex(counts, TreeNode {MM, -1}));
    workspace.selectNode(NodeIndex(counts, TreeNode {MM, NoOper}));
    folder->messages.clear();
    // With no order listed, the command shows just this message.
    edit->trigger();
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Aucun bon de commande à restituer !")});
    workspace.reject();
}

} // namespace

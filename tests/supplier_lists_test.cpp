// The three lists of supplier orders on one fixture: their columns and statements, the month
// and family names, the net amount, an order without snapshot, the order by number, the search,
// "Annuler le filtre", the title clicks, opening an order and a supplier, and the printout.

#include "purchasing/UBC_Comp_G.h"
#include "purchasing/UBC_G.h"
#include "purchasing/UListBC_G.h"
#include "refdata/UFour.h"

#include "support/PreviewCapture.h"
#include "support/Questions.h"
#include "support/SupplierOrderData.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the steps on the next modal window, once it is up; the steps must close it. Gives up
// after about five seconds.
void WhenModalShows(std::function<void(QWidget&)> steps, int tries = 500)
{
    // Polls through a 10 ms single-shot timer, so the call that opens the modal window must come
    // after this one is scheduled; each retry moves the steps into a new timer with one try fewer,
    // and 500 tries of 10 ms make the limit.
    QTimer::singleShot(10, [steps = std::move(steps), tries]() mutable {
        // A modal widget can be active before it is shown, so the steps wait until it is also
        // visible.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            steps(*modal);
        else if (tries > 0)
            WhenModalShows(std::move(steps), tries - 1);
        else
            ADD_FAILURE() << "no modal window showed";
    });
}

// Adds to the shared supplier-order data three global orders, one complementary order and two
// supplier snapshots, all committed before each test.
class SupplierOrderLists : public SupplierOrderData
{
protected:
    void SetUp() override
    {
        // The base runs first because it creates the suppliers s1 and s2 and the families f1 and
        // f2 that the rows below refer to.
        SupplierOrderData::SetUp();
        // The list shows this year in the third status field, "2026".
        global::ExerciseYear = 2026;
        // The list shows this login in the first status field.
        global::CurrentLogin = "MANAGER";
        // Global orders: 0010 has no snapshot for its operation; 0002's snapshot carries the
        // supplier's name of that time.
        exec(QString("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, NO_FACT, DFACT, ID_FOUR, MT_G, MT_R, ID_FAM) VALUES "
                     "(901, 3, 2, '0009', '2026-03-10', %1, 100.50, 10.25, %2)")
                 .arg(s1)
                 .arg(f1));
        // No FFR_BC row has supplier s2 with month 4 and operation 1, so the join leaves this
        // order's supplier name empty.
        exec(QString("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, NO_FACT, DFACT, ID_FOUR, MT_G, MT_R, ID_FAM) VALUES "
                     "(902, 4, 1, '0010', '2026-04-02', %1, 1234.50, 0, %2)")
                 .arg(s2)
                 .arg(f2));
        // Its given-back amount equals its total, so its net is 20 - 20 = 0.00.
        exec(QString("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, NO_FACT, DFACT, ID_FOUR, MT_G, MT_R, ID_FAM) VALUES "
                     "(903, 12, 5, '0002', '2026-12-01', %1, 20, 20, %2)")
                 .arg(s1)
                 .arg(f1));
        // Net 55.00 - 5.50 = 49.50; it joins the same snapshot as order 901 because the supplier,
        // month and operation match.
        exec(QString("INSERT INTO FENT_C_COMP_G (ID_FACT, MM, NO_OPER, NO_FACT, DFACT, ID_FOUR, MT_G, MT_R) VALUES "
                     "(951, 3, 2, '0001', '2026-03-11', %1, 55.00, 5.50)")
                 .arg(s1));
        // Matches orders 901 and 951 on ID_FOUR, MM and NO_OPER.
        exec(QString("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM, ADR, ID_WIL) VALUES (%1, 3, 2, 'EPICERIE CENTRALE', "
                     "'12 RUE DES ORANGERS', 16)")
                 .arg(s1));
        // Same supplier as the first snapshot but another operation, so only order 903 takes this
        // name.
        exec(QString("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM, ADR, ID_WIL) VALUES (%1, 12, 5, 'EPICERIE DU PORT', "
                     "'1 QUAI', 16)")
                 .arg(s1));
        // ASSERT in SetUp stops the test when the commit fails, so no test runs on rows that are
        // still pending.
        ASSERT_TRUE(DM->CommitWork());
    }

    // Reads each column's horizontal header text in model order, which is the order the grid
    // shows.
    static QStringList titles(const TListBase& list)
    {
        QStringList shown;
        const QAbstractItemModel* m = list.grid()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            shown << m->headerData(c, Qt::Horizontal).toString();
        return shown;
    }
    // Reads the display text of every row of one column, so the checks see the list's formatting,
    // such as "1 234.50", and not the stored value.
    static QStringList column(const TListBase& list, int column)
    {
        QStringList shown;
        const QAbstractItemModel* m = list.grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            shown << m->index(row, column).data().toString();
        return shown;
    }
    // Makes row `row`, column 0, current; the row must exist, or the model returns an invalid
    // index.
    static void standOn(TListBase& list, int row)
    {
        list.grid()->setCurrentIndex(list.grid()->model()->index(row, 0));
    }
};

TEST_F(SupplierOrderLists, TheThreeListsColumnsRowsAndStatements)
{
    TfrmListBC_G global;
    global.show();
    EXPECT_EQ(global.windowTitle(), "Listing des B.C - Global");
    // Compared character for character, the runs of spaces included; the rows come ordered by
    // NO_FACT descending.
    EXPECT_EQ(global.statement(),
              "SELECT ID_FACT, A.MM, A.NO_OPER, NO_FACT, DFACT,        A.ID_FOUR, MT_G, MT_R, NOM, ID_FAM,        "
              "(MT_G - MT_R) AS MT_N FROM FENT_CG A LEFT JOIN FFR_BC B ON (A.ID_FOUR=B.ID_FOUR) AND    (A.MM=B.MM) AND    "
              "(A.NO_OPER=B.NO_OPER) ORDER BY NO_FACT DESC");
    EXPECT_EQ(titles(global), QStringList({"Mois", "Cantine", "No B.C", "Date", "Fournisseur", "Famille", "Total Global ",
                                           "Total Rendu ", "Total Net "}));
    // Under NO_FACT DESC the rows are 0010, 0009, 0002, so their months 4, 3 and 12 show as names.
    EXPECT_EQ(column(global, 0), QStringList({"Avril", "Mars", "Décembre"}));
    EXPECT_EQ(column(global, 1), QStringList({"1", "2", "5"}));
    EXPECT_EQ(column(global, 2), QStringList({"0010", "0009", "0002"}));
    EXPECT_EQ(column(global, 3), QStringList({"02/04/2026", "10/03/2026", "01/12/2026"}));
    // The first row is order 0010, whose operation has no snapshot; the LEFT JOIN keeps the row
    // with no name.
    EXPECT_EQ(column(global, 4), QStringList({"", "EPICERIE CENTRALE", "EPICERIE DU PORT"}));
    EXPECT_EQ(column(global, 5), QStringList({"PAIN", "ALIMENTATION", "ALIMENTATION"}));
    // Thousands are grouped with a space and every amount has two decimals, 20 showing as "20.00".
    EXPECT_EQ(column(global, 6), QStringList({"1 234.50", "100.50", "20.00"}));
    // Total Net is MT_G - MT_R: 100.50 - 10.25 = 90.25 and 20 - 20 = 0.00.
    EXPECT_EQ(column(global, 8), QStringList({"1 234.50", "90.25", "0.00"}));
    // The status bar: the login, the count only once the filter is cancelled, the year.
    EXPECT_EQ(global.statusText(0), "MANAGER");
    EXPECT_EQ(global.statusText(1), "");
    EXPECT_EQ(global.statusText(2), "2026");

    TfrmListBC_Comp_G complementary;
    complementary.show();
    EXPECT_EQ(complementary.windowTitle(), "Listing des B.C Complémentaires - Global");
    EXPECT_EQ(titles(complementary), QStringList({"Mois", "Cantine", "No B.C", "Date", "Fournisseur", "Total Global ",
                                                  "Total Rendu ", "Total Net "}));
    // Only order 951 is in the complementary table.
    EXPECT_EQ(complementary.rowCount(), 1);
    EXPECT_EQ(column(complementary, 4), QStringList{"EPICERIE CENTRALE"});
    EXPECT_EQ(column(complementary, 7), QStringList{"49.50"});
    // Only the table differs from the global list's source; the rest of the statement is not
    // checked here.
    EXPECT_TRUE(complementary.statement().contains(" FROM FENT_C_COMP_G A LEFT JOIN FFR_BC B "));

    TfrmListBR_G returns;
    returns.show();
    EXPECT_EQ(returns.windowTitle(), "Listing des B.R - Global");
    // The same table and join as the global list, without ID_FAM.
    EXPECT_EQ(returns.statement(),
              "SELECT ID_FACT, A.MM, A.NO_OPER, NO_FACT, DFACT,        A.ID_FOUR, MT_G, MT_R, NOM,        "
              "(MT_G - MT_R) AS MT_N FROM FENT_CG A LEFT JOIN FFR_BC B ON (A.ID_FOUR=B.ID_FOUR) AND    (A.MM=B.MM) AND    "
              "(A.NO_OPER=B.NO_OPER) ORDER BY NO_FACT DESC");
    // Six columns: no Famille, Total Global or Total Net.
    EXPECT_EQ(titles(returns), QStringList({"Mois", "Cantine", "No B.C", "Date", "Fournisseur", "Total Rendu "}));
    // Given-back amounts of 0010, 0009 and 0002 in that order.
    EXPECT_EQ(column(returns, 5), QStringList({"0.00", "10.25", "20.00"}));

    // The menu: the open entry, the supplier, a filter with nothing to filter, the rest.
    QStringList entries;
    // Disabled entries get " (off)" so the enabled state is part of the comparison.
    for (QAction* a : global.findChild<QMenu*>("PopMenu")->actions())
        entries << a->text() + (a->isEnabled() ? "" : " (off)");
    EXPECT_EQ(entries, QStringList({"Mise à jour Facture", "Fournisseur", "Filtrer (off)", "Annuler le filtre", "&Imprimer",
                                    "Fermer"}));
    // The list has neither a delete nor a print button; printing goes through the menu.
    EXPECT_FALSE(global.button("btnDelete"));
    EXPECT_FALSE(global.button("btnPrint"));
    // The supplier column gives the grid's frame and scroll bar their room: no sideways bar, also
    // once the rows need the vertical one.
    for (TListBase* list : std::initializer_list<TListBase*>{&global, &complementary, &returns})
        EXPECT_FALSE(list->grid()->horizontalScrollBar()->isVisible()) << list->windowTitle().toStdString();
    // At 150 pixels high the vertical scroll bar shows, and it must not push the columns past the
    // width.
    global.resize(global.width(), 150);
    // Lets the resize and the scroll bars' new state go through the event loop before they are
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(global.grid()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(global.grid()->horizontalScrollBar()->isVisible());
    // Nothing was reported to the operator during the whole test.
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
}

// The month column is wide enough for every month's name: "Septembre", "Novembre" and
// "Décembre" show whole in the three lists.
TEST_F(SupplierOrderLists, TheMonthColumnShowsTheLongestNamesWhole)
{
    // Adds orders for months 9 and 11 to the global table and 9, 11 and 12 to the complementary
    // one, with the key as their number; the global table already has month 12 in order 903, and
    // the returns list reads the global table.
    for (const auto& [table, id, mm] : {std::tuple{"FENT_CG", 904, 9}, {"FENT_CG", 905, 11}, {"FENT_C_COMP_G", 952, 9},
                                        {"FENT_C_COMP_G", 953, 11}, {"FENT_C_COMP_G", 954, 12}})
        exec(QString("INSERT INTO %1 (ID_FACT, MM, NO_OPER, NO_FACT) VALUES (%2, %3, 1, '%2')")
                 .arg(table)
                 .arg(id)
                 .arg(mm));
    ASSERT_TRUE(DM->CommitWork());
    TfrmListBC_G global;
    TfrmListBC_Comp_G complementary;
    TfrmListBR_G returns;
    for (TListBase* list : std::initializer_list<TListBase*>{&global, &complementary, &returns}) {
        list->show();
        const QStringList months = column(*list, 0);
        for (const char* name : {"Septembre", "Novembre", "Décembre"})
            EXPECT_TRUE(months.contains(name)) << name;
        const QAbstractItemView& view = *list->grid();
        // sizeHintForColumn gives the width the widest month name needs; it must fit the column as
        // set.
        EXPECT_LE(view.sizeHintForColumn(0), list->grid()->columnWidth(0)) << list->windowTitle().toStdString();
    }
}

TEST_F(SupplierOrderLists, SearchMovesTheCursorAndCancellingTheFilterCounts)
{
    TfrmListBC_G list;
    list.show();
    QLineEdit* search = list.searchBox();
    ASSERT_TRUE(search);
    // Each case stands on a row, types a text and checks where the cursor ends; the rows are 0010,
    // 0009, 0002.
    struct Case
    {
        const char* typed;
        int from;
        int row; // where the cursor stands afterwards
    };
    // "00" from row 2 goes to row 0, so the search starts from the top; "7" and "00099" match
    // nothing and leave the cursor where it stood; an empty text goes back to row 0.
    const Case cases[] = {
        {"0009", 0, 1}, {"00", 2, 0}, {"0002", 0, 2}, {"7", 1, 1}, {"00099", 2, 2}, {"", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        standOn(list, c.from);
        search->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(list.grid()->currentIndex().row(), c.row);
        // Typing only moves the cursor; all three rows stay listed.
        EXPECT_EQ(list.rowCount(), 3) << "the search never filters";
        EXPECT_FALSE(search->isReadOnly());
    }

    // Cancelling the filter reloads the rows and only then writes the count in the second status
    // field.
    list.action("actCancelFilter")->trigger();
    EXPECT_EQ(list.statusText(1), "3 B.Cs");
    // The reload keeps the list's own descending order.
    EXPECT_TRUE(list.statement().endsWith(" ORDER BY NO_FACT DESC"));
    // With the table emptied, a second cancel reloads to no row and shows the count 0, not an
    // empty field.
    exec("DELETE FROM FENT_CG");
    ASSERT_TRUE(DM->CommitWork());
    list.action("actCancelFilter")->trigger();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.statusText(1), "0 B.Cs");

    // Esc closes at once, whatever the search box holds.
    search->setText("0009");
    // Escape goes to the grid, not the search box, and closes the list.
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(SupplierOrderLists, TitleClicksSortByTheDataColumnsOnly)
{
    TfrmListBC_G list;
    list.show();
    // Clicks 5 pixels inside a header section's left edge, at half the header's height, so each
    // click lands in the wanted column.
    const auto click = [&list](int column) {
        QHeaderView* header = list.grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const QString unsorted = list.statement();
    // Mois and Famille are not data columns to sort by: the statement does not change.
    click(0); // Mois
    click(5); // Famille
    EXPECT_EQ(list.statement(), unsorted);
    // The first click on a column sorts it ascending.
    click(2);
    EXPECT_TRUE(list.statement().endsWith(" ORDER BY NO_FACT"));
    // Ascending, text order puts 0002 before 0009 before 0010.
    EXPECT_EQ(column(list, 2), QStringList({"0002", "0009", "0010"}));
    // A second click on the same column turns the order to DESCENDING.
    click(2);
    EXPECT_TRUE(list.statement().endsWith(" ORDER BY NO_FACT DESCENDING"));
    // Every data column sorts, the operation number too although both tables have one.
    const std::pair<int, const char*> keys[] = {{1, "NO_OPER"}, {3, "DFACT"}, {4, "NOM"},
                                                {6, "MT_G"},    {7, "MT_R"},  {8, "MT_N"}};
    // Each click on another column starts again with ascending order.
    for (const auto& [c, key] : keys) {
        click(c);
        EXPECT_TRUE(list.statement().endsWith(QString(" ORDER BY ") + key)) << key;
    }
    // Last sorted by MT_N ascending: 0.00, 90.25, 1 234.50.
    EXPECT_EQ(column(list, 8), QStringList({"0.00", "90.25", "1 234.50"}));
    // Operation was sorted earlier, but another column since, so this click sorts it ascending
    // again.
    click(1);
    EXPECT_EQ(column(list, 1), QStringList({"1", "2", "5"}));
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
}

TEST_F(SupplierOrderLists, OpeningAnOrderGoesBackToItOnlyWhenItChanged)
{
    TfrmListBC_G list;
    list.show();
    // Row 1 under NO_FACT DESC is 0009, key 901.
    standOn(list, 1); // 0009
    int shown = 0;
    QString tables;
    // The steps record what the window received and cancel it, which closes the modal loop so the
    // key press returns.
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<TfrmBC_G*>(&modal);
        ASSERT_TRUE(window);
        shown = window->IdFact;
        tables = window->TableEnt + "/" + window->TableDet;
        window->reject();
    });
    // Return on the grid opens the current row's order.
    QTest::keyClick(list.grid(), Qt::Key_Return);
    EXPECT_EQ(shown, 901);
    // The global list's window works on the global header and detail tables.
    EXPECT_EQ(tables, "FENT_CG/FDET_CG");
    // After a cancelled window the cursor stands on the first row, not back on 0009.
    EXPECT_EQ(list.grid()->currentIndex().row(), 0) << "nothing changed: no row is searched for";

    // A change saved in the window brings the list back to the order, with the change.
    standOn(list, 2); // 0002
    WhenModalShows([](QWidget& modal) {
        // The cast assumes the modal is an order window, as the edit button opens one.
        auto& window = static_cast<TSupplierOrderWindow&>(modal);
        window.Edit();
        window.edNoFact->setText("0011");
        // Saves the number 0011 before the window closes, so the list's reload sees it.
        EXPECT_TRUE(window.Save());
        window.reject();
    });
    QTest::mouseClick(list.button("btnEdit"), Qt::LeftButton);
    // 0011 is now the greatest number, so under NO_FACT DESC order 903 comes first.
    EXPECT_EQ(column(list, 2), QStringList({"0011", "0010", "0009"}));
    EXPECT_EQ(list.grid()->currentIndex().row(), 0);
    // The cursor stands on the changed order 903, which is now row 0.
    EXPECT_EQ(list.currentKey(), 903);

    // The restitution list opens the global window, the complementary list its own window.
    TfrmListBR_G returns;
    returns.show();
    // The returns list reads the same table, now 0011, 0010, 0009, so row 1 is order 902.
    standOn(returns, 1);
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<TfrmBC_G*>(&modal);
        ASSERT_TRUE(window);
        shown = window->IdFact;
        window->reject();
    });
    returns.action("actOpen")->trigger();
    EXPECT_EQ(shown, 902);

    TfrmListBC_Comp_G complementary;
    complementary.show();
    WhenModalShows([&](QWidget& modal) {
        auto* window = qobject_cast<TfrmBC_Comp_G*>(&modal);
        ASSERT_TRUE(window);
        shown = window->IdFact;
        tables = window->TableEnt + "/" + window->TableDet;
        window->reject();
    });
    // The centre of the order number cell of the only row.
    const QPoint cell = complementary.grid()->visualRect(complementary.grid()->model()->index(0, 2)).center();
    QTest::mouseClick(complementary.grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(complementary.grid()->viewport(), Qt::LeftButton, {}, cell);
    // The double-click opens order 951 in the complementary window.
    EXPECT_EQ(shown, 951);
    EXPECT_EQ(tables, "FENT_C_COMP_G/FDET_C_COMP_G");
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
}

TEST_F(SupplierOrderLists, AnEmptyListOpensTheOrderWindowOnKeyZero)
{
    exec("DELETE FROM FENT_C_COMP_G");
    ASSERT_TRUE(DM->CommitWork());
    TfrmListBC_Comp_G list;
    list.show();
    EXPECT_EQ(list.rowCount(), 0);
    // -2 differs from both values the window could report, 0 and -1, so a window that never showed
    // is seen.
    int shown = -2;
    WhenModalShows([&](QWidget& modal) {
        auto& window = static_cast<TSupplierOrderWindow&>(modal);
        shown = window.IdFact;
        window.reject();
    });
    // The window was given 0; with no order at all it shows none.
    list.action("actOpen")->trigger();
    // The window received key 0 and, finding no order, reports -1.
    EXPECT_EQ(shown, -1);
    // An empty list's current key is 0.
    EXPECT_EQ(list.currentKey(), 0);
}

TEST_F(SupplierOrderLists, TheSupplierEntryOpensTheRowsSupplier)
{
    TfrmListBC_G list;
    list.show();
    QString name;
    WhenModalShows([&](QWidget& modal) {
        auto* record = qobject_cast<TfrmFour*>(&modal);
        ASSERT_TRUE(record);
        name = record->edRS->text();
        record->reject();
    });
    // The cursor is on the first row, 0010, whose supplier s2 has no snapshot, so the record opens
    // on the supplier's own current name.
    list.action("actSupplier")->trigger(); // 0010, whose operation has no snapshot
    EXPECT_EQ(name, "BOULANGERIE DU PORT");
    // Opening the supplier leaves the list's rows as they were.
    EXPECT_EQ(list.rowCount(), 3);
}

TEST_F(SupplierOrderLists, PrintsTheRowsAsListed)
{
    TfrmListBR_G list;
    list.show();
    // The operator keeps the proposed title; the previewer is read and closed.
    PreviewCapture capture;
    QString title;
    // Answers the title question with the proposed text and keeps it to check.
    TextInputAnswers keepsTheTitle([&title](const TextQuestion& question) -> std::optional<QString> {
        title = question.text;
        return question.text;
    });
    list.action("actPrint")->trigger();
    // Exactly one preview was made.
    ASSERT_EQ(capture.previews.size(), 1u);
    // The first page's texts, each printed text one entry.
    const QStringList& printed = capture.previews[0].pages.at(0);
    EXPECT_EQ(title, "Listing des B.R - Global");
    // QStringList::contains matches whole entries, so the printed title is "Total Rendu" without
    // the grid title's trailing space.
    for (const char* text : {"Listing des B.R - Global", "Mois", "Total Rendu", "Décembre", "EPICERIE DU PORT", "10.25"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    // The returns list has no Total Global column, so the printout has none either.
    EXPECT_FALSE(printed.contains("Total Global"));
}

} // namespace

/*
 * Tests the article picker dialog through Qt's simulated keys and mouse. Typing on the grid builds
 * a filter on the current search column, Escape clears the filter and then closes the picker, and
 * Enter or a double click choose the current article. The fixture adds four articles; prepareOrder
 * sets the picker on an order, so that choosing opens the quantity dialog and writes order lines.
 * The fixture's folder records the messages shown and gives its preset answer to confirmations,
 * while chooseWithOk answers the quantity dialog from a zero timer.
 */
#include "canteen/UAddArt.h"
#include "canteen/UQte.h"

#include "support/OrderData.h"
#include "support/PreviewCapture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Reads the first-column text of each row the picker reports, in the grid's current order, so one
// comparison checks both the filtered set and the sort.
QStringList shown(const TListBase& list)
{
    QStringList found;
    for (int row = 0; row < list.rowCount(); ++row)
        found << list.grid()->model()->index(row, 0).data().toString();
    return found;
}

} // namespace

class ArticlePickerTest : public OrderDataTest
{
protected:
    void SetUp() override
    {
        OrderDataTest::SetUp();
        // The designations are chosen so that "eau" begins two of them and sits inside a third,
        // and "007 LAME" starts with a digit. The prices 5, 25, 50 and 55.5 feed the price-search
        // cases.
        water = addArticle(QStringLiteral("EAU MINERALE"), QStringLiteral("25"));
        bleach = addArticle(QStringLiteral("EAU DE JAVEL"), QStringLiteral("55.5"));
        juice = addArticle(QStringLiteral("JUS D EAU"), QStringLiteral("50"));
        blade = addArticle(QStringLiteral("007 LAME"), QStringLiteral("5"));
        global::CurrentSpendingLimit = Money::fromUnits(2500);
    }

    // The picker as the detainee order window opens it on the order.
    void prepareOrder(TfrmAddArt& picker)
    {
        picker.Kind = QLatin1Char('C');
        picker.IdFact = OrderId;
        picker.TableDet = QStringLiteral("FDET_C");
        picker.Lines = orderLines.get();
        // A balance of 1000 covers any single line here; one test lowers it to 40 to get a
        // refusal.
        picker.Balance = Money::fromUnits(1000);
    }

    // Stands on the article typed, then Enter; the line dialog that opens is answered with OK.
    // False when no line dialog opened.
    bool chooseWithOk(TfrmAddArt& picker, const QString& typed)
    {
        QTest::keyClicks(picker.grid(), typed);
        bool opened = false;
        QTimer operatorActs; // dies with this call: an answer never waits for a later dialog
        operatorActs.setSingleShot(true);
        // Runs inside the modal loop that Enter starts. It records whether the open quantity
        // dialog shows the typed designation, then clicks OK. If the fixture's folder answered No
        // to the confirmation, no quantity dialog opens and opened stays false.
        QObject::connect(&operatorActs, &QTimer::timeout, [&] {
            if (auto* dlg = qobject_cast<TfrmQte*>(QApplication::activeModalWidget())) {
                opened = dlg->lDesig->text().startsWith(typed);
                dlg->btnOk->click();
            }
        });
        // Started before Enter because Enter does not return until the quantity dialog has closed.
        operatorActs.start(0);
        QTest::keyClick(picker.grid(), Qt::Key_Return);
        QTest::keyClick(picker.grid(), Qt::Key_Escape); // clears the filter
        return opened;
    }

    int water = 0, bleach = 0, juice = 0, blade = 0;
};

TEST_F(ArticlePickerTest, TypeAheadFilterOnTheSearchField)
{
    TfrmAddArt picker;
    // With Kind 'X' and no order set, choosing only fills IdArt and Desig;
    // PickingOneArticleWritesNothing shows that no line is written.
    picker.Kind = QLatin1Char('X');
    picker.show();
    QTableView* grid = picker.grid();
    EXPECT_EQ(shown(picker), (QStringList{"007 LAME", "EAU DE JAVEL", "EAU MINERALE", "JUS D EAU"}));
    EXPECT_EQ(picker.statusText(2), QStringLiteral("4 Articles"));

    // Backspace on an empty filter, a blank and a dash all leave the filter empty and all four
    // rows shown.
    QTest::keyClick(grid, Qt::Key_Backspace); // nothing to remove
    QTest::keyClicks(grid, QStringLiteral(" -"));
    EXPECT_EQ(picker.filterText(), QString());
    EXPECT_EQ(picker.rowCount(), 4);

    // The match is on the start of the designation: "eau" keeps EAU DE JAVEL and EAU MINERALE but
    // not JUS D EAU.
    QTest::keyClicks(grid, QStringLiteral("eau"));
    EXPECT_EQ(shown(picker), (QStringList{"EAU DE JAVEL", "EAU MINERALE"}));
    EXPECT_EQ(picker.statusText(3), QStringLiteral("Filtre ..."));
    EXPECT_EQ(picker.statusText(4), QStringLiteral("eau"));
    QTest::keyClicks(grid, QStringLiteral(" m")); // the blank is not a filter character
    EXPECT_EQ(picker.statusText(4), QStringLiteral("eaum"));
    // "eaum" begins no designation. Backspace brings the filter back to "eau" and its two rows.
    EXPECT_EQ(picker.rowCount(), 0);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(picker.rowCount(), 2);

    // Escape with a filter clears the filter and the "Filtre ..." panel but keeps the picker open.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(picker.rowCount(), 4);
    EXPECT_EQ(picker.statusText(3), QString());
    QTest::keyClicks(grid, QStringLiteral("0"));
    EXPECT_EQ(shown(picker), QStringList{"007 LAME"});
    QTest::keyClick(grid, Qt::Key_Escape);

    // "Prix de vente" matches the price as the grid shows it.
    for (QAction* entry : picker.findChildren<QAction*>())
        if (entry->text() == QStringLiteral("Prix de vente"))
            entry->trigger();
    EXPECT_EQ(picker.SearchField(), QStringLiteral("P_VENTE"));
    // The search is on the shown price: "5" matches 5.00, 55.50 and 50.00 but not 25.00; "55"
    // leaves only 55.50.
    QTest::keyClicks(grid, QStringLiteral("5"));
    EXPECT_EQ(shown(picker), (QStringList{"007 LAME", "EAU DE JAVEL", "JUS D EAU"}));
    QTest::keyClicks(grid, QStringLiteral("5"));
    EXPECT_EQ(shown(picker), QStringList{"EAU DE JAVEL"});

    // The first Escape clears the filter and the second closes the picker with no choice, so IdArt
    // stays 0.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(picker.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.IdArt, 0);
}

TEST_F(ArticlePickerTest, PriceSearchMatchesThePlainNumberAndTheRightButtonShowsTheMenu)
{
    addArticle(QStringLiteral("CAFE MOULU"), QStringLiteral("1234.5"));
    addArticle(QStringLiteral("THE VERT"), QStringLiteral("12.34"));
    TfrmAddArt picker;
    picker.Kind = QLatin1Char('X');
    picker.show();
    QTableView* grid = picker.grid();
    // Row 1 is CAFE MOULU in designation order. Its price is shown with a blank between the
    // thousands.
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("1 234.50")); // as the grid shows it

    // The right mouse button brings the menu up under the menu button, as the button does.
    auto* menu = picker.findChild<QMenu*>(QStringLiteral("PopMenu"));
    const QPoint inGrid = grid->visualRect(grid->model()->index(1, 0)).center();
    // The context menu event goes straight to the viewport. The menu must then open at the menu
    // button's bottom-left corner, not at the click.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inGrid, grid->viewport()->mapToGlobal(inGrid));
    QApplication::sendEvent(grid->viewport(), &rightClick);
    ASSERT_TRUE(menu->isVisible());
    const QToolButton* btnMenu = picker.button(QStringLiteral("btnMenu"));
    EXPECT_EQ(global::MenuPoint, btnMenu->mapToGlobal(btnMenu->rect().bottomLeft()));

    QAction* byPrice = nullptr;
    for (QAction* entry : menu->findChildren<QAction*>())
        if (entry->text() == QStringLiteral("Prix de vente"))
            byPrice = entry;
    ASSERT_NE(byPrice, nullptr);
    byPrice->trigger();
    // The menu is hidden so that the keys that follow reach the grid.
    menu->hide();
    EXPECT_EQ(picker.SearchField(), QStringLiteral("P_VENTE"));

    struct Case
    {
        const char* typed;
        QStringList found;
    };
    // Typed digits are compared with the price without its thousands blank. "1234" finds 1 234.50,
    // "12345" finds nothing, and "12" finds both 1 234.50 and 12.34.
    const Case cases[] = {
        {"1234", {"CAFE MOULU"}},
        {"12345", {}},
        {"123", {"CAFE MOULU"}},
        {"12", {"CAFE MOULU", "THE VERT"}},
        {"1 2", {"CAFE MOULU", "THE VERT"}}, // the blank is no filter character
    };
    for (const Case& c : cases) {
        QTest::keyClicks(grid, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown(picker), c.found) << c.typed;
        // Escape clears the filter so each case types into an empty one.
        QTest::keyClick(grid, Qt::Key_Escape);
    }
}

TEST_F(ArticlePickerTest, LinesAddedOneAfterTheOtherAndMarked)
{
    addLine(QStringLiteral("FDET_C"), 1, juice, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("50"));
    orderLines->Refresh();
    TfrmAddArt picker;
    prepareOrder(picker);
    picker.show();
    // Collects the designations of the rows that IsMarked reports.
    auto marked = [&] {
        QStringList found;
        for (int row = 0; row < picker.rowCount(); ++row)
            if (picker.IsMarked(row))
                found << shown(picker)[row];
        return found;
    };
    EXPECT_EQ(marked(), QStringList{"JUS D EAU"});

    // A new article opens the line dialog without a question.
    EXPECT_TRUE(chooseWithOk(picker, QStringLiteral("007")));
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_TRUE(picker.isVisible());
    // The article just added becomes marked as well.
    EXPECT_EQ(marked(), (QStringList{"007 LAME", "JUS D EAU"}));

    // An article already in the order is asked about: No stops, Yes adds a second line.
    const QString question = QStringLiteral("L'article est déjà inséré dans le bon !\rVoulez-vous l'ajouter une seconde fois ?");
    // No to the confirmation stops before the quantity dialog, so chooseWithOk returns false.
    folder->answer = mrNo;
    EXPECT_FALSE(chooseWithOk(picker, QStringLiteral("JUS")));
    EXPECT_EQ(folder->texts(), QStringList{question});
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    folder->messages.clear();
    folder->answer = mrYes;
    EXPECT_TRUE(chooseWithOk(picker, QStringLiteral("JUS")));
    EXPECT_EQ(folder->texts(), QStringList{question});

    // Lines are numbered in the order added: the existing juice, then the blade at 5.00, then the
    // second juice. The refusal in between takes no number.
    EXPECT_EQ(committedLines(QStringLiteral("FDET_C")),
              (QStringList{QStringLiteral("1:%1:2.00:0.00:50.00").arg(juice), QStringLiteral("2:%1:1.00:0.00:5.00").arg(blade),
                           QStringLiteral("3:%1:1.00:0.00:50.00").arg(juice)}));
}

TEST_F(ArticlePickerTest, ALineRefusedByTheDialogLeavesThePickerOnTheArticle)
{
    TfrmAddArt picker;
    prepareOrder(picker);
    // A balance of 40 is below the 50.00 price: OK is refused with the message, and only Cancel
    // then closes the dialog.
    picker.Balance = Money::fromUnits(40);
    picker.show();
    QTest::keyClicks(picker.grid(), QStringLiteral("JUS"));
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<TfrmQte*>(QApplication::activeModalWidget())) {
            dlg->btnOk->click(); // 50.00 on a balance of 40.00
            dlg->btnCancel->click();
        }
    });
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Provision insuffisante !")});
    EXPECT_TRUE(picker.isVisible());
    // After the refused line, the picker stays open on the juice row.
    EXPECT_EQ(picker.currentKey(), juice);
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
}

TEST_F(ArticlePickerTest, PickingOneArticleWritesNothing)
{
    TfrmAddArt picker;
    picker.Kind = QLatin1Char('X');
    picker.show();
    QTest::keyClicks(picker.grid(), QStringLiteral("eau")); // the first of the two: EAU DE JAVEL
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    // Enter accepts the dialog on the first filtered row and fills IdArt and Desig.
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.IdArt, bleach);
    EXPECT_EQ(picker.Desig, QStringLiteral("EAU DE JAVEL"));
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C")).isEmpty());
    EXPECT_TRUE(committedLines(QStringLiteral("FDET_C_COMP")).isEmpty());

    // A double click chooses too, instead of opening the article's record.
    TfrmAddArt again;
    again.Kind = QLatin1Char('X');
    again.show();
    // Row 2 in designation order is EAU MINERALE. It is clicked first so that the double click
    // lands on the current row.
    const QRect third = again.grid()->visualRect(again.grid()->model()->index(2, 0));
    QTest::mouseClick(again.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    QTest::mouseDClick(again.grid()->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.IdArt, water);
}

TEST_F(ArticlePickerTest, DeletesOnlyAnArticleNoOrderUses)
{
    // A line in the second detail table also counts as an order using juice, so its deletion is
    // refused.
    addLine(QStringLiteral("FDET_C_COMP"), 1, juice, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("50"));
    TfrmAddArt picker;
    prepareOrder(picker);
    picker.show();
    // Yes answers both deletion confirmations.
    folder->answer = mrYes;
    QTest::keyClicks(picker.grid(), QStringLiteral("JUS"));
    picker.button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Cet Article est déjà commandé, suppression impossible !")});

    folder->messages.clear();
    QTest::keyClick(picker.grid(), Qt::Key_Escape);
    QTest::keyClicks(picker.grid(), QStringLiteral("007"));
    picker.button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet qArt ?"),
                                            QStringLiteral("Confirmez la suppression définitive de cet qArt ?")}));
    QTest::keyClick(picker.grid(), Qt::Key_Escape);
    // The rollback leaves the blade's deletion in place, so the picker committed it. Only juice
    // remains of the two, and the status shows 3 articles.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART IN (%1, %2)").arg(juice).arg(blade)).toInt(), 1);
    EXPECT_EQ(picker.statusText(2), QStringLiteral("3 Articles"));
}

TEST_F(ArticlePickerTest, PrintsTheListInItsSortWithoutTheTypedFilter)
{
    TfrmAddArt picker;
    picker.Kind = QLatin1Char('X');
    picker.show();
    // One click on the first header reverses the initial ascending sort.
    QTest::mouseClick(picker.grid()->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(picker.grid()->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(shown(picker).first(), QStringLiteral("JUS D EAU")); // the list's own order, descending
    QTest::keyClicks(picker.grid(), QStringLiteral("eau"));
    // Collects the print previews made while it lives.
    PreviewCapture capture;
    picker.button(QStringLiteral("btnPrint"))->click();
    ASSERT_EQ(capture.previews.size(), 1u);
    const QStringList& texts = capture.previews[0].pages.at(0);
    // The print holds all four articles although the grid is filtered on "eau".
    for (const char* desig : {"007 LAME", "EAU DE JAVEL", "EAU MINERALE", "JUS D EAU"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(desig))) << desig;
    const qsizetype first = texts.indexOf(QStringLiteral("JUS D EAU"));
    ASSERT_GT(first, 0);
    // The cell before JUS D EAU is its row number 1, which shows that the print keeps the
    // descending order.
    EXPECT_EQ(texts[first - 1], QStringLiteral("1"));
}

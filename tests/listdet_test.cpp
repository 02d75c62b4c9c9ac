// The detainee list and picker on a real database.

#include "refdata/UListDet.h"
#include "report/PageView.h"
#include "report/PreparedReport.h"
#include "report/UPreview.h"
#include "support/Questions.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Four detainees whose prisoner numbers, compared as text, sort differently from their names. The
// balance rows put three detainees in operation (3, 2). Detainee 1 also has a row in (3, 1), which
// the operation test reaches by changing the number.
class ListDet : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // Prisoner numbers out of name order; detainee 4 has no balance in (3, 2).
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (1, '1203', 'BRAHIM', 'a')");
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (2, '120', 'ZOUBIR', 'b')");
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (3, '312', 'AMINE', 'c')");
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (4, '0012', 'KARIM', 'd')");
        exec("INSERT INTO F_SOLDE VALUES (1, 3, 2, 1500.5)");
        exec("INSERT INTO F_SOLDE VALUES (2, 3, 2, 20)");
        exec("INSERT INTO F_SOLDE VALUES (3, 3, 2, 30)");
        exec("INSERT INTO F_SOLDE VALUES (1, 3, 1, 99)");
        ASSERT_TRUE(dm->CommitWork());
    }

    // Returns the displayed text of one grid column, in row order.
    static QStringList column(const TfrmListDet& list, int column)
    {
        QStringList shown;
        const QAbstractItemModel* m = list.grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            shown << m->index(row, column).data().toString();
        return shown;
    }

    // Makes the row with this prisoner number current, and fails the test if it is not listed.
    void standOn(TfrmListDet& list, const QString& noEcrou)
    {
        const int row = static_cast<int>(column(list, 0).indexOf(noEcrou));
        ASSERT_GE(row, 0);
        list.grid()->setCurrentIndex(list.grid()->model()->index(row, 0));
    }
};

TEST_F(ListDet, SearchesByPrisonerNumberWithTheTextBound)
{
    TfrmListDet list;
    list.MM = 3;
    list.NoOper = 2;
    list.show();
    // Rows are sorted by prisoner number as text. KARIM has no balance in (3, 2), so his balance
    // cell is empty. Balances show two decimals with a space between thousands.
    EXPECT_EQ(column(list, 0), QStringList({"0012", "120", "1203", "312"}));
    EXPECT_EQ(column(list, 3), QStringList({"", "20.00", "1 500.50", "30.00"}));
    EXPECT_EQ(list.statusText(2), QStringLiteral("4 Client(s)"));
    // The unfiltered statement, kept to recognise searches that leave the list unfiltered.
    const QString all = list.statement();

    struct Case
    {
        const char* typed;
        QStringList listed;
    };
    // The search is a prefix match, so "12" skips "0012", and surrounding spaces are trimmed.
    // Input with letters or a quote leaves the full list, and "9" matches nothing.
    const std::vector<Case> cases = {
        {"12", {"120", "1203"}},
        {" 312 ", {"312"}},
        {"AB", {"0012", "120", "1203", "312"}},
        {"1'2", {"0012", "120", "1203", "312"}},
        {"9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        list.searchBox()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(column(list, 0), c.listed);
        // The typed text never reaches the SQL: either the statement gains the :SEARCH parameter
        // or it stays unfiltered.
        EXPECT_FALSE(list.statement().contains(QLatin1Char('\'')));
        EXPECT_TRUE(list.statement().contains(QLatin1String("STARTING WITH :SEARCH")) || list.statement() == all);
    }

    // A character typed in the grid starts a new search with it; Esc empties the box, then closes.
    list.grid()->setFocus();
    // A character typed in the grid replaces the box's text and filters at once.
    QTest::keyClick(list.grid(), '3');
    EXPECT_EQ(list.searchBox()->text(), QStringLiteral("3"));
    EXPECT_EQ(column(list, 0), QStringList({"312"}));
    // Esc in the search box empties it and keeps the window open; Esc in the grid then closes it.
    QTest::keyClick(list.searchBox(), Qt::Key_Escape);
    EXPECT_EQ(list.searchBox()->text(), QString());
    EXPECT_EQ(column(list, 0).size(), 4);
    EXPECT_TRUE(list.isVisible());
    QTest::keyClick(list.grid(), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(ListDet, TitlesSortButNotTheBalanceAndASearchDropsTheSort)
{
    TfrmListDet list;
    list.MM = 3;
    list.NoOper = 2;
    list.show();
    QHeaderView* header = list.grid()->horizontalHeader();
    const auto click = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(section) + 5, 5));
    };
    // The balance column does not sort, so the order stays unchanged.
    click(3);
    EXPECT_EQ(column(list, 0), QStringList({"0012", "120", "1203", "312"}));
    click(0); // the list's own order: the first click turns it descending
    EXPECT_EQ(column(list, 0), QStringList({"312", "1203", "120", "0012"}));
    // Two clicks on the name column give descending names.
    click(2);
    click(2);
    EXPECT_EQ(column(list, 2), QStringList({"ZOUBIR", "KARIM", "BRAHIM", "AMINE"}));
    // A search drops the name sort and lists in prisoner-number order. Clearing the box keeps the
    // sort dropped.
    list.searchBox()->setText(QStringLiteral("1"));
    EXPECT_EQ(column(list, 0), QStringList({"120", "1203"}));
    list.searchBox()->clear();
    EXPECT_EQ(column(list, 0), QStringList({"0012", "120", "1203", "312"}));
}

TEST_F(ListDet, PickerOutputsOnOkAndOnEveryOtherClose)
{
    struct Case
    {
        const char* what;
        int idDet; // the row to stand on at opening
        const char* row; // the row chosen before closing, by prisoner number
        std::function<void(TfrmListDet&)> close;
        int id;
        const char* noEcrou;
        const char* nomAr;
        Money balance;
    };
    const auto ok = [](TfrmListDet& l) { l.findChild<QToolButton*>(QStringLiteral("btnOk"))->click(); };
    const auto enter = [](TfrmListDet& l) { QTest::keyClick(l.searchBox(), Qt::Key_Return); };
    const auto escape = [](TfrmListDet& l) { QTest::keyClick(l.grid(), Qt::Key_Escape); };
    const auto closeButton = [](TfrmListDet& l) { l.findChild<QToolButton*>(QStringLiteral("btnClose"))->click(); };
    // OK and Enter output the current row's values, with 150050 cents shown as 1 500.50. An
    // unknown id starts on the first row, which is id 4. Esc and the close button output -1 and
    // empty values even when a row is current.
    const std::vector<Case> cases = {
        {"OK on the row opened with", 1, nullptr, ok, 1, "1203", "a", Money::fromCents(150050)},
        {"Enter in the search box", -1, "312", enter, 3, "312", "c", Money::fromUnits(30)},
        {"a detainee without balance", 4, nullptr, ok, 4, "0012", "d", Money()},
        {"an unknown id starts on the first row", 77, nullptr, ok, 4, "0012", "d", Money()},
        {"Esc with a row chosen", 1, nullptr, escape, -1, "", "", Money()},
        {"the close button", 1, nullptr, closeButton, -1, "", "", Money()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmListDet list;
        // In pick mode the month box is hidden and the OK button is shown.
        list.PickMode = true;
        list.MM = 3;
        list.NoOper = 2;
        list.IdDet = c.idDet;
        list.show();
        EXPECT_FALSE(list.monthBox()->isVisible());
        EXPECT_TRUE(list.findChild<QToolButton*>(QStringLiteral("btnOk"))->isVisible());
        if (c.row)
            standOn(list, QString::fromLatin1(c.row));
        c.close(list);
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.IdDet, c.id);
        EXPECT_EQ(list.NoEcrou, QString::fromLatin1(c.noEcrou));
        EXPECT_EQ(list.NomAr, QString::fromLatin1(c.nomAr));
        EXPECT_EQ(list.MtSolde, c.balance);
    }
}

TEST_F(ListDet, TheOperationComesFromTheCallerTheCombosOrTheCurrentOne)
{
    {
        // With no MM or NoOper given, the window picks the newest operation that has balances.
        TfrmListDet list; // no operation given: the newest with balances, (3, 2)
        list.show();
        EXPECT_EQ(list.monthBox()->currentText(), QStringLiteral("M A R S"));
        EXPECT_EQ(list.numberBox()->currentText(), QStringLiteral("2"));
        EXPECT_EQ(list.numberBox()->count(), 5);
        EXPECT_EQ(column(list, 3).at(2), QStringLiteral("1 500.50"));

        list.numberBox()->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), so the signal is emitted by hand to reload.
        // Only detainee 1's 99 in (3, 1) then shows.
        Q_EMIT list.numberBox()->activated(0);
        EXPECT_EQ(column(list, 3), QStringList({"", "", "99.00", ""}));
    }
    // With no balances anywhere, neither combo has a selection and every balance cell is empty.
    // accept() still outputs the chosen id with a zero balance.
    exec("DELETE FROM F_SOLDE");
    ASSERT_TRUE(dm->CommitWork());
    TfrmListDet list; // no balance anywhere: no operation chosen, no balance shown
    list.PickMode = true;
    list.IdDet = 2;
    list.show();
    EXPECT_EQ(list.monthBox()->currentIndex(), -1);
    EXPECT_EQ(list.numberBox()->currentIndex(), -1);
    EXPECT_EQ(column(list, 3), QStringList({"", "", "", ""}));
    list.accept();
    EXPECT_EQ(list.IdDet, 2);
    EXPECT_EQ(list.MtSolde, Money());
}

TEST_F(ListDet, PrintsTheRowsTheSearchShows)
{
    TfrmListDet list;
    list.MM = 3;
    list.NoOper = 2;
    list.show();
    // The search limits the printout to 120 and 1203, so 312 must be absent.
    list.searchBox()->setText(QStringLiteral("12"));

    // The operator keeps the proposed title, then closes the previewer.
    TextInputAnswers title([](const TextQuestion& question) { return question.text; });
    QStringList printed;
    QTimer operatorActs;
    int tries = 0;
    // The timer runs while the print action is in progress. Every 10 ms it looks for a previewer
    // whose toolbar is enabled, takes the texts of page(1) and closes it. After 500 tries, about
    // five seconds, it closes every other top-level window so the test cannot hang.
    QObject::connect(&operatorActs, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreview*>(w); preview && preview->ToolBar->isEnabled()) {
                printed = preview->QRPreview->pages()->page(1).texts();
                preview->close();
                return;
            }
        if (++tries == 500)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &list)
                    w->close();
    });
    operatorActs.start(10);
    list.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    ASSERT_EQ(title.asked.size(), 1u);
    EXPECT_EQ(title.asked[0].text, QStringLiteral("Listing des Détenus"));
    for (const char* text : {"Listing des Détenus", "No Ecrou", "Nom et Prénoms", "120", "1203", "ZOUBIR", "1 500.50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(printed.contains(QStringLiteral("312")));
}

} // namespace

// The SQL console: its history and run timing without a window, then the window on a real
// year's database: which controls a text enables, queries, statements and scripts with their
// commits and refusals, loading a file and printing the grid.

#include "core/StatusPanel.h"
#include "core/USQL.h"
#include "core/USQLHistory.h"
#include "support/PreviewCapture.h"
#include "support/Questions.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A fresh history has neither direction open. Prior lowers the position and Next raises it before
// each returns the entry there. After two appends the position is 2, one past the last index, so
// two Priors return B at index 1 and then A at index 0, where CanPrior turns false.
TEST(SqlHistory, PositionCountsTheRunsSinceTheLastMoves)
{
    TSqlHistory history;
    EXPECT_FALSE(history.CanPrior());
    EXPECT_FALSE(history.CanNext());

    history.Append("A");
    history.Append("B");
    EXPECT_EQ(history.Position(), 2);
    EXPECT_TRUE(history.CanPrior());
    EXPECT_FALSE(history.CanNext());
    EXPECT_EQ(history.Prior(), "B");
    EXPECT_EQ(history.Prior(), "A");
    EXPECT_FALSE(history.CanPrior());
    EXPECT_TRUE(history.CanNext());

    // The first text run again: appended at the end, the position moves on by one only.
    history.Append("A");
    EXPECT_EQ(history.Entries(), QStringList({"A", "B", "A"}));
    // From position 0 the append leaves 1, so the new "A" at index 2 is still one Next away
    // instead of already passed.
    EXPECT_EQ(history.Position(), 1);
    EXPECT_TRUE(history.CanNext());
    EXPECT_EQ(history.Next(), "A");
    EXPECT_EQ(history.Position(), 2);
    // CanNext turns false on the last index itself, 2 of 3 entries, since nothing lies after it.
    EXPECT_FALSE(history.CanNext());
    EXPECT_EQ(history.Next(), "A") << "no entry beyond the last one";
    EXPECT_EQ(history.Position(), 2);
}

// ElapsedText writes the span between two instants, not a clock time. From 23:59:58, 3000 ms ends
// after midnight yet reads 00:00:03. 3999 ms is cut down to 00:00:03, not rounded up. 3,723,000 ms
// is 3723 s, that is 1 h 2 min 3 s, so 01:02:03.
TEST(SqlHistory, ElapsedTimeIsWrittenAsATimeOfDay)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59, 58));
    const struct
    {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {3000, "00:00:03"}, {3999, "00:00:03"}, {3'723'000, "01:02:03"}};
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedText(start, start.addMSecs(c.ms)), c.text) << c.ms;
    // LongTimeText pads hours, minutes and seconds to two digits each.
    EXPECT_EQ(LongTimeText(QTime(7, 5, 9)), "07:05:09");
}

// Each test starts from the year database of DataModuleTest holding two committed detainees, each
// with an Arabic name, with the console open on it.
class SqlConsole : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR, STATUT) VALUES "
             "(1, '120', 'ZOUBIR', 'زبير', 1)");
        exec("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR, STATUT) VALUES "
             "(2, '121', 'KACI', 'قاسي', 1)");
        // The commit makes these two rows the baseline that the rollbacks below cannot take away,
        // so a count of 2 later means nothing else stayed written.
        DM->MAIN_DB.commit();
        console = std::make_unique<TfrmSql>();
        // The window is shown because the tests check which widget has focus, click its buttons
        // and look at a popup's visibility.
        console->show();
    }
    void TearDown() override
    {
        // The console is destroyed before the fixture's own teardown, the reverse of the order in
        // SetUp.
        console.reset();
        DataModuleTest::TearDown();
    }

    // The text is replaced whole instead of typed; the enabling test shows the console reacts to
    // this change as it would to typing.
    void type(const QString& text) { console->Memo1->setPlainText(text); }
    // Reads one column of whatever model the grid holds after the last run, one text per row,
    // trimmed so comparisons ignore surrounding spaces.
    QStringList cells(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* model = console->grdSQL->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString().trimmed();
        return texts;
    }
    // Counts through the fixture's own query, apart from the console and its grid.
    qint64 detainees() { return scalar("SELECT COUNT(*) FROM T_DETENU").toLongLong(); }

    std::unique_ptr<TfrmSql> console;
};

TEST_F(SqlConsole, RunControlsNeedATextAndHistoryButtonsAnEntry)
{
    // The six run controls, three tool buttons and their three menu entries, are compared as one
    // vector in this order, so one check covers them all.
    const auto runControlsEnabled = [this] {
        return std::vector<bool>{console->btnOpen->isEnabled(),  console->btnExec->isEnabled(),
                                 console->btnSqlProc->isEnabled(), console->mnOpen->isEnabled(),
                                 console->mnExec->isEnabled(),  console->mnProcessor->isEnabled()};
    };
    const std::vector<bool> none(6, false), all(6, true);
    EXPECT_EQ(runControlsEnabled(), none) << "empty at opening";
    EXPECT_FALSE(console->btnPrior->isEnabled());
    EXPECT_FALSE(console->btnNext->isEnabled());
    EXPECT_EQ(console->focusWidget(), console->Memo1);

    // Text made only of spaces, tabs and line breaks counts as empty.
    for (const char* text : {"   ", "\n\t \n"}) {
        type(text);
        EXPECT_EQ(runControlsEnabled(), none) << "blanks only";
    }
    type("SELECT NOM FROM T_DETENU ORDER BY ID_DET");
    EXPECT_EQ(runControlsEnabled(), all);

    // Running the query appends it to the history, which opens Prior, while Next stays closed on
    // the last entry as in the history test.
    QTest::mouseClick(console->btnOpen, Qt::LeftButton);
    EXPECT_TRUE(console->btnPrior->isEnabled());
    EXPECT_FALSE(console->btnNext->isEnabled());
    type("SELECT NO_ECROU FROM T_DETENU");
    // Prior replaces the text typed since then with the remembered query. At index 0 Prior then
    // closes, while the run controls stay on because the restored text is not blank.
    QTest::mouseClick(console->btnPrior, Qt::LeftButton);
    EXPECT_EQ(console->Memo1->toPlainText(), "SELECT NOM FROM T_DETENU ORDER BY ID_DET");
    EXPECT_FALSE(console->btnPrior->isEnabled());
    EXPECT_EQ(runControlsEnabled(), all);
}

TEST_F(SqlConsole, OpenFillsTheGridWithArabicNamesAndTimesTheRun)
{
    type("SELECT NO_ECROU, NOM_AR FROM T_DETENU ORDER BY ID_DET");
    console->mnOpen->trigger();
    EXPECT_EQ(cells(0), QStringList({"120", "121"}));
    EXPECT_EQ(cells(1), QStringList({QStringLiteral("زبير"), QStringLiteral("قاسي")}));
    // The header takes the column's name from the query.
    EXPECT_EQ(console->grdSQL->model()->headerData(1, Qt::Horizontal).toString(), "NOM_AR");
    // The grid's faces include one that draws Arabic.
    bool arabicFace = false;
    for (const QString& family : console->grdSQL->font().families())
        arabicFace = arabicFace || QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic);
    EXPECT_TRUE(arabicFace) << console->grdSQL->font().families().join(',').toStdString();

    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    // After a query, panel 0 stays empty, panels 1 and 2 hold clock times, and panel 3 holds the
    // elapsed span in ElapsedText's form, under ten seconds for two rows.
    EXPECT_TRUE(console->Panels[0]->text().isEmpty());
    for (int panel : {1, 2})
        EXPECT_TRUE(time.match(console->Panels[panel]->text()).hasMatch()) << panel;
    EXPECT_TRUE(QRegularExpression("^00:00:0\\d$").match(console->Panels[3]->text()).hasMatch())
        << console->Panels[3]->text().toStdString();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();

    // A column is as wide as its longest text, up to a third of the window.
    type("SELECT 'QUARTIER DES MINEURS ET JEUNES' AS LIBELLE, NO_ECROU, RPAD('X', 200, 'X') AS LONG_TEXT FROM T_DETENU");
    console->mnOpen->trigger();
    // Column 0 is checked against the pixel width of its text in the grid's own font. The
    // 200-character column 2 is capped at exactly a third of the window width, so in a window 900
    // pixels wide it would be 300.
    const QFontMetrics cellsFont(console->grdSQL->font());
    EXPECT_GE(console->grdSQL->columnWidth(0), cellsFont.horizontalAdvance(QStringLiteral("QUARTIER DES MINEURS ET JEUNES")));
    EXPECT_EQ(console->grdSQL->columnWidth(2), console->width() / 3);
}

TEST_F(SqlConsole, ExecAndScriptCommitWhatTheyWrite)
{
    // The UPDATE runs alone through btnExec. The script then runs two INSERTs separated by
    // semicolons with a comment line between them, and the semicolon inside the quoted 'D; E' does
    // not split the second one.
    type("UPDATE T_DETENU SET NOM = 'ZOUBIR ALI' WHERE ID_DET = 1");
    QTest::mouseClick(console->btnExec, Qt::LeftButton);
    type("INSERT INTO T_DETENU (ID_DET, NOM) VALUES (3, 'C');\n"
         "-- the second one\n"
         "INSERT INTO T_DETENU (ID_DET, NOM) VALUES (4, 'D; E');\n");
    QTest::mouseClick(console->btnSqlProc, Qt::LeftButton);
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();

    // Nothing left pending: a rollback now takes nothing away.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(scalar("SELECT NOM FROM T_DETENU WHERE ID_DET = 1").toString().trimmed(), "ZOUBIR ALI");
    EXPECT_EQ(scalar("SELECT NOM FROM T_DETENU WHERE ID_DET = 4").toString().trimmed(), "D; E");
    // Four rows: the fixture's two and the script's two, all surviving the rollback.
    EXPECT_EQ(detainees(), 4);
    EXPECT_EQ(console->History.Entries(), QStringList({"UPDATE T_DETENU SET NOM = 'ZOUBIR ALI' WHERE ID_DET = 1"}))
        << "a script is not remembered";
    // Running statements leaves the grid with no rows.
    EXPECT_TRUE(console->grdSQL->model()->rowCount() == 0);
}

TEST_F(SqlConsole, ARefusedRunShowsTheServerTextAndLeavesNothingWritten)
{
    // Each case names the button to click as a pointer to a TfrmSql member, and how many history
    // entries the refused run adds. A refused query or statement is still remembered, a refused
    // script is not.
    const struct
    {
        const char* name;
        QToolButton* TfrmSql::*button;
        const char* text;
        int remembered;
    } cases[] = {
        {"query", &TfrmSql::btnOpen, "SELECT NOPE FROM T_DETENU", 1},
        {"statement", &TfrmSql::btnExec, "INSERT INTO NO_SUCH_TABLE VALUES (1)", 1},
        {"script", &TfrmSql::btnSqlProc,
         "INSERT INTO T_DETENU (ID_DET, NOM) VALUES (5, 'E');\nINSERT INTO NO_SUCH_TABLE VALUES (1);", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder->messages.clear();
        // The history grows over the cases, so each case checks its own growth from the size
        // before it.
        const int before = static_cast<int>(console->History.Entries().size());
        // Clearing panels 2 and 3 first proves that this run wrote them.
        console->Panels[2]->clear();
        console->Panels[3]->clear();
        type(c.text);
        // The member pointer is applied to the console to reach this case's button.
        QTest::mouseClick((*console).*c.button, Qt::LeftButton);
        // Each refusal gives exactly one message, an error with a non-empty text.
        ASSERT_EQ(folder->messages.size(), 1u);
        EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
        EXPECT_FALSE(folder->messages[0].text.isEmpty());
        EXPECT_FALSE(console->Panels[2]->text().isEmpty()) << "the end is shown all the same";
        EXPECT_FALSE(console->Panels[3]->text().isEmpty());
        EXPECT_EQ(console->History.Entries().size(), before + c.remembered);
        // No override cursor is left once the refusal is shown.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The script's first insert went back with the refusal of its second.
    DM->MAIN_DB.commit();
    EXPECT_EQ(detainees(), 2);
}

TEST_F(SqlConsole, LoadReadsUtf8OrElseWindowsTextAndRefusesAnUnreadableFile)
{
    QTemporaryDir dir;
    // Writes the bytes and returns the path. The QFile closes when the lambda returns, so the
    // bytes are on disk before LoadFile reads them.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // Each case pairs a file's bytes with the text the editor must show. UTF-8 is read as such and
    // its byte order mark dropped. Other bytes are read as Windows text with CR LF turned into LF.
    // In the last case, which is not valid UTF-8, each of the four bytes gives one character.
    const Case cases[] = {
        {"UTF-8 with Arabic", QByteArray("SELECT NOM_AR FROM T_DETENU\n-- \xd8\xb2\xd8\xa8\xd9\x8a\xd8\xb1\n"),
         QStringLiteral("SELECT NOM_AR FROM T_DETENU\n-- زبير\n")},
        {"UTF-8 with its byte order mark", QByteArray("\xef\xbb\xbfUPDATE FART SET DESIG='CAF\xc3\x89'"),
         QStringLiteral("UPDATE FART SET DESIG='CAFÉ'")},
        {"saved on Windows", QByteArray("UPDATE FART SET DESIG='CAF\xc9 CR\xc8ME' -- \x80 \x9c\r\n"),
         QStringLiteral("UPDATE FART SET DESIG='CAFÉ CRÈME' -- € œ\n")},
        {"every byte is a Windows character", QByteArray("\xff\xfe\x81\x9f", 4), QStringLiteral("ÿþ\u0081Ÿ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        console->LoadFile(write(QStringLiteral("script.txt"), c.bytes));
        EXPECT_EQ(console->Memo1->toPlainText(), c.text);
        EXPECT_TRUE(folder->messages.empty());
        // Loaded text enables the run controls as typed text does.
        EXPECT_TRUE(console->btnExec->isEnabled());
    }

    // A missing file and a folder are both refused with the same information message, and the
    // editor keeps the text of the last case.
    for (const QString& bad : {dir.filePath("missing.txt"), dir.path()}) {
        SCOPED_TRACE(bad.toStdString());
        folder->messages.clear();
        console->LoadFile(bad);
        ASSERT_EQ(folder->texts(), QStringList({"Mauvais format de fichier !"}));
        EXPECT_EQ(folder->messages[0].kind, MsgKind::Information);
        EXPECT_EQ(console->Memo1->toPlainText(), cases[3].text);
    }
}

TEST_F(SqlConsole, DoubleClickLoadsAFileChosenFromTheProgramFolderAndRightClickShowsTheMenu)
{
    QTemporaryDir programDir;
    // The program folder is swapped for a temporary one. The scope guard puts it back when the
    // test ends, even after a failed ASSERT returns early.
    const auto keepAppDir = qScopeGuard([kept = global::AppDir] { global::AppDir = kept; });
    global::AppDir = programDir.path() + "/";
    {
        QFile file(programDir.filePath("requete.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, before the dialog's answer is used.
        file.write("SELECT * FROM T_WIL");
    }
    // The file dialog is answered with the prepared file, and each request is recorded.
    FileDialogAnswers chooser([&](const FileDialogRequest&) { return programDir.filePath("requete.txt"); });
    // A double-click on the editor's viewport asks one open-file question, starting in the program
    // folder with the text-file filter, and loads the chosen file.
    QTest::mouseDClick(console->Memo1->viewport(), Qt::LeftButton);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].kind, FileDialogKind::OpenFile);
    EXPECT_EQ(chooser.asked[0].folder, global::AppDir);
    EXPECT_EQ(chooser.asked[0].filter, "Text files (*.txt);;All files (*)");
    EXPECT_EQ(console->Memo1->toPlainText(), "SELECT * FROM T_WIL");
    EXPECT_TRUE(console->btnOpen->isEnabled());

    // The context menu event carries both the viewport position and the same point in global
    // screen coordinates.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), console->grdSQL->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(console->grdSQL->viewport(), &rightClick);
    EXPECT_TRUE(console->PopMenu->isVisible());
    // The menu is closed so it does not stay open past the test.
    console->PopMenu->close();
}

TEST_F(SqlConsole, PrintingAnEmptyResultPrintsTheTitlesOnly)
{
    type("SELECT NO_ECROU, NOM FROM T_DETENU WHERE ID_DET < 0");
    QTest::mouseClick(console->btnOpen, Qt::LeftButton);
    ASSERT_EQ(console->grdSQL->model()->rowCount(), 0);

    // The title question is answered with the text it proposes, "Listing des ...".
    TextInputAnswers title([](const TextQuestion& question) { return question.text; });
    // Records each print preview with its pages as lists of texts.
    PreviewCapture capture;
    console->mnPrint->trigger();
    ASSERT_EQ(title.asked.size(), 1u);
    EXPECT_EQ(title.asked[0].text, "Listing des ...");
    ASSERT_EQ(capture.previews.size(), 1u);
    ASSERT_EQ(capture.previews[0].pages.size(), 1u);
    const QStringList& page = capture.previews[0].pages[0];
    // The only page holds the title and both column headers but no detainee, since the query
    // matched no row.
    for (const char* text : {"Listing des ...", "NO_ECROU", "NOM"})
        EXPECT_TRUE(page.contains(text)) << text << "\n" << page.join('|').toStdString();
    EXPECT_FALSE(page.contains("ZOUBIR"));
}

} // namespace

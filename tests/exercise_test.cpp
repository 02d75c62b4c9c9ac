// The change of financial year: the warning before a new year outside January, the creation
// and filling of a missing year from the open one, the opening of an existing one, the old year
// put back when the switch fails, the years of a work folder and of a server, the dialog's ways
// of moving the year, and the login that follows a change in the main window.

#include "controls/Label3D.h"
#include "core/UChangeYear.h"
#include "core/UDM.h"
#include "core/global.h"
#include "support/Installation.h"
#include "support/ProgressWatch.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The warning asked before a year is created outside January. The tests compare it whole, so its
// text must match exactly.
const QString NewYearWarning =
    "Vous êtes sur le point d'initialiser un nouvel exercie !\r\rCette opération devrait se faire début janvier. "
    "Si vous le faites maintenant, vous aurez des problèmes de manque d'informations dans l'exercice prochain."
    "\r\rVoulez-vous continuer, malgré tout ?";

// Used as the current date given to ChangeExerciseYear: March is outside January, January 2027 is
// in it.
const QDate March(2026, 3, 10);
const QDate January(2027, 1, 4);

// The year 2026 open, as at start, with one family of its own.
struct OpenYear
{
    // The YearFolder is built first. DM is pointed at the new TDM, one family (7) is committed,
    // and the messages of the start are cleared, so each test sees only its own.
    explicit OpenYear(test::Engine engine = test::Engine::Embedded) : folder(engine)
    {
        dm = std::make_unique<TDM>();
        DM = dm.get();
        Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (7, 'EPICERIE', 0)");
        dm->MAIN_DB.commit();
        folder.messages.clear();
    }
    // DM is cleared before dm is destroyed, since the destructor's body runs before the members
    // go.
    ~OpenYear() { DM = nullptr; }

    // Counts the families of whatever year dm is attached to: 1 means the open year's data came
    // along, 0 a year of its own.
    QVariant families() { return Scalar(dm->MAIN_DB, "SELECT COUNT(*) FROM T_FAM"); }

    // Declared before dm, so it is built before and destroyed after it.
    YearFolder folder;
    std::unique_ptr<TDM> dm;
};

TEST(ChangeOfYear, AMissingYearOutsideJanuaryAsksFirstThenIsCreatedAndFilledFromTheOpenYear)
{
    OpenYear year;
    const QString oldPath = global::DbPath;

    // The warning is answered No: no 2027 file is made, and the year, the path and the connection
    // stay as they were.
    year.folder.answer = mrNo;
    ChangeExerciseYear(*year.dm, 2027, March);
    ASSERT_EQ(year.folder.messages.size(), 1u);
    EXPECT_EQ(year.folder.messages[0].text, NewYearWarning);
    EXPECT_EQ(year.folder.messages[0].kind, MsgKind::Warning);
    EXPECT_FALSE(QFile::exists(year.folder.pathOf(2027)));
    EXPECT_EQ(global::ExerciseYear, 2026);
    EXPECT_EQ(global::DbPath, oldPath);
    EXPECT_EQ(year.dm->MAIN_DB.database(), oldPath);
    EXPECT_TRUE(year.dm->MAIN_DB.connected());

    year.folder.messages.clear();
    // Answered Yes this time: the warning shows once, then 2027 is made as PELMORA_2027.DAT and
    // gets the family of 2026.
    year.folder.answer = mrYes;
    ProgressWatch progress;
    ChangeExerciseYear(*year.dm, 2027, March);
    EXPECT_EQ(year.folder.texts(), QStringList{NewYearWarning});
    EXPECT_EQ(global::ExerciseYear, 2027);
    EXPECT_EQ(global::DbPath, year.folder.pathOf(2027));
    EXPECT_EQ(global::DbFileName, "PELMORA_2027.DAT");
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.folder.pathOf(2027));
    EXPECT_EQ(year.families().toInt(), 1) << "the reference data of the year that was open";
    EXPECT_TRUE(progress.shown.contains("Initialisation de l'exercice 2027 en cours ... Patientez"))
        << progress.shown.join('\n').toStdString();
    EXPECT_EQ(progress.shown.last(), "Vous êtes sur l'exercice 2027");
}

TEST(ChangeOfYear, InJanuaryTwoYearsAheadIsStartedWithoutAskingFromTheYearThatWasOpen)
{
    OpenYear year;
    ProgressWatch progress;
    // In January no warning is asked. The copy's progress names 2027, the year after the open
    // 2026, even though the year reached is 2028.
    ChangeExerciseYear(*year.dm, 2028, January);
    EXPECT_TRUE(year.folder.messages.empty()) << year.folder.texts().join('\n').toStdString();
    EXPECT_EQ(global::ExerciseYear, 2028);
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.folder.pathOf(2028));
    EXPECT_EQ(year.families().toInt(), 1);
    EXPECT_TRUE(progress.shown.contains("Initialisation de l'exercice 2027 en cours ... Patientez"))
        << "the copy names the year after the old one: " << progress.shown.join('\n').toStdString();
    EXPECT_EQ(progress.shown.last(), "Vous êtes sur l'exercice 2028");
}

TEST(ChangeOfYear, AnExistingYearOpensWithItsOwnDataWithoutWarningOrCopy)
{
    OpenYear year;
    // An empty 2025 made ahead: opening it asks nothing, and its 0 families show that nothing was
    // copied into it.
    TDM::CreateDatabase(year.folder.pathOf(2025));
    year.folder.messages.clear();
    ChangeExerciseYear(*year.dm, 2025, March);
    EXPECT_TRUE(year.folder.messages.empty()) << year.folder.texts().join('\n').toStdString();
    EXPECT_EQ(global::ExerciseYear, 2025);
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.folder.pathOf(2025));
    EXPECT_EQ(year.families().toInt(), 0);
}

TEST(ChangeOfYear, ACopyThatFailsPutsTheOldYearBackOpen)
{
    OpenYear year;
    const QString oldPath = global::DbPath;
    // A column the new year's schema lacks: the copy of the wilayas cannot insert.
    Exec(year.dm->MAIN_DB, "ALTER TABLE T_WIL ADD EXTRA INTEGER");
    year.dm->MAIN_DB.commit();

    ChangeExerciseYear(*year.dm, 2027, January);
    const QStringList texts = year.folder.texts();
    // Two messages: the failure's own text comes first and is not checked. The second says the
    // program went back to 2026, whose connection, path and family stay, and no 2027 file is left.
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[1], "Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r"
                        "Vous êtes remis sur l'exercice 2026");
    EXPECT_EQ(global::ExerciseYear, 2026);
    EXPECT_EQ(global::DbPath, oldPath);
    EXPECT_TRUE(year.dm->MAIN_DB.connected());
    EXPECT_EQ(year.dm->MAIN_DB.database(), oldPath);
    EXPECT_EQ(year.families().toInt(), 1);
    EXPECT_FALSE(QFile::exists(year.folder.pathOf(2027)));
}

// The colour of the year's text, which the dialog turns silver when that year's file is missing.
QColor yearColor(const TfrmChangeYear& dialog)
{
    return dialog.lYear->palette().color(QPalette::WindowText);
}

// Only 2025 and 2026 exist here, so every other year should show silver.
TEST(ChangeOfYear, TheDialogMovesTheYearByArrowsKeysAndClicksAndTellsAMissingFileBySilver)
{
    OpenYear year;
    TDM::CreateDatabase(year.folder.pathOf(2025));
    const QColor silver(192, 192, 192);
    TfrmChangeYear dialog(*year.dm);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Changer l'Exercice");
    EXPECT_EQ(dialog.pnlUser->text(), "SYSDBA");
    EXPECT_EQ(dialog.pnlYear->text(), "2026");
    EXPECT_EQ(dialog.lYear->text(), "2026");
    EXPECT_EQ(yearColor(dialog), QColor(Qt::black));

    // One action on the dialog, and the year and colour expected after it.
    struct Move
    {
        std::function<void()> act;
        QString year;
        QColor color;
    };
    // The moves run in order, each from where the last one left the year. Right, Up, a left click
    // and btnUp add one; Left, Down, a right click and btnDown take one away. From 2999 two Ups
    // stop at 3000, and from 1901 two Lefts stop at 1900.
    const std::vector<Move> moves = {
        {[&] { QTest::keyClick(&dialog, Qt::Key_Right); }, "2027", silver},
        {[&] { QTest::mouseClick(dialog.lYear, Qt::LeftButton); }, "2028", silver},
        {[&] { QTest::mouseClick(dialog.lYear, Qt::RightButton); }, "2027", silver},
        {[&] { QTest::keyClick(&dialog, Qt::Key_Left); }, "2026", Qt::black},
        {[&] { QTest::keyClick(&dialog, Qt::Key_Down); }, "2025", Qt::black},
        {[&] { QTest::mouseClick(dialog.UpDown1->btnDown, Qt::LeftButton); }, "2024", silver},
        {[&] { QTest::mouseClick(dialog.UpDown1->btnUp, Qt::LeftButton); }, "2025", Qt::black},
        {[&] { QTest::keyClick(&dialog, Qt::Key_Up); }, "2026", Qt::black},
        {[&] { dialog.UpDown1->setPosition(2999); QTest::keyClick(&dialog, Qt::Key_Up); QTest::keyClick(&dialog, Qt::Key_Up); }, "3000", silver},
        {[&] { dialog.UpDown1->setPosition(1901); QTest::keyClick(&dialog, Qt::Key_Left); QTest::keyClick(&dialog, Qt::Key_Left); }, "1900", silver},
    };
    for (const Move& move : moves) {
        move.act();
        EXPECT_EQ(dialog.lYear->text(), move.year);
        EXPECT_EQ(yearColor(dialog), move.color) << move.year.toStdString();
    }

    // Escape rejects the dialog, so the year and the database stay at 2026 whatever was shown.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(global::ExerciseYear, 2026);
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.folder.pathOf(2026));
}

// A networked installation whose years lie in a work folder of their own, reached through the
// local server (by its address, or without one as a folder of this machine): the year 2026
// open there with one family. The application's own data folder holds a 2025 and a 2026 of
// its own, without any family, which the change of year must not take.
struct WorkFolderYear
{
    // The program's own data folder gets an empty 2025 and 2026. ExerciseYearLocation(2026) then
    // gives the work folder's data folder and path, the latter prefixed with the server address
    // when there is one. The family is committed in that year only.
    explicit WorkFolderYear(const QString& serverAddress) : folder(test::Engine::Server)
    {
        using namespace global;
        TDM::CreateDatabase(folder.pathOf(2025));
        TDM::CreateDatabase(folder.pathOf(2026));
        LetServerWrite(work.path());
        DbWorkDir = work.path() + "/";
        QDir().mkpath(DbWorkDir + "Data/");
        LetServerWrite(DbWorkDir + "Data/");
        ServerAddress = serverAddress;
        const DatabaseLocation location = ExerciseYearLocation(2026);
        DbDataDir = location.dataDir;
        DbPath = location.path;
        if (!serverAddress.isEmpty())
            TDM::CreateDatabase(DbPath); // a server's year is never made by the program
        dm = std::make_unique<TDM>();
        DM = dm.get();
        Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (7, 'EPICERIE', 0)");
        dm->MAIN_DB.commit();
        folder.messages.clear();
    }
    // Clears DM and the server address, so a later test neither inherits the address nor reaches a
    // destroyed TDM.
    ~WorkFolderYear()
    {
        DM = nullptr;
        global::ServerAddress.clear();
    }

    // A year's file in the work folder, as this machine sees it.
    QString workPath(int year) const { return global::DbWorkDir + "Data/PELMORA_" + QString::number(year) + ".DAT"; }
    // Counts the families of the year dm is attached to.
    QVariant families() { return Scalar(dm->MAIN_DB, "SELECT COUNT(*) FROM T_FAM"); }

    YearFolder folder;
    // Declared after folder and before dm, so the work folder exists before the constructor's body
    // uses its path.
    QTemporaryDir work;
    std::unique_ptr<TDM> dm;
};

TEST(ChangeOfYear, InAWorkFolderTheNewYearIsMadeBesideTheOpenOneAndFilledFromIt)
{
    // No address: the work folder is reached as a folder of this machine.
    WorkFolderYear year{QString()};
    ASSERT_EQ(global::DbPath, year.workPath(2026));
    const QColor silver(192, 192, 192);
    year.folder.answer = mrYes; // the warning outside January
    TfrmChangeYear dialog(*year.dm);
    dialog.show();
    // The colours tell the work folder's files, whatever the program's own folder holds.
    QTest::mouseClick(dialog.UpDown1->btnDown, Qt::LeftButton);
    EXPECT_EQ(yearColor(dialog), silver) << "2025";
    QTest::mouseClick(dialog.UpDown1->btnUp, Qt::LeftButton);
    EXPECT_EQ(yearColor(dialog), QColor(Qt::black)) << "2026";
    QTest::mouseClick(dialog.UpDown1->btnUp, Qt::LeftButton);
    EXPECT_EQ(yearColor(dialog), silver) << "2027";
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);

    // The dialog uses today's date, so the warning, answered Yes, appears only outside January.
    EXPECT_EQ(year.folder.texts().size(), QDate::currentDate().month() == 1 ? 0 : 1);
    EXPECT_EQ(global::ExerciseYear, 2027);
    EXPECT_EQ(global::DbPath, year.workPath(2027));
    EXPECT_EQ(global::DbDataDir, global::DbWorkDir + "Data/");
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.workPath(2027));
    EXPECT_TRUE(QFile::exists(year.workPath(2027)));
    EXPECT_FALSE(QFile::exists(year.folder.pathOf(2027))) << "nothing in the program's own data folder";
    EXPECT_EQ(year.families().toInt(), 1) << "the reference data of the work folder's 2026";
}

TEST(ChangeOfYear, OnAServerTheYearsAreThoseOfItsWorkFolderAndAMissingOneGivesTheOldYearBack)
{
    WorkFolderYear year{QStringLiteral("127.0.0.1")};
    ASSERT_EQ(global::DbPath, "127.0.0.1:" + year.workPath(2026));
    // The 2027 year is made ahead on the server, since the program never makes a server's year.
    TDM::CreateDatabase("127.0.0.1:" + year.workPath(2027));
    year.folder.messages.clear();

    // The server's files cannot be seen from here: no silver and no warning; the connection
    // tells.
    TfrmChangeYear dialog(*year.dm);
    dialog.show();
    // The server's files cannot be checked from here, so 2027 stays black.
    QTest::mouseClick(dialog.UpDown1->btnUp, Qt::LeftButton);
    EXPECT_EQ(dialog.lYear->text(), "2027");
    EXPECT_EQ(yearColor(dialog), QColor(Qt::black));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(year.folder.messages.empty()) << year.folder.texts().join('\n').toStdString();
    EXPECT_EQ(global::ExerciseYear, 2027);
    EXPECT_EQ(global::DbPath, "127.0.0.1:" + year.workPath(2027));
    EXPECT_TRUE(year.dm->MAIN_DB.connected());
    EXPECT_EQ(year.dm->MAIN_DB.database(), global::DbPath);
    EXPECT_EQ(year.families().toInt(), 0) << "the year's own data";

    // 2029 does not exist on the server: nothing is made, and the connection goes back to 2027.
    ChangeExerciseYear(*year.dm, 2029, March);
    EXPECT_EQ(year.folder.texts(), QStringList{"Impossible de changer l'exercice ! Il n'est, peut être, pas "
                                               "initialisé.\rVous êtes remis sur l'exercice 2027"});
    EXPECT_FALSE(QFile::exists(year.workPath(2029))) << "nothing is created on a server";
    EXPECT_FALSE(QFile::exists(year.folder.pathOf(2029)));
    EXPECT_EQ(global::ExerciseYear, 2027);
    EXPECT_EQ(global::DbPath, "127.0.0.1:" + year.workPath(2027));
    EXPECT_TRUE(year.dm->MAIN_DB.connected());
    EXPECT_EQ(year.dm->MAIN_DB.database(), global::DbPath);
}

// Runs the steps on the change-of-year dialog once it is shown modally; they must close it.
void WhenChangeYearShows(std::function<void(TfrmChangeYear&)> steps)
{
    // A zero-delay shot runs once events are processed, which includes inside the dialog's modal
    // loop. Until the change-of-year dialog is the active modal widget, the call schedules itself
    // again. If the steps leave the dialog open, the failure is recorded and the dialog rejected,
    // so the modal loop returns.
    QTimer::singleShot(0, [steps = std::move(steps)]() mutable {
        if (auto* dialog = qobject_cast<TfrmChangeYear*>(QApplication::activeModalWidget())) {
            steps(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the change-of-year dialog is still open";
                dialog->reject();
            }
        } else {
            WhenChangeYearShows(std::move(steps));
        }
    });
}

// While it lives, any login dialog that comes up is noted and cancelled.
class LoginCanceller
{
public:
    LoginCanceller()
    {
        // Every 5 ms the active modal widget is checked. A login dialog is noted and rejected. The
        // timer stops with the object.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* login = qobject_cast<TfrmPassWord*>(QApplication::activeModalWidget())) {
                shown = true;
                login->reject();
            }
        });
        timer_.start(5);
    }

    bool shown = false;

private:
    QTimer timer_;
};

struct StartedProgram
{
    // Starts the installation through startLoggedIn, so the main window is there before any menu
    // item is triggered.
    StartedProgram()
    {
        installation.startLoggedIn();
    }
    TfrmMain& main() { return *installation.main; }

    Installation installation;
};

TEST(ChangeOfYear, TheYearAlreadyOpenAsksForNoLogin)
{
    StartedProgram program;
    const auto year = global::ExerciseYear;
    LoginCanceller login;
    // OK is clicked without moving: the year asked for is the one already open.
    WhenChangeYearShows([](TfrmChangeYear& d) { QTest::mouseClick(d.btnOk, Qt::LeftButton); });
    program.main().MenuItem("mnChangeYear")->trigger();
    // The wait leaves the 5 ms canceller time to tick, so a login that came up would be seen.
    QTest::qWait(20);
    EXPECT_FALSE(login.shown);
    EXPECT_EQ(global::ExerciseYear, year);
    EXPECT_TRUE(program.installation.messages.empty());
    EXPECT_FALSE(ApplicationTerminated());
}

TEST(ChangeOfYear, AChangeIsFollowedByTheLoginAndTheMainWindowShowsTheNewYearAndUser)
{
    StartedProgram program;
    // ALI is put in the open year before the change. Logging in as ALI afterwards needs the new
    // year to have him.
    program.installation.exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                              "VALUES (50, 'ALI', 'A1', 0, 0, 'DUPONT', 'ALI', 1)");
    const int next = global::ExerciseYear + 1;
    // Answers Yes to the warning that comes outside January.
    program.installation.answer = mrYes;
    WhenChangeYearShows([](TfrmChangeYear& d) {
        QTest::mouseClick(d.UpDown1->btnUp, Qt::LeftButton);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    bool loggedIn = false;
    WhenLoginShows([&loggedIn](TfrmPassWord& d) {
        loggedIn = true;
        TypeLogin(d, "ALI", "A1");
    });
    // Before the change the supervisor's mnSQL item is visible, so its hiding afterwards comes
    // from the new login.
    ASSERT_EQ(program.main().pnlUser->text(), "MANAGER");
    ASSERT_TRUE(program.main().MenuItem("mnSQL")->isVisible());
    program.main().MenuItem("mnChangeYear")->trigger();
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(program.main().pnlUser->text(), "ALI");
    // The supervisor's items go with him.
    EXPECT_FALSE(program.main().MenuItem("mnSQL")->isVisible());
    EXPECT_FALSE(program.main().MenuItem("mnSuperPW")->isVisible());
    EXPECT_EQ(global::ExerciseYear, next);
    // The new year lies in DataDir as PELMORA_<year>.DAT, and the main window's year and path
    // labels follow it.
    EXPECT_EQ(global::DbPath, global::DataDir + "PELMORA_" + QString::number(next) + ".DAT");
    EXPECT_EQ(program.main().lExer1->text(), QString::number(next));
    EXPECT_EQ(program.main().pnlYear->text(), QString::number(next));
    EXPECT_EQ(program.main().pnlPath->text(), global::DbPath);
    EXPECT_FALSE(ApplicationTerminated());
}

// Last of this program: the end it asks for stays asked.
TEST(ChangeOfYear, ACancelledLoginAfterAChangeEndsTheProgram)
{
    StartedProgram program;
    program.installation.answer = mrYes;
    LoginCanceller login;
    WhenChangeYearShows([](TfrmChangeYear& d) {
        QTest::mouseClick(d.UpDown1->btnUp, Qt::LeftButton);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    // The settings' bytes before the change, to show that the cancelled login left them untouched.
    const QByteArray settingsBefore = ReadFileBytes(program.installation.settings);
    program.main().MenuItem("mnChangeYear")->trigger();
    EXPECT_TRUE(login.shown);
    EXPECT_TRUE(ApplicationTerminated());
    // The end closes the connection at once.
    EXPECT_FALSE(DM->MAIN_DB.connected());
    // The end at once: no backup question, and the settings still name the year that was open,
    // so that the next start does not open the year whose login was cancelled.
    QTest::qWait(50);
    // Closing the main window after the end must not ask for a backup.
    program.main().close();
    EXPECT_FALSE(program.installation.texts().contains("Voulez-vous faire une sauvegarde ?"));
    EXPECT_EQ(ReadFileBytes(program.installation.settings), settingsBefore);
}

} // namespace

// The connection dialog: the address rule, what it shows, the test that must pass before OK,
// the switch of the main connection, on this machine and on the local server.

#include "controls/Label3D.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/Installation.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A year database open as at start, and the settings file of the application folder.
struct OpenYear
{
    // The fixture points the settings file at the application folder and logs in as MANAGER. It
    // builds a fresh TDM and publishes it through the global DM pointer, so code that reads DM
    // finds this one. The folder's messages are cleared so each test sees only its own.
    explicit OpenYear(test::Engine engine = test::Engine::Embedded) : folder(engine)
    {
        global::AppSettingsPath = global::AppDir + "PELMORA.INI";
        global::CurrentLogin = "MANAGER";
        dm = std::make_unique<TDM>();
        DM = dm.get();
        folder.messages.clear();
    }
    // The destructor body runs before the members are destroyed, so DM is nulled while dm's object
    // still exists and DM never outlives it.
    ~OpenYear() { DM = nullptr; }

    // Builds a new IniFile on the path at each call, so a read after the dialog has written the
    // file goes through a fresh object.
    platform::IniFile settings() const { return platform::IniFile(global::AppSettingsPath); }

    YearFolder folder;
    std::unique_ptr<TDM> dm;
};

// Sets the four choices the dialog reads. In these tests server index 1 is the server choice, the
// only one that enables the address box.
void choose(TfrmConnect& dialog, int server, const QString& address, const QString& folder, int year)
{
    dialog.cmbServer->setCurrentIndex(server);
    dialog.edAdrIP->setText(address);
    dialog.edPath->setText(folder);
    dialog.cmbExer->setCurrentText(QString::number(year));
}

TEST(ConnectionDialog, AddressRule)
{
    // Accepted forms include all zeros, all 255s and a leading zero such as "010", so each part is
    // judged by its numeric range.
    for (const char* good : {"192.168.1.10", "0.0.0.0", "255.255.255.255", "127.0.0.1", "010.1.1.1"})
        EXPECT_TRUE(IsIPAddress(good)) << good;
    // Rejected forms are a part over 255, three or five parts, letters, the empty string, an empty
    // part, a sign, a trailing dot or space, a full-width digit, and a four-digit part.
    for (const char* bad : {"192.168.1.256", "10.0.0", "SERVEUR", "1.2.3.4.5", "", "1..2.3", "-1.2.3.4", "1.2.3.",
                            "1.2.3.4 ", "１.2.3.4", "1000.2.3.4"})
        EXPECT_FALSE(IsIPAddress(bad)) << bad;
}

TEST(ConnectionDialog, ChosenDatabaseIsTheYearsFileInTheFoldersDataFolder)
{
    // With no address the path is the year's file in the folder's data folder. "/srv/pelmora"
    // gains a trailing slash and "Data/", so 2031 gives "/srv/pelmora/Data/PELMORA_2031.DAT".
    const DatabaseLocation local = ChosenDatabase("/srv/pelmora", "", 2031);
    EXPECT_EQ(local.workDir, "/srv/pelmora/");
    EXPECT_EQ(local.dataDir, "/srv/pelmora/Data/");
    EXPECT_EQ(local.path, "/srv/pelmora/Data/PELMORA_2031.DAT");
    // A folder already ending in a slash gets no second one, and an address goes before the path
    // with a colon.
    EXPECT_EQ(ChosenDatabase("/srv/pelmora/", "10.0.0.5", 2031).path, "10.0.0.5:/srv/pelmora/Data/PELMORA_2031.DAT");
}

TEST(ConnectionDialog, ShowsTheInstallationsChoices)
{
    OpenYear year;
    // Each case gives the mode and file name of the open database, the server choice expected,
    // whether it can change, and the year the list should show.
    struct Case
    {
        const char* name;
        bool network;
        const char* fileName;
        int server;
        bool serverEnabled;
        const char* year;
    };
    // Single-workstation mode overrides the stored SERVER = 1 to index 0 and locks it. A file name
    // without a year falls back to 2026, the year shown in pnlYear. A year outside 2000–2099
    // leaves the list without text.
    const Case cases[] = {
        {"single-workstation, SERVER = 1 in the settings", false, "PELMORA_2031.DAT", 0, false, "2031"},
        {"networked", true, "PELMORA_2031.DAT", 1, true, "2031"},
        {"a file name without a year", true, "PELMORA.DAT", 1, true, "2026"},
        {"a year outside the list", true, "PELMORA_1999.DAT", 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before each dialog is built. The stored address is shown in every case, but it
        // is editable only when the server is chosen.
        ASSERT_TRUE(year.settings().WriteInteger("PARAM", "SERVER", 1));
        ASSERT_TRUE(year.settings().WriteString("PARAM", "IP_ADR", "10.0.0.5"));
        global::NetworkMode = c.network;
        // The dialog takes its year from this file name.
        global::DbPath = global::DataDir + c.fileName;
        TfrmConnect dialog(*year.dm);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Connection");
        EXPECT_EQ(dialog.cmbExer->count(), 100);
        EXPECT_EQ(dialog.cmbExer->itemText(0), "2000");
        EXPECT_EQ(dialog.cmbExer->itemText(99), "2099");
        EXPECT_EQ(dialog.cmbExer->currentText(), c.year);
        EXPECT_EQ(dialog.cmbServer->currentIndex(), c.server);
        EXPECT_EQ(dialog.cmbServer->isEnabled(), c.serverEnabled);
        EXPECT_EQ(dialog.lMonoPoste->isVisible(), !c.network);
        EXPECT_EQ(dialog.edAdrIP->text(), "10.0.0.5");
        EXPECT_EQ(dialog.edAdrIP->isEnabled(), c.server == 1);
        EXPECT_EQ(dialog.edPath->text(), global::DbWorkDir);
        // OK starts disabled because only a successful test enables it.
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        EXPECT_EQ(dialog.pnlLogin->text(), "MANAGER");
        EXPECT_EQ(dialog.pnlYear->text(), "2026");
        // Rejecting the dialog switches nothing before the next case.
        dialog.reject();
    }
}

TEST(ConnectionDialog, AServerAddressIsCheckedAndMustAnswerBeforeAnyDatabaseIsTried)
{
    OpenYear year;
    global::NetworkMode = true;
    // Kept to show that no failed check touches the open database's path.
    const QString openPath = global::DbPath;
    // An address of blanks alone counts as missing, and malformed addresses are refused by the
    // rule. Only a well-formed address that gives no answer yields the third message.
    const std::pair<const char*, const char*> cases[] = {
        {"  ", "L'adresse du serveur est manquante !"},
        {"192.168.1.256", "L'adresse indiquée est incorrecte !"},
        {"10.0.0", "L'adresse indiquée est incorrecte !"},
        {"SERVEUR", "L'adresse indiquée est incorrecte !"},
        // Reserved for documentation: nothing answers there.
        {"192.0.2.1", "Impossible d'atteindre l'adresse indiquée !"},
    };
    for (const auto& [address, message] : cases) {
        SCOPED_TRACE(address);
        TfrmConnect dialog(*year.dm);
        dialog.show();
        // The folder and year are valid, so only the address can make the test fail.
        choose(dialog, 1, address, global::AppDir, 2026);
        year.folder.messages.clear();
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        // Each click gives exactly one message and puts the focus back in the address box.
        EXPECT_EQ(year.folder.texts(), QStringList{message});
        EXPECT_EQ(dialog.focusWidget(), dialog.edAdrIP);
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        EXPECT_EQ(global::DbPath, openPath);
        dialog.reject();
    }
}

TEST(ConnectionDialog, OkFollowsASuccessfulTestOfUnchangedChoicesAndSwitchesOver)
{
    OpenYear year;
    // Creates a 2027 file beside the open 2026 one, giving the dialog a second year that connects.
    TDM::CreateDatabase(year.folder.pathOf(2027));
    {
        // The other year's establishment record names its own town and stamp.
        const auto other = ConnectWithProgramAccount(year.dm->MAIN_DB.protocol(), year.folder.pathOf(2027));
        // These establishment values differ from the globals set below, so the final checks prove
        // the switch reloaded them from 2027.
        Exec(*other, "INSERT INTO FDOS (STATUT, RC, VILLE, TIMBRE) VALUES ('AUTRE', 'R.C : ', 'ORAN', '40 DA')");
        other->commit();
    }
    // Set to values the 2027 record lacks, so activite must read empty after the switch.
    global::Establishment.activite = "D'AVANT";
    global::Establishment.ville = "ALGER";
    const QString openPath = global::DbPath;
    TfrmConnect dialog(*year.dm);
    dialog.show();
    // The default embedded engine runs single-workstation, so the server choice is locked.
    EXPECT_FALSE(dialog.cmbServer->isEnabled());
    EXPECT_EQ(dialog.cmbExer->currentText(), "2026");

    dialog.cmbExer->setCurrentText("2027");
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    EXPECT_EQ(year.folder.texts(), QStringList{"Pelmora peut se connecter à cette base de données."});
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    EXPECT_EQ(global::DbPath, openPath) << "a test changes nothing of the program's";

    // Changing the year after a successful test disables OK again.
    dialog.cmbExer->setCurrentText("2028");
    EXPECT_FALSE(dialog.btnOk->isEnabled()) << "another year waits for its test";
    year.folder.messages.clear();
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    // The failure message joins a fixed text and the attempted path with a carriage return.
    EXPECT_EQ(year.folder.texts(), QStringList{"Impossible de se connecter à la base de données :\rBase de données : "
                                               + year.folder.pathOf(2028)});
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    // A failed test must not create the missing year file.
    EXPECT_FALSE(QFile::exists(year.folder.pathOf(2028))) << "a test creates nothing";

    dialog.cmbExer->setCurrentText("2027");
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    // Dropping the trailing slash changes the text but not the folder, so OK waits for a new test.
    // The switch below still ends on AppDir with its slash.
    dialog.edPath->setText(global::AppDir.chopped(1));
    EXPECT_FALSE(dialog.btnOk->isEnabled()) << "any change of a choice";
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    ASSERT_TRUE(dialog.btnOk->isEnabled());
    year.folder.messages.clear();
    // OK shows no message. It sets each global of the chosen database, reconnects MAIN_DB and
    // reloads the establishment record.
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(year.folder.messages.empty()) << year.folder.texts().join('\n').toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(global::DbPath, year.folder.pathOf(2027));
    EXPECT_EQ(global::DbFileName, "PELMORA_2027.DAT");
    EXPECT_EQ(global::DbWorkDir, global::AppDir);
    EXPECT_EQ(global::DbDataDir, global::DataDir);
    EXPECT_EQ(global::ExerciseYear, 2027);
    // No server was chosen, so the address global stays empty.
    EXPECT_TRUE(global::ServerAddress.isEmpty());
    EXPECT_TRUE(year.dm->MAIN_DB.connected());
    EXPECT_EQ(year.dm->MAIN_DB.database(), year.folder.pathOf(2027));
    EXPECT_EQ(global::Establishment.activite, "") << "reloaded from the new database";
    EXPECT_EQ(global::Establishment.rc, "R.C : ");
    EXPECT_EQ(global::Establishment.ville, "ORAN");
    EXPECT_EQ(global::Establishment.timbre, "40 DA");
}

TEST(ConnectionDialog, ThePathBoxShowsAnOrdinaryPathOfSixtyCharactersWhole)
{
    OpenYear year;
    TfrmConnect dialog(*year.dm);
    dialog.show();
    const QString path = "/home/greffe/Documents/Pelmora/Etablissements/Exercice 2026/";
    ASSERT_EQ(path.size(), 60);
    dialog.edPath->setText(path);
    // Unscrolled, the caret moves from the text's start to its end by the text's whole width (the
    // box scrolls its text as it paints it).
    const auto caret = [&dialog] {
        // Grabbing paints the box, which is when it scrolls its text, so the caret read next is
        // current.
        dialog.edPath->grab();
        return dialog.edPath->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
    };
    dialog.edPath->home(false);
    const double start = caret();
    dialog.edPath->end(false);
    // A scrolled text would move the caret by less than its width. Travel within one pixel of the
    // width shows the whole path fits.
    EXPECT_NEAR(caret() - start, dialog.edPath->fontMetrics().horizontalAdvance(path), 1);
    dialog.reject();
}

TEST(ConnectionDialog, OnTheLocalServerCancelKeepsTheDatabaseButSavesTheChoiceAndOkSwitches)
{
    // The server engine reaches the database through the local server, so a path with an address
    // can connect.
    OpenYear year(test::Engine::Server);
    const QString openPath = global::DbPath;
    // The path expected once the address is chosen is the address, a colon and the same file.
    const QString serverPath = "127.0.0.1:" + openPath;
    {
        TfrmConnect dialog(*year.dm);
        dialog.show();
        // The spaces around the address are trimmed, and the box shows the trimmed value after the
        // test.
        choose(dialog, 1, " 127.0.0.1 ", global::AppDir, 2026);
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        EXPECT_EQ(year.folder.texts(), QStringList{"Pelmora peut se connecter à cette base de données."});
        EXPECT_EQ(dialog.edAdrIP->text(), "127.0.0.1");
        ASSERT_TRUE(dialog.btnOk->isEnabled());
        // Cancelling after a successful test saves the server choice and the address to the
        // settings, but the open database stays.
        QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    }
    EXPECT_EQ(year.settings().ReadInteger("PARAM", "SERVER", 0), 1);
    EXPECT_EQ(year.settings().ReadString("PARAM", "IP_ADR", ""), "127.0.0.1");
    EXPECT_EQ(global::DbPath, openPath);
    EXPECT_EQ(year.dm->MAIN_DB.database(), openPath);

    // A new dialog reads the saved choice back, so the server and address are already set.
    TfrmConnect dialog(*year.dm);
    dialog.show();
    EXPECT_EQ(dialog.cmbServer->currentIndex(), 1);
    EXPECT_EQ(dialog.edAdrIP->text(), "127.0.0.1");
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    // On failure the joined messages show why OK did not accept.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << year.folder.texts().join('\n').toStdString();
    EXPECT_EQ(global::DbPath, serverPath);
    EXPECT_EQ(global::ServerAddress, "127.0.0.1");
    EXPECT_EQ(year.dm->MAIN_DB.database(), serverPath);
    EXPECT_TRUE(year.dm->MAIN_DB.connected());
}

// Registers a handler that, when a connection dialog shows, records that it appeared and presses
// Cancel at once.
void CancelConnectWhenShown(bool& shown)
{
    WhenConnectShows([&shown](TfrmConnect& dialog) {
        shown = true;
        QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    });
}

TEST(ConnectionDialog, AConnectionFromTheStateWithoutOneBringsTheCommandsBackAfterTheLogin)
{
    Installation installation;
    installation.start();
    TDM::CreateDatabase(global::DataDir + "PELMORA_2025.DAT");
    // Closing the database and clearing DbConnected puts the main window in its state without a
    // connection, where mnListDetenu is hidden.
    DM->CloseDatabase();
    global::DbConnected = false;
    TfrmMain& main = *installation.main;
    main.show();
    ASSERT_FALSE(main.MenuItem("mnListDetenu")->isVisible());

    // This handler picks 2025, tests the choice and accepts. Connecting from this state then asks
    // for a login, handled below.
    WhenConnectShows([](TfrmConnect& dialog) {
        dialog.cmbExer->setCurrentText("2025");
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    bool loggedIn = false;
    WhenLoginShows([&loggedIn](TfrmPassWord& d) {
        loggedIn = true;
        TypeLogin(d, "MANAGER", "");
    });
    // The dialog and the login run within the trigger, so the checks can follow it directly.
    main.MenuItem("mnConnexion")->trigger();
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(DM->MAIN_DB.connected());
    EXPECT_EQ(global::DbPath, global::DataDir + "PELMORA_2025.DAT");
    EXPECT_TRUE(main.MenuItem("mnListDetenu")->isVisible());
    // Once connected, mnConnexion hides and the commands come back.
    EXPECT_FALSE(main.MenuItem("mnConnexion")->isVisible());
    EXPECT_EQ(main.lExer1->text(), "2025");
    EXPECT_EQ(main.pnlPath->text(), global::DbPath);
    // The only message of the whole sequence is the test's success.
    EXPECT_EQ(installation.texts(), QStringList{"Pelmora peut se connecter à cette base de données."});
}

TEST(ConnectionDialog, ReconnectionCancelledWithAConnectionLogsInAgain)
{
    Installation installation;
    installation.start();
    TfrmMain& main = *installation.main;
    // The login at start uses MANAGER, so the session begins with supervisor rights.
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    main.show();
    ASSERT_TRUE(global::IsSupervisor);
    // Adds a second user to log in as after the cancel.
    installation.exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                      "VALUES (51, 'BOSS', 'B', 0, 0, 'KACI', 'OMAR', 0)");

    bool shown = false;
    bool loginAgain = false;
    CancelConnectWhenShown(shown);
    WhenLoginShows([&loginAgain](TfrmPassWord& d) {
        loginAgain = true;
        TypeLogin(d, "BOSS", "B");
    });
    // Cancelling the reconnection command while a connection exists still asks for a login. The
    // new user's rights then replace the old ones.
    main.MenuItem("mnConnection")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(loginAgain);
    EXPECT_FALSE(global::IsSupervisor) << "the new login's rights";
    // The SQL command's visibility follows the rights of the user now logged in.
    EXPECT_FALSE(main.MenuItem("mnSQL")->isVisible());
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_EQ(main.pnlPath->text(), global::DbPath);
}

// Last of this program: the end it asks for stays asked.
TEST(ConnectionDialog, CancelledWithoutAConnectionEndsTheProgram)
{
    Installation installation;
    installation.start();
    // This is the same state without a connection as above, so a cancel has no database to fall
    // back to.
    DM->CloseDatabase();
    global::DbConnected = false;
    installation.main->show();
    QAction* connexion = installation.main->MenuItem("mnConnexion");
    ASSERT_TRUE(connexion->isVisible());

    bool shown = false;
    CancelConnectWhenShown(shown);
    connexion->trigger();
    EXPECT_TRUE(shown);
    // Cancelling with no connection asks the program to end instead of asking for a login.
    EXPECT_TRUE(ApplicationTerminated());
}

} // namespace

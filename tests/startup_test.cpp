/*
 * Starts the program from a temporary application folder and checks what each start leaves behind.
 * Constructing TfrmMain on a program path sets the global folders, paths, run mode, establishment
 * and login. It also creates the Data and Temp folders and, on a single workstation, an embedded
 * server configuration, while the settings file is written back only when the window closes. The
 * StartTest fixture points the configuration home at its own folder, turns pauses off, and records
 * every message while answering it with its answer member. Further tests cover the unattended
 * start, the database password, file permissions, the temporary folder choice, the exercise-year
 * check and the full start through StartPelmora.
 */
#include "app/Startup.h"
#include "app/UMain.h"
#include "app/USplash.h"
#include "core/AppSettings.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "platform/Network.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Installation.h"
#include "support/TestDatabase.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

// A fresh application folder holding the program "pelmora", with its registry redirected,
// pauses off and every message answered (and recorded).
class StartTest : public ::testing::Test
{
protected:
    QTemporaryDir appFolder;
    QTemporaryDir config;
    // app and the paths built from it rely on appFolder being declared first, since members
    // initialise in declaration order. The trailing slash lets file names be appended directly.
    QString app = appFolder.path() + "/";
    QString program = app + "pelmora";
    QString settings = app + "PELMORA.INI";
    std::vector<ShownMessage> shown;
    // The backup question is answered No by default, which lets the close go ahead.
    int answer = mrNo;

    void SetUp() override
    {
        // The registry file then lands in this folder, under Pelmora/registry.ini, where the first
        // test reads it.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Closing the main window in a test must not end the application.
        QApplication::setQuitOnLastWindowClosed(false);
        SetPauseScale(0);
        // Each message is answered with whatever answer holds at that moment, so a test can change
        // the answer between two closes.
        SetMessageResponder([this](const ShownMessage& m) {
            shown.push_back(m);
            return answer;
        });
    }

    void TearDown() override
    {
        // The responder captures this fixture, so it is removed before the fixture goes.
        SetMessageResponder({});
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString param(const QString& key) const
    {
        // "<absent>" tells a missing key from one written empty, like IP_ADR on a single
        // workstation.
        return platform::IniFile(settings).ReadString("PARAM", key, "<absent>");
    }

    bool askedForBackup() const
    {
        // The backup question is recognised by its exact text alone.
        return std::any_of(shown.begin(), shown.end(),
                           [](const ShownMessage& m) { return m.text == "Voulez-vous faire une sauvegarde ?"; });
    }
};

// The year that every start without EXER is expected to use, both in database names and in the
// written settings.
const QString CurrentYear = QString::number(QDate::currentDate().year());

} // namespace

TEST_F(StartTest, FirstStartOfASingleWorkstation)
{
    ASSERT_TRUE(WriteFileBytes(settings, "; installed on site\n"
                       "[INSTALL]\nTITRE=Etablissement de Blida\nVILLE=Blida\n"
                       "[CANTINE]\nMM=3\nOPER=2\n"));
    {
        // The settings hold only a comment and installation sections. The constructor alone must
        // create the folders and set the globals: TITRE gives both the title and the
        // establishment's statut, the exercise is the current year and the login is MANAGER.
        TfrmMain main(program);
        EXPECT_TRUE(QFileInfo(app + "Data").isDir());
        EXPECT_EQ(global::AppDir, app);
        EXPECT_EQ(global::DataDir, app + "Data/");
        EXPECT_EQ(global::IniFileName, "PELMORA.INI");
        EXPECT_EQ(global::AppSettingsPath, settings);
        EXPECT_EQ(global::TempDir, app + "Temp/");
        EXPECT_TRUE(QFileInfo(app + "Temp").isDir());
        EXPECT_FALSE(global::NetworkMode);
        EXPECT_EQ(global::EstablishmentTitle, "Etablissement de Blida");
        EXPECT_EQ(global::Establishment.statut, "Etablissement de Blida");
        EXPECT_EQ(global::Establishment.ville, "Blida");
        EXPECT_EQ(global::ExerciseYear, QDate::currentDate().year());
        EXPECT_EQ(global::CurrentLogin, "MANAGER");
        EXPECT_EQ(global::DbPath, app + "Data/PELMORA_" + CurrentYear + ".DAT");
        EXPECT_EQ(global::CurrentSpendingLimit, Money::fromUnits(2500));
        EXPECT_EQ(main.pnlRunMode->text(), "MONO");
        EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
        // The embedded server configuration points its root at the program folder and its
        // temporary files at Temp.
        EXPECT_EQ(ReadFileBytes(app + "firebird.conf"),
                  ("[#FB]\nRootDirectory=" + app + "\nTempDirectories=" + app + "Temp/\n").toUtf8());

        // Number and date formats go to the redirected registry: a dot for decimals, spaces for
        // currency and thousands, and day/month/year dates.
        const platform::IniFile registry(config.path() + "/Pelmora/registry.ini");
        const QString key = "Control Panel\\International\\";
        EXPECT_EQ(registry.ReadString(key, "sDecimal", "?"), ".");
        EXPECT_EQ(registry.ReadString(key, "sCurrency", "?"), " ");
        EXPECT_EQ(registry.ReadString(key, "sMonThousandSep", "?"), " ");
        EXPECT_EQ(registry.ReadString(key, "sDate", "?"), "/");
        EXPECT_EQ(registry.ReadString(key, "sShortDate", "?"), "dd/MM/yyyy");

        EXPECT_EQ(param("EXER"), "<absent>") << "nothing is written before the close";
        main.show();
        EXPECT_TRUE(main.close());
        // The close asks about a backup first; answered No, it still closes.
        EXPECT_TRUE(askedForBackup());
    }
    // The close keeps the file byte for byte, comment included. It adds a PARAM section with the
    // work folder, an empty address, the year's database path, the year and the login.
    EXPECT_EQ(ReadFileBytes(settings), ("; installed on site\n"
                                  "[INSTALL]\nTITRE=Etablissement de Blida\nVILLE=Blida\n"
                                  "[CANTINE]\nMM=3\nOPER=2\n"
                                  "[PARAM]\nDB_WORKDIR=" + app + "\nIP_ADR=\n"
                                  "DB_PATH=" + app + "Data/PELMORA_" + CurrentYear + ".DAT\n"
                                  "EXER=" + CurrentYear + "\nUSERID=MANAGER\n").toUtf8());
}

// Started under a umask that opens everything to every account, and in a folder an earlier run
// left open: the program's folders, its configuration and what it writes from then on are closed
// to the accounts outside the owner's group.
TEST_F(StartTest, WhateverTheUmaskTheProgramsFilesAreClosedToOtherAccounts)
{
    // With the umask at 0, a file created without explicit rights would be open to every account;
    // the guard puts the old umask back at the end.
    const mode_t startedWith = ::umask(0);
    const auto restore = qScopeGuard([startedWith] { ::umask(startedWith); });
    ASSERT_TRUE(QDir().mkpath(app + "Data"));
    // Data is left as if from an earlier run, with every Qt permission flag set.
    ASSERT_TRUE(QFile::setPermissions(app + "Data", QFile::Permissions(0x7777)));
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    {
        TfrmMain main(program);
        for (const QString& path : {app + "Data", app + "Temp", app + "firebird.conf"}) {
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            // The read, write and execute bits of other accounts are cleared on each path, whether
            // the start created it or found it.
            EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions()) << path.toStdString();
        }
        // Only the rights of other accounts are taken away: Data keeps the group write it was
        // given.
        EXPECT_TRUE(QFile::permissions(app + "Data") & QFile::WriteGroup) << "the group's rights stay";
        main.show();
        EXPECT_TRUE(main.close());
    }
    ASSERT_TRUE(QFileInfo::exists(settings));
    // The settings file, written at the close, is closed to other accounts as well.
    EXPECT_EQ(QFile::permissions(settings) & others, QFile::Permissions());
}

TEST_F(StartTest, ANetworkedInstallationWritesNoEmbeddedServerConfig)
{
    // A networked start writes no firebird.conf and creates no Temp inside the program folder. Its
    // temporary folder is one of TempFolderCandidates, and the run mode reads NT instead of MONO.
    ASSERT_TRUE(WriteFileBytes(settings, "[INSTALL]\nNETWORK=1\n"));
    TfrmMain main(program);
    EXPECT_TRUE(global::NetworkMode);
    EXPECT_FALSE(QFile::exists(app + "firebird.conf"));
    EXPECT_FALSE(QFile::exists(app + "Temp"));
    EXPECT_TRUE(TempFolderCandidates().contains(global::TempDir));
    EXPECT_EQ(main.pnlRunMode->text(), "NT");
}

TEST_F(StartTest, DatabasePathRule)
{
    QTemporaryDir work;
    const QString workDir = work.path() + "/";
    // The machine's own IPv4 address, needed for the case where IP_ADR names this machine.
    const QString local = platform::LocalIPv4Address();
    ASSERT_FALSE(local.isEmpty());
    // With an address and a work folder, the path is address:folder/Data/PELMORA_2020.DAT and no
    // backup is asked. A work folder whose root is missing falls back to the program folder, while
    // an existing local one is used as it is. A single workstation ignores the work folder. The
    // machine's own address, even padded with spaces, counts as local and is written back empty.
    // No EXER gives the current year.
    const struct {
        const char* name;
        bool network;
        QString ipAdr, workDir, exer;
        QString dbPath, serverAddress, workDirWritten;
        bool asked;
    } cases[] = {
        {"networked with address and work folder", true, "10.1.2.3", "/srv/pelmora/", "2020",
         "10.1.2.3:/srv/pelmora/Data/PELMORA_2020.DAT", "10.1.2.3", "/srv/pelmora/", false},
        {"networked, work folder's root absent", true, "", "/no-such-root-3917/pelmora/", "2021",
         app + "Data/PELMORA_2021.DAT", "", app, true},
        {"networked, work folder on this machine", true, "", workDir, "2021",
         workDir + "Data/PELMORA_2021.DAT", "", workDir, true},
        {"single-workstation with a work folder", false, "", "/srv/pelmora/", "2022",
         app + "Data/PELMORA_2022.DAT", "", app, true},
        {"address of this machine", true, " " + local + " ", workDir, "2023",
         workDir + "Data/PELMORA_2023.DAT", "", workDir, true},
        {"no year", false, "", "", "", app + "Data/PELMORA_" + CurrentYear + ".DAT", "", app, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed so that no key of the previous case remains.
        QFile::remove(settings);
        platform::IniFile ini(settings);
        ini.WriteInteger("INSTALL", "NETWORK", c.network ? 1 : 0);
        ini.WriteString("PARAM", "IP_ADR", c.ipAdr);
        ini.WriteString("PARAM", "DB_WORKDIR", c.workDir);
        // This old DB_PATH is always replaced by the derived path, as param("DB_PATH") shows after
        // the close.
        ini.WriteString("PARAM", "DB_PATH", "/old/PELMORA_1999.DAT");
        if (!c.exer.isEmpty())
            ini.WriteString("PARAM", "EXER", c.exer);
        shown.clear();
        {
            TfrmMain main(program);
            EXPECT_EQ(global::DbPath, c.dbPath);
            EXPECT_EQ(global::ServerAddress, c.serverAddress);
            main.show();
            EXPECT_TRUE(main.close());
        }
        EXPECT_EQ(askedForBackup(), c.asked) << "asked only for a local database";
        // The written DB_WORKDIR is the folder actually used: the program folder whenever the
        // given one was refused or ignored.
        EXPECT_EQ(param("DB_WORKDIR"), c.workDirWritten);
        EXPECT_EQ(param("DB_PATH"), c.dbPath);
        EXPECT_EQ(param("IP_ADR"), c.serverAddress);
    }
}

TEST_F(StartTest, CancelAtTheBackupQuestionKeepsTheWindowOpenWithTheSettingsWritten)
{
    TfrmMain main(program);
    main.show();
    global::CurrentLogin = "ALI";
    answer = mrCancel;
    // Cancel makes close return false and keeps the window shown, yet the login and the year are
    // already in the settings file, so they are written before the question.
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(askedForBackup());
    // The question is a confirmation offering Yes, No and Cancel.
    EXPECT_EQ(shown.back().buttons, unsigned(mbYes | mbNo | mbCancel));
    EXPECT_EQ(shown.back().kind, MsgKind::Confirmation);
    EXPECT_EQ(param("USERID"), "ALI");
    EXPECT_EQ(param("EXER"), CurrentYear);

    answer = mrYes;
    EXPECT_TRUE(main.close()) << "Yes closes too";
}

TEST_F(StartTest, AFolderThatCannotBeCreatedStopsTheCreationWithItsMessage)
{
    // Each case puts a plain file where a folder must go, one named Data or one named Temp. The
    // two messages word the folder differently and each ends with a carriage return.
    const struct { const char* blocked; QString message; bool confWritten; } cases[] = {
        {"Data", "Impossible de créer le dossier : " + app + "Data/\r", false},
        {"Temp", "Impossible de créer le répertoire : " + app + "Temp/\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        // The program folder is emptied and made again, so nothing from the previous case remains.
        QDir(app).removeRecursively();
        QDir().mkpath(app);
        ASSERT_TRUE(WriteFileBytes(app + c.blocked, "a file where the folder should be"));
        ASSERT_TRUE(WriteFileBytes(settings, "[PARAM]\nDB_PATH=/old/PELMORA_1999.DAT\n"));
        shown.clear();
        TfrmMain main(program);
        // The start stops at the failed folder with this one error, so nothing after that step
        // takes place.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].kind, MsgKind::Error);
        EXPECT_EQ(global::DbPath, "/old/PELMORA_1999.DAT") << "the path of the settings file stays";
        EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);
        EXPECT_FALSE(QFile::exists(app + "firebird.conf"));
    }
}

// The start that a server's setup runs with nobody at the screen: what a first start creates,
// then the end before the login, with nothing written back; a failure is told, never shown in a
// box that would wait for a click.
TEST_F(StartTest, AnUnattendedStartCreatesTheYearDatabaseOrTellsWhyItCannot)
{
    ASSERT_TRUE(WriteFileBytes(program, ""));
    const QByteArray install = "[INSTALL]\nTITRE=Etablissement de Blida\nVILLE=Blida\n";
    ASSERT_TRUE(WriteFileBytes(settings, install));
    QStringList told;
    // Failures come back through this callback and collect here instead of appearing in a box.
    const auto tell = [&told](const QString& text) { told << text; };

    ASSERT_TRUE(OpenYearDatabaseUnattended(program, tell)) << told.join('\n').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(ReadFileBytes(settings), install) << "no close, so no settings written back";
    // The created database, opened afresh with the program account, carries the title from TITRE
    // in FDOS and the filled T_WIL table.
    const auto made =
        ConnectWithProgramAccount(QString::fromLatin1(db::EmbeddedProtocol), app + "Data/PELMORA_" + CurrentYear + ".DAT");
    EXPECT_EQ(Scalar(*made, "SELECT STATUT FROM FDOS").toString(), "Etablissement de Blida");
    EXPECT_EQ(Scalar(*made, "SELECT COUNT(*) FROM T_WIL").toInt(), 48);
    made->disconnect();

    // A networked installation whose work folder the server's own user cannot enter (a
    // temporary folder is open to its owner only).
    test::ensureServer();
    QTemporaryDir closed;
    ASSERT_TRUE(WriteFileBytes(settings, "[INSTALL]\nNETWORK=1\n[PARAM]\nDB_WORKDIR=" + closed.path().toUtf8() + "/\n"));
    // The failure is told once and names the full database path inside the closed folder. told
    // held nothing from the first start, so its size is 1.
    EXPECT_FALSE(OpenYearDatabaseUnattended(program, tell));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(closed.path() + "/Data/PELMORA_" + CurrentYear + ".DAT")) << told[0].toStdString();
    EXPECT_TRUE(shown.empty());
}

// The password of the database account comes from the settings when they give one: the local
// server refuses a wrong one, as it would on a site whose SYSDBA keeps a password of its own,
// and nothing is created with it; without one the built-in password still opens the server.
TEST_F(StartTest, TheServerIsReachedWithThePasswordOfTheSettings)
{
    test::ensureServer();
    ASSERT_TRUE(WriteFileBytes(program, ""));
    QTemporaryDir work;
    // The work folder and its Data folder are opened to the server, so only the password can make
    // these starts fail.
    LetServerWrite(work.path());
    ASSERT_TRUE(QDir().mkpath(work.path() + "/Data"));
    LetServerWrite(work.path() + "/Data");
    const QString database = work.path() + "/Data/PELMORA_" + CurrentYear + ".DAT";
    const QByteArray networked = "[INSTALL]\nNETWORK=1\n[PARAM]\nDB_WORKDIR=" + work.path().toUtf8() + "/\n";
    QStringList told;
    const auto tell = [&told](const QString& text) { told << text; };

    ASSERT_TRUE(WriteFileBytes(settings, networked + "DB_PASSWORD=pas-celui-du-serveur\n"));
    // A wrong password in the settings goes into DbPassword and the server refuses it. The refusal
    // text is told and no database file is made.
    EXPECT_FALSE(OpenYearDatabaseUnattended(program, tell));
    EXPECT_EQ(global::DbPassword, "pas-celui-du-serveur");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("user name and password")) << told[0].toStdString();
    EXPECT_FALSE(QFile::exists(database));

    told.clear();
    ASSERT_TRUE(WriteFileBytes(settings, networked + "DB_PASSWORD=" + test::DbPassword + "\n"));
    // With the test server's password, the same settings create the year database.
    EXPECT_TRUE(OpenYearDatabaseUnattended(program, tell)) << told.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(database));

    ASSERT_TRUE(WriteFileBytes(settings, networked));
    // DbPassword is left wrong on purpose: settings without DB_PASSWORD reset it to the built-in
    // password instead of keeping the earlier value.
    global::DbPassword = "pas-celui-du-serveur";
    EXPECT_TRUE(OpenYearDatabaseUnattended(program, tell)) << told.join('\n').toStdString();
    EXPECT_EQ(global::DbPassword, global::BuiltInDbPassword);
}

// A settings file that holds the password is taken from the other accounts at the start, and
// the close, which writes the file again, keeps it so.
TEST_F(StartTest, ASettingsFileThatHoldsThePasswordIsKeptFromOtherAccounts)
{
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(WriteFileBytes(settings, "[PARAM]\nDB_PASSWORD=secret\n"));
    // The settings start out readable by other accounts.
    ASSERT_TRUE(QFile::setPermissions(settings, open));
    {
        TfrmMain main(program);
        EXPECT_EQ(global::DbPassword, "secret");
        // Because the file holds DB_PASSWORD, the start takes the others' rights away, keeps the
        // group's read, and shows no message about it.
        EXPECT_EQ(QFile::permissions(settings) & others, QFile::Permissions());
        EXPECT_TRUE(QFile::permissions(settings) & QFile::ReadGroup) << "the owner's group keeps what it had";
        EXPECT_TRUE(shown.empty());
        main.show();
        EXPECT_TRUE(main.close());
    }
    EXPECT_EQ(param("DB_PASSWORD"), "secret");
    EXPECT_EQ(param("EXER"), CurrentYear);
    // The close writes the password and the year back, and the file stays closed to others.
    EXPECT_EQ(QFile::permissions(settings) & others, QFile::Permissions());

    // Without the password, the file is left as it is.
    ASSERT_TRUE(WriteFileBytes(settings, "[PARAM]\nEXER=" + CurrentYear.toUtf8() + "\n"));
    ASSERT_TRUE(QFile::setPermissions(settings, open));
    TfrmMain main(program);
    // Without a password, the start leaves the others' read right in place.
    EXPECT_EQ(QFile::permissions(settings) & others, QFile::ReadOther);
}

TEST(TempFolder, TheFirstFolderThatExistsOrCanBeCreated)
{
    // FirstUsableFolder returns the first candidate that exists or can be made, creating it when
    // needed. A path below a plain file cannot be made, and when no candidate works the result is
    // empty. The candidates end with /var/tmp/.
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString existing = dir.path() + "/";
    const QString creatable = dir.path() + "/new/temp/";
    const QString impossible = blocker + "/temp/";
    EXPECT_EQ(FirstUsableFolder({existing, creatable}), existing);
    EXPECT_EQ(FirstUsableFolder({impossible, creatable}), creatable);
    EXPECT_TRUE(QFileInfo(creatable).isDir());
    EXPECT_EQ(FirstUsableFolder({impossible}), "");
    EXPECT_EQ(TempFolderCandidates().last(), "/var/tmp/");
}

TEST(RootFolderOfAPath, IsItsFirstFolderBelowTheRoot)
{
    // RootFolder keeps the first folder below the root, with its slash. A file right under the
    // root gives "/", and a relative path gives an empty string.
    EXPECT_EQ(RootFolder("/mnt/share/Data/"), "/mnt/");
    EXPECT_EQ(RootFolder("/file"), "/");
    EXPECT_EQ(RootFolder("relative/Data/"), "");
}

TEST_F(StartTest, TheStartShowsTheSplashThenOpensTheDatabaseBehindTheMainWindow)
{
    ASSERT_TRUE(WriteFileBytes(program, ""));
    {
        // StartPelmora returns the running program, which owns the main window and the data
        // module; the globals frmMain and DM point into it.
        std::optional<RunningProgram> running = StartPelmora(program);
        ASSERT_TRUE(running);
        EXPECT_EQ(frmMain, running->mainWindow.get());
        EXPECT_EQ(DM, running->dataModule.get());
        EXPECT_EQ(global::ApplicationTitle, "Gestion de la Cantine");
        EXPECT_EQ(global::VersionText, QStringLiteral("Pelmora - %1.%2.%3.%4")
                                           .arg(PELMORA_VERSION_MAJOR).arg(PELMORA_VERSION_MINOR)
                                           .arg(PELMORA_VERSION_PATCH).arg(PELMORA_VERSION_TWEAK));
        // No splash remains among the top-level widgets once the start returns.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TfrmSplash*>(w), nullptr) << "the splash is freed";

        const QString database = app + "Data/PELMORA_" + CurrentYear + ".DAT";
        EXPECT_EQ(global::DbPath, database);
        EXPECT_TRUE(QFile::exists(database)) << "the data module created the year's database";
        EXPECT_TRUE(global::DbConnected);
        EXPECT_TRUE(DM->MAIN_DB.connected());

        // The login dialog is answered with MANAGER and an empty password whenever it shows.
        WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
        running->mainWindow->show();
        EXPECT_TRUE(running->mainWindow->close());
        EXPECT_FALSE(DM->MAIN_DB.connected()) << "the close closes the database";
        EXPECT_TRUE(askedForBackup());
        // Every message of this start and close was a confirmation, none an error.
        for (const ShownMessage& m : shown)
            EXPECT_EQ(m.kind, MsgKind::Confirmation) << m.text.toStdString();
    }
    // The running program, with its window and data module, is gone at the end of the block, so
    // the globals are cleared to keep later tests from reaching freed objects.
    DM = nullptr;
    frmMain = nullptr;
}

TEST(ExerciseYearSetting, OnlyAYearTheChangeOfYearOffers)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("PELMORA.INI");
    // ExerciseYearRefusal returns an empty text for years from 1900 to 3000 inclusive, for a
    // leading plus and for an empty value. Anything out of range, negative, followed by letters,
    // with too many digits or written in words gets the same message naming the file and the
    // value, its parts separated by carriage returns.
    for (const char* kept : {"1900", "3000", "2026", "+2026", ""}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(WriteFileBytes(settings, QByteArray("[PARAM]\nEXER=") + kept + "\n"));
        EXPECT_EQ(ExerciseYearRefusal(settings), "");
    }
    for (const char* refused : {"99999999", "-5", "1899", "3001", "0", "2026x", "99999999999", "deux mille"}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(WriteFileBytes(settings, QByteArray("[PARAM]\nEXER=") + refused + "\n"));
        EXPECT_EQ(ExerciseYearRefusal(settings), "La clé EXER de la section [PARAM] du fichier " + settings + " vaut « "
                                                     + refused + " » : ce n'est pas un exercice de 1900 à 3000.\r"
                                                     "Corrigez ou supprimez cette clé.\rPelmora va s'arrêter.");
    }
    QFile::remove(settings);
    EXPECT_EQ(ExerciseYearRefusal(settings), "") << "no settings file: this calendar year";
}

// Last of the start tests: the refusal ends the program, and no start succeeds after it.
TEST_F(StartTest, AYearNoDialogOffersEndsTheStartBeforeAnythingIsCreated)
{
    const QByteArray before = "[INSTALL]\nTITRE=Etablissement de Blida\n[PARAM]\nEXER=99999999\nUSERID=ALI\n";
    ASSERT_TRUE(WriteFileBytes(settings, before));
    ASSERT_TRUE(WriteFileBytes(program, ""));
    // The refusal makes StartPelmora return no program and marks the application as terminated.
    EXPECT_FALSE(StartPelmora(program).has_value());
    EXPECT_TRUE(ApplicationTerminated());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(shown[0].text.startsWith("La clé EXER de la section [PARAM] du fichier " + settings + " vaut « 99999999 »"))
        << shown[0].text.toStdString();
    // The folder listing shows nothing was created: only the settings file and the program remain,
    // and the settings keep their bytes.
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), QStringList({"PELMORA.INI", "pelmora"}))
        << "no data folder, no database, no embedded server configuration";
    EXPECT_EQ(ReadFileBytes(settings), before);
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(frmMain, nullptr);
}

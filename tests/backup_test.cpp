// Backup and restore of the year's database with the real gbak on an embedded file: a backup,
// a change and a restore give the year back as it was; a damaged backup, or one whose year is
// not as the program makes it (stored code, a computed column, another type or collation, a
// check, a privilege, a shadow) or is read-only, is refused and the year stays open as before,
// while years of the program made earlier or elsewhere restore; the ring of ten automatic
// backups per weekday; the refusals with a server address, to a simple user, and while another
// workstation works on the year (on the local server); the script never holds the password and
// lies in a folder made afresh that no other account can turn or block, which the next start
// removes when the program was killed meanwhile; a gbak that does not finish, or a year held a
// moment after it, leaves the program with its year and a French message; a restore whose gbak
// is ended midway does not blame the file, and a failure before gbak starts does not name it;
// the backups are no more readable than the year, whatever the umask; the backup offered at the
// close and the main menu's two entries.

#include "app/UMain.h"
#include "core/Backup.h"
#include "core/Establishment.h"
#include "core/FileDialogs.h"
#include "core/UAutoSave.h"
#include "canteen/USitDetenu.h"
#include "core/USaveRestore.h"
#include "support/Installation.h"
#include "support/OwnProcess.h"
#include "support/StandInGbak.h"
#include "support/TestDatabase.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SaveRefusal = "La sauvegarde de la base de données ne se fait que sur le serveur !";
const QString RestoreRefusal = "La restauration de la base de données ne se fait que sur le serveur !";
const QString FirstQuestion = "Etes-vous sûr de vouloir procéder à la restauration ?";
const QString SecondQuestion = "La base de données ne doit pas être en utilisation pendant la restauration.\r\r"
                               "Etes-vous sûr de vouloir procéder à la restauration ?";
const QString ThirdQuestion = "Toutes les données actuelles seront remplacées par celles contenues dans le "
                              "fichier sélectionné !\r\rProcéder à la restauration ?";
const QString NoTool = "L'utilitaire de sauvegarde/Restaure est introuvable!";
const QString Denied = "Alerte de sécurité : Ecriture non autorisée !";

// A Monday.
const QDate Monday(2024, 3, 4);

// A restored file looked at and let through.
const RestoredFileCheck Accepted = [](const QString&) { return QString(); };

// The process's file creation mask while it lives.
class Umask
{
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

// gbak as the script calls it, first on the search path: it keeps a copy of the folder of the
// script that runs it, as that folder stands while gbak works, and that folder's path, then
// hands over to the real gbak.
class WatchedGbak
{
public:
    // The work folder of the last run, with its closing slash.
    QString folder() const { return QString::fromUtf8(ReadFileBytes(dir_.path() + "/folder")).trimmed() + "/"; }
    // The copy of a file of that folder ("" for the folder itself).
    QString copy(const QString& name) const { return dir_.path() + "/copy/" + name; }

private:
    QByteArray script() const
    {
        const QByteArray dir = QFile::encodeName(dir_.path());
        return "script=$(tr '\\0' '\\n' < /proc/$PPID/cmdline | sed -n 2p)\n"
               "dirname \"$script\" > '" + dir + "/folder'\n"
               "rm -rf '" + dir + "/copy'\n"
               "cp -a \"$(dirname \"$script\")\" '" + dir + "/copy'\n"
               "exec " + RealGbak() + " \"$@\"\n";
    }

    QTemporaryDir dir_;
    StandInGbak gbak_{script()};
};

mode_t permissionsOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

class BackupRestore : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        SetFileDialogResponder([this](const FileDialogRequest& request) {
            asked.push_back(request);
            return chosen;
        });
        addFamily(1, "EPICERIE");
        addFamily(2, "HYGIENE");
        dm->MAIN_DB.commit();
        folder->answer = mrYes;
        // Restoring is an administrator's.
        global::IsAdmin = true;
    }

    void TearDown() override
    {
        SetFileDialogResponder({});
        DataModuleTest::TearDown();
    }

    void addFamily(int id, const QString& label)
    {
        exec("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (" + QString::number(id) + ", '" + label + "', 0)");
    }

    QStringList families()
    {
        db::Query query(dm->MAIN_DB);
        query.setSql("SELECT ID_FAM, LIBELLE FROM T_FAM ORDER BY ID_FAM");
        query.open();
        QStringList rows;
        for (; !query.eof(); query.next())
            rows << query.field(0).asString() + ":" + query.field(1).asString().trimmed();
        return rows;
    }

    // The manual backup into a folder chosen in the picker.
    void backUpInto(const QString& chosenFolder)
    {
        chosen = chosenFolder;
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
    }

    void restoreFrom(const QString& file)
    {
        chosen = file;
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Restore);
        QTest::mouseClick(window.btnRestore, Qt::LeftButton);
    }

    bool connected() const { return global::DbConnected && dm->MAIN_DB.connected(); }

    // The restore went through: the year is the backup's, without the family added after it, and
    // the supervisor keeps his own password.
    void expectRestoredWithTheSupervisorsPassword()
    {
        EXPECT_EQ(folder->texts(),
                  (QStringList{FirstQuestion, SecondQuestion, ThirdQuestion, "Restauration terminée avec succès."}));
        ASSERT_TRUE(connected());
        EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
        EXPECT_EQ(scalar("SELECT PW FROM T_USERS WHERE USER_ID='MANAGER'").toString().trimmed(), "MGRPW");
    }

    QTemporaryDir elsewhere;
    QString chosen;
    std::vector<FileDialogRequest> asked;
};

TEST(BackupFiles, TheManualNameHoldsTheDayAndTheAutomaticFolderItsWeekday)
{
    EXPECT_EQ(ManualBackupFileName(QDate(2024, 3, 7)), "PELMORA_20240307.Fbk");
    const std::pair<QDate, const char*> week[] = {
        {QDate(2024, 3, 3), "Dimanche"}, {Monday, "Lundi"},          {QDate(2024, 3, 5), "Mardi"},
        {QDate(2024, 3, 6), "Mercredi"}, {QDate(2024, 3, 7), "Jeudi"}, {QDate(2024, 3, 8), "Vendredi"},
        {QDate(2024, 3, 9), "Samedi"},
    };
    for (const auto& [day, name] : week)
        EXPECT_EQ(AutoBackupFolder("/srv/Data/", day), QString("/srv/Data/") + name + "/") << name;
}

TEST_F(BackupRestore, ABackupThenAChangeThenTheRestoreGiveTheYearBackAsItWasAndReconnected)
{
    exec("UPDATE FDOS SET ADR='12 RUE DES ORANGERS'");
    // The year of the backup: the supervisor with the empty password of a first day.
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (1, 'MANAGER', '', 9, 0, 'ADMIN', 'ADMIN', 0)");
    dm->MAIN_DB.commit();
    ReadEstablishment(dm->MAIN_DB);
    // A folder name the shell must take as it stands.
    const QString target = elsewhere.path() + "/Sauv l'an $HOME";
    ASSERT_TRUE(QDir().mkpath(target));
    {
        const WatchedGbak watched;
        backUpInto(target);
        // The password reaches gbak through its environment only.
        const QByteArray script = ReadFileBytes(watched.copy("IBGBAK.SH"));
        EXPECT_TRUE(script.contains(("gbak  -b '" + global::DbPath + "' '").toUtf8())) << script.toStdString();
        EXPECT_FALSE(script.contains("tarnquill"));
    }

    const QString file = target + "/" + ManualBackupFileName(QDate::currentDate());
    ASSERT_TRUE(QFileInfo(file).size() > 0) << folder->texts().join('\n').toStdString();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::Folder);
    EXPECT_EQ(asked[0].caption, "Choisir l'endroit où sauvegarder.");
    EXPECT_EQ(folder->texts(), QStringList{"Sauvegarde terminée avec succès :\r" + file});
    EXPECT_TRUE(connected());

    exec("UPDATE T_FAM SET LIBELLE='BOISSONS' WHERE ID_FAM=1");
    addFamily(3, "TABAC");
    exec("UPDATE FDOS SET ADR='1 QUAI'");
    // The supervisor's password changed since the backup, which holds the one of the first day
    // that anybody may know; an administrator's changed too.
    exec("UPDATE T_USERS SET PW='SECRET9' WHERE USER_ID='MANAGER'");
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (50, 'ADM1', 'A1', 0, 0, 'DUPONT', 'ALI', 0)");
    dm->MAIN_DB.commit();
    ReadEstablishment(dm->MAIN_DB);
    folder->messages.clear();
    asked.clear();

    restoreFrom(file);

    EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
    // The accounts are the backup's, but the supervisor's password stays his own.
    EXPECT_EQ(scalar("SELECT PW FROM T_USERS WHERE USER_ID='MANAGER'").toString().trimmed(), "SECRET9");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_USERS WHERE USER_ID='ADM1'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_USERS WHERE USER_ID='MANAGER' AND TYPE_USER=0 AND IS_BLOQUED=0").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_WIL").toInt(), 48);
    EXPECT_EQ(global::Establishment.adr.trimmed(), "12 RUE DES ORANGERS") << "the printouts' letterhead of the restored year";
    EXPECT_TRUE(connected());
    EXPECT_EQ(folder->texts(),
              (QStringList{FirstQuestion, SecondQuestion, ThirdQuestion, "Restauration terminée avec succès."}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::OpenFile);
    EXPECT_EQ(asked[0].filter, "Fichiers Backup FB (*.fbk);;Tous (*)");
    EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
    // Each run's folder, with its script and log, is gone with it.
    EXPECT_TRUE(QDir(global::TempDir).isEmpty()) << QDir(global::TempDir).entryList().join(' ').toStdString();
}

TEST_F(BackupRestore, ADamagedOrForeignBackupIsRefusedAndTheYearStaysOpenAsItWas)
{
    const QString good = elsewhere.path() + "/good.fbk";
    {
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        ASSERT_TRUE(window.BackupDatabase(good)) << folder->texts().join('\n').toStdString();
    }
    const QByteArray bytes = ReadFileBytes(good);
    // A sound backup of a database that is not a year of the program.
    const QString foreign = elsewhere.path() + "/foreign.fbk";
    {
        test::TestDatabase other(test::Engine::Embedded, "OTHER.DAT");
        auto connection = other.connect();
        Exec(*connection, "CREATE TABLE A (I INTEGER)");
        connection->commit();
        connection->disconnect();
        ASSERT_TRUE(BackupYearDatabase(other.filePath(), foreign).succeeded);
    }
    exec("UPDATE T_FAM SET LIBELLE='BOISSONS' WHERE ID_FAM=1");
    dm->MAIN_DB.commit();

    // Only the clear failure is shown, with gbak's or the server's text under it.
    struct Refused
    {
        const char* name;
        QByteArray content;
        QString why;
    };
    const QString unreadable = "La restauration a échoué !\r\rgbak n'a pas pu restaurer le fichier choisi\u00A0: il n'est "
                               "pas une sauvegarde complète d'une base Firebird, ou il ne peut être lu.\r";
    const Refused refused[] = {
        {"cut in half", bytes.left(bytes.size() / 2), unreadable},
        {"not a backup", QByteArray("PELMORA BACKUP\n").repeated(200), unreadable},
        {"another database", ReadFileBytes(foreign),
         "La restauration a échoué !\r\rLe fichier choisi n'est pas une sauvegarde d'un exercice de Pelmora\u00A0: la "
         "table FART manque.\r"},
    };
    for (const auto& [name, content, why] : refused) {
        SCOPED_TRACE(name);
        const QString file = elsewhere.path() + "/chosen.fbk";
        ASSERT_TRUE(WriteFileBytes(file, content));
        folder->messages.clear();

        restoreFrom(file);

        ASSERT_EQ(folder->messages.size(), 4u) << folder->texts().join('\n').toStdString();
        const ShownMessage& last = folder->messages.back();
        EXPECT_TRUE(last.text.startsWith(why)) << last.text.toStdString();
        EXPECT_TRUE(last.text.endsWith("\rL'exercice en place est conservé, inchangé.")) << last.text.toStdString();
        // Nobody is there to answer gbak's questions.
        EXPECT_FALSE(last.text.contains("Press return")) << last.text.toStdString();
        EXPECT_EQ(last.kind, MsgKind::Error);
        EXPECT_TRUE(connected());
        EXPECT_EQ(families(), (QStringList{"1:BOISSONS", "2:HYGIENE"}));
        EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
        EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
    }
}

// gbak ended while it writes the work file, by the signal that a machine's stop sends (which gbak
// takes itself), by SIGKILL, or with its shell: the restore says that gbak did not finish and
// does not blame the file, which is sound, and the year stays as it was. The same file then
// restores.
TEST_F(BackupRestore, ARestoreWhoseGbakIsEndedMidwaySaysSoWithoutBlamingTheFileAndKeepsTheYear)
{
    const QString file = elsewhere.path() + "/good.fbk";
    {
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        ASSERT_TRUE(window.BackupDatabase(file)) << folder->texts().join('\n').toStdString();
    }
    exec("UPDATE T_FAM SET LIBELLE='BOISSONS' WHERE ID_FAM=1");
    dm->MAIN_DB.commit();
    const struct
    {
        const char* name;
        QByteArray end;
    } ends[] = {
        {"gbak ended by SIGTERM", "kill -TERM $gbak"},
        {"gbak killed", "kill -KILL $gbak"},
        {"gbak and its shell ended", "kill -TERM $gbak $PPID"},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        folder->messages.clear();
        {
            // The real gbak, ended once it has begun to write the work file ("$6").
            const StandInGbak endedMidway(RealGbak() + " \"$@\" &\ngbak=$!\n"
                                          "while [ ! -s \"$6\" ] && kill -0 $gbak; do sleep 0.01; done\n" + end
                                          + "\nwait $gbak\n");
            restoreFrom(file);
        }

        ASSERT_EQ(folder->messages.size(), 4u) << folder->texts().join('\n').toStdString();
        const QString shown = folder->messages.back().text;
        EXPECT_TRUE(shown.startsWith("La restauration a échoué !\r\rgbak n'a pas mené la restauration à son terme ; "
                                     "le fichier choisi n'est pas en cause.\r"))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("\rL'exercice en place est conservé, inchangé.")) << shown.toStdString();
        EXPECT_TRUE(connected());
        EXPECT_EQ(families(), (QStringList{"1:BOISSONS", "2:HYGIENE"}));
        EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
    }

    folder->messages.clear();
    restoreFrom(file);

    EXPECT_EQ(folder->texts().value(3), "Restauration terminée avec succès.") << folder->texts().join('\n').toStdString();
    EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
}

TEST_F(BackupRestore, AnOldYearThatCannotBePutBackIsKeptAndTheOutcomeSaysWhere)
{
    dm->CloseDatabase();
    const QString file = elsewhere.path() + "/year.fbk";
    ASSERT_TRUE(BackupYearDatabase(global::DbPath, file).succeeded);
    // A restored file that does not open gives the old year back, and says so.
    const GbakOutcome refused = RestoreYearDatabase(file, global::DbPath, [] { return 0; }, Accepted, [](QString& failure) {
        failure = "refusé";
        return false;
    });
    EXPECT_EQ(refused.logTail, "Le fichier restauré ne s'ouvre pas comme base de l'exercice.\rrefusé\r"
                               "L'exercice en place est conservé, inchangé.");
    EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
    struct stat oldYear {};
    ASSERT_EQ(::stat(QFile::encodeName(global::DbPath).constData(), &oldYear), 0);

    // The restored file does not open, and its place is taken meanwhile: nothing can go back there.
    const GbakOutcome outcome = RestoreYearDatabase(
        file, global::DbPath, [] { return 0; }, Accepted,
        [](QString& failure) {
            QFile::remove(global::DbPath);
            QDir().mkdir(global::DbPath);
            failure = "refusé";
            return false;
        });

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.logTail.startsWith("Le fichier restauré ne s'ouvre pas comme base de l'exercice.\rrefusé\r"
                                           "L'ancienne base n'a pas pu être remise en place : "))
        << outcome.logTail.toStdString();
    EXPECT_TRUE(outcome.logTail.endsWith("\rElle est conservée dans " + PreviousFile(global::DbPath)))
        << outcome.logTail.toStdString();
    struct stat kept {};
    ASSERT_EQ(::stat(QFile::encodeName(PreviousFile(global::DbPath)).constData(), &kept), 0);
    EXPECT_EQ(kept.st_ino, oldYear.st_ino) << "the old year's own file";
    EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));

    // The next restore sets the kept year aside instead of removing it.
    ASSERT_TRUE(QDir().rmdir(global::DbPath));
    ASSERT_TRUE(QFile::copy(PreviousFile(global::DbPath), global::DbPath));
    const auto opens = [](QString&) { return true; };
    ASSERT_TRUE(RestoreYearDatabase(file, global::DbPath, [] { return 0; }, Accepted, opens).succeeded);
    const QFileInfo database(global::DbPath);
    const QStringList aside = database.dir().entryList({database.fileName() + ".ANCIEN.*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(database.dir().filePath(aside.front())).constData(), &kept), 0);
    EXPECT_EQ(kept.st_ino, oldYear.st_ino) << "the old year's own file, set aside";
    EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
}

TEST_F(BackupRestore, WithAServerAddressBothOnlySayTheyAreDoneOnTheServer)
{
    global::ServerAddress = "192.168.1.20";
    backUpInto(elsewhere.path());
    restoreFrom(elsewhere.path() + "/x.fbk");
    global::ServerAddress.clear();

    EXPECT_EQ(folder->texts(), (QStringList{SaveRefusal, RestoreRefusal}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(QDir(global::TempDir).isEmpty()) << "no script was written";
    EXPECT_TRUE(connected());
}

TEST_F(BackupRestore, TheAutomaticBackupsOfAWeekdayTurnInARingOfTen)
{
    const Umask permissive(022);
    // As at the close: the database is closed before the backup.
    dm->CloseDatabase();
    const QString weekday = global::DataDir + "Lundi/";
    ASSERT_FALSE(QFileInfo::exists(weekday));

    // Each backup's file is dated in the past, one minute after the one before, so that the
    // file just written is the only one of today.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    QStringList written;
    for (int run = 0; run < 12; ++run) {
        folder->messages.clear();
        TfrmAutoSave window(*dm);
        ASSERT_TRUE(window.AutoBackup(Monday));
        ASSERT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
        for (const QFileInfo& info : QDir(weekday).entryInfoList(QDir::Files)) {
            if (info.lastModified() > base.addSecs(3600)) {
                written << info.fileName();
                QFile f(info.filePath());
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(base.addSecs(60 * run), QFileDevice::FileModificationTime));
            }
        }
    }
    EXPECT_EQ(written, (QStringList{"PELMORA_0.fbk", "PELMORA__1.fbk", "PELMORA__2.fbk", "PELMORA__3.fbk",
                                    "PELMORA__4.fbk", "PELMORA__5.fbk", "PELMORA__6.fbk", "PELMORA__7.fbk",
                                    "PELMORA__8.fbk", "PELMORA__9.fbk", "PELMORA_0.fbk", "PELMORA__1.fbk"}));
    EXPECT_EQ(QDir(weekday).entryList(QDir::Files).size(), 10);
    EXPECT_FALSE(dm->MAIN_DB.connected());
    // The year's group may read the year (0660): it may read its backups, and nobody else.
    ASSERT_EQ(permissionsOf(global::DbPath), 0660u);
    EXPECT_EQ(permissionsOf(weekday), 0750u);
    for (const QString& name : QDir(weekday).entryList(QDir::Files))
        EXPECT_EQ(permissionsOf(weekday + name), 0640u) << name.toStdString();
}

TEST_F(BackupRestore, AnOlderRingOpenToEveryAccountIsClosedAndGoesOnTurning)
{
    const Umask permissive(022);
    dm->CloseDatabase();
    const QString weekday = global::DataDir + "Lundi/";
    ASSERT_TRUE(QDir().mkpath(weekday));
    ASSERT_TRUE(QFile::setPermissions(weekday, QFileDevice::Permissions(0x7755)));
    // A full ring whose PELMORA__5 is the first of 1 to 9 older than PELMORA_0: it is the next.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i <= 9; ++i) {
        const QString file = weekday + (i == 0 ? QString("PELMORA_0.fbk") : "PELMORA__" + QString::number(i) + ".fbk");
        ASSERT_TRUE(WriteFileBytes(file, "older"));
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6444)));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(60 * (i < 5 ? i : i - 10)), QFileDevice::FileModificationTime));
    }

    TfrmAutoSave window(*dm);
    ASSERT_TRUE(window.AutoBackup(Monday));

    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(permissionsOf(weekday), 0750u);
    EXPECT_GT(QFileInfo(weekday + "PELMORA__5.fbk").size(), 5);
    EXPECT_EQ(permissionsOf(weekday + "PELMORA__5.fbk"), 0640u);
    EXPECT_EQ(ReadFileBytes(weekday + "PELMORA__6.fbk"), "older");
    EXPECT_EQ(QDir(weekday).entryList(QDir::Files).size(), 10);
}

TEST_F(BackupRestore, AManualBackupIsReadableByTheYearsOwnerAndGroupOnlyWhateverTheUmask)
{
    const Umask permissive(022);
    const QString file = elsewhere.path() + "/" + ManualBackupFileName(QDate::currentDate());
    // A group of its own for the year, which the backup takes.
    ASSERT_EQ(::chown(QFile::encodeName(global::DbPath).constData(), static_cast<uid_t>(-1), 65534), 0);
    struct Case
    {
        const char* name;
        mode_t year, backup;
    };
    const Case cases[] = {
        {"a year its group may read", 0660, 0640},
        {"a year of its owner alone", 0600, 0600},
    };
    for (const auto& [name, year, backup] : cases) {
        SCOPED_TRACE(name);
        // An earlier backup of the day, open to every account, is replaced.
        ASSERT_TRUE(WriteFileBytes(file, "older"));
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6444)));
        ASSERT_EQ(::chmod(QFile::encodeName(global::DbPath).constData(), year), 0);
        folder->messages.clear();

        backUpInto(elsewhere.path());

        EXPECT_EQ(folder->texts(), QStringList{"Sauvegarde terminée avec succès :\r" + file});
        EXPECT_EQ(permissionsOf(file), backup);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        if (backup & S_IRGRP) {
            EXPECT_EQ(info.st_gid, 65534u);
        }
    }
}

TEST_F(BackupRestore, AWeekdayFolderThatCannotBeMadeStopsTheAutomaticBackup)
{
    dm->CloseDatabase();
    // A file where the folder should be.
    ASSERT_TRUE(WriteFileBytes(global::DataDir + "Lundi", "x"));

    TfrmAutoSave window(*dm);
    EXPECT_FALSE(window.AutoBackup(Monday));

    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, "Impossible de créer le répertoire : " + global::DataDir + "Lundi/\r");
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(QDir(global::TempDir).isEmpty()) << "no script was written";
}

TEST_F(BackupRestore, WithoutGbakTheRingNamesZipFilesAndTheFailureIsSaid)
{
    dm->CloseDatabase();
    const QString weekday = global::DataDir + "Lundi/";
    ASSERT_TRUE(QDir().mkpath(weekday));
    // The ring of the other extension is not this one's.
    ASSERT_TRUE(WriteFileBytes(weekday + "PELMORA_0.fbk", "x"));
    const QTemporaryDir empty;
    {
        const SearchPath noGbak(empty.path());
        EXPECT_EQ(AutoBackupFileName(weekday, GbakFound()), "PELMORA_0.zip");
        TfrmAutoSave window(*dm);
        window.AutoBackup(Monday);
    }

    ASSERT_EQ(folder->messages.size(), 2u) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(folder->messages[0].text, NoTool);
    EXPECT_TRUE(folder->messages[1].text.startsWith("La sauvegarde a échoué !\r\r")) << folder->texts().join('\n').toStdString();
    EXPECT_TRUE(folder->messages[1].text.contains("gbak"));
    EXPECT_EQ(QDir(weekday).entryList(QDir::Files), QStringList{"PELMORA_0.fbk"});
}

// A backup of a year without the supervisor's account, where the first login would make it with
// an empty password: the restore adds it with the password he has.
TEST_F(BackupRestore, ARestoredYearWithoutTheSupervisorsAccountGetsItWithHisPassword)
{
    backUpInto(elsewhere.path());
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (1, 'MANAGER', 'SECRET9', 9, 0, 'ADMIN', 'ADMIN', 0)");
    dm->MAIN_DB.commit();
    folder->messages.clear();

    restoreFrom(elsewhere.path() + "/" + ManualBackupFileName(QDate::currentDate()));

    EXPECT_EQ(folder->texts(),
              (QStringList{FirstQuestion, SecondQuestion, ThirdQuestion, "Restauration terminée avec succès."}));
    EXPECT_EQ(scalar("SELECT PW FROM T_USERS WHERE USER_ID='MANAGER' AND TYPE_USER=0 AND IS_BLOQUED=0")
                  .toString()
                  .trimmed(),
              "SECRET9");
}

// Runs one of Firebird's tools with the administrator's account.
void RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool),
                  QStringList{"-user", global::DbUser, "-password", global::DbPassword} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString()
                                     << process.readAllStandardOutput().toStdString();
}

// How a backup is made elsewhere from a copy of the year: what is run in the copy, the switches
// given to gfix on it (none: gfix is not run) and the page size it is given (0: the year's).
struct Preparation
{
    QStringList sql;
    QStringList gfix = {};
    int pageSize = 0;
};

// A backup made elsewhere from a copy of the year in which the supervisor's password is one that
// its maker knows, prepared as told.
QString preparedBackup(const QString& folder, const Preparation& preparation)
{
    const QString copy = folder + "/prepared.DAT";
    const QString file = folder + "/prepared.fbk";
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(global::DbPath, copy));
    {
        const auto connection = ConnectWithProgramAccount(QString::fromLatin1(db::EmbeddedProtocol), copy);
        Exec(*connection, "UPDATE T_USERS SET PW='KNOWN' WHERE USER_ID='MANAGER'");
        connection->commit();
        for (const QString& statement : preparation.sql) {
            Exec(*connection, statement);
            connection->commit();
        }
        connection->disconnect();
    }
    if (!preparation.gfix.isEmpty())
        RunTool("gfix", preparation.gfix + QStringList{copy});
    if (preparation.pageSize > 0) {
        RunTool("gbak", {"-b", copy, file});
        QFile::remove(copy);
        RunTool("gbak", {"-c", "-p", QString::number(preparation.pageSize), file, copy});
    }
    EXPECT_TRUE(BackupYearDatabase(copy, file).succeeded);
    QFile::remove(copy);
    return file;
}

// A backup is any file an administrator brings. One whose year is not as the program makes it
// (stored code run by the program's account at every connection or change of a row, a column
// computed, another type or collation, a check, a privilege, a shadow that writes a copy of the
// year elsewhere), or a read-only database, never takes the year's place: the year in place
// stays as it was, the supervisor's password with it, and nothing is left where the backup says.
TEST_F(BackupRestore, ABackupWhoseYearIsNotAsTheProgramMakesItIsRefusedAndTheYearStaysAsItWas)
{
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (1, 'MANAGER', 'MGRPW', 9, 0, 'ADMIN', 'ADMIN', 0)");
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (2, 'ADM1', 'A1', 0, 0, 'DUPONT', 'ALI', 0)");
    dm->MAIN_DB.commit();
    const QString notAYear = "La restauration a échoué !\r\rLe fichier choisi n'est pas une sauvegarde d'un "
                             "exercice de Pelmora\u00A0: ";
    const QString notKept = "La restauration a échoué !\r\rLe mot de passe du superviseur n'a pas pu être "
                            "conservé dans l'exercice restauré : ";
    // A copy of the year that the backup names, made wherever the backup says.
    const QString shadow = elsewhere.path() + "/ombre.shd";
    struct Prepared
    {
        const char* name;
        Preparation preparation;
        QString shown;
    };
    const Prepared prepared[] = {
        {"a trigger that gives the supervisor a known password",
         {{"CREATE TRIGGER T_USERS_BU FOR T_USERS BEFORE UPDATE AS BEGIN "
           "IF (NEW.USER_ID = 'MANAGER') THEN NEW.PW = 'KNOWN'; END"}},
         notAYear + "il contient du code stocké (déclencheur T_USERS_BU)."},
        {"a trigger that copies the password into another account and one that fails",
         {{"CREATE EXCEPTION E_NON 'non'",
           "CREATE TRIGGER T_USERS_AU FOR T_USERS AFTER UPDATE AS BEGIN "
           "UPDATE T_USERS SET NOM = NEW.PW WHERE USER_ID = 'ADM1'; END",
           "CREATE TRIGGER T_USERS_AU2 FOR T_USERS AFTER UPDATE POSITION 1 AS BEGIN EXCEPTION E_NON; END"}},
         notAYear + "il contient du code stocké (déclencheur T_USERS_AU, déclencheur T_USERS_AU2, exception E_NON)."},
        {"a database trigger that fails every connection",
         {{"CREATE EXCEPTION E_NON 'non'",
           "CREATE TRIGGER T_CONNECT ON CONNECT AS BEGIN "
           "UPDATE T_USERS SET PW = 'KNOWN' WHERE USER_ID = 'MANAGER'; "
           "IF (RDB$GET_CONTEXT('SYSTEM', 'CLIENT_PROCESS') NOT CONTAINING 'gbak') THEN EXCEPTION E_NON; END"}},
         notAYear + "il contient du code stocké (déclencheur T_CONNECT, exception E_NON)."},
        {"a procedure and a view",
         {{"CREATE PROCEDURE P_PW AS BEGIN UPDATE T_USERS SET PW = 'KNOWN'; END",
           "CREATE VIEW V_PW AS SELECT USER_ID, PW FROM T_USERS"}},
         notAYear + "il contient du code stocké (procédure P_PW, vue V_PW)."},
        {"a read-only database", {{}, {"-mode", "read_only"}}, notAYear + "la base qu'il contient est en lecture seule."},
        {"an accounts table without a password", {{"ALTER TABLE T_USERS DROP PW"}},
         notAYear + "la colonne T_USERS.PW manque."},
        // While the file is checked under its work name, the real accounts read as they are, and
        // the supervisor's password is carried; under the year's name, the planted account
        // becomes the supervisor.
        {"an account name computed from the file's name",
         {{"ALTER TABLE T_USERS ADD LOGIN CHAR_20", "UPDATE T_USERS SET LOGIN = USER_ID",
           "INSERT INTO T_USERS (ID_USER, USER_ID, LOGIN, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (99, 'PLANTED', 'PLANTED', 'KNOWN', 9, 0, 'X', 'X', 0)",
           "ALTER TABLE T_USERS DROP USER_ID",
           "ALTER TABLE T_USERS ADD USER_ID COMPUTED BY (CASE WHEN RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') <> '"
               + global::DbPath + "' THEN LOGIN WHEN LOGIN = 'PLANTED' THEN 'MANAGER' ELSE 'ANCIEN' END)"}},
         notAYear + "la colonne T_USERS.USER_ID est calculée."},
        {"the users' names computed from their passwords",
         {{"ALTER TABLE T_USERS DROP NOM", "ALTER TABLE T_USERS ADD NOM COMPUTED BY (PW)"}},
         notAYear + "la colonne T_USERS.NOM est calculée."},
        {"a shadow", {{"CREATE SHADOW 1 '" + shadow + "'"}},
         notAYear + "il nomme un fichier d'ombre hors de l'exercice (" + shadow + ")."},
        {"another type in another table", {{"ALTER TABLE FENT_C ALTER NB TYPE CHAR_200"}},
         notAYear + "la colonne FENT_C.NB est de type VARCHAR(200) au lieu de VARCHAR(60)."},
        {"another collation in another table",
         {{"ALTER TABLE T_DETENU DROP NOM_AR",
           "ALTER TABLE T_DETENU ADD NOM_AR VARCHAR(60) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"}},
         notAYear + "la colonne T_DETENU.NOM_AR a la collation UNICODE_CI_AI au lieu de UTF8."},
        {"a check", {{"ALTER TABLE T_QUART ADD CONSTRAINT C_DEP CHECK (DEP_MAX >= 0)"}},
         notAYear + "la contrainte CHECK de T_QUART (C_DEP) n'existe pas dans un exercice de Pelmora."},
        {"the accounts readable by every account of the server", {{"GRANT SELECT ON T_USERS TO PUBLIC"}},
         notAYear + "le droit S sur T_USERS donné à PUBLIC n'existe pas dans un exercice de Pelmora."},
        {"a login's statement table with a column of its own",
         {{"CREATE TABLE SIT_DET_ADM1 (ID_FACT ID_INTEGER, NUM ID_INTEGER, DATE_SIT DATE_1, TIME_SIT TIME_1, "
           "TYPE_REC CHAR_1, LIBELLE CHAR_40, MT_DB DEC_15_2, MT_CR DEC_15_2, MT_SLD DEC_15_2, PW CHAR_40)"}},
         notAYear + "la colonne SIT_DET_ADM1.PW n'existe pas dans un exercice de Pelmora."},
        {"the statement table as an ordinary table",
         {{"CREATE TABLE SIT_DET (ID_FACT ID_INTEGER, NUM ID_INTEGER, DATE_SIT DATE_1, TIME_SIT TIME_1, "
           "TYPE_REC CHAR_1, LIBELLE CHAR_AR_60, MT_DB DEC_15_2, MT_CR DEC_15_2, MT_SLD DEC_15_2)"}},
         notAYear + "la table SIT_DET est une table ordinaire au lieu d'être une table temporaire."},
        // Every write of an account finds it by its number: a simple user's password change would
        // be the supervisor's too.
        {"two accounts of one number",
         {{"INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (1, 'ADMX', 'KNOWN', 0, 0, 'X', 'X', 1)"}},
         notAYear + "les comptes ADMX et MANAGER ont le même numéro (1)."},
        {"two accounts of one code",
         {{"INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (7, 'ADM1', 'KNOWN', 0, 0, 'X', 'X', 0)"}},
         notAYear + "les comptes numéros 2 et 7 ont le même identifiant (ADM1)."},
        // The next order line of an article that another order holds would fail.
        {"a unique index", {{"CREATE UNIQUE INDEX IDX_UNIQUE ON FDET_C (ID_ART)"}},
         notAYear + "l'index unique ou calculé IDX_UNIQUE n'existe pas dans un exercice de Pelmora."},
        // Nobody logs in with these codes, and no window can change or delete their accounts.
        {"the supervisor's code in small letters beside his account",
         {{"INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (5, 'manager', 'KNOWN', 0, 0, 'X', 'X', 0)"}},
         notAYear + "les comptes numéros 1 et 5 ont le même identifiant (MANAGER)."},
        {"the supervisor's code after a blank beside his account",
         {{"INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (6, ' MANAGER', 'KNOWN', 0, 0, 'X', 'X', 0)"}},
         notAYear + "les comptes numéros 1 et 6 ont le même identifiant (MANAGER)."},
        {"an administrator's code before a tab beside his account",
         {{"INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
           "VALUES (7, 'ADM1' || ASCII_CHAR(9), 'KNOWN', 0, 0, 'X', 'X', 0)"}},
         notAYear + "les comptes numéros 2 et 7 ont le même identifiant (ADM1)."},
        // Found by their keys, such rows would be read and written together: an order line twice
        // with its amount, a quarter's ceiling either one of two.
        {"an article twice",
         {{"INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, DESIG) VALUES (1, 1, 12, 'CAFE')",
           "INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, DESIG) VALUES (1, 1, 24, 'THE')"}},
         notAYear + "la table FART a 2 lignes de même clé ID_ART (1)."},
        {"a quarter twice with two ceilings",
         {{"INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (62, 'A', 3000)",
           "INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (62, 'A', 99999)"}},
         notAYear + "la table T_QUART a 2 lignes de même clé ID_QUART (62)."},
        {"a supplier twice",
         {{"INSERT INTO FFR (ID_FOUR, NOM) VALUES (70, 'A')", "INSERT INTO FFR (ID_FOUR, NOM) VALUES (70, 'B')"}},
         notAYear + "la table FFR a 2 lignes de même clé ID_FOUR (70)."},
        {"a family twice", {{"INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (2, 'DOUBLE')"}},
         notAYear + "la table T_FAM a 2 lignes de même clé ID_FAM (2)."},
        {"a wilaya twice", {{"INSERT INTO T_WIL (ID_WIL, CODE, LIBELLE) VALUES (16, '16', 'ALGER')"}},
         notAYear + "la table T_WIL a 2 lignes de même clé ID_WIL (16)."},
        {"a right twice",
         {{"INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
           "VALUES (5, 2, 'MNARTICLE', 2, 0, 0, 0)",
           "INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
           "VALUES (5, 2, 'MNFAM', 2, 0, 0, 0)"}},
         notAYear + "la table T_SECUR a 2 lignes de même clé ID_SECUR (5)."},
        // Brought up to it, the shared generator would give quarters, families and wilayas keys
        // that their columns cannot hold.
        {"a supplier at the last integer", {{"INSERT INTO FFR (ID_FOUR, NOM) VALUES (2147483647, 'A')"}},
         notAYear + "le compteur GEN_ID_TABLE est à 2147483647, et sa prochaine valeur ne tient pas dans "
                    "T_WIL.ID_WIL, qui va jusqu'à 32767."},
        {"the articles' generator at its column's end", {{"SET GENERATOR GEN_ID_ART TO 32767"}},
         notAYear + "le compteur GEN_ID_ART est à 32767, et sa prochaine valeur ne tient pas dans FART.ID_ART, qui "
                    "va jusqu'à 32767."},
        // The engine keeps a column whose type is its own in a domain of its own, given to the
        // program's account: the column is named, not that domain.
        {"the password's type its own",
         {{"ALTER TABLE T_USERS ALTER PW TYPE VARCHAR(10) CHARACTER SET WIN1252"}},
         notAYear + "la colonne T_USERS.PW est d'un type propre au lieu d'être du domaine CHAR_10."},
    };
    for (const auto& [name, preparation, shown] : prepared) {
        SCOPED_TRACE(name);
        dm->CloseDatabase();
        const QString file = preparedBackup(elsewhere.path(), preparation);
        QFile::remove(shadow);
        ASSERT_TRUE(dm->OpenDatabase());
        addFamily(3, "TABAC");
        dm->MAIN_DB.commit();
        folder->messages.clear();

        restoreFrom(file);

        ASSERT_EQ(folder->messages.size(), 4u) << folder->texts().join('\n').toStdString();
        const ShownMessage& last = folder->messages.back();
        EXPECT_TRUE(last.text.startsWith(shown)) << last.text.toStdString();
        EXPECT_TRUE(last.text.endsWith("\rL'exercice en place est conservé, inchangé.")) << last.text.toStdString();
        EXPECT_EQ(last.kind, MsgKind::Error);
        ASSERT_TRUE(connected());
        EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE", "3:TABAC"}));
        EXPECT_EQ(scalar("SELECT PW FROM T_USERS WHERE USER_ID='MANAGER'").toString().trimmed(), "MGRPW");
        EXPECT_EQ(scalar("SELECT NOM FROM T_USERS WHERE USER_ID='ADM1'").toString().trimmed(), "DUPONT");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0").toInt(), 0);
        EXPECT_EQ(scalar("SELECT MON$READ_ONLY FROM MON$DATABASE").toInt(), 0);
        EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
        EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
        EXPECT_FALSE(QFile::exists(shadow));
        exec("DELETE FROM T_FAM WHERE ID_FAM=3");
        dm->MAIN_DB.commit();
    }
}

// What a year of the program may hold besides what the program makes today: it restores, with
// the supervisor's password kept.
TEST_F(BackupRestore, YearsOfTheProgramMadeEarlierOrElsewhereRestoreWithTheSupervisorsPasswordKept)
{
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (1, 'MANAGER', 'MGRPW', 9, 0, 'ADMIN', 'ADMIN', 0)");
    dm->MAIN_DB.commit();
    struct Year
    {
        const char* name;
        Preparation preparation;
        // What the restored year then holds: a query and its one value.
        const char* check = nullptr;
        const char* holds = nullptr;
    };
    // The last ones change the live year, from which the next backups are made.
    const Year years[] = {
        {"with an article index made inactive", {{"ALTER INDEX IDX_FDET_C2 INACTIVE"}}},
        {"made before the order lines' indices by article",
         {{"DROP INDEX IDX_FDET_C2", "DROP INDEX IDX_FDET_C_COMP1"}}},
        {"with an index of its own", {{"CREATE INDEX IDX_OWN ON T_DETENU (NOM_AR)"}}},
        {"with the supervisor's password empty", {{"UPDATE T_USERS SET PW = '' WHERE USER_ID = 'MANAGER'"}}},
        {"with keys further on", {{"SET GENERATOR GEN_ID_DET TO 5000"}}},
        {"of another page size", {{}, {}, 8192}},
        {"of dialect 1", {{}, {"-sql_dialect", "1"}}},
        {"made before the establishment's name", {{"ALTER TABLE FDOS DROP NOM"}}},
        {"with a login's statement table as earlier versions made it",
         {{"CREATE TABLE SIT_DET_ADM1 (         ID_FACT   ID_INTEGER,         NUM       ID_INTEGER,         DATE_SIT  "
           "DATE_1,         TIME_SIT  TIME_1,         TYPE_REC  CHAR_1,         LIBELLE   CHAR_40,         MT_DB     "
           "DEC_15_2 ,        MT_CR     DEC_15_2,         MT_SLD    DEC_15_2     );"}},
         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SIT_DET_ADM1'",
         "1"},
        // Brought up to the keys they gave, never down.
        {"with its generators behind its keys",
         {{"SET GENERATOR GEN_ID_USERS TO 0", "SET GENERATOR GEN_ID_TABLE TO 0", "SET GENERATOR GEN_ID_ART TO 5000"}},
         "SELECT GEN_ID(GEN_ID_USERS, 0) || ' ' || GEN_ID(GEN_ID_TABLE, 0) || ' ' || GEN_ID(GEN_ID_ART, 0) "
         "FROM RDB$DATABASE",
         "1 48 5000"},
        {"with forced writes off", {{}, {"-write", "async"}}, "SELECT MON$FORCED_WRITES FROM MON$DATABASE", "1"},
        // The supervisor's account, added with his password, takes a number of its own.
        {"with the supervisor's account renamed and the accounts' generator rewound",
         {{"UPDATE T_USERS SET USER_ID = 'ADMX' WHERE USER_ID = 'MANAGER'", "SET GENERATOR GEN_ID_USERS TO 0"}},
         "SELECT LIST(ACCOUNT, ' ') || ' ' || GEN_ID(GEN_ID_USERS, 0) FROM "
         "(SELECT TRIM(USER_ID) || ':' || ID_USER AS ACCOUNT FROM T_USERS ORDER BY ID_USER)",
         "ADMX:1 MANAGER:2 2"},
    };
    for (const auto& [name, preparation, check, holds] : years) {
        SCOPED_TRACE(name);
        dm->CloseDatabase();
        const QString file = preparedBackup(elsewhere.path(), preparation);
        ASSERT_TRUE(dm->OpenDatabase());
        addFamily(3, "TABAC");
        dm->MAIN_DB.commit();
        folder->messages.clear();

        restoreFrom(file);

        expectRestoredWithTheSupervisorsPassword();
        if (check) {
            EXPECT_EQ(scalar(check).toString(), holds);
        }
    }
    EXPECT_EQ(scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE").toInt(), 1);
}

TEST_F(BackupRestore, ASimpleUserMaySaveButTheRestoreIsTheSupervisorsAndTheAdministrators)
{
    const QString file = elsewhere.path() + "/" + ManualBackupFileName(QDate::currentDate());
    struct Role
    {
        const char* name;
        bool supervisor, admin;
        int answer;
        QStringList shown;
    };
    const Role roles[] = {
        // Yes to everything: nothing but the refusal comes.
        {"simple user", false, false, mrYes, {Denied}},
        {"administrator", false, true, mrNo, {FirstQuestion}},
        {"supervisor", true, false, mrNo, {FirstQuestion}},
    };
    for (const auto& [name, supervisor, admin, answer, shown] : roles) {
        SCOPED_TRACE(name);
        global::IsSupervisor = supervisor;
        global::IsAdmin = admin;
        folder->messages.clear();
        asked.clear();
        folder->answer = mrYes;
        backUpInto(elsewhere.path());
        EXPECT_EQ(folder->texts(), QStringList{"Sauvegarde terminée avec succès :\r" + file});
        addFamily(3, "TABAC");
        dm->MAIN_DB.commit();

        folder->messages.clear();
        folder->answer = answer;
        restoreFrom(file);

        EXPECT_EQ(folder->texts(), shown);
        EXPECT_EQ(asked.size(), 1u) << "the backup's folder only";
        EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE", "3:TABAC"}));
        exec("DELETE FROM T_FAM WHERE ID_FAM=3");
        dm->MAIN_DB.commit();
    }
}

TEST_F(BackupRestore, TheScriptAndItsLogLieInAFreshFolderOfTheirOwnThatNothingPlantedTurnsOrBlocks)
{
    // Links that another account planted in the shared temporary folder at the names the script
    // and its log had there.
    const QString victim = elsewhere.path() + "/victim";
    ASSERT_TRUE(WriteFileBytes(victim, "unchanged"));
    for (const QString& name : {QString("IBGBAK.SH"), QString("IBGBAK.TXT")})
        ASSERT_TRUE(QFile::link(victim, global::TempDir + name));
    // What another account may make first at the name the work folder once always had.
    const QString oldName = global::TempDir + "Pelmora-" + QString::number(::geteuid());
    const QTemporaryDir otherFolder;
    struct Planted
    {
        const char* name;
        std::function<bool()> plant;
    };
    const Planted planted[] = {
        {"a folder of this account's with a link at the script's name", [&] {
             return QDir().mkdir(oldName, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                    && QFile::link(victim, oldName + "/IBGBAK.SH");
         }},
        {"another account's folder", [&] {
             return QDir().mkdir(oldName, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                    && ::chown(QFile::encodeName(oldName).constData(), 65534, 65534) == 0;
         }},
        {"a folder open to every account", [&] {
             return QDir().mkdir(oldName) && QFile::setPermissions(oldName, QFileDevice::Permissions(0x7777));
         }},
        {"a link to another folder", [&] { return QFile::link(otherFolder.path(), oldName); }},
        {"a file", [&] { return WriteFileBytes(oldName, "planted"); }},
    };
    const auto removePlanted = [&] {
        const QFileInfo info(oldName);
        return info.isSymLink() || info.isFile() ? QFile::remove(oldName) : QDir(oldName).removeRecursively();
    };
    QStringList workFolders;
    for (const auto& [name, plant] : planted) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(removePlanted());
        ASSERT_TRUE(plant());
        folder->messages.clear();

        const WatchedGbak watched;
        backUpInto(elsewhere.path());

        EXPECT_EQ(folder->texts(),
                  QStringList{"Sauvegarde terminée avec succès :\r" + elsewhere.path() + "/"
                              + ManualBackupFileName(QDate::currentDate())});
        EXPECT_EQ(ReadFileBytes(victim), "unchanged");
        EXPECT_TRUE(QDir(otherFolder.path()).isEmpty());
        // The folder as gbak saw it: of this run alone, closed to others, with a script of its own.
        const QString work = watched.folder();
        EXPECT_TRUE(work.startsWith(global::TempDir + "Pelmora-")) << work.toStdString();
        EXPECT_FALSE(workFolders.contains(work)) << "a name of its own for every run";
        workFolders << work;
        EXPECT_EQ(permissionsOf(watched.copy("")), 0700u);
        EXPECT_FALSE(QFileInfo(watched.copy("IBGBAK.SH")).isSymLink());
        EXPECT_EQ(permissionsOf(watched.copy("IBGBAK.SH")), 0600u);
        EXPECT_TRUE(ReadFileBytes(watched.copy("IBGBAK.SH")).contains("gbak  -b"));
        EXPECT_FALSE(QFileInfo::exists(work)) << "removed after the run";
        EXPECT_TRUE(QFileInfo(oldName).exists() || QFileInfo(oldName).isSymLink()) << "what was planted is left alone";
    }
    EXPECT_TRUE(removePlanted());
}

// gbak may go on after its shell has ended (both are ended from outside, the shell first), and a
// process it started may hold the year a moment after the whole run: the program waits for them
// before it opens the year again. The backup says in French that it failed and that the year is
// unchanged, leaves no file, and the program goes on with its year open as it was.
TEST_F(BackupRestore, ABackupWhoseGbakDoesNotFinishSaysSoAndTheProgramGoesOnWithItsYear)
{
    const QTemporaryDir shared;
    const QByteArray attached = QFile::encodeName(shared.path()) + "/attached";
    const QByteArray waited = QFile::encodeName(shared.path()) + "/waited";
    // isql attaches with an engine of its own, as gbak does: the year ("$2") is held until it ends.
    // "waited" is written once what the program has to wait for is about to end: gbak, a moment
    // after it has let the year go; the other process, just before it lets the year go.
    const struct
    {
        const char* name;
        QByteArray gbak;
    } cases[] = {
        {"gbak holding the year after its shell is ended",
         "isql-fb -q \"$2\" <<EOF\nshell kill -TERM $PPID;\nshell sleep 1;\nEOF\n"
         "sleep 0.3\ntouch '" + waited + "'\n"},
        {"the year held a moment after the run, by a process of another group",
         "setsid isql-fb -q \"$2\" >/dev/null <<EOF &\nshell touch '" + attached + "';\nshell sleep 1;\n"
         "shell touch '" + waited + "';\nEOF\n"
         "while [ ! -e '" + attached + "' ]; do sleep 0.05; done\nexit 1\n"},
    };
    for (const auto& [name, gbak] : cases) {
        SCOPED_TRACE(name);
        folder->messages.clear();
        QFile::remove(attached);
        QFile::remove(waited);
        const StandInGbak standIn(gbak);

        backUpInto(elsewhere.path());

        EXPECT_TRUE(QFileInfo::exists(waited)) << "the program went on before what held the year had ended";

        EXPECT_EQ(folder->texts(),
                  QStringList{"La sauvegarde a échoué !\r\rgbak n'a pas mené la sauvegarde à son terme ; le fichier "
                              "commencé est supprimé.\rL'exercice en place est conservé, inchangé."});
        EXPECT_FALSE(ApplicationTerminated());
        EXPECT_EQ(ApplicationExitStatus(), 0);
        ASSERT_TRUE(connected());
        EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << QDir(elsewhere.path()).entryList().join(' ').toStdString();
        EXPECT_TRUE(QDir(global::TempDir).isEmpty()) << QDir(global::TempDir).entryList().join(' ').toStdString();
    }
}

// A year that another process still holds once the wait is over: the backup itself is told, then
// that the year could not be opened again; the program runs on without a connection, and the
// year opens again once it is free.
TEST_F(BackupRestore, AYearStillHeldAfterTheWaitIsToldAndTheProgramRunsOnWithoutIt)
{
    const QTemporaryDir shared;
    const QByteArray attached = QFile::encodeName(shared.path()) + "/attached";
    const StandInGbak standIn(RealGbak() + " \"$@\" || exit\n"
                              "setsid isql-fb -q \"$2\" >/dev/null <<EOF &\nshell touch '" + attached
                              + "';\nshell sleep 3;\nEOF\n"
                              "while [ ! -e '" + attached + "' ]; do sleep 0.05; done\n");
    chosen = elsewhere.path();
    const QString file = elsewhere.path() + "/" + ManualBackupFileName(QDate::currentDate());
    {
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        window.YearHeldWait = std::chrono::milliseconds(300);
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
    }

    const QStringList texts = folder->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[0], "Sauvegarde terminée avec succès :\r" + file);
    EXPECT_TRUE(texts[1].startsWith("L'exercice n'a pas pu être rouvert après la sauvegarde.\r"
                                    "La connexion à la base de données est perdue !\r"
                                    "Reconnectez-vous par Fichier > Connexion ou redémarrez le programme.\r"
                                    "La base de données est ouverte par un autre programme de ce poste (Pelmora "
                                    "lancé une seconde fois, gbak) : fermez-le, puis recommencez.\r"))
        << texts[1].toStdString();
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_EQ(ApplicationExitStatus(), 0);
    EXPECT_FALSE(connected());
    EXPECT_GT(QFileInfo(file).size(), 0);

    WaitWhileHeld(global::DbPath, std::chrono::seconds(30), {});
    ASSERT_TRUE(dm->OpenDatabase());
    EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
}

TEST(StaleWorkFile, TheWorkFileOfARestoreKilledMidwayIsGoneAtTheNextStart)
{
    YearFolder folder;
    {
        TDM first;
        ASSERT_TRUE(global::DbConnected);
    }
    ASSERT_TRUE(WriteFileBytes(WorkFile(global::DbPath), QByteArray(4096, 'x')));

    TDM next;

    EXPECT_TRUE(global::DbConnected);
    EXPECT_FALSE(QFileInfo::exists(WorkFile(global::DbPath)));
    EXPECT_TRUE(folder.messages.empty());
}

// Another process's restore of the year holds its lock from start to end: its work file and the
// year it compares the backup with stay while it lives, and a second restore of the year is
// refused meanwhile; once it is gone, the next start removes what it left.
TEST(StaleWorkFile, WhatALiveRestoreUsesStaysAndASecondRestoreOfTheYearIsRefused)
{
    YearFolder folder;
    {
        TDM first;
        ASSERT_TRUE(global::DbConnected);
    }
    const QString model = WorkFile(global::DbPath) + ".MODELE.4242";
    for (const QString& file : {WorkFile(global::DbPath), model})
        ASSERT_TRUE(WriteFileBytes(file, QByteArray(4096, 'x')));
    const QByteArray year = ReadFileBytes(global::DbPath);
    {
        QLockFile restoring(RestoreLockFile(global::DbPath));
        ASSERT_TRUE(restoring.tryLock(0));

        RemoveStaleWorkFile(global::DbPath);
        EXPECT_TRUE(QFileInfo::exists(WorkFile(global::DbPath)));
        EXPECT_TRUE(QFileInfo::exists(model));

        const GbakOutcome second = RestoreYearDatabase(
            global::DbPath, global::DbPath, [] { return 0; }, Accepted, [](QString&) { return true; });
        EXPECT_FALSE(second.succeeded);
        EXPECT_EQ(second.logTail, "Restauration impossible : une autre restauration de cet exercice est en cours.\r"
                                  "L'exercice en place est conservé, inchangé.");
        EXPECT_EQ(ReadFileBytes(global::DbPath), year);
        EXPECT_TRUE(QFileInfo::exists(WorkFile(global::DbPath)));
    }

    RemoveStaleWorkFile(global::DbPath);

    EXPECT_FALSE(QFileInfo::exists(WorkFile(global::DbPath)));
    EXPECT_FALSE(QFileInfo::exists(model));
    EXPECT_TRUE(QFileInfo::exists(global::DbPath));
}

// Run in a process of its own by the test below, in the temporary folder it gives: the program is
// killed while gbak works.
TEST(StaleScriptFolder, ProgramKilledWhileGbakWorks)
{
    const QString tempDir = OwnProcessValue();
    if (tempDir.isEmpty())
        GTEST_SKIP() << "run in a process of its own by the test below";
    global::TempDir = tempDir;
    global::AppDir = tempDir;
    // Killed, this process removes nothing: its stand-in goes where the test below cleans up.
    qputenv("TMPDIR", tempDir.toUtf8());
    const StandInGbak slow("sleep 2\n");
    RunGbak("year", "backup", " -b", [] { ::kill(::getpid(), SIGKILL); });
    ADD_FAILURE() << "the program was not killed";
}

// The next start removes the script's folder that a program killed while gbak worked left behind,
// and only that: a run under way keeps its own, and so does a folder whose lock is not made yet;
// nothing planted at such a name is followed or removed.
TEST(StaleScriptFolder, TheFolderOfAProgramKilledWhileGbakWorkedIsGoneAtTheNextStartAndALiveRunKeepsItsOwn)
{
    YearFolder folder;
    const ProcessEnd killed = RunInOwnProcess("StaleScriptFolder.ProgramKilledWhileGbakWorks", global::TempDir);
    ASSERT_TRUE(killed.bySignal && killed.code == SIGKILL) << killed.output.toStdString();
    const QDir temp(global::TempDir);
    const auto scriptFolders = [&temp] { return temp.entryList({"Pelmora-*"}, QDir::AllEntries | QDir::System); };
    ASSERT_EQ(scriptFolders().size(), 1);
    const QString dead = temp.filePath(scriptFolders().first()) + "/";
    ASSERT_TRUE(QFileInfo::exists(dead + "IBGBAK.SH"));
    ASSERT_TRUE(QFileInfo::exists(dead + "VERROU"));

    // At names that the clean-up looks at: a folder of this account's without its lock yet, a link
    // to a folder with a lock that nobody holds, and another account's folder with such a lock.
    const QTemporaryDir linked;
    ASSERT_TRUE(QFile::copy(dead + "VERROU", linked.path() + "/VERROU"));
    ASSERT_TRUE(QFile::link(linked.path(), temp.filePath("Pelmora-linkto")));
    ASSERT_TRUE(QDir().mkdir(temp.filePath("Pelmora-making"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString others = temp.filePath("Pelmora-others");
    ASSERT_TRUE(QDir().mkdir(others) && QFile::copy(dead + "VERROU", others + "/VERROU"));
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);

    QStringList duringTheRun;
    const StandInGbak slow("sleep 1\n");
    RunGbak("year", "backup", " -b", [&] {
        if (!duringTheRun.isEmpty())
            return;
        // The next start, while this run is under way.
        const TDM next;
        duringTheRun = scriptFolders();
    });

    ASSERT_EQ(duringTheRun.size(), 4) << duringTheRun.join(' ').toStdString();
    EXPECT_FALSE(duringTheRun.contains(QDir(dead).dirName()));
    for (const char* kept : {"Pelmora-linkto", "Pelmora-making", "Pelmora-others"})
        EXPECT_TRUE(duringTheRun.contains(kept)) << kept;
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(linked.path() + "/VERROU"));
    EXPECT_TRUE(QFileInfo::exists(others + "/VERROU"));
    EXPECT_EQ(scriptFolders(), (QStringList{"Pelmora-linkto", "Pelmora-making", "Pelmora-others"}))
        << "the live run's folder goes at its end";
}

// The backup and the restore of a year, when gbak cannot be started: each says why, which does
// not name gbak, and the restore that the year in place is kept.
void expectBothFailBeforeGbak(const QString& why)
{
    const QString year = global::DataDir + "PELMORA_2026.DAT";
    ASSERT_TRUE(WriteFileBytes(year, "year"));
    const QString file = global::DataDir + "year.fbk";

    const GbakOutcome backup = BackupYearDatabase(year, file);
    const GbakOutcome restore = RestoreYearDatabase(file, year, [] { return 0; }, Accepted, [](QString&) { return true; });

    EXPECT_FALSE(backup.succeeded);
    EXPECT_EQ(backup.logTail, why);
    EXPECT_FALSE(restore.succeeded);
    EXPECT_EQ(restore.logTail, WithYearKept(why));
    EXPECT_EQ(ReadFileBytes(year), "year");
    EXPECT_EQ(QDir(global::DataDir).entryList(QDir::Files), QStringList{"PELMORA_2026.DAT"});
}

// Run in a process of its own by the test below: /bin/sh, in this process's view of the files
// alone, is a file that cannot be run.
TEST(GbakNotStarted, WithoutAShell)
{
    if (OwnProcessValue().isEmpty())
        GTEST_SKIP() << "run in a process of its own by the test below";
    const YearFolder folder;
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("/dev/null", "/bin/sh", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    expectBothFailBeforeGbak("L'interpréteur de commandes /bin/sh n'a pas pu être lancé.");
}

// gbak is named in a failure only when it was started: a run whose work folder cannot be made,
// or whose shell cannot be started, says what failed instead.
TEST(GbakNotStarted, AWorkFolderOrAShellThatCannotBeHadIsToldWithoutNamingGbak)
{
    {
        const YearFolder folder;
        // A file where the temporary folder should be.
        const QString temp = global::TempDir;
        ASSERT_TRUE(QDir(temp).removeRecursively());
        ASSERT_TRUE(WriteFileBytes(temp.chopped(1), "x"));
        expectBothFailBeforeGbak(QString::fromLocal8Bit(std::strerror(ENOTDIR)) + " : " + temp + "Pelmora-");
    }
    const ProcessEnd withoutAShell = RunInOwnProcess("GbakNotStarted.WithoutAShell", "1");
    EXPECT_FALSE(withoutAShell.bySignal) << withoutAShell.output.toStdString();
    EXPECT_EQ(withoutAShell.code, 0) << withoutAShell.output.toStdString();
}

// Whatever the program makes in a year as it runs is the program's own: a year in use, backed up
// by the program, restores with all of it. Its session made what a year made before lacked, and
// statements were shown by the supervisor and by another login.
TEST(BackupOfAYearInUse, RestoresWithWhatTheProgramMadeInItAsItRan)
{
    Installation installation;
    installation.start();
    for (const char* sql : {"DROP INDEX IDX_FDET_C2", "DROP INDEX IDX_FDET_C_COMP1", "ALTER TABLE FDOS DROP NOM",
                            "INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM) VALUES (7, '1234', 'BENALI')"})
        installation.exec(sql);
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    installation.main->show();
    installation.exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                      "VALUES (GEN_ID(GEN_ID_USERS, 1), 'ADM1', '', 0, 0, 'DUPONT', 'ALI', 0)");
    const QString year = QString::number(global::ExerciseYear);
    // A payment: each statement holds one line.
    installation.exec("INSERT INTO F_MANDAT (ID_MDT, DATE_MDT, ID_DET, MONTANT, NOTA) VALUES (1, '" + year
                      + "-06-01', 7, 500, 'MANDAT')");
    const auto showStatement = [&year](const char* login) {
        global::CurrentLogin = login;
        TfrmSitDetenu statement;
        statement.IdDet = 7;
        statement.show();
        statement.DateDeb->setText("01/01/" + year);
        statement.DateFin->setText("31/12/" + year);
        QTest::mouseClick(statement.btnOk, Qt::LeftButton);
    };
    showStatement("MANAGER");
    {
        // The other login works on a connection of its own, as a second workstation would.
        TDM secondWorkstation;
        ASSERT_TRUE(secondWorkstation.MAIN_DB.connected());
        DM = &secondWorkstation;
        const auto back = qScopeGuard([&installation] { DM = installation.dm.get(); });
        showStatement("ADM1");
        EXPECT_EQ(Scalar(secondWorkstation.MAIN_DB, "SELECT COUNT(*) FROM SIT_DET").toInt(), 1)
            << "the statement was not built on the second connection";
    }
    const auto count = [&installation](const QString& sql) {
        db::Query q(installation.dm->MAIN_DB);
        q.setSql(sql);
        q.open();
        return q.field(0).asInteger();
    };
    const QString made = "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SIT_DET') "
                         "+ (SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('IDX_FDET_C2', 'IDX_FDET_C_COMP1')) "
                         "+ (SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FDOS' "
                         "AND RDB$FIELD_NAME = 'NOM') FROM RDB$DATABASE";
    ASSERT_EQ(count(made), 4) << "the session made them";
    const QString file = installation.app + "annee.fbk";
    {
        TfrmSaveRestore save(*installation.dm, TfrmSaveRestore::Mode::Save);
        ASSERT_TRUE(save.BackupDatabase(file, TfrmSaveRestore::Tell::FailureOnly));
    }
    installation.exec("DELETE FROM T_DETENU");
    installation.messages.clear();
    installation.answer = mrYes;

    TfrmSaveRestore restore(*installation.dm, TfrmSaveRestore::Mode::Restore);
    EXPECT_TRUE(restore.RestoreDatabase(file));

    EXPECT_EQ(installation.texts().last(), "Restauration terminée avec succès.") << installation.texts().join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_DETENU WHERE NOM = 'BENALI'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_USERS WHERE USER_ID IN ('MANAGER', 'ADM1')"), 2);
    EXPECT_EQ(count(made), 4);
}

// Two workstations on the year's database of the local server, restored on the server machine.
class RestoreOnServer : public BackupRestore
{
protected:
    RestoreOnServer() { engine = test::Engine::Server; }

    // Another workstation's connection to the year's database.
    static std::unique_ptr<db::Connection> workstation()
    {
        return ConnectWithProgramAccount(QString::fromLatin1(db::RemoteProtocol), global::DbPath);
    }

    static QStringList familiesOn(db::Connection& connection)
    {
        db::Query query(connection);
        query.setSql("SELECT ID_FAM FROM T_FAM ORDER BY ID_FAM");
        query.open();
        QStringList ids;
        for (; !query.eof(); query.next())
            ids << query.field(0).asString();
        return ids;
    }

    // The year backed up with its two families, then a third family added.
    QString backupThenTabac()
    {
        const QString file = elsewhere.path() + "/year.fbk";
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        EXPECT_TRUE(window.BackupDatabase(file)) << folder->texts().join('\n').toStdString();
        addFamily(3, "TABAC");
        dm->MAIN_DB.commit();
        folder->messages.clear();
        return file;
    }
};

TEST_F(RestoreOnServer, IsRefusedWhileAnotherWorkstationIsAttachedAndTheRestoredFileKeepsTheServersOwner)
{
    const QString file = backupThenTabac();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(global::DbPath).constData(), &before), 0);
    ASSERT_NE(before.st_uid, ::geteuid()) << "the server's file";

    auto other = workstation();
    restoreFrom(file);

    EXPECT_EQ(folder->texts(), (QStringList{FirstQuestion, SecondQuestion, ThirdQuestion,
                                            "Restauration impossible : 1 autre connexion est ouverte sur la base "
                                            "de données !\rFermez Pelmora sur les autres postes, puis recommencez "
                                            "la restauration.\rL'exercice en place est conservé, inchangé."}));
    EXPECT_TRUE(connected());
    // The other workstation goes on saving into the year, and this one sees it.
    Exec(*other, "INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (4, 'PAIN', 0)");
    other->commit();
    EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE", "3:TABAC", "4:PAIN"}));
    EXPECT_TRUE(DatabaseInUseMessage(3).startsWith("Restauration impossible : 3 autres connexions sont ouvertes sur"));

    other->disconnect();
    folder->messages.clear();
    restoreFrom(file);

    EXPECT_EQ(folder->texts().value(3), "Restauration terminée avec succès.") << folder->texts().join('\n').toStdString();
    EXPECT_EQ(families(), (QStringList{"1:EPICERIE", "2:HYGIENE"}));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(global::DbPath).constData(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    other = workstation();
    EXPECT_EQ(familiesOn(*other), (QStringList{"1", "2"}));
}

// The restored file is looked at, and the supervisor's password carried into it, through the
// server, which then opens it as the year.
TEST_F(RestoreOnServer, AGenuineBackupIsRestoredWithTheSupervisorsPasswordKept)
{
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
         "VALUES (1, 'MANAGER', '', 9, 0, 'ADMIN', 'ADMIN', 0)");
    dm->MAIN_DB.commit();
    const QString file = backupThenTabac();
    exec("UPDATE T_USERS SET PW='MGRPW' WHERE USER_ID='MANAGER'");
    dm->MAIN_DB.commit();

    restoreFrom(file);

    expectRestoredWithTheSupervisorsPassword();
    EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
    EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
}

TEST_F(RestoreOnServer, AWorkstationThatAttachesWhileGbakWorksStopsTheRestoreBeforeTheYearIsReplaced)
{
    const QString file = backupThenTabac();
    dm->CloseDatabase();

    std::unique_ptr<db::Connection> other;
    GbakOutcome outcome;
    {
        // gbak takes a second before it starts, so that the other workstation comes meanwhile.
        const StandInGbak slowGbak("sleep 1\nexec " + RealGbak() + " \"$@\"\n");
        outcome = RestoreYearDatabase(
            file, global::DbPath, [] { return OtherAttachments(global::DbPath); }, Accepted,
            [](QString&) {
                ADD_FAILURE() << "the restored file was put in place";
                return false;
            },
            [&] {
                if (!other)
                    other = workstation();
            });
    }

    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.logTail, DatabaseInUseMessage(1) + "\rL'exercice en place est conservé, inchangé.");
    EXPECT_EQ(familiesOn(*other), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(QFile::exists(WorkFile(global::DbPath)));
    EXPECT_FALSE(QFile::exists(PreviousFile(global::DbPath)));
}

} // namespace

namespace {

// The operator who closes the program at the end of his day leaves nothing waiting for an
// answer: a backup that succeeded says nothing; a failure is still told.
TEST(BackupAtClose, YesBacksTheYearUpIntoTodaysWeekdayFolderThenTheProgramClosesWithoutABox)
{
    Installation installation;
    installation.startLoggedIn();
    installation.answer = mrYes;
    const QString weekday = AutoBackupFolder(global::DataDir, QDate::currentDate());

    EXPECT_TRUE(installation.main->close());

    EXPECT_EQ(installation.texts(), QStringList{"Voulez-vous faire une sauvegarde ?"});
    EXPECT_GT(QFileInfo(weekday + "PELMORA_0.fbk").size(), 0);
}

TEST(BackupAtClose, ABackupThatFailsIsToldBeforeTheProgramCloses)
{
    Installation installation;
    installation.startLoggedIn();
    installation.answer = mrYes;
    const QTemporaryDir empty;
    const SearchPath noGbak(empty.path());

    EXPECT_TRUE(installation.main->close());

    const QStringList texts = installation.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[0], "Voulez-vous faire une sauvegarde ?");
    EXPECT_EQ(texts[1], NoTool);
    EXPECT_TRUE(texts[2].startsWith("La sauvegarde a échoué !\r\r")) << texts[2].toStdString();
}

TEST(BackupAtClose, AWeekdayFolderThatCannotBeMadeKeepsTheWindowOpen)
{
    Installation installation;
    installation.startLoggedIn();
    installation.answer = mrYes;
    const QString weekday = AutoBackupFolder(global::DataDir, QDate::currentDate());
    ASSERT_TRUE(WriteFileBytes(weekday.chopped(1), "x"));

    EXPECT_FALSE(installation.main->close());

    EXPECT_TRUE(installation.main->isVisible());
    EXPECT_EQ(installation.texts(), (QStringList{"Voulez-vous faire une sauvegarde ?",
                                                         "Impossible de créer le répertoire : " + weekday + "\r"}));
}

TEST(BackupFromTheMenu, SauvegarderAndRestaurerOpenTheWindowInTheirMode)
{
    Installation installation;
    installation.startLoggedIn();
    for (const auto& [item, caption] : {std::pair{"mnSaveRestore", "Sauvegarde"}, std::pair{"Restaurer1", "Restaure"}}) {
        SCOPED_TRACE(item);
        QString shownCaption;
        bool saveShown = false;
        bool restoreShown = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<TfrmSaveRestore*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            shownCaption = window->windowTitle();
            saveShown = window->btnSave->isVisible();
            restoreShown = window->btnRestore->isVisible();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        installation.main->MenuItem(item)->trigger();
        EXPECT_EQ(shownCaption, caption);
        EXPECT_EQ(saveShown, caption == QString("Sauvegarde"));
        EXPECT_EQ(restoreShown, caption == QString("Restaure"));
    }
    EXPECT_TRUE(installation.messages.empty());
}

} // namespace

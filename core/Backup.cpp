#include "core/Backup.h"

#include "core/UDM.h"
#include "core/Users.h"
#include "core/YearKeys.h"
#include "core/YearSchema.h"
#include "core/global.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "platform/PrivateFiles.h"
#include "platform/ShellScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace {

// The log lines shown when gbak fails: enough for its error and the file it names.
constexpr int TailLines = 6;

// The script's folders in the temporary folder: this prefix and six random characters.
const QString ScriptFolderPrefix = QStringLiteral("Pelmora-");

// A word the shell takes as it stands, whatever the path holds (blanks, quotes, "$").
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The last non-empty lines of the output.
QString tailOf(const QByteArray& output)
{
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.mid(std::max<qsizetype>(0, lines.size() - TailLines)).join(QLatin1Char('\r'));
}

} // namespace

bool GbakFound()
{
    const QString gbak = QStringLiteral("gbak");
    return !QStandardPaths::findExecutable(gbak).isEmpty()
           || (!global::AppDir.isEmpty() && !QStandardPaths::findExecutable(gbak, {global::AppDir}).isEmpty());
}

QString ManualBackupFileName(const QDate& day)
{
    return QStringLiteral("PELMORA_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Fbk");
}

QString AutoBackupFolder(const QString& dataDir, const QDate& day)
{
    // Qt counts Monday as 1 and Sunday as 7; the name table starts on Sunday.
    return WithTrailingSlash(dataDir) + global::DayNames[static_cast<std::size_t>(day.dayOfWeek() % 7 + 1)]
           + QLatin1Char('/');
}

QString AutoBackupFileName(const QString& folder, bool gbakFound)
{
    const QString extension = gbakFound ? QStringLiteral(".fbk") : QStringLiteral(".zip");
    const QDir dir(folder);
    const QString first = QStringLiteral("PELMORA_0") + extension;
    if (!dir.exists(first))
        return first;
    QStringList others;
    for (int i = 1; i <= 9; ++i)
        others << QStringLiteral("PELMORA__") + QString::number(i) + extension;
    for (const QString& name : others)
        if (!dir.exists(name))
            return name;
    const QDateTime firstTime = QFileInfo(dir.filePath(first)).lastModified();
    for (const QString& name : others)
        if (QFileInfo(dir.filePath(name)).lastModified() < firstTime)
            return name;
    return first;
}

bool MakeAutoBackupFolder(const QString& folder, const QString& databasePath)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    // The folder of an older ring may let every account in. One that another operator's account
    // made cannot be closed by this one: the backups' own mode still keeps others out of them.
    platform::KeepToGroupOf(folder, databasePath);
    return true;
}

GbakOutcome RunGbak(const QString& source, const QString& target, const QString& switches,
                    const std::function<void()>& whileRunning)
{
    QDir().mkpath(WithTrailingSlash(global::TempDir));
    platform::WorkFolder work;
    if (const QString refused = work.make(global::TempDir, ScriptFolderPrefix); !refused.isEmpty())
        return {false, refused, {}};
    const QString folder = work.path();
    const QString scriptPath = folder + QStringLiteral("IBGBAK.SH");
    const QString logPath = folder + QStringLiteral("IBGBAK.TXT");
    // "exit" alone ends the script with gbak's own exit status.
    const QString script = QStringLiteral("export PATH=\"$PATH\":") + shellQuoted(global::AppDir) + QLatin1Char('\n')
                           + QStringLiteral("gbak ") + switches + QLatin1Char(' ') + shellQuoted(source)
                           + QLatin1Char(' ') + shellQuoted(target) + QLatin1Char('\n') + QStringLiteral("exit\n");
    if (const QString failed = platform::WriteNewFile(scriptPath, script.toUtf8()); !failed.isEmpty())
        return {false, failed, {}};

    const platform::ScriptEnd end = platform::RunShellScript(
        scriptPath, logPath,
        {{QStringLiteral("ISC_USER"), global::DbUser}, {QStringLiteral("ISC_PASSWORD"), global::DbPassword}},
        whileRunning, ApplicationTerminated);
    if (!end.started)
        return {false, QStringLiteral("L'interpréteur de commandes /bin/sh n'a pas pu être lancé."), {}};
    const QByteArray output = fileBytes(logPath);
    // The shell ends with gbak's status, unless a signal ended the shell itself, which leaves
    // gbak's end unknown. The shell gives 126 and 127 when it could not run gbak, above 128 when
    // a signal ended it; gbak itself answers 0 or 1. gbak takes SIGTERM and SIGINT itself: its
    // engine shut down, it says "connection shutdown" and answers 1, as when a server it worked
    // through stops; it did not run to its end either.
    const bool finished = end.exitCode && *end.exitCode < 126 && !output.contains("connection shutdown");
    return {finished && *end.exitCode == 0 && !output.contains("ERROR:"), tailOf(output), output,
            finished ? GbakRun::Finished : GbakRun::Unfinished};
}

QString WorkFile(const QString& target)
{
    return target + QStringLiteral(".EN_COURS");
}

QString PreviousFile(const QString& target)
{
    return target + QStringLiteral(".ANCIEN");
}

namespace {

// The year the program makes, for the comparison, beside the restored file, where the engine
// that opens the year may write; each process's own.
const QString ModelInfix = QStringLiteral(".MODELE.");
QString ModelFile(const QString& restored)
{
    return restored + ModelInfix + QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString RestoreLockFile(const QString& databasePath)
{
    return databasePath + QStringLiteral(".RESTAURATION");
}

void RemoveStaleWorkFile(const QString& databasePath)
{
    // Held for a whole restore, and by the clean-up, so that neither removes a file the other uses.
    const auto lock = platform::TakeProcessLock(RestoreLockFile(databasePath));
    if (!lock)
        return;
    QFile::remove(WorkFile(databasePath));
    const QFileInfo work(WorkFile(databasePath));
    const QDir folder = work.absoluteDir();
    for (const QString& model : folder.entryList({work.fileName() + ModelInfix + QLatin1Char('*')}, QDir::Files))
        QFile::remove(folder.filePath(model));
}

void RemoveStaleScriptFolders(const QString& tempDir)
{
    platform::RemoveDeadWorkFolders(tempDir, ScriptFolderPrefix);
}

namespace {

// The space before the colon never breaks: the line does not wrap between "Pelmora" and ":".
const QString NotAYear = QStringLiteral("Le fichier choisi n'est pas une sauvegarde d'un exercice de Pelmora\u00A0: ");

// What the database open on connection holds that no year of the program does, or that it is
// read-only: why it is not one of the program's years, in French; empty when it may be one.
QString NotAYearOfTheProgram(db::Connection& connection)
{
    db::Query readOnly(connection);
    readOnly.setSql(QStringLiteral("SELECT MON$READ_ONLY AS READ_ONLY FROM MON$DATABASE"));
    readOnly.open();
    if (readOnly.field(QStringLiteral("READ_ONLY")).asInteger() != 0)
        return NotAYear + QStringLiteral("la base qu'il contient est en lecture seule.");
    readOnly.close();

    // The kinds of stored code, in the order of Kinds below.
    db::Query code(connection);
    code.setSql(QStringLiteral(
        "SELECT 0 AS KIND, RDB$TRIGGER_NAME AS NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 1, RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 2, RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 3, RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 4, RDB$RELATION_NAME FROM RDB$RELATIONS "
        "  WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL "
        "UNION ALL SELECT 5, RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 6, RDB$FUNCTION_NAME FROM RDB$FILTERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 7, RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$EXTERNAL_FILE IS NOT NULL "
        "ORDER BY 1, 2"));
    static const char* const Kinds[] = {"déclencheur", "procédure", "fonction", "paquetage",
                                        "vue",         "exception", "filtre",   "table externe"};
    // Enough names for the administrator to know what the file brought.
    constexpr int Named = 5;
    QStringList found;
    int count = 0;
    for (code.open(); !code.eof(); code.next(), ++count) {
        if (count < Named)
            found << QString::fromUtf8(Kinds[code.field(QStringLiteral("KIND")).asInteger()]) + QLatin1Char(' ')
                         + code.field(QStringLiteral("NAME")).asString().trimmed();
    }
    if (count == 0)
        return {};
    if (count > Named)
        found << QStringLiteral("...");
    return NotAYear + QStringLiteral("il contient du code stocké (") + found.join(QStringLiteral(", "))
           + QStringLiteral(").");
}

// The keys that the program draws, in the year open on connection: none held by two rows, two
// accounts included (as the login compares their codes), and room for the next one of each
// generator. Why not, in French; empty when they are sound.
QString unsoundKeys(db::Connection& connection)
{
    QString unsound = users::SharedAccountKeys(connection);
    if (unsound.isEmpty())
        unsound = RepeatedGeneratedKey(connection);
    if (unsound.isEmpty())
        unsound = GeneratorWithoutRoom(connection);
    connection.commit();
    return unsound.isEmpty() ? unsound : NotAYear + unsound;
}

const QString NotCompared = QStringLiteral("Le fichier restauré n'a pas pu être comparé à un exercice de Pelmora.\r");

} // namespace

QString VetRestoredYear(const QString& protocol, const QString& restored,
                        const std::optional<QVariant>& supervisorPassword)
{
    std::unique_ptr<db::Connection> connection;
    try {
        connection = ConnectWithProgramAccount(protocol, restored, false);
    } catch (const db::Error& e) {
        return QStringLiteral("Le fichier restauré ne s'ouvre pas comme base de données.\r") + e.text();
    }
    QString refusal;
    try {
        refusal = NotAYearOfTheProgram(*connection);
        if (refusal.isEmpty()) {
            if (const QString difference = DifferenceFromProgramYear(*connection, ModelFile(restored));
                !difference.isEmpty())
                refusal = NotAYear + difference + QLatin1Char('.');
        }
    } catch (const db::Error& e) {
        refusal = NotCompared + e.text();
    }
    // What the restore writes next draws its keys from generators already up to the keys they gave.
    if (refusal.isEmpty()) {
        try {
            BringGeneratorsUpToTheirKeys(*connection);
            connection->commit();
        } catch (const db::Error& e) {
            refusal = QStringLiteral("Les compteurs de l'exercice restauré n'ont pas pu être mis à jour.\r") + e.text();
        }
    }
    try {
        if (refusal.isEmpty())
            refusal = unsoundKeys(*connection);
        if (refusal.isEmpty() && supervisorPassword) {
            if (const QString failed = users::CarrySupervisorPassword(*connection, *supervisorPassword);
                !failed.isEmpty())
                refusal = QStringLiteral("Le mot de passe du superviseur n'a pas pu être conservé dans l'exercice "
                                         "restauré : ")
                          + failed;
            // The year as it will be used, with the supervisor's account as it was carried.
            if (refusal.isEmpty())
                refusal = unsoundKeys(*connection);
        }
    } catch (const db::Error& e) {
        refusal = NotCompared + e.text();
    }
    connection.reset();
    // Forced writes are turned on by an attachment of their own, once the file is known to be
    // writable: a read-only database refuses such an attachment.
    if (refusal.isEmpty()) {
        try {
            ConnectWithProgramAccount(protocol, restored, false, true);
        } catch (const db::Error& e) {
            refusal = QStringLiteral("L'écriture forcée n'a pas pu être rétablie dans l'exercice restauré.\r") + e.text();
        }
    }
    return refusal;
}

QString WithYearKept(const QString& refusal)
{
    return refusal + QStringLiteral("\rL'exercice en place est conservé, inchangé.");
}

QString DatabaseInUseMessage(int otherConnections)
{
    const QString connections = otherConnections == 1
                                    ? QStringLiteral("1 autre connexion est ouverte")
                                    : QString::number(otherConnections) + QStringLiteral(" autres connexions sont ouvertes");
    return QStringLiteral("Restauration impossible : ") + connections
           + QStringLiteral(" sur la base de données !\rFermez Pelmora sur les autres postes, puis recommencez la "
                            "restauration.");
}

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return QFile::encodeName(path).constData();
}

// gbak writes into the work file beside the target; the outcome fails when gbak failed or left
// nothing there.
GbakOutcome runIntoWorkFile(const QString& source, const QString& target, const QString& switches,
                            const std::function<void()>& whileRunning)
{
    const QString work = WorkFile(target);
    GbakOutcome outcome = RunGbak(source, work, switches, whileRunning);
    if (outcome.succeeded && fileSize(work) == 0)
        outcome.succeeded = false;
    return outcome;
}

// The failure, when there is one, becomes the outcome's.
void failWith(GbakOutcome& outcome, const QString& failure)
{
    if (failure.isEmpty())
        return;
    outcome.succeeded = false;
    outcome.logTail = failure;
}

QString errorText(const std::error_code& error)
{
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

// Whoever attached to the database since the restore began.
QString othersAtWork(const AttachmentCount& attachments)
{
    try {
        const int others = attachments();
        return others > 0 ? DatabaseInUseMessage(others) : QString();
    } catch (const db::Error& e) {
        return e.text();
    }
}

// What an earlier restore left at the old year's name, unless it is the database itself under a
// second name, may be the only copy of a year (a put-back that failed, a restore killed after its
// swap): it is set aside under a name of its own, never removed.
void setAsideLeftover(const QString& previous, const QString& databasePath)
{
    std::error_code error;
    if (!std::filesystem::exists(fsPath(previous), error))
        return;
    if (std::filesystem::equivalent(fsPath(previous), fsPath(databasePath), error)) {
        QFile::remove(previous);
        return;
    }
    const QString stamped = previous + QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMdd-HHmmss"));
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QLatin1Char('-') + QString::number(n);
    // Should the move fail, the leftover stays where it is and the swap, which needs its name,
    // fails with the system's text.
    std::filesystem::rename(fsPath(previous), fsPath(aside), error);
}

// A failure's own line, then, when there is any, the end of gbak's log.
QString withLogBelow(const QString& failure, const QString& logTail)
{
    return logTail.isEmpty() ? failure : failure + QLatin1Char('\r') + logTail;
}

// gbak asks for the next volume of a backup that ends too soon; nobody is there to answer.
QString withoutPrompts(const QString& logTail)
{
    QStringList lines = logTail.split(QLatin1Char('\r'));
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String("Press return")); });
    return lines.join(QLatin1Char('\r'));
}

// The shadow files that gbak, told what it restores, reports the backup to name.
QStringList shadowsNamed(const QByteArray& output)
{
    static const QRegularExpression restoringFile(QStringLiteral("^gbak:\\s*restoring file (.+)$"),
                                                  QRegularExpression::MultilineOption);
    QStringList files;
    for (auto match = restoringFile.globalMatch(QString::fromLocal8Bit(output)); match.hasNext();)
        files << match.next().captured(1).trimmed();
    return files;
}

} // namespace

// Only a complete file takes the target's place, in one step on the same file system, so a
// failure leaves the target as it was: an older backup of the same name, the year's database.
GbakOutcome BackupYearDatabase(const QString& databasePath, const QString& file,
                               const std::function<void()>& whileRunning)
{
    // gbak writes over a file made here for this account alone: the backup is open to nobody else
    // while it is written, whatever the umask, and a link planted at its name is not followed.
    if (const QString failed = platform::WriteNewFile(WorkFile(file), {}); !failed.isEmpty())
        return {false, failed, {}};
    GbakOutcome outcome = runIntoWorkFile(databasePath, file, QStringLiteral(" -b"), whileRunning);
    if (!outcome.succeeded && outcome.run != GbakRun::NotStarted)
        outcome.logTail = withLogBelow(QStringLiteral("gbak n'a pas mené la sauvegarde à son terme ; le fichier "
                                                      "commencé est supprimé."),
                                       outcome.logTail);
    if (outcome.succeeded)
        failWith(outcome, platform::KeepToGroupOf(WorkFile(file), databasePath));
    if (outcome.succeeded) {
        std::error_code error;
        std::filesystem::rename(fsPath(WorkFile(file)), fsPath(file), error);
        failWith(outcome, errorText(error));
    }
    QFile::remove(WorkFile(file));
    return outcome;
}

GbakOutcome RestoreYearDatabase(const QString& file, const QString& databasePath, const AttachmentCount& attachments,
                                const RestoredFileCheck& check, const TrialOpening& opens,
                                const std::function<void()>& whileRunning)
{
    const auto lock = platform::TakeProcessLock(RestoreLockFile(databasePath));
    if (!lock)
        return {false,
                WithYearKept(QStringLiteral("Restauration impossible : une autre restauration de cet exercice est en "
                                            "cours.")),
                {}};
    const QString work = WorkFile(databasePath);
    const QString previous = PreviousFile(databasePath);
    setAsideLeftover(previous, databasePath);
    QFile::remove(work);
    // The old year that cannot be put back is kept: it is its only copy.
    bool keepPrevious = false;
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(work);
        if (!keepPrevious)
            QFile::remove(previous);
    });
    // "-k": the shadows that the backup names are not made.
    GbakOutcome outcome = runIntoWorkFile(file, databasePath, QStringLiteral("-r o -v -k "), whileRunning);
    if (!outcome.succeeded) {
        // The file is blamed only by a gbak that ran to its end; one ended midway, or never
        // started, says nothing of it.
        if (outcome.run == GbakRun::Finished)
            outcome.logTail = QStringLiteral("gbak n'a pas pu restaurer le fichier choisi\u00A0: il n'est pas une "
                                             "sauvegarde complète d'une base Firebird, ou il ne peut être lu.\r")
                              + withoutPrompts(outcome.logTail);
        else if (outcome.run == GbakRun::Unfinished)
            outcome.logTail = withLogBelow(QStringLiteral("gbak n'a pas mené la restauration à son terme ; le fichier "
                                                          "choisi n'est pas en cause."),
                                           withoutPrompts(outcome.logTail));
        outcome.logTail = WithYearKept(outcome.logTail);
        return outcome;
    }
    if (const QStringList shadows = shadowsNamed(outcome.output); !shadows.isEmpty())
        failWith(outcome, NotAYear + QStringLiteral("il nomme un fichier d'ombre hors de l'exercice (")
                              + shadows.join(QStringLiteral(", ")) + QStringLiteral(")."));
    // gbak made the file as the restoring account; a server opens it as its own.
    if (outcome.succeeded)
        failWith(outcome, platform::TakeOwnerAndMode(work, databasePath));
    if (outcome.succeeded)
        failWith(outcome, check(work));
    if (outcome.succeeded)
        failWith(outcome, othersAtWork(attachments));
    std::error_code error;
    if (outcome.succeeded)
        std::filesystem::create_hard_link(fsPath(databasePath), fsPath(previous), error);
    if (outcome.succeeded && !error)
        std::filesystem::rename(fsPath(work), fsPath(databasePath), error);
    failWith(outcome, errorText(error));
    if (!outcome.succeeded) {
        outcome.logTail = WithYearKept(outcome.logTail);
        return outcome;
    }
    if (QString failure; !opens(failure)) {
        failWith(outcome, QStringLiteral("Le fichier restauré ne s'ouvre pas comme base de l'exercice.\r") + failure);
        std::filesystem::rename(fsPath(previous), fsPath(databasePath), error);
        keepPrevious = static_cast<bool>(error);
        if (keepPrevious)
            outcome.logTail += QStringLiteral("\rL'ancienne base n'a pas pu être remise en place : ") + errorText(error)
                               + QStringLiteral("\rElle est conservée dans ") + previous;
        else
            outcome.logTail = WithYearKept(outcome.logTail);
    }
    return outcome;
}

#pragma once
// The year database's backups with Firebird's gbak, without a window: the names of the backup
// files, the shell script that runs gbak and the reading of its result, and a restore that
// replaces the database only once it is complete.
//
// The script "IBGBAK.SH" and its log "IBGBAK.TXT" lie in a folder made afresh for each run in
// the temporary folder, under a name nobody can take first, that only this account may enter,
// and that goes with them once the run is over: nobody else can put a script there for the
// program to run, or a link for it to write through. The run holds the folder's lock from its
// making to its removal, so that a program killed meanwhile leaves a folder that the next start
// knows for dead (RemoveStaleScriptFolders). A run lasts until gbak itself has ended, and every
// other process that the script started, not only the script's shell: the year is not opened
// again while gbak may still hold it. Past the shell's end, that wait is bounded, and over once
// the program is ending (platform::RunShellScript); what such a process still holds is then
// waited for as anything held by another program. The administrator's account reaches gbak only
// through the environment of that one process (ISC_USER, ISC_PASSWORD): the password is never
// written to a file.
//
// A backup holds every detainee and every operator's password: like the year's database, it is
// readable by the year's owner and group at most, whatever the umask.

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// gbak is found on the PATH, or in the application folder that the script adds to it.
bool GbakFound();

// "PELMORA_" + YYYYMMDD of the day + ".Fbk".
QString ManualBackupFileName(const QDate& day);
// The automatic backups' folder of the day's weekday: dataDir + "Lundi/" on a Monday.
QString AutoBackupFolder(const QString& dataDir, const QDate& day);
// The file of the ring of ten in folder that the next automatic backup writes: "PELMORA_0",
// else the first missing of "PELMORA__1" to "PELMORA__9", else the first of those older than
// "PELMORA_0", else "PELMORA_0" again; each with ".fbk" when gbak is found, else ".zip".
// The folder thus keeps its weekday's ten latest backups.
QString AutoBackupFileName(const QString& folder, bool gbakFound);
// Makes the weekday's folder when it is missing, then closes it to every account but its owner
// and the year's group (0750, or 0700 when that group may not read the year), an older ring's
// folder included; false when it cannot be made.
bool MakeAutoBackupFolder(const QString& folder, const QString& databasePath);

// How far gbak went: a failure is gbak's judgement of what it was given only when it finished.
enum class GbakRun {
    NotStarted, // the run could not be made ready (its folder and lock, its script, the shell)
    Unfinished, // a signal ended gbak, its engine or its shell, or the shell could not run gbak
    Finished,   // gbak ran to its end and gave its own exit status
};

struct GbakOutcome
{
    bool succeeded = false;
    // The last lines this run appended to the log, joined by "\r"; when gbak was not started, why.
    QString logTail;
    // Everything gbak wrote.
    QByteArray output;
    GbakRun run = GbakRun::NotStarted;
};

// Writes the script and runs it hidden; whileRunning is called every 500 ms while gbak works.
// It returns once every process of the run has ended, or once what is left of it after its
// shell cannot be waited for (platform::RunShellScript).
// Succeeded when the script ran, gbak's exit status is 0 and its output reports no error.
// The folder of the script and its log is removed at the end.
GbakOutcome RunGbak(const QString& source, const QString& target, const QString& switches,
                    const std::function<void()>& whileRunning = {});

// gbak writes into WorkFile(target), beside the target; only a complete file then takes the
// target's place. On any failure the target is left as it was (an older backup of the same
// name, the year's database) and the work file is removed.
QString WorkFile(const QString& target);
// A restore holds this lock file beside the database from its start to its end; a second restore
// of the same year meanwhile is refused.
QString RestoreLockFile(const QString& databasePath);
// A restore killed midway leaves its work file, and perhaps the year it compares the backup with,
// beside the database: the next start removes them, unless a restore under way holds its lock.
void RemoveStaleWorkFile(const QString& databasePath);
// A program killed while gbak worked (by the machine's stop, SIGKILL) leaves the script's folder
// in the temporary folder: the next start removes the folders of runs whose process is dead, and
// only those.
void RemoveStaleScriptFolders(const QString& tempDir);
// Backs the database up into file, which only this account and the year's group may read
// (0640), or this account alone (0600) when that group may not read the year. A failure says in
// French what failed, gbak's own text below when gbak did not finish; gbak is named only when it
// was started.
GbakOutcome BackupYearDatabase(const QString& databasePath, const QString& file,
                               const std::function<void()>& whileRunning = {});

// A backup is any file an administrator brings, made on any Firebird: code brought by a backup
// would run as the program's account, at every connection or change of a row, the supervisor's
// account included, and a column computed, a check or a privilege of its own could hand his
// account or the passwords over. So the restored file is looked at before it takes the year's
// place, attached with the program's account and without its own triggers running: not
// read-only, no stored code, then nothing that differs from the year the program makes
// (DifferenceFromProgramYear). Its generators are brought up to the keys they gave
// (BringGeneratorsUpToTheirKeys) before anything is written into it with a key they draw; the
// supervisor's password, when there is one to keep, is carried into it and read back as written
// (users::CarrySupervisorPassword). The year, as it was restored and then as it will be used,
// holds no number or code that two accounts share (users::SharedAccountKeys), no key of the
// program's that two rows share (RepeatedGeneratedKey), and room for each generator's next key
// (GeneratorWithoutRoom). Its forced writes are then turned on, as in a year the program makes.
// Why the file may not become the year, in French; empty when it may.
QString VetRestoredYear(const QString& protocol, const QString& restored,
                        const std::optional<QVariant>& supervisorPassword);

// Why a restore is refused while others work on the database: the number of their connections.
QString DatabaseInUseMessage(int otherConnections);
// A refusal of a restore that left the year in place as it was, saying so on its last line.
QString WithYearKept(const QString& refusal);
// The number of connections to the database (none of them the caller's); throws db::Error.
using AttachmentCount = std::function<int()>;
// Opens the restored database; false with the reason (the server's text) when it does not.
using TrialOpening = std::function<bool(QString& failure)>;
// Looks at the restored file while it is still the work file; the reason it may not take the
// year's place, empty when it may.
using RestoredFileCheck = std::function<QString(const QString& restored)>;
// Restores the backup file in the database's place. The database must not be open here, nor
// anywhere else: a connection that came meanwhile (another workstation), as attachments counts
// them once gbak is done, makes the restore fail before the database is replaced, for it would
// go on working on the file replaced and its work would be lost. The restored file takes the
// owner and mode of the database it replaces (a server opens it as its own user), then check
// looks at it: a file it refuses never takes the year's place. The database
// replaced is kept as PreviousFile(databasePath) until opens accepts the new one; when it does
// not, the old database is put back and the restore has failed. When it cannot be put back, it
// stays there and the outcome says so. Either way the caller opens what is there. gbak makes no
// shadow that the backup names: it would write a copy of the year wherever the backup says, so
// such a backup is refused. Every failure says in French what went wrong, gbak's or the server's
// text below, and ends by saying that the year in place is kept, when it is. The backup file is
// blamed only when gbak ran to its end and refused it: a gbak that did not finish says so. A
// restore of the same year under way in another process (RestoreLockFile) refuses this one
// before anything.
QString PreviousFile(const QString& target);
GbakOutcome RestoreYearDatabase(const QString& file, const QString& databasePath, const AttachmentCount& attachments,
                                const RestoredFileCheck& check, const TrialOpening& opens,
                                const std::function<void()>& whileRunning = {});

#pragma once
// Files among the accounts of this machine: a folder of this account's own made afresh inside
// one that other accounts share (the system's temporary folder), held by its process for a run
// and known for dead once that process is gone, a lock that only its process's end frees, a file
// written afresh that only this account may read or replace, a file or folder kept to the owner
// and group of another (the year's database) or closed to the other accounts, what the process
// creates kept from them whatever the umask, and a file given the owner and mode of the one it
// replaces (a server's user). Each that can fail gives the empty text when it succeeded, else
// why it did not.

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

namespace platform {

// Makes a new folder in parent, named prefix followed by random characters, that only this
// account may enter (0700). Nobody can have taken its name first: whatever stands in parent
// already is neither used nor touched. Its path, with a closing slash, goes to made.
QString MakeFreshPrivateFolder(const QString& parent, const QString& prefix, QString& made);

// Takes the lock file at path for this process: only the process's end, by whatever means, frees
// it. No age makes it stale, since the work it guards may take any time. Null when a living
// process holds it.
std::unique_ptr<QLockFile> TakeProcessLock(const QString& path);

// A folder made afresh for one run of the process (MakeFreshPrivateFolder), holding a lock file
// that the process keeps from the folder's making to its removal: while the process lives, the
// folder is its own; once it is dead, by whatever end, RemoveDeadWorkFolders may take it away.
// The folder goes, with all it holds, when the object goes.
class WorkFolder
{
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes the folder in parent, its name prefix followed by six random characters, and takes
    // its lock; the empty text when both are done, else why not (nothing is left then).
    QString make(const QString& parent, const QString& prefix);
    // The folder, with its closing slash.
    QString path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// Removes from parent the work folders of prefix whose process has died without removing them
// (killed, a machine stopped): the folders of this account, named prefix and six characters,
// whose lock file is there and free. A living process's folder stays, and so does one whose
// lock file is not there yet or any more (being made, being removed). Nothing else in parent is
// looked into: a link at such a name is neither followed nor removed, nor is a file, or a
// folder of another account.
void RemoveDeadWorkFolders(const QString& parent, const QString& prefix);

// Writes bytes into a new file at path, readable and writable by this account only (0600).
// Whatever stood at path is removed first; a file or link put there meanwhile makes the
// creation fail: the write never goes through a link.
QString WriteNewFile(const QString& path, const QByteArray& bytes);

// Closes the file or folder at path to every account but its owner and the group of model: it
// takes model's group and the mode 0640 (a folder 0750) when that group may read model, else
// 0600 (0700), as when model cannot be read or this account cannot give it model's group. A link
// at path is refused.
QString KeepToGroupOf(const QString& path, const QString& model);

// From now on, what this process and the programs it starts create is closed to the accounts
// outside the owner and his group, whatever umask the program was started with.
void KeepNewFilesFromOthers();

// Takes every permission of the other accounts from the file or folder at path, the owner's and
// the group's staying as they are. A link at path is refused.
QString CloseToOthers(const QString& path);

// Gives the file at path the owner, group and permission bits of the file at model.
QString TakeOwnerAndMode(const QString& path, const QString& model);

} // namespace platform

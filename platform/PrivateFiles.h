#pragma once
// Files among the accounts of this machine: a folder of this account's own made afresh inside
// one that other accounts share (the system's temporary folder), a file written afresh that only
// this account may read or replace, a file or folder kept to the owner and group of another (the
// year's database) or closed to the other accounts, what the process creates kept from them
// whatever the umask, and a file given the owner and mode of the one it replaces (a server's
// user). Each that can fail gives the empty text when it succeeded, else why it did not.

#include <QByteArray>
#include <QString>

namespace platform {

// Makes a new folder in parent, named prefix followed by random characters, that only this
// account may enter (0700). Nobody can have taken its name first: whatever stands in parent
// already is neither used nor touched. Its path, with a closing slash, goes to made.
QString MakeFreshPrivateFolder(const QString& parent, const QString& prefix, QString& made);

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

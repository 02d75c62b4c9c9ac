#pragma once
// Files among the accounts of this machine: a folder of this account's own inside one that other
// accounts share (the system's temporary folder), a file written afresh in it that only this
// account may read or replace, and a file given the owner and mode of the one it replaces (a
// server's user). Each gives the empty text when it succeeded, else why it did not.

#include <QByteArray>
#include <QString>

namespace platform {

// This process's account, as the system numbers it (its effective user id).
QString AccountNumber();

// Makes the folder at path with mode 0700 when nothing stands there. What stands there already
// must be a folder, not a link, that belongs to this account and that no other account may
// enter; anything else is refused and left as it is.
QString MakePrivateFolder(const QString& path);

// Writes bytes into a new file at path, readable and writable by this account only (0600).
// Whatever stood at path is removed first; a file or link put there meanwhile makes the
// creation fail: the write never goes through a link.
QString WriteNewFile(const QString& path, const QByteArray& bytes);

// Gives the file at path the owner, group and permission bits of the file at model.
QString TakeOwnerAndMode(const QString& path, const QString& model);

} // namespace platform

#pragma once
// Faults of the real engines for the tests: a database shut down under its connections, a row
// the database refuses, and a disk that is full.

#include "db/Connection.h"

#include <QString>

#include <sys/resource.h>

#include <csignal>

namespace test {

// Shuts the database down at once, killing every attachment, as "gfix -shut full -force 0"
// does; through the given protocol, so that an embedded file is shut down by the engine of this
// process, which holds it. Then brings it back online.
void shutDown(const QString& protocol, const QString& database);
void bringOnline(const QString& protocol, const QString& database);

// A database trigger that refuses to start a transaction on a connection that asked for it;
// created and committed on the given connection.
void addStartRefusal(db::Connection& connection);
// From now on the transactions of this connection cannot start: its next commit goes through,
// the transaction after it fails with StartRefusedText.
void refuseNextStarts(db::Connection& connection);
inline constexpr const char* StartRefusedText = "no further transaction here";

// A check on F_SOLDE that refuses every balance of this detainee, so that a write of it fails
// on the server; created and committed on the given connection.
void refuseBalanceOf(db::Connection& connection, int idDet);

// While it lives, no file written by this process (the embedded engine's database included) may
// grow beyond the given size: a write past it fails as on a full disk.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace test

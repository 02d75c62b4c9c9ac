#pragma once
// The inside of db::Connection, shared with the queries of the layer.

#include "db/Connection.h"
#include "db/FbClient.h"

#include <cstdint>

namespace db {

struct Connection::Impl
{
    Impl() { status.watchWith(&watchdog); }

    QString protocol;
    QString database;
    QString user;
    QString password;
    int lockTimeout = DefaultLockTimeout;
    bool databaseTriggers = true;
    bool forcedWrites = false;

    fb::Watchdog watchdog; // bounds every wait for the server of a remote attachment
    fb::Status status;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    // Changes at every attachment: statements prepared on an earlier one are gone.
    std::uint64_t generation = 0;
    bool lost = false;
    QString lossText;

    // The attachment and its open transaction; db::Error when not connected or lost.
    Firebird::IAttachment* attached();
    Firebird::ITransaction* current();
    void startTransaction();
    // After a commit or a rollback: a transaction that cannot start loses the connection.
    void startNextTransaction();
    // The transaction is released without being ended, then the attachment is let go; nothing
    // of it waits for a server that no longer answers.
    void drop();
    void lose(const QString& text);
    // A call through the attachment failed: when the failure says that the attachment is gone,
    // the connection is lost (once; the first text stays).
    void noteFailure(const Error& error);
};

// "Providers=..." for the attachment's configuration entry of a protocol name.
QByteArray providersFor(const QString& protocol);
// The providers of a protocol that goes through the network to a server.
inline constexpr const char* RemoteProviders = "Providers=Remote,Loopback";

} // namespace db

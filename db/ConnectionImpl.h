#pragma once
// The inside of db::Connection, shared with the queries of the layer.

#include "db/Connection.h"
#include "db/FbClient.h"

#include <cstdint>

namespace db {

struct Connection::Impl
{
    QString protocol;
    QString database;
    QString user;
    QString password;

    fb::Status status;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    // Changes at every attachment: statements prepared on an earlier one are gone.
    std::uint64_t generation = 0;

    // The attachment and its open transaction; db::Error when not connected.
    Firebird::IAttachment* attached();
    Firebird::ITransaction* current();
    void startTransaction();
};

// "Providers=..." for the attachment's configuration entry of a protocol name.
QByteArray providersFor(const QString& protocol);

} // namespace db

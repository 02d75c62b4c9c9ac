#pragma once
// A connection to one Firebird database, through the client library or the embedded engine.
// One read-committed (record version, wait) transaction is open at all times while connected;
// nothing commits by itself: commit() and rollback() end it and start the next.

#include <QString>

#include <memory>
#include <stdexcept>

namespace db {

// A failure of the database: what() is the server's own text (UTF-8).
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// "firebird-2.5": the client talks to a server (a path without an address goes to the server
// on this machine). "firebirdd-2.5": the embedded engine opens the file in this process.
inline constexpr const char* RemoteProtocol = "firebird-2.5";
inline constexpr const char* EmbeddedProtocol = "firebirdd-2.5";

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setProtocol(const QString& protocol);
    void setDatabase(const QString& database); // "path" or "address:path"
    void setUser(const QString& user);
    void setPassword(const QString& password);
    QString protocol() const;
    QString database() const;

    void connect();
    // Commits what is pending (a failure of that commit is ignored), then detaches.
    void disconnect();
    bool connected() const;

    void commit();
    void rollback();

    // Runs a CREATE DATABASE statement with the engine the protocol names; the new database is
    // detached again at once.
    static void createDatabase(const QString& protocol, const QString& createStatement);

    struct Impl;
    Impl& impl() const { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace db

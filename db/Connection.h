#pragma once
// A connection to one Firebird database, through the client library or the embedded engine.
// One read-committed (record version, wait) transaction is open at all times while connected;
// nothing commits by itself: commit() and rollback() end it and start the next. A transaction
// waits a bounded time for a row that another one is changing, and no call waits for a server's
// answer longer than ResponseTimeout(): a server that no longer answers loses the connection.
//
// A transaction that cannot be ended by a rollback, or that cannot be started after a commit,
// and any call that fails because the attachment is gone (ErrorKind::ConnectionLost) lose the
// connection: the transaction is released unended (the engine drops it, it is never
// committed), the attachment goes, and every use fails as lost until connect() attaches anew.

#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace db {

enum class ErrorKind {
    Other,
    // Another transaction holds the rows: a lock wait that timed out, an update conflict, a
    // deadlock. Nothing of the failed statement was written.
    Conflict,
    // The attachment is gone (the server or the database shut down, the network failed) or the
    // connection was already lost (see Connection::lost); the text is the server's for the cause.
    ConnectionLost,
    // An update of a row by its key changed nothing: another connection deleted the row
    // meanwhile (Query::execRowUpdate).
    RowGone,
    // A server took the connection but never answered the attachment's first exchange within
    // ConnectTimeout: nothing was attached. The text is the client's.
    NoAnswer,
    // Nothing was attached, and the client's text says why: no server took the connection at
    // the address (nobody listens on the port, or the machine cannot be reached)...
    NoServer,
    // ...the server's host name is not known...
    UnknownHost,
    // ...or the server refused the user name and password.
    LoginRefused,
    // The database file is held by the engine of another process of this machine (another
    // program with an engine of its own, a tool such as gbak): nothing was attached. It is free
    // again once that process has let it go.
    Held,
};

// A failure of the database: what() is the server's own text (UTF-8).
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& text, ErrorKind kind = ErrorKind::Other) : std::runtime_error(text), kind_(kind) {}
    ErrorKind kind() const { return kind_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    ErrorKind kind_;
};

// "firebird-2.5": the client talks to a server (a path without an address goes to the server
// on this machine). "firebirdd-2.5": the embedded engine opens the file in this process.
inline constexpr const char* RemoteProtocol = "firebird-2.5";
inline constexpr const char* EmbeddedProtocol = "firebirdd-2.5";

// How long, in seconds, a transaction waits for a row another transaction is changing before
// its statement fails as a conflict.
inline constexpr int DefaultLockTimeout = 10;

// How long a call may wait for a server's answer before the connection is given up as lost
// (ErrorKind::ConnectionLost), instead of waiting for ever on a server that is gone or silent:
// far more than a statement of the program takes on a server that answers, and more than the
// wait for a row another transaction holds.
inline constexpr std::chrono::seconds DefaultResponseTimeout{60};
// How long an attachment may wait for the first answer of a server that took the connection,
// when the response bound is not shorter: a server that works answers at once, and an operator
// starting the program is not kept a minute in front of the splash.
inline constexpr std::chrono::seconds ConnectTimeout{15};
std::chrono::milliseconds ResponseTimeout();
void SetResponseTimeout(std::chrono::milliseconds timeout);
// The bound in whole seconds, at least one, as the client counts its timeouts.
int ResponseSeconds();

// Ends the client's work in this process, from the calling thread: whatever is still attached is
// closed, and the engine is shut down and unloaded before it returns. Nothing attaches after it.
// The program's end calls it once its connections are closed, so that no thread of the client
// is still at work when the exit handlers run.
void EndClient();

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
    // Applies to the transactions started after it.
    void setLockTimeout(int seconds);
    // Whether the database's own triggers (on connect, on a transaction's start or end) run for
    // the attachments made after it; only the database's owner or an administrator may keep them
    // from running. A database that someone else made is looked at with them off.
    void setDatabaseTriggers(bool fire);
    // Whether the attachment turns the database's forced writes on, for good: every page written
    // reaches the disk before the write returns, so that a machine that stops loses nothing
    // committed. Off by default: the database keeps its own setting.
    void setForcedWrites(bool on);
    QString protocol() const;
    QString database() const;

    // Attaches (again after a loss).
    void connect();
    // Commits what is pending (a failure of that commit is ignored, the work is rolled back),
    // then detaches; a lost connection has nothing left to commit. Never throws.
    void disconnect();
    // Attached and usable: false before connect(), after disconnect() and once lost.
    bool connected() const;
    // The transaction could not be ended and was dropped; lossText() is the server's text of
    // that failure, which every use of the connection now fails with.
    bool lost() const;
    QString lossText() const;

    // A failed commit leaves the transaction current (the caller rolls back). A commit that
    // succeeded returns normally even when the next transaction cannot start: the connection
    // is then lost.
    void commit();
    // A rollback that fails loses the connection and throws ErrorKind::ConnectionLost.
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

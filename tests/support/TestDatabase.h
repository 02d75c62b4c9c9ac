#pragma once
// Fresh Firebird databases for the tests: an empty file (page size 4096, no default character
// set) in a temporary folder of its own, created through db::Connection::createDatabase with the
// embedded engine or on the tests' own server at 127.0.0.1, and removed with its folder at the
// end.

#include "db/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace test {

enum class Engine { Embedded, Server };

// "Embedded" or "Server", for the names of parameterised tests.
const char* engineName(Engine engine);

inline constexpr const char* DbUser = "SYSDBA";
inline constexpr const char* DbPassword = "tarnquill";

class TestDatabase
{
public:
    explicit TestDatabase(Engine engine = Engine::Embedded, const QString& fileName = QStringLiteral("PELMORA_TEST.DAT"));
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    QString protocol() const;
    QString folder() const;   // the temporary folder, ending with "/"
    QString filePath() const; // the file on this machine
    QString database() const; // what a connection opens: the file, or "127.0.0.1:" + the file

    // Protocol, database, SYSDBA and its password.
    void configure(db::Connection& connection) const;
    std::unique_ptr<db::Connection> connect() const;

    // The CREATE DATABASE statement of the program for a database name.
    static QString createStatement(const QString& database);

private:
    Engine engine_;
    QTemporaryDir dir_;
    QString fileName_;
};

// The port of 127.0.0.1 where the tests' own server listens (scripts/test-server): the
// RemoteServicePort of the configuration that FIREBIRD names, which the client library reads too.
int ServerPort();
// The same of the server whose configuration lies in the folder.
int ServerPort(const QString& folder);

// Throws when the tests' own server does not answer: the tests never start a server, nor use
// this machine's.
void ensureServer();

} // namespace test

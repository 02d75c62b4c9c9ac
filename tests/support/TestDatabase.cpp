/*
 * Creates each TestDatabase as a new, empty Firebird file in its own temporary folder, through
 * db::Connection::createDatabase in the constructor. The path getters build on one another
 * (folder, then filePath, then database), and configure and connect reuse them. For the server
 * engine, the constructor first checks that the tests' server answers. Its port is read from
 * RemoteServicePort in firebird.conf under the folder FIREBIRD names.
 */
#include "TestDatabase.h"

#include "platform/Network.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>
#include <string>

namespace test {

namespace {

QString quoted(const QString& value)
{
    // An SQL string literal holds an apostrophe by doubling it, so a'b becomes 'a''b'.
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

const char* engineName(Engine engine)
{
    return engine == Engine::Embedded ? "Embedded" : "Server";
}

int ServerPort()
{
    return ServerPort(qEnvironmentVariable("FIREBIRD"));
}

int ServerPort(const QString& folder)
{
    QFile configuration(folder + QStringLiteral("/firebird.conf"));
    // The port stays 3050 when the file is missing or has no matching line.
    int port = 3050;
    if (configuration.open(QIODevice::ReadOnly)) {
        // Static, so the pattern compiles once. Multiline mode anchors ^ and $ at each line, so a
        // line such as "#RemoteServicePort = 3051" does not match.
        static const QRegularExpression setting(QStringLiteral("^\\s*RemoteServicePort\\s*=\\s*(\\d+)\\s*$"),
                                                QRegularExpression::MultilineOption);
        // Each match overwrites port, so the last setting in the file wins.
        for (auto found = setting.globalMatch(QString::fromUtf8(configuration.readAll())); found.hasNext();)
            port = found.next().captured(1).toInt();
    }
    return port;
}

void ensureServer()
{
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        throw std::runtime_error("no Firebird server of the tests' own: run the tests by scripts/test, or one test "
                                 "program by scripts/test-server build/tests/<name>");
    // Either failure throws runtime_error, so a fixture built on this fails before any database is
    // touched.
    if (const int port = ServerPort(); !platform::TcpAnswers(QStringLiteral("127.0.0.1"), port, 5000))
        throw std::runtime_error("the tests' Firebird server does not answer on 127.0.0.1:" + std::to_string(port));
}

TestDatabase::TestDatabase(Engine engine, const QString& fileName)
    : engine_(engine), dir_(QDir::tempPath() + QStringLiteral("/pelmora-test-XXXXXX")), fileName_(fileName)
{
    // QTemporaryDir replaces the XXXXXX with a unique suffix, giving each database a separate
    // folder.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    if (engine_ == Engine::Server) {
        ensureServer();
        // The server runs as the user firebird: it must be able to write the file there.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                               | QFile::WriteOther | QFile::ExeOther);
    }
    db::Connection::createDatabase(protocol(), createStatement(database()));
}

QString TestDatabase::protocol() const
{
    return QString::fromLatin1(engine_ == Engine::Embedded ? db::EmbeddedProtocol : db::RemoteProtocol);
}

QString TestDatabase::folder() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TestDatabase::filePath() const
{
    return folder() + fileName_;
}

QString TestDatabase::database() const
{
    // The embedded engine opens the path itself. The server engine needs the host prefix even
    // though the server runs on this machine.
    return engine_ == Engine::Embedded ? filePath() : QStringLiteral("127.0.0.1:") + filePath();
}

void TestDatabase::configure(db::Connection& connection) const
{
    connection.setProtocol(protocol());
    connection.setDatabase(database());
    connection.setUser(QString::fromLatin1(DbUser));
    connection.setPassword(QString::fromLatin1(DbPassword));
}

std::unique_ptr<db::Connection> TestDatabase::connect() const
{
    auto connection = std::make_unique<db::Connection>();
    configure(*connection);
    connection->connect();
    return connection;
}

QString TestDatabase::createStatement(const QString& database)
{
    // Every value is passed through quoted(), so a path containing an apostrophe still forms a
    // valid literal.
    return QStringLiteral("CREATE DATABASE ") + quoted(database) + QStringLiteral("  USER  ") + quoted(QString::fromLatin1(DbUser))
         + QStringLiteral("  PASSWORD  ") + quoted(QString::fromLatin1(DbPassword)) + QStringLiteral("   PAGE_SIZE 4096");
}

} // namespace test

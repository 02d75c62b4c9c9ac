// The server setup script, run on this machine as on the server of a networked installation,
// with no display, on a Firebird server of this test's own (neither this machine's nor the other
// tests'): it leaves the year database created in the work folder by the program's own first
// opening, a second connection opens it by the server's network address, and a second run of
// the script changes nothing.

#include "core/AsciiText.h"
#include "platform/IniFile.h"
#include "support/ScriptRun.h"
#include "support/TestDatabase.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A Firebird server apart, made for this test in a folder of its own, whose SYSDBA has a
// password of its own as a freshly installed package's has: the script works on it when FIREBIRD
// names that folder, and the folder's SYSDBA.password stands for the package's. It listens on
// 127.0.0.1 only until the script opens it to the network; it is stopped at the end.
class ServerApart
{
public:
    ServerApart()
    {
        // The server's own user must be able to read its folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        made = routine("fb_make_instance \"$FIREBIRD\" \"$(fb_free_port)\" " + password);
    }
    ~ServerApart() { routine("fb_instance_runs && fb_stop"); }
    ServerApart(const ServerApart&) = delete;
    ServerApart& operator=(const ServerApart&) = delete;

    QTemporaryDir dir;
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    bool made = false;

    // The environment of a program working on this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FIREBIRD", dir.path());
        environment.insert("FIREBIRD_LOCK", dir.path() + "/lock");
        return environment;
    }

private:
    bool routine(const QString& call) const { return RunFirebirdRoutine(call, {}, environment()).exitCode == 0; }
};

// The script as an administrator runs it on a server without a display; the program that it
// starts keeps its per-user settings in configDir.
ScriptRun RunSetupServer(const ServerApart& server, const QStringList& arguments, const QString& configDir)
{
    QProcessEnvironment environment = server.environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("XDG_CONFIG_HOME", configDir);
    return RunScript(qEnvironmentVariable("PELMORA_SOURCE_DIR") + "/scripts/setup-server", arguments, environment,
                     600000);
}

// What a run of the script may change on this machine, as it stands.
QStringList ServerState(const ServerApart& server, const QString& workDir)
{
    QStringList state;
    for (const QString& file : {server.dir.path() + "/firebird.conf", server.dir.path() + "/SYSDBA.password",
                               workDir + "/PELMORA.INI", workDir + "/pelmora"}) {
        const QFileInfo info(file);
        state << file + " " + info.lastModified().toString(Qt::ISODateWithMs) + " "
                     + QString::fromLatin1(ReadFileBytes(file).toBase64());
    }
    const QFileInfo data(workDir + "/Data");
    state << data.owner() + " " + QString::number(data.permissions(), 16) + " "
                 + data.lastModified().toString(Qt::ISODateWithMs);
    return state;
}

TEST(SetupServer, AWorkstationOpensTheYearDatabaseByTheServerAddressAndASecondRunChangesNothing)
{
    const ServerApart server;
    ASSERT_TRUE(server.made);
    QTemporaryDir base;
    QTemporaryDir config;
    ASSERT_TRUE(base.isValid());
    // The server's own user must be able to pass through to the work folder.
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString workDir = base.path() + "/pelmora";
    const QString year = QString::number(QDate::currentDate().year());

    const ScriptRun first = RunSetupServer(server, {workDir, "Etablissement de Blida", "Blida"}, config.path());
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QString address = first.line("IP_ADR");
    ASSERT_FALSE(address.isEmpty()) << first.output.toStdString();
    ASSERT_FALSE(address.startsWith("127.")) << "the workstations need an address on the network";
    EXPECT_TRUE(address.endsWith("/" + QString::number(test::ServerPort(server.dir.path()))))
        << "a server on another port than Firebird's own is reached there";
    // The workstation's settings, whole.
    for (const auto& [key, value] : {std::pair<QString, QString>{"NETWORK", "1"}, {"TITRE", "Etablissement de Blida"},
                                     {"VILLE", "Blida"}, {"DB_WORKDIR", workDir + "/"}, {"EXER", year},
                                     {"SERVER", "1"}})
        EXPECT_EQ(first.line(key), value) << key.toStdString();

    // The server's own installation, in the work folder, opens the databases there directly.
    const platform::IniFile settings(workDir + "/PELMORA.INI");
    EXPECT_EQ(settings.ReadInteger("INSTALL", "NETWORK", 0), 1);
    EXPECT_EQ(settings.ReadString("INSTALL", "TITRE", ""), "Etablissement de Blida");
    EXPECT_EQ(settings.ReadString("PARAM", "IP_ADR", "?"), "");
    EXPECT_EQ(settings.ReadString("PARAM", "DB_WORKDIR", ""), workDir + "/");
    EXPECT_TRUE(QFileInfo(workDir + "/pelmora").isExecutable());
    // SYSDBA keeps the password the server was installed with, which the settings of the
    // server and of every workstation get.
    EXPECT_TRUE(first.output.contains("SYSDBA keeps its password")) << first.output.toStdString();
    EXPECT_EQ(settings.ReadString("PARAM", "DB_PASSWORD", ""), server.password);
    EXPECT_EQ(first.line("DB_PASSWORD"), server.password);

    const QString file = workDir + "/Data/PELMORA_" + year + ".DAT";
    ASSERT_TRUE(QFileInfo::exists(file)) << first.output.toStdString();
    EXPECT_EQ(QFileInfo(file).owner(), "firebird") << "made by the server";

    db::Connection workstation;
    workstation.setProtocol(QString::fromLatin1(db::RemoteProtocol));
    workstation.setDatabase(address + ":" + file);
    workstation.setUser(test::DbUser);
    workstation.setPassword(server.password);
    ASSERT_NO_THROW(workstation.connect());
    EXPECT_EQ(Scalar(workstation, "SELECT STATUT FROM FDOS").toString(), AsciiFold("Etablissement de Blida"));
    EXPECT_EQ(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL").toInt(), 48);

    const QStringList before = ServerState(server, workDir);
    const ScriptRun second = RunSetupServer(server, {workDir}, config.path());
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(ServerState(server, workDir), before);
    EXPECT_TRUE(second.output.contains(file + " exists already")) << second.output.toStdString();
    EXPECT_EQ(second.line("IP_ADR"), address);
    EXPECT_EQ(second.line("TITRE"), "Etablissement de Blida");
    // The connection outlived the second run: the server was not restarted under it.
    EXPECT_NO_THROW(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL"));
}

} // namespace

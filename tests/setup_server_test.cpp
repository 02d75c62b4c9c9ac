// The server setup script, run on this machine as on the server of a networked installation,
// with no display: it leaves the year database created in the work folder by the program's own
// first opening, a second connection opens it by the server's network address, and a second
// run of the script changes nothing. The script may restart the local server: ctest runs this
// program alone.

#include "core/AsciiText.h"
#include "platform/IniFile.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScriptRun
{
    int exitCode = -1;
    QString output;

    // The value of a "KEY=value" line of the output.
    QString line(const QString& key) const
    {
        const auto match =
            QRegularExpression("^" + key + "=(.*)$", QRegularExpression::MultilineOption).match(output);
        return match.hasMatch() ? match.captured(1) : QString();
    }
};

// The script as an administrator runs it on a server without a display; the program that it
// starts keeps its per-user settings in configDir.
ScriptRun RunSetupServer(const QStringList& arguments, const QString& configDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("XDG_CONFIG_HOME", configDir);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("PELMORA_SOURCE_DIR") + "/scripts/setup-server", arguments);
    ScriptRun run;
    if (script.waitForFinished(600000) && script.exitStatus() == QProcess::NormalExit)
        run.exitCode = script.exitCode();
    run.output = QString::fromLocal8Bit(script.readAll());
    return run;
}

// What a run of the script may change on this machine, as it stands.
QStringList ServerState(const QString& workDir)
{
    QStringList state;
    for (const QString& file : {QStringLiteral("/etc/firebird/3.0/firebird.conf"),
                               QStringLiteral("/etc/firebird/3.0/SYSDBA.password"), workDir + "/PELMORA.INI",
                               workDir + "/pelmora"}) {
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
    QTemporaryDir base;
    QTemporaryDir config;
    ASSERT_TRUE(base.isValid());
    // The server's own user must be able to pass through to the work folder.
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString workDir = base.path() + "/pelmora";
    const QString year = QString::number(QDate::currentDate().year());

    const ScriptRun first = RunSetupServer({workDir, "Etablissement de Blida", "Blida"}, config.path());
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QString address = first.line("IP_ADR");
    ASSERT_FALSE(address.isEmpty()) << first.output.toStdString();
    ASSERT_FALSE(address.startsWith("127.")) << "the workstations need an address on the network";
    // The workstation's settings, whole.
    for (const auto& [key, value] : {std::pair<QString, QString>{"NETWORK", "1"}, {"TITRE", "Etablissement de Blida"},
                                     {"VILLE", "Blida"}, {"DB_WORKDIR", workDir + "/"}, {"EXER", year},
                                     {"SERVER", "1"}})
        EXPECT_EQ(first.line(key), value) << key.toStdString();

    // The server's own installation, in the work folder, opens the databases there directly.
    const platform::IniFile server(workDir + "/PELMORA.INI");
    EXPECT_EQ(server.ReadInteger("INSTALL", "NETWORK", 0), 1);
    EXPECT_EQ(server.ReadString("INSTALL", "TITRE", ""), "Etablissement de Blida");
    EXPECT_EQ(server.ReadString("PARAM", "IP_ADR", "?"), "");
    EXPECT_EQ(server.ReadString("PARAM", "DB_WORKDIR", ""), workDir + "/");
    EXPECT_TRUE(QFileInfo(workDir + "/pelmora").isExecutable());
    // The tests' server has the program's password: it keeps it, the script says how to give it
    // one of the site's own, and the settings need none.
    EXPECT_TRUE(first.output.contains("setup-server --new-password")) << first.output.toStdString();
    EXPECT_EQ(server.ReadString("PARAM", "DB_PASSWORD", ""), "");
    EXPECT_EQ(first.line("DB_PASSWORD"), "");

    const QString file = workDir + "/Data/PELMORA_" + year + ".DAT";
    ASSERT_TRUE(QFileInfo::exists(file)) << first.output.toStdString();
    EXPECT_EQ(QFileInfo(file).owner(), "firebird") << "made by the server";

    db::Connection workstation;
    workstation.setProtocol(QString::fromLatin1(db::RemoteProtocol));
    workstation.setDatabase(address + ":" + file);
    workstation.setUser(test::DbUser);
    workstation.setPassword(test::DbPassword);
    ASSERT_NO_THROW(workstation.connect());
    EXPECT_EQ(Scalar(workstation, "SELECT STATUT FROM FDOS").toString(), AsciiFold("Etablissement de Blida"));
    EXPECT_EQ(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL").toInt(), 48);

    const QStringList before = ServerState(workDir);
    const ScriptRun second = RunSetupServer({workDir}, config.path());
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(ServerState(workDir), before);
    EXPECT_TRUE(second.output.contains(file + " exists already")) << second.output.toStdString();
    EXPECT_EQ(second.line("IP_ADR"), address);
    EXPECT_EQ(second.line("TITRE"), "Etablissement de Blida");
    // The connection outlived the second run: the server was not restarted under it.
    EXPECT_NO_THROW(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL"));
}

} // namespace

// The server setup script, run on this machine as on the server of a networked installation:
// afterwards the program started on the server creates the year database in the work folder,
// a second connection opens it by the server's network address, and a second run of the
// script changes nothing. The script may restart the local server: ctest runs this program
// alone.

#include "core/AsciiText.h"
#include "support/Installation.h"
#include "support/TextFiles.h"
#include "support/YearFolder.h"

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

ScriptRun RunSetupServer(const QString& workDir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("PELMORA_SOURCE_DIR") + "/scripts/setup-server", {workDir});
    ScriptRun run;
    if (script.waitForFinished(600000) && script.exitStatus() == QProcess::NormalExit)
        run.exitCode = script.exitCode();
    run.output = QString::fromLocal8Bit(script.readAll());
    return run;
}

// What a run of the script may change on this machine, as it stands.
QStringList ServerState(const QString& dataDir)
{
    QStringList state;
    for (const QString file : {"/etc/firebird/3.0/firebird.conf", "/etc/firebird/3.0/SYSDBA.password"}) {
        const QFileInfo info(file);
        state << file + " " + info.lastModified().toString(Qt::ISODateWithMs) + " "
                     + QString::fromLatin1(ReadFileBytes(file).toBase64());
    }
    const QFileInfo data(dataDir);
    state << data.owner() + " " + QString::number(data.permissions(), 16) + " "
                 + data.lastModified().toString(Qt::ISODateWithMs);
    return state;
}

TEST(SetupServer, AWorkstationOpensTheYearDatabaseByTheServerAddressAndASecondRunChangesNothing)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The server's own user must be able to pass through to the work folder.
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString workDir = base.path() + "/pelmora";

    const ScriptRun first = RunSetupServer(workDir);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_EQ(first.line("DB_WORKDIR"), workDir + "/");
    const QString address = first.line("IP_ADR");
    ASSERT_FALSE(address.isEmpty()) << first.output.toStdString();
    ASSERT_FALSE(address.startsWith("127.")) << "the workstations need an address on the network";

    // The program started once on the server, with the work folder and no address, creates the
    // year's database there through the server.
    Installation server;
    ASSERT_TRUE(WriteFileBytes(server.settings, ("[INSTALL]\nNETWORK=1\nTITRE=Etablissement de Blida\nVILLE=Blida\n"
                                                 "[PARAM]\nIP_ADR=\nDB_WORKDIR=" + workDir + "/\nEXER=2026\n")
                                                    .toUtf8()));
    server.start();
    const QString file = workDir + "/Data/PELMORA_2026.DAT";
    ASSERT_EQ(global::DbPath, file);
    EXPECT_EQ(QFileInfo(file).owner(), "firebird") << "made by the server, not by this process";

    db::Connection workstation;
    workstation.setProtocol(QString::fromLatin1(db::RemoteProtocol));
    workstation.setDatabase(address + ":" + file);
    workstation.setUser("SYSDBA");
    workstation.setPassword("tarnquill");
    ASSERT_NO_THROW(workstation.connect());
    EXPECT_EQ(Scalar(workstation, "SELECT STATUT FROM FDOS").toString(), AsciiFold("Etablissement de Blida"));
    EXPECT_EQ(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL").toInt(), 48);

    const QStringList before = ServerState(workDir + "/Data");
    const ScriptRun second = RunSetupServer(workDir);
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(ServerState(workDir + "/Data"), before);
    EXPECT_EQ(second.line("IP_ADR"), address);
    // Both connections outlived the second run: the server was not restarted under them.
    EXPECT_NO_THROW(Scalar(server.dm->MAIN_DB, "SELECT COUNT(*) FROM T_WIL"));
    EXPECT_NO_THROW(Scalar(workstation, "SELECT COUNT(*) FROM T_WIL"));
}

} // namespace

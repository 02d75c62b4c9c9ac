// SYSDBA's password as the server setup chooses it for a site, tried on the tests' own server
// without changing that server's password: only the choices that keep it are made here (a new
// random password, asked for by an option, is not). The server's record of the password
// (SYSDBA.password) and the settings file are copies in a temporary folder.

#include "platform/IniFile.h"
#include "support/ScriptRun.h"
#include "support/TestDatabase.h"
#include "support/TextFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A routine of the scripts' Firebird library, with the program's built-in password taken as
// builtIn and the package's folder as etc.
ScriptRun Routine(const QString& call, const QString& etc, const QString& builtIn, const QString& argument)
{
    return RunFirebirdRoutine("FB_ETC=$1; FB_PASSWORD=$2; " + call + " \"$3\"", {etc, builtIn, argument});
}

QByteArray Record(const QString& password)
{
    return "# Password for firebird SYSDBA user\n#\n\nISC_USER=sysdba\nISC_PASSWORD=\"" + password.toUtf8() + "\"\n";
}

const QString Refused = "pas-celui-du-serveur";

class SitePassword : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString etc = dir.path();
    QString record = etc + "/SYSDBA.password";
    QString settings = dir.path() + "/PELMORA.INI";
    QByteArray installed = "[INSTALL]\nNETWORK=1\n[PARAM]\nIP_ADR=\nEXER=2026\n[CANTINE]\nMM=3\n";
    QString server = QString::fromLatin1(test::DbPassword);

    void SetUp() override
    {
        test::ensureServer();
        ASSERT_TRUE(WriteFileBytes(settings, installed));
        ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                        | QFile::ReadOther));
    }

    // Whatever a choice did, the server still takes the tests' password.
    void TearDown() override
    {
        const auto connection = test::TestDatabase(test::Engine::Server).connect();
        EXPECT_TRUE(connection->connected());
    }

    ScriptRun choose(const QString& builtIn) { return Routine("fb_site_password", etc, builtIn, settings); }
};

TEST_F(SitePassword, TheProgramsOwnPasswordStaysAndNothingIsWritten)
{
    ASSERT_TRUE(WriteFileBytes(record, Record(server)));
    const ScriptRun run = choose(server);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("setup-server --new-password " + dir.path())) << run.output.toStdString();
    EXPECT_EQ(ReadFileBytes(settings), installed);
    EXPECT_EQ(ReadFileBytes(record), Record(server));
}

// The server kept the password it was installed with (the program's built-in one is refused):
// it stays, the settings get it, only their owner reads them, and a second run changes nothing.
TEST_F(SitePassword, ThePasswordTheServerWasInstalledWithStaysAndGoesIntoTheSettings)
{
    ASSERT_TRUE(WriteFileBytes(record, Record(server)));
    const ScriptRun first = choose(Refused);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const platform::IniFile ini(settings);
    EXPECT_EQ(ini.ReadString("PARAM", "DB_PASSWORD", ""), server);
    EXPECT_EQ(ini.ReadString("PARAM", "EXER", ""), "2026");
    EXPECT_EQ(ini.ReadString("CANTINE", "MM", ""), "3");
    EXPECT_EQ(QFile::permissions(settings) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ReadFileBytes(record), Record(server)) << "it recorded that password already";

    const QByteArray written = ReadFileBytes(settings);
    const QDateTime modified = QFileInfo(settings).lastModified();
    const ScriptRun second = choose(Refused);
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(ReadFileBytes(settings), written);
    EXPECT_EQ(QFileInfo(settings).lastModified(), modified);
    EXPECT_EQ(ReadFileBytes(record), Record(server));
}

TEST_F(SitePassword, APasswordNoneOfTheServersStopsTheSetup)
{
    const struct
    {
        const char* what;
        QByteArray settings;
        QString recorded;
        QString builtIn;
        QString said;
    } cases[] = {
        {"the settings' password is refused", "[PARAM]\nEXER=2026\nDB_PASSWORD=" + Refused.toUtf8() + "\n", server,
         server, "the server refuses the DB_PASSWORD"},
        {"no password known here is the server's", installed, Refused, Refused, "neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(settings, c.settings));
        ASSERT_TRUE(WriteFileBytes(record, Record(c.recorded)));
        const ScriptRun run = choose(c.builtIn);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.said)) << run.output.toStdString();
        EXPECT_EQ(ReadFileBytes(settings), c.settings);
        EXPECT_EQ(ReadFileBytes(record), Record(c.recorded));
    }
}

} // namespace

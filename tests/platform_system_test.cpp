/*
 * Tests the platform layer for system services: a registry kept as an INI file in the user's
 * configuration folder, version text from compiled constants, host name and address lookup, TCP
 * reachability, and shell scripts run with their output added to a log. ScopedEnv sets HOME and
 * XDG_CONFIG_HOME for the length of a test and then puts them back, so RegistryFileName can be
 * checked under both. The script tests rely on RunShellScript calling its first callback while it
 * waits, and on a second callback that tells it the program is ending.
 */
#include "platform/IniFile.h"
#include "platform/Network.h"
#include "platform/Registry.h"
#include "platform/ShellScript.h"
#include "platform/Version.h"
#include "support/TextFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // The old value and whether it was set are read before qputenv, so the destructor can tell an
    // unset variable from an empty one and restore either.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(Registry, ValuesGoUnderTheKeyPathInTheUsersConfigFolder)
{
    QTemporaryDir home;
    // An empty XDG_CONFIG_HOME is expected to count as unset, so the folder falls back to
    // HOME/.config.
    ScopedEnv noXdg("XDG_CONFIG_HOME", "");
    ScopedEnv homeVar("HOME", home.path().toUtf8());
    EXPECT_EQ(platform::RegistryFileName(), home.path() + "/.config/Pelmora/registry.ini");

    QTemporaryDir xdg;
    // Set after the first check, so later lookups use it; the ScopedEnv objects are destroyed in
    // reverse order, restoring the empty value and then the original one.
    ScopedEnv xdgVar("XDG_CONFIG_HOME", xdg.path().toUtf8());
    // The whole key path, backslashes and the trailing one included, becomes a single section
    // name.
    const QString key = QStringLiteral("Control Panel\\International\\");
    ASSERT_TRUE(platform::WriteRegistryString(key, "sDecimal", "."));
    ASSERT_TRUE(platform::WriteRegistryString(key, "sShortDate", "dd/MM/yyyy"));
    ASSERT_TRUE(platform::WriteRegistryString(key, "sCurrency", " "));
    ASSERT_TRUE(platform::WriteRegistryString(key, "sQuoted", "'x'"));
    const QString file = xdg.path() + "/Pelmora/registry.ini";
    EXPECT_EQ(platform::RegistryFileName(), file);
    const platform::IniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), QStringList({key}));
    EXPECT_EQ(ini.ReadString(key, "sDecimal", "?"), ".");
    EXPECT_EQ(ini.ReadString(key, "sShortDate", "?"), "dd/MM/yyyy");
    EXPECT_EQ(ini.ReadString(key, "sCurrency", "?"), " ") << "a blank value stays a blank";
    EXPECT_EQ(ini.ReadString(key, "sQuoted", "?"), "'x'");
}

TEST(Version, FileVersionTextFormatsTheCompiledVersion)
{
    // The test program itself is the file; each %d takes the next of the four version parts, so a
    // format with two takes major and minor only.
    const QString program = QCoreApplication::applicationFilePath();
    EXPECT_EQ(platform::FileVersionText(program, "%d.%d.%d.%d"),
              QStringLiteral("%1.%2.%3.%4").arg(PELMORA_VERSION_MAJOR).arg(PELMORA_VERSION_MINOR)
                  .arg(PELMORA_VERSION_PATCH).arg(PELMORA_VERSION_TWEAK));
    EXPECT_EQ(platform::FileVersionText(program, "v%d-%d"),
              QStringLiteral("v%1-%2").arg(PELMORA_VERSION_MAJOR).arg(PELMORA_VERSION_MINOR));
    // A file that does not exist gives empty text.
    EXPECT_EQ(platform::FileVersionText(program + ".absent", "%d.%d.%d.%d"), "");
}

TEST(Network, LocalAddressIsTheHostNameResolved)
{
    EXPECT_FALSE(platform::LocalHostName().isEmpty());
    const QString address = platform::LocalIPv4Address();
    in_addr parsed{};
    // inet_pton returns 1 only for dotted IPv4 text.
    EXPECT_EQ(inet_pton(AF_INET, address.toLatin1().constData(), &parsed), 1) << address.toStdString();
}

TEST(Network, EchoAnswersWhereSomethingListens)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero so bind picks a free one, which getsockname then reports.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof local;
    getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    const int port = ntohs(local.sin_port);
    // listen alone is enough: the kernel completes the connection into the backlog without accept.
    EXPECT_TRUE(platform::TcpAnswers("127.0.0.1", port, 1000));
    close(listener);
    EXPECT_FALSE(platform::TcpAnswers("127.0.0.1", port, 1000)) << "a refused connection is no answer";

    // Something answers on 127.0.0.1:3050 while the tests run, which the TCP half tries: the
    // tests' own server, or this machine's, which made the tests' take another port.
    EXPECT_TRUE(platform::EchoHost("127.0.0.1", 1000));
    // Names under .invalid never resolve, so the lookup fails.
    EXPECT_FALSE(platform::EchoHost("no-such-host.invalid", 1000));
    EXPECT_FALSE(platform::EchoHost("", 1000));
}

TEST(ShellScript, RunsWithTheEnvironmentAppendsItsOutputGivesItsExitCodeAndLastsUntilWhatItStartedHasEnded)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("IBGBAK.BAT");
    const QString log = dir.filePath("IBGBAK.TXT");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script prints both environment variables, writes one line to standard error and
        // exits with 3.
        f.write("echo user=$ISC_USER password=$ISC_PASSWORD\necho oops >&2\nexit 3\n");
    }
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\n");
    }
    int idle = 0;
    const platform::ScriptEnd end = platform::RunShellScript(
        script, log, {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "secret"}}, [&idle] { ++idle; }, {}, 10);
    EXPECT_TRUE(end.started);
    EXPECT_EQ(end.exitCode, 3);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log is added to, not overwritten, and holds both streams in the order they were written.
    EXPECT_EQ(f.readAll(), "earlier run\nuser=SYSDBA password=secret\noops\n");

    QFile slow(script);
    ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
    // The script now sleeps 0.3 s, long enough for the callback to be called more than three
    // times.
    slow.write("sleep 0.3\n");
    slow.close();
    EXPECT_EQ(platform::RunShellScript(script, log, {}, [&idle] { ++idle; }, {}, 10).exitCode, 0);
    EXPECT_GT(idle, 3) << "the caller is called back while the script runs";

    // The script leads a process group of its own, and its run lasts until every process it
    // started has ended, also when its shell is ended first.
    ASSERT_TRUE(WriteFileBytes(script, "[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && echo leader\n"
                                       "(sleep 0.5; echo started) &\n"
                                       "kill -TERM $$\n"));
    idle = 0;
    const platform::ScriptEnd ended = platform::RunShellScript(script, log, {}, [&idle] { ++idle; }, {}, 10);
    EXPECT_TRUE(ended.started);
    // exitCode is empty when the shell ends by a signal rather than by exit.
    EXPECT_EQ(ended.exitCode, std::nullopt) << "the shell ended by a signal";
    EXPECT_TRUE(ReadFileBytes(log).endsWith("\nleader\nstarted\n")) << ReadFileBytes(log).toStdString();
    // The child runs 0.5 s after its shell has ended, so RunShellScript keeps waiting and calling
    // back.
    EXPECT_GT(idle, 10) << "the caller is called back while what the script started runs";
}

// Once the shell has ended, what it started is waited for a bounded time only: a process that
// runs on is left to itself at the bound, or as soon as the program is ending, and one that is
// stopped, which would never end by itself, is not waited for at all.
TEST(ShellScript, WhatOutlivesTheShellIsWaitedForAtMostTheBoundAndNeitherWhenStoppedNorWhenTheProgramEnds)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("IBGBAK.SH");
    const QString log = dir.filePath("IBGBAK.TXT");
    // Each case writes the pid of the process it leaves behind into this file, so the test can
    // kill it afterwards.
    const QByteArray left = QFile::encodeName(dir.filePath("left"));
    // A process that writes its number into "left", then runs on for a minute.
    const QByteArray runsOn = "sleep 60 &\necho $! > '" + left + "'\n";
    // bound is GroupEndWait in milliseconds.
    const qint64 bound = std::chrono::milliseconds(platform::GroupEndWait).count();
    const struct
    {
        const char* name;
        QByteArray script;
        bool ending;
        qint64 atLeastMs, belowMs;
    } cases[] = {
        {"a process stopped once the shell has ended",
         "sh -c 'echo $$ > \"$1\"; while kill -0 \"$2\" 2>/dev/null; do sleep 0.02; done; kill -STOP $$' - '" + left
             + "' $$ &\n",
         false, 0, bound / 2},
        {"a process that runs on", runsOn, false, bound, bound + 2000},
        {"a process that runs on while the program is ending", runsOn, true, 0, bound / 2},
    };
    for (const auto& [name, body, ending, atLeastMs, belowMs] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteFileBytes(script, body));
        bool called = false;
        QElapsedTimer run;
        run.start();
        const platform::ScriptEnd end = platform::RunShellScript(
            script, log, {}, [&called] { called = true; }, [&] { return ending && called; }, 10);
        const qint64 lasted = run.elapsed();

        EXPECT_EQ(end.exitCode, 0);
        EXPECT_GE(lasted, atLeastMs);
        EXPECT_LT(lasted, belowMs);
        // The pid comes from the file that the case wrote; the process is killed so that nothing
        // outlives the test.
        const pid_t process = ReadFileBytes(QFile::decodeName(left)).trimmed().toInt();
        ASSERT_GT(process, 0);
        ::kill(process, SIGKILL);
    }
}

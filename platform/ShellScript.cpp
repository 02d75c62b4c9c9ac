#include "platform/ShellScript.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace platform {

namespace {

// The process group and the state of the process whose /proc/<pid>/stat line this is; the name
// in parentheses before them may hold blanks and parentheses of its own.
bool groupAndState(const std::string& stat, pid_t& group, char& state)
{
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(nameEnd + 1));
    long parent = 0;
    long inGroup = 0;
    if (!(fields >> state >> parent >> inGroup))
        return false;
    group = static_cast<pid_t>(inGroup);
    return true;
}

// Whether a process of the group still runs. One that has ended is no longer counted, though it
// may wait a while to be reaped by whoever adopted it (an orphan, once its shell has ended, goes
// to a process of the system that may reap late, or never); nor is one that is stopped (by a
// signal, or a debugger), which nothing of the run would ever make go on.
bool groupRuns(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::ifstream file(entry->path() / "stat");
        std::string stat;
        pid_t itsGroup = 0;
        char state = 0;
        if (std::getline(file, stat) && groupAndState(stat, itsGroup, state) && itsGroup == group
            && std::string_view("ZXTt").find(state) == std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

ScriptEnd RunShellScript(const QString& scriptFile, const QString& logFile, const QMap<QString, QString>& environment,
                         const std::function<void()>& whileRunning, const std::function<bool()>& ending, int pollMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logFile, QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    // The shell leads a group of its own before it runs anything, so that whatever it starts is
    // in that group from its first instant.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QStringLiteral("/bin/sh"), {scriptFile});
    if (!process.waitForStarted())
        return {};
    const auto group = static_cast<pid_t>(process.processId());
    while (!process.waitForFinished(pollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (whileRunning)
            whileRunning();
    }
    // The shell is gone (and reaped); what it started is looked for more often than the caller
    // is called: once the group is empty, nothing of the run holds anything any more. The
    // ending is seen once the caller has taken it in, as it keeps the interface alive.
    constexpr int Tick = 20;
    const QDeadlineTimer bound(GroupEndWait);
    QElapsedTimer sinceCalled;
    sinceCalled.start();
    while (groupRuns(group) && !bound.hasExpired() && !(ending && ending())) {
        QThread::msleep(static_cast<unsigned long>(std::min(Tick, pollMs)));
        if (whileRunning && sinceCalled.elapsed() >= pollMs) {
            whileRunning();
            sinceCalled.restart();
        }
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {true, std::nullopt};
    return {true, process.exitCode()};
}

} // namespace platform

#pragma once
// Runs a shell script the way the backup tool's batch file is run: by /bin/sh, its output and
// errors appended to a log file, with some environment variables set on top of this
// process's own (names as given: ISC_USER, ISC_PASSWORD).
//
// The script runs in a process group of its own, and its run lasts until every process of that
// group has ended, not only the shell: a program that the script started (gbak) may outlive a
// shell that was ended from outside, and go on holding what it had open. That wait is bounded
// (GroupEndWait), leaves out a process that is stopped, which would never end by itself, and
// ends once the program is ending: the caller then finds whatever such a process still holds,
// and deals with it as with anything held by another program. Being a group apart, the script
// also takes none of the signals that the terminal sends to the program's own group (Ctrl-C, a
// closed terminal): those end the program, in its own time, not the script's work.

#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// How long, once the shell has ended, what it started is waited for at most: gbak ended with its
// shell takes a second or two to let go of what it had open.
constexpr std::chrono::seconds GroupEndWait(5);

// How the script's shell ended.
struct ScriptEnd
{
    // False when the shell could not be started: nothing of the script ran.
    bool started = false;
    // The shell's exit code; nothing when it was ended by a signal, or never started.
    std::optional<int> exitCode;
};

// Waits for the end of the script, then of whatever it started, as told above; every pollMs
// meanwhile, whileRunning is called (to keep the interface alive), and ending, when given, says
// whether the program is ending.
ScriptEnd RunShellScript(const QString& scriptFile, const QString& logFile, const QMap<QString, QString>& environment,
                         const std::function<void()>& whileRunning = {}, const std::function<bool()>& ending = {},
                         int pollMs = 500);

} // namespace platform

#pragma once
// The project's shell scripts as the tests run them: a script whole (setup-server), or a routine
// of the scripts' Firebird library (scripts/firebird-common.sh) called once bash has read it.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ScriptRun
{
    // The exit status; -1 when the script did not end in time, or a signal ended it.
    int exitCode = -1;
    // Its output and errors, together.
    QString output;

    // The value of a "KEY=value" line of the output.
    QString line(const QString& key) const;
};

// Runs the program with the arguments in the environment, and waits for its end, timeoutMs at most.
ScriptRun RunScript(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                    int timeoutMs);

// Calls a routine of the scripts' Firebird library, the arguments as "$1", "$2"..., under
// "set -eu", a minute at most.
ScriptRun RunFirebirdRoutine(const QString& call, const QStringList& arguments = {},
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

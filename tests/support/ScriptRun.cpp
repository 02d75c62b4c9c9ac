/*
 * Runs a program through QProcess and keeps its standard output and errors merged into one text. A
 * Firebird routine runs as a bash -c command that first sources the scripts' library. Single
 * KEY=value lines are later picked out of that text by a regular expression.
 */
#include "support/ScriptRun.h"

#include <QProcess>
#include <QRegularExpression>

QString ScriptRun::line(const QString& key) const
{
    // The key goes into the pattern as it stands, so any regex metacharacters in it act as pattern
    // syntax; the first matching line wins.
    const auto match = QRegularExpression("^" + key + "=(.*)$", QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

ScriptRun RunScript(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                    int timeoutMs)
{
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(program, arguments);
    ScriptRun run;
    // A timeout or a crash leaves exitCode at -1, but whatever output was produced is still kept.
    if (script.waitForFinished(timeoutMs) && script.exitStatus() == QProcess::NormalExit)
        run.exitCode = script.exitCode();
    run.output = QString::fromLocal8Bit(script.readAll());
    return run;
}

ScriptRun RunFirebirdRoutine(const QString& call, const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString library = qEnvironmentVariable("PELMORA_SOURCE_DIR") + "/scripts/firebird-common.sh";
    // With bash -c, the word after the command becomes $0, here the library path, so "$0" is what
    // gets sourced and the extra arguments become $1, $2 and so on.
    return RunScript("bash", QStringList{"-c", "set -eu; source \"$0\"; " + call, library} + arguments, environment,
                     60000);
}

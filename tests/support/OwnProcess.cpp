/*
 * Runs a single test of this test program in a child process and passes it a value through an
 * environment variable, which OwnProcessValue reads back. The child's merged output and its exit
 * come back in a ProcessEnd.
 */
#include "support/OwnProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const QString ValueName = QStringLiteral("PELMORA_TEST_OWN_PROCESS");

} // namespace

QString OwnProcessValue()
{
    return qEnvironmentVariable(ValueName.toLatin1().constData());
}

ProcessEnd RunInOwnProcess(const QString& test, const QString& value)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ValueName, value);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ProcessEnd end;
    // After 60 seconds the child is killed and waited for, so it is not left running. The timeout
    // note comes before its output.
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        end.output = QStringLiteral("did not end within a minute\n");
    }
    end.bySignal = run.exitStatus() == QProcess::CrashExit;
    end.code = run.exitCode();
    end.output += QString::fromLocal8Bit(run.readAll());
    return end;
}

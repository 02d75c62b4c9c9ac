#include "platform/ShellScript.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

std::optional<int> RunShellScript(const QString& scriptFile, const QString& logFile,
                                  const QMap<QString, QString>& environment,
                                  const std::function<void()>& whileRunning, int pollMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logFile, QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/bin/sh"), {scriptFile});
    if (!process.waitForStarted())
        return std::nullopt;
    while (!process.waitForFinished(pollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (whileRunning)
            whileRunning();
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

} // namespace platform

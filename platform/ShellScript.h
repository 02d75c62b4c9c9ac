#pragma once
// Runs a shell script the way the backup tool's batch file is run: by /bin/sh, its output and
// errors appended to a log file, with some environment variables set on top of this
// process's own (names as given: ISC_USER, ISC_PASSWORD).

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Waits for the script's end; every pollMs while it runs, whileRunning is called (to keep the
// interface alive). The script's exit code; nothing when it could not be started or was
// ended by a signal.
std::optional<int> RunShellScript(const QString& scriptFile, const QString& logFile,
                                  const QMap<QString, QString>& environment,
                                  const std::function<void()>& whileRunning = {}, int pollMs = 500);

} // namespace platform

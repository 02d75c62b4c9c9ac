/*
 * Keeps registry-like values in an INI file under the user's configuration folder, written through
 * IniFile with quotes added where needed.
 */
#include "platform/Registry.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString RegistryFileName()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // For example, XDG_CONFIG_HOME unset or relative and HOME set to /home/u give /home/u/.config.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    return base + QStringLiteral("/Pelmora/registry.ini");
}

bool WriteRegistryString(const QString& keyPath, const QString& name, const QString& value)
{
    const QString fileName = RegistryFileName();
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // Quoted where the INI reading would otherwise lose the value's blanks or quotes.
    const bool quoted = value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
                        && value.back() == value.front();
    // A value with a leading blank, or one such as 'x', is written between double quotes, which
    // the reading strips again, giving back the value as it was.
    const bool needsQuotes = value.trimmed() != value || quoted;
    return IniFile(fileName).WriteString(keyPath, name, needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value);
}

} // namespace platform

#include "platform/Registry.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString RegistryFileName()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    return base + QStringLiteral("/Pelmora/registry.ini");
}

bool WriteRegistryString(const QString& keyPath, const QString& name, const QString& value)
{
    const QString fileName = RegistryFileName();
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    return IniFile(fileName).WriteString(keyPath, name, value);
}

} // namespace platform

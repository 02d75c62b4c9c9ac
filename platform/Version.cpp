/*
 * Gives the program's compiled-in version and formats it for any file that exists, whatever that
 * file holds: FileVersionText only checks the file is there, then fills the format from
 * ProgramVersion.
 */
#include "platform/Version.h"

#include <QFileInfo>

namespace platform {

std::array<std::uint16_t, 4> ProgramVersion()
{
    return {PELMORA_VERSION_MAJOR, PELMORA_VERSION_MINOR, PELMORA_VERSION_PATCH, PELMORA_VERSION_TWEAK};
}

QString FileVersionText(const QString& fileName, const QString& format)
{
    if (!QFileInfo(fileName).isFile())
        return {};
    const auto version = ProgramVersion();
    QString text;
    std::size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%d" past the fourth number is copied as text.
        if (next < version.size() && format[i] == QLatin1Char('%') && i + 1 < format.size()
            && format[i + 1] == QLatin1Char('d')) {
            text += QString::number(version[next++]);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace platform

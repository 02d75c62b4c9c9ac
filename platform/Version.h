#pragma once
// The program's four-part version, compiled in from the project version.

#include <QString>

#include <array>
#include <cstdint>

namespace platform {

std::array<std::uint16_t, 4> ProgramVersion();

// The version of a file of this build, formatted by replacing each "%d" of format in turn by
// the next of the four numbers, most significant first ("%d.%d.%d.%d" gives "1.0.0.1").
// Every file of this build carries the version; a file that does not exist has none and
// gives the empty text.
QString FileVersionText(const QString& fileName, const QString& format);

} // namespace platform

#pragma once
// The C library's own converter, against which the program's code page tables are checked.

#include <QString>

#include <iconv.h>

#include <cstdint>
#include <optional>

// The character a single-byte code page ("CP1252") gives one byte; nothing when the code page
// leaves the byte unassigned.
inline std::optional<QString> IconvByte(const char* codePage, std::uint8_t byte)
{
    const iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* inp = &in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const bool converted = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!converted)
        return std::nullopt;
    return QString::fromUtf8(out, outp - out);
}

#include "platform/CodePage.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Code page 1252 from 0x80 to 0x9F, where it differs from ISO 8859-1; the five bytes it leaves
// unassigned keep their own code, as Windows converts them.
constexpr std::array<char16_t, 32> Cp1252C1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeUtf8OrCp1252(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeCp1252(bytes) : text;
}

QString DecodeCp1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252C1[b - 0x80]) : QChar(b));
    }
    return text;
}

} // namespace platform

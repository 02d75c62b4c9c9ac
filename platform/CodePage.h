#pragma once
// Text files written on Windows: UTF-8 when their bytes are valid UTF-8 (a leading byte order
// mark dropped), else Windows code page 1252 (Western European), in which every byte is a
// character.

#include <QByteArrayView>
#include <QString>

namespace platform {

QString DecodeUtf8OrCp1252(QByteArrayView bytes);
// One character per byte, as code page 1252 gives it.
QString DecodeCp1252(QByteArrayView bytes);

} // namespace platform

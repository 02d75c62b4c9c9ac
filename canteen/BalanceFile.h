#pragma once
// The balance file of a canteen operation, produced outside the program: fixed 152-byte records,
// one header record (month, operation number, operations in the month) followed by one record
// per detainee. Read one record at a time, so that memory holds no more than the detainee ids
// met so far whatever the size of the file, and checked in full before anything is written to
// the database, so that a damaged file is refused as a whole instead of being half imported.

#include "db/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace balance {

inline constexpr qsizetype RecordSize = 152;

struct Header
{
    std::uint8_t mm = 0;
    std::uint8_t noOper = 0;
    std::uint8_t nbCant = 0;
};

struct Detainee
{
    std::int32_t idDet = 0;
    QString noEcrou;
    QString nom;
    QString nomAr;
    Money mtSolde;
};

// What reading the whole file found; the detainees themselves are handed out as they are read.
struct File
{
    QString path; // as given to Read; empty for bytes parsed in memory
    // The first header decides whether the file belongs to the chosen operation; the last one
    // gives the month's number of operations.
    std::optional<Header> firstHeader;
    std::optional<Header> lastHeader;
    int detaineeCount = 0;
    int recordCount = 0; // whole records, headers included; trailing bytes are not counted
    // Bytes after the last whole record: never read as a record, they tell that the producer
    // may have cut the file, and a detainee with it.
    qsizetype trailingBytes = 0;
};

// A file that cannot be read or that breaks the format; text() is the French reason.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// A file whose records are each sound but that contradicts itself, so that importing it would
// book what its producer never wrote: the same detainee twice (his balance cannot be booked
// twice on one operation), or a header of another month or operation than the first (a record
// read out of step, as when a transfer added or dropped a byte: it then begins with 0 and reads
// as a header). text() is the whole French message.
class InconsistentFile : public FileError
{
public:
    using FileError::FileError;
};

// Called with each detainee record, in file order, as soon as it is read and checked.
using DetaineeVisitor = std::function<void(const Detainee&)>;

// Checks every record and decodes it, record by record; visit (when given) receives each
// detainee. Refused at the first record that breaks the format, without reading further: fewer
// bytes than one record, a length byte larger than its field, a header month outside 1..12, a
// balance beyond what the amount columns hold (LargestTwoDecimalAmount); InconsistentFile at
// the second record of a detainee id already met, and at a header that names another month or
// operation than the first header. Records are numbered from 1, the header included. Bytes
// after the last whole record are only counted. A file without header is not refused here: it
// simply belongs to no operation.
File Parse(QByteArrayView bytes, const DetaineeVisitor& visit = {});
File Read(const QString& path, const DetaineeVisitor& visit = {});

// True when the file's first header names this month and operation.
bool BelongsTo(const File& file, std::uint8_t mm, std::uint8_t noOper);

// The Arabic name as the producer wrote it: UTF-8 when the bytes are valid UTF-8, else the
// Arabic Windows code page 1256. A UTF-8 text that fills its field (fillsField) and ends in the
// middle of a character was cut there by the producer: it stays UTF-8, without that character.
QString DecodeArabic(QByteArrayView bytes, bool fillsField = false);
// A Latin name: UTF-8 when valid (a cut last character dropped as above), else the Western
// Windows code page 1252.
QString DecodeLatin(QByteArrayView bytes, bool fillsField = false);

} // namespace balance

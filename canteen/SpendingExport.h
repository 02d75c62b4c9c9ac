#pragma once
// The accountant's file of an operation: what each detainee spent in it, net of what he gave
// back, as fixed 32-byte records with little-endian integers and no header. Balances come in
// before an operation through the balance file; spending goes out after it through this one.

#include "db/Money.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace db {
class Connection;
}

namespace spending {

inline constexpr qsizetype RecordSize = 32;
inline constexpr qsizetype NoEcrouWidth = 10;

struct Record
{
    std::uint8_t mm = 0;
    std::uint8_t noOper = 0;
    std::int32_t idDet = 0;
    QString noEcrou; // cut to its first ten characters
    Money amount;
};

// "CANTINE_" + the month's short name + "_" + the operation number + ".DAT": CANTINE_SEPT_2.DAT.
QString FileName(std::uint8_t mm, std::uint8_t noOper);

// One record: month, operation, two zero bytes, the id, the prisoner number (a length byte and
// ten bytes), five zero bytes, the amount in ten-thousandths. The bytes of the number beyond
// its length are zero: nothing of another detainee's number is left in a record.
QByteArray Encode(const Record& record);

// A file that cannot be created or written; text() is the system's reason.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Called after each detainee with the number done so far and the number of detainees.
using Progress = std::function<void(int done, int total)>;

// Writes the file of the operation at the path, created anew: one record per known detainee
// (in the order the detainee table gives them) whose orders of the operation come to more than
// zero, net of restitutions. Reads only, in two statements (the detainees, then the
// operation's nets), before the first record; nothing is written to the database. Gives the
// number of records written. Throws db::Error, or FileError; the records written before a
// failure stay in the file.
int Write(db::Connection& connection, const QString& path, std::uint8_t mm, std::uint8_t noOper,
          const Progress& progress = {});

} // namespace spending

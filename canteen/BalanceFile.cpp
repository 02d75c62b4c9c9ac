/*
 * Reads balance files of fixed 152-byte records, from a file through Read or from memory through
 * Parse, which both hand a device to scan. scan reads one record at a time into a single buffer
 * and treats a first byte of 0 as a header and anything else as a detainee. Each detainee is
 * checked, decoded and passed to the visitor before the next record is read. Text fields are a
 * length byte followed by bytes, decoded as UTF-8 when valid, else as code page 1256 (Arabic name)
 * or 1252 (the other names). Any bad record throws FileError or InconsistentFile at once, so no
 * later record is read.
 */
#include "canteen/BalanceFile.h"

#include "platform/CodePage.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <unordered_map>

namespace balance {

namespace {

// Windows code page 1256, bytes 0x80..0xFF; below 0x80 it is ASCII.
constexpr std::array<char16_t, 128> Cp1256High = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};

// The Stateless flag makes an incomplete sequence at the end an error, instead of being held back
// for a later call, so hasError reports any byte run that is not whole UTF-8.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Where the last character would start when the bytes end in the middle of a UTF-8 sequence
// (a lead byte followed by fewer continuation bytes than it announces); nothing otherwise.
std::optional<qsizetype> cutSequenceStart(QByteArrayView bytes)
{
    // Walks back over at most three continuation bytes (10xxxxxx). For a text ending E2 82, start
    // stops at E2 with one continuation; E2 announces 3 bytes and 1 + 1 < 3, so the cut starts at
    // E2.
    qsizetype start = bytes.size();
    int continuations = 0;
    while (start > 0 && continuations < 3 && (static_cast<std::uint8_t>(bytes[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    // Empty bytes, or bytes made only of continuation bytes, have no lead byte to cut at.
    if (start == 0)
        return std::nullopt;
    const auto lead = static_cast<std::uint8_t>(bytes[start - 1]);
    const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // length 0 when the byte before is ASCII or a fourth continuation; for a complete D9 85, 1 + 1
    // >= 2, so nothing is cut.
    if (length == 0 || continuations + 1 >= length)
        return std::nullopt;
    return start - 1;
}

// UTF-8 when the bytes are. A text that fills its field may have been cut by its producer in
// the middle of its last character: that character is dropped and the rest kept as UTF-8.
std::optional<QString> asUtf8(QByteArrayView bytes, bool fillsField)
{
    if (auto text = strictUtf8(bytes))
        return text;
    // Only a text whose length byte equals its width can have been cut; a shorter invalid text
    // goes straight to the code page. The retry after the cut can still fail, and then the caller
    // falls back too.
    if (fillsField) {
        if (const auto start = cutSequenceStart(bytes))
            return strictUtf8(bytes.first(*start));
    }
    return std::nullopt;
}

// offset is the record position of the length byte. NO_ECROU text runs from 9 to 18, NOM from 20
// to 79 and NOM_AR from 81 to 140.
struct TextField
{
    const char* name;
    qsizetype offset;
    qsizetype width; // bytes of text after the length byte
};

constexpr TextField NoEcrouField{"NO_ECROU", 8, 10};
constexpr TextField NomField{"NOM", 19, 60};
constexpr TextField NomArField{"NOM_AR", 80, 60};

QByteArrayView textBytes(QByteArrayView record, const TextField& field, int recordNo)
{
    // The length check keeps the slice inside its field. A NOM length of 61 is refused, and 60,
    // the largest allowed, fills the field.
    const auto length = static_cast<std::uint8_t>(record[field.offset]);
    if (length > field.width)
        throw FileError(QStringLiteral("Enregistrement n° %1 : la longueur du champ %2 (%3) dépasse sa taille (%4).")
                            .arg(recordNo)
                            .arg(QLatin1String(field.name))
                            .arg(length)
                            .arg(field.width));
    return record.sliced(field.offset + 1, length);
}

QString textField(QByteArrayView record, const TextField& field, int recordNo,
                  QString (*decode)(QByteArrayView, bool))
{
    const QByteArrayView bytes = textBytes(record, field, recordNo);
    return decode(bytes, bytes.size() == field.width);
}

// A balance the amount columns cannot hold would be stored, then break every sum over it.
Money balanceOf(QByteArrayView record, int recordNo)
{
    // Eight little-endian bytes at 144..151, the last of the record.
    const Money balance = Money::fromRaw(qFromLittleEndian<std::int64_t>(record.data() + 144));
    if (!balance.fitsTwoDecimalColumn())
        throw FileError(QStringLiteral("Enregistrement n° %1 : le solde (%2) dépasse le plus grand montant admis (%3).")
                            .arg(recordNo)
                            .arg(balance.format(), LargestTwoDecimalAmount.format()));
    return balance;
}

// One detainee record, checked and decoded.
Detainee detaineeOf(QByteArrayView record, int recordNo)
{
    // The id is four little-endian bytes at 4. Each text or balance check may throw, so a Detainee
    // comes out whole or not at all.
    Detainee d;
    d.idDet = qFromLittleEndian<std::int32_t>(record.data() + 4);
    d.noEcrou = textField(record, NoEcrouField, recordNo, DecodeLatin);
    d.nom = textField(record, NomField, recordNo, DecodeLatin);
    d.nomAr = textField(record, NomArField, recordNo, DecodeArabic);
    d.mtSolde = balanceOf(record, recordNo);
    return d;
}

// Every whole record of the device, in order, one at a time; bytes after the last whole record
// are only counted.
File scan(QIODevice& device, const DetaineeVisitor& visit)
{
    File file;
    // The record number is kept with each id, so the duplicate error can name both records.
    std::unordered_map<std::int32_t, int> recordOfId; // each detainee id met, at its record
    char buffer[RecordSize];
    // The view points into buffer, so it sees each new read without being rebuilt.
    const QByteArrayView record(buffer, RecordSize);
    for (;;) {
        // read returns -1 on a device error. A short count ends the scan, and those bytes are only
        // counted.
        const qint64 got = device.read(buffer, RecordSize);
        if (got < 0)
            throw FileError(QStringLiteral("Impossible de lire le fichier : %1").arg(device.errorString()));
        if (got < RecordSize) {
            file.trailingBytes = got;
            break;
        }
        // Counts headers too, so the first record is 1 whether header or detainee.
        const int recordNo = ++file.recordCount;
        if (record[0] == 0) {
            Header header{static_cast<std::uint8_t>(record[1]), static_cast<std::uint8_t>(record[2]),
                          static_cast<std::uint8_t>(record[3])};
            // Only the month is range-checked; the operation and the number of operations are
            // taken as read.
            if (header.mm < 1 || header.mm > 12)
                throw FileError(QStringLiteral("Enregistrement n° %1 : le mois de l'en-tête (%2) n'est pas compris entre 1 et 12.")
                                    .arg(recordNo)
                                    .arg(header.mm));
            // A later header may differ from the first in nbCant alone, and lastHeader then keeps
            // the latest.
            if (!file.firstHeader)
                file.firstHeader = header;
            else if (header.mm != file.firstHeader->mm || header.noOper != file.firstHeader->noOper)
                throw InconsistentFile(
                    QStringLiteral("L'enregistrement n° %1 est un en-tête du mois %2, opération %3, alors que le fichier "
                                   "commence par le mois %4, opération %5 : le fichier est altéré.\r"
                                   "Importation impossible.")
                        .arg(recordNo)
                        .arg(header.mm)
                        .arg(header.noOper)
                        .arg(file.firstHeader->mm)
                        .arg(file.firstHeader->noOper));
            file.lastHeader = header;
            continue;
        }
        const Detainee d = detaineeOf(record, recordNo);
        // try_emplace leaves the first record number in place, so first->second is the earlier
        // record.
        if (const auto [first, isNew] = recordOfId.try_emplace(d.idDet, recordNo); !isNew)
            throw InconsistentFile(
                QStringLiteral("Le détenu N° %1 figure deux fois dans le fichier (enregistrements n° %2 et n° %3).\r"
                               "Importation impossible.")
                    .arg(d.idDet)
                    .arg(first->second)
                    .arg(recordNo));
        ++file.detaineeCount;
        if (visit)
            visit(d);
    }
    // A 100-byte file has trailingBytes 100 and no record and is refused; a file holding only
    // headers passes with detaineeCount 0.
    if (file.recordCount == 0)
        throw FileError(QStringLiteral("Le fichier est trop court : il ne contient aucun enregistrement complet de %1 octets.")
                            .arg(RecordSize));
    return file;
}

} // namespace

QString DecodeArabic(QByteArrayView bytes, bool fillsField)
{
    if (auto text = asUtf8(bytes, fillsField))
        return *text;
    QString text;
    text.reserve(bytes.size());
    // One character per byte, as reserved: bytes below 0x80 keep their value, and the others index
    // the table at b - 0x80.
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        text.append(b < 0x80 ? QChar(b) : QChar(Cp1256High[b - 0x80]));
    }
    return text;
}

QString DecodeLatin(QByteArrayView bytes, bool fillsField)
{
    if (auto text = asUtf8(bytes, fillsField))
        return *text;
    return platform::DecodeCp1252(bytes);
}

File Parse(QByteArrayView bytes, const DetaineeVisitor& visit)
{
    // fromRawData wraps the caller's bytes without copying them; they only need to last until scan
    // returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    return scan(device, visit);
}

File Read(const QString& path, const DetaineeVisitor& visit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible d'ouvrir le fichier : %1").arg(f.errorString()));
    File file = scan(f, visit);
    // path is set only after a successful scan; Parse leaves it empty.
    file.path = path;
    return file;
}

bool BelongsTo(const File& file, std::uint8_t mm, std::uint8_t noOper)
{
    // False for a file without any header.
    return file.firstHeader && file.firstHeader->mm == mm && file.firstHeader->noOper == noOper;
}

} // namespace balance

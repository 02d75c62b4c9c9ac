// Feeds arbitrary bytes to the balance file reader. Whatever the bytes, the reader either
// refuses the file with a French reason that names a record of the file (or the two records of
// a repeated detainee, or a header at odds with the first), or returns detainees of distinct ids
// whose texts and balance fit the columns they are written to, decoded without a character lost
// or made up, from a file whose headers all name the same month and operation.

#include "Check.h"
#include "canteen/BalanceFile.h"

#include <QRegularExpression>

#include <QtEndian>

#include <cstdint>
#include <set>
#include <vector>

namespace {

qsizetype codePoints(const QString& text)
{
    qsizetype n = 0;
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

// The text must be the field's bytes read either as UTF-8 (whole, or without a last character
// cut by the end of a full field) or one character per byte, ASCII bytes unchanged.
void checkText(QByteArrayView record, qsizetype offset, qsizetype width, const QString& text, const char* field)
{
    const auto length = static_cast<std::uint8_t>(record[offset]);
    const QByteArrayView bytes = record.sliced(offset + 1, length);
    Check(length <= width, "accepted a length byte beyond its field", QLatin1String(field));
    Check(codePoints(text) <= width, "a text longer than its column", QLatin1String(field));
    Check(text.isValidUtf16(), "a text that is not valid UTF-16", QLatin1String(field));
    const QByteArray utf8 = text.toUtf8();
    if (utf8 == bytes)
        return;
    if (length == width && bytes.startsWith(utf8) && bytes.size() - utf8.size() <= 3)
        return;
    Check(text.size() == bytes.size(), "a text neither UTF-8 nor one character per byte", QLatin1String(field));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        Check(b >= 0x80 || text[i] == QLatin1Char(static_cast<char>(b)), "an ASCII byte changed", QLatin1String(field));
    }
}

QByteArrayView recordAt(QByteArrayView bytes, qsizetype index)
{
    return bytes.sliced(index * balance::RecordSize, balance::RecordSize);
}

std::int32_t idOf(QByteArrayView record)
{
    return qFromLittleEndian<std::int32_t>(record.data() + 4);
}

// Records are numbered from 1: both named records are detainee records of the named id.
void checkDuplicate(QByteArrayView bytes, const QString& reason)
{
    static const QRegularExpression duplicate(QStringLiteral(
        "^Le détenu N° (-?\\d+) figure deux fois dans le fichier \\(enregistrements n° (\\d+) et n° (\\d+)\\)\\.\rImportation impossible\\.$"));
    const QRegularExpressionMatch match = duplicate.match(reason);
    Check(match.hasMatch(), "a repeated detainee told otherwise", reason);
    const qsizetype records = bytes.size() / balance::RecordSize;
    const qsizetype first = match.captured(2).toLongLong();
    const qsizetype second = match.captured(3).toLongLong();
    Check(first >= 1 && first < second && second <= records, "a repeated detainee at records outside the file", reason);
    for (const qsizetype recordNo : {first, second}) {
        const QByteArrayView record = recordAt(bytes, recordNo - 1);
        Check(record[0] != 0 && idOf(record) == match.captured(1).toLongLong(), "a repeated detainee that is not there", reason);
    }
}

// The named record is a header whose month and operation, as told, differ from those of the
// file's first header record, also as told.
void checkForeignHeader(QByteArrayView bytes, const QString& reason)
{
    static const QRegularExpression foreign(QStringLiteral(
        "^L'enregistrement n° (\\d+) est un en-tête du mois (\\d+), opération (\\d+), alors que le fichier commence par "
        "le mois (\\d+), opération (\\d+) : le fichier est altéré\\.\rImportation impossible\\.$"));
    const QRegularExpressionMatch match = foreign.match(reason);
    Check(match.hasMatch(), "a contradiction told otherwise", reason);
    const qsizetype records = bytes.size() / balance::RecordSize;
    const qsizetype recordNo = match.captured(1).toLongLong();
    Check(recordNo >= 2 && recordNo <= records, "a header at odds named outside the file", reason);
    qsizetype first = 0;
    while (first < recordNo - 1 && recordAt(bytes, first)[0] != 0)
        ++first;
    Check(first < recordNo - 1, "a header at odds with no header before it", reason);
    const auto told = [&](int group) { return match.captured(group).toInt(); };
    const QByteArrayView firstHeader = recordAt(bytes, first);
    const QByteArrayView named = recordAt(bytes, recordNo - 1);
    Check(named[0] == 0, "a header at odds that is not a header", reason);
    Check(told(2) == static_cast<std::uint8_t>(named[1]) && told(3) == static_cast<std::uint8_t>(named[2])
              && told(4) == static_cast<std::uint8_t>(firstHeader[1]) && told(5) == static_cast<std::uint8_t>(firstHeader[2]),
          "a header at odds told with other values than the file's", reason);
    Check(told(2) != told(4) || told(3) != told(5), "a header refused though it agrees with the first", reason);
}

void checkRefusal(QByteArrayView bytes, const QString& reason, bool inconsistent)
{
    const qsizetype records = bytes.size() / balance::RecordSize;
    if (records == 0) {
        Check(reason.startsWith(QStringLiteral("Le fichier est trop court")), "a short file refused for another reason", reason);
        return;
    }
    if (inconsistent) {
        if (reason.startsWith(QStringLiteral("Le détenu")))
            checkDuplicate(bytes, reason);
        else
            checkForeignHeader(bytes, reason);
        return;
    }
    static const QRegularExpression recordReason(QStringLiteral("^Enregistrement n° (\\d+) : .+\\.$"));
    const QRegularExpressionMatch match = recordReason.match(reason);
    Check(match.hasMatch(), "a refusal that names no record", reason);
    const qsizetype recordNo = match.captured(1).toLongLong();
    Check(recordNo >= 1 && recordNo <= records, "a refusal that names a record outside the file", reason);
}

void checkAccepted(QByteArrayView bytes, const balance::File& file, const std::vector<balance::Detainee>& detainees)
{
    const qsizetype records = bytes.size() / balance::RecordSize;
    Check(file.recordCount == records, "wrong record count");
    Check(file.trailingBytes == bytes.size() % balance::RecordSize, "wrong count of trailing bytes");
    qsizetype headers = 0;
    for (qsizetype i = 0; i < records; ++i) {
        const QByteArrayView record = recordAt(bytes, i);
        if (record[0] != 0)
            continue;
        const auto mm = static_cast<std::uint8_t>(record[1]);
        Check(mm >= 1 && mm <= 12, "accepted a header month outside 1..12");
        ++headers;
        Check(file.firstHeader && file.firstHeader->mm == mm && file.firstHeader->noOper == static_cast<std::uint8_t>(record[2]),
              headers == 1 ? "the first header is not the file's first header record"
                           : "accepted a header of another month or operation than the first");
    }
    Check(headers > 0 || !file.firstHeader, "a header made up");
    Check(static_cast<qsizetype>(detainees.size()) == records - headers, "detainee records lost or made up");
    Check(file.detaineeCount == static_cast<int>(detainees.size()), "detainees counted apart from those handed out");

    qsizetype d = 0;
    std::set<std::int32_t> ids;
    for (qsizetype i = 0; i < records; ++i) {
        const QByteArrayView record = recordAt(bytes, i);
        if (record[0] == 0)
            continue;
        const balance::Detainee& detainee = detainees[static_cast<std::size_t>(d++)];
        Check(detainee.idDet == idOf(record), "a detainee id changed");
        Check(ids.insert(detainee.idDet).second, "accepted the same detainee twice", QString::number(detainee.idDet));
        checkText(record, 8, 10, detainee.noEcrou, "NO_ECROU");
        checkText(record, 19, 60, detainee.nom, "NOM");
        checkText(record, 80, 60, detainee.nomAr, "NOM_AR");
        // DECIMAL(15,2): thirteen digits before the point once rounded to cents.
        const std::int64_t cents = detainee.mtSolde.toScaled(-2);
        Check(cents >= -999'999'999'999'999 && cents <= 999'999'999'999'999, "a balance beyond its column",
              detainee.mtSolde.format());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<balance::Detainee> detainees;
    try {
        const balance::File file = balance::Parse(bytes, [&](const balance::Detainee& d) { detainees.push_back(d); });
        checkAccepted(bytes, file, detainees);
    } catch (const balance::InconsistentFile& e) {
        checkRefusal(bytes, e.text(), true);
    } catch (const balance::FileError& e) {
        checkRefusal(bytes, e.text(), false);
    }
    return 0;
}

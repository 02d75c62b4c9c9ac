/*
 * Turns query values into text and times: isMoney() checks for a Money payload, plainText() gives
 * a value's unformatted text for filters and comparisons, and dateAndTimeOf() takes a date and a
 * time from Qt's date types or from text in a few fixed formats.
 */
#include "db/Values.h"

#include <QDateTime>

namespace db {

bool isMoney(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Money>();
}

QString plainText(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (isMoney(value)) {
        const Money m = value.value<Money>();
        // A raw scaled integer that is a multiple of 100 shows two decimals, any other shows four.
        return m.toPlainString(m.raw() % 100 == 0 ? 2 : 4);
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, with 'g' dropping trailing zeros.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

std::optional<DateAndTime> dateAndTimeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date alone gets midnight; a time alone gets a null QDate.
        return DateAndTime{value.toDate(), QTime(0, 0)};
    case QMetaType::QTime:
        return DateAndTime{QDate(), value.toTime()};
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return DateAndTime{dt.date(), dt.time()};
    }
    // Only strings go on to parsing; any other type gives nullopt.
    case QMetaType::QString:
        break;
    default:
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    // Each format must match the whole text, and the first valid one wins: date and time first,
    // then a date alone, then a time alone. "05/03/2024" fails every date-time format and is read
    // by "dd/MM/yyyy" at midnight.
    static const char* const dateTimeFormats[] = {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "yyyy-MM-dd hh:mm:ss",
                                                  "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm"};
    for (const char* format : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return DateAndTime{dt.date(), dt.time()};
    }
    for (const char* format : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return DateAndTime{date, QTime(0, 0)};
    }
    for (const char* format : {"hh:mm:ss", "hh:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return DateAndTime{QDate(), time};
    }
    return std::nullopt;
}

} // namespace db

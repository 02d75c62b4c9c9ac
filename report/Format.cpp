/*
 * Turns report values into printed text. Numbers go through TenThousandthsOf into a fixed-point
 * count. formatNumber then splits the mask into sections, parseSection reads each one into a
 * prefix, digit rules and a suffix, and applySection renders the rounded magnitude from Money's
 * plain string. Date and time masks are rewritten into Qt format strings by QtDateTimeFormat, and
 * any other value prints through QVariant::toString.
 */
#include "report/Format.h"

#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace report {

namespace {

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

// Inserts a blank before each group of three digits counted from the right: "1234567" gives "1 234
// 567". It expects digits only, without a sign.
QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

// The magnitude of a fixed-point value rounded to `decimals`, as integer and fraction digits.
struct Digits
{
    QString integer;
    QString fraction;
    bool zero = true;
};

// Rounding is left to Money::toPlainString, and the sign is stripped so that the mask sections
// handle it. zero tells whether the rounded text shows only zeros, as "0.00" does.
Digits splitDigits(std::int64_t tenThousandths, int decimals)
{
    QString plain = Money::fromRaw(tenThousandths).toPlainString(decimals);
    if (plain.startsWith(QLatin1Char('-')))
        plain.remove(0, 1);
    Digits d;
    d.integer = plain.section(QLatin1Char('.'), 0, 0);
    // With no point in the text the fraction is empty.
    d.fraction = plain.section(QLatin1Char('.'), 1);
    d.zero = std::all_of(plain.begin(), plain.end(),
                         [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    return d;
}

struct NumberMask
{
    QString prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouped = false;
    bool literal = true; // no digit placeholder: the section is printed as it is
};

// The body runs from the first to the last placeholder, so blanks, commas and the point between
// them belong to it. Example: "Total ### ##0.00 DA" gives prefix "Total ", suffix " DA",
// minInteger 1, grouping on, and two decimals, both required.
NumberMask parseSection(const QString& section)
{
    NumberMask m;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without # or 0 is printed verbatim, whatever the value.
    if (first < 0) {
        m.prefix = section;
        return m;
    }
    m.literal = false;
    m.prefix = section.left(first);
    m.suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    m.minInteger = static_cast<int>(integer.count(QLatin1Char('0')));
    m.grouped = integer.contains(QLatin1Char(' ')) || integer.contains(QLatin1Char(','));
    // Each "0" raises both counts, so minDecimals ends at the position of the last "0": "0#0"
    // gives min 3 and max 3, "00##" gives min 2 and max 4.
    for (const QChar c : fraction) {
        if (c == QLatin1Char('0'))
            m.minDecimals = ++m.maxDecimals;
        else if (c == QLatin1Char('#'))
            ++m.maxDecimals;
    }
    return m;
}

QString applySection(const NumberMask& m, std::int64_t magnitude)
{
    if (m.literal)
        return m.prefix;
    const Digits d = splitDigits(magnitude, m.maxDecimals);
    QString integer = d.integer;
    // With no "0" before the point, a zero integer part disappears: mask "#.00" prints 0.5 as
    // ".50".
    if (integer == QLatin1String("0") && m.minInteger == 0)
        integer.clear();
    if (integer.size() < m.minInteger)
        integer = integer.rightJustified(m.minInteger, QLatin1Char('0'));
    if (m.grouped)
        integer = groupThousands(integer);
    QString fraction = d.fraction;
    // Trailing zeros beyond the required decimals are dropped: "0.0#" prints 1.50 as "1.5" and
    // 1.00 as "1.0".
    while (fraction.size() > m.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = m.prefix + integer;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out + m.suffix;
}

// Only the first section decides whether a value rounds to zero. With "0.00;(0.00);-", the value
// -0.004 prints "-" rather than "(0.00)".
QString formatNumber(std::int64_t tenThousandths, const QString& mask)
{
    const QStringList sections = mask.split(QLatin1Char(';'));
    const bool negative = tenThousandths < 0;
    const std::int64_t magnitude = negative ? -tenThousandths : tenThousandths;
    const NumberMask positive = parseSection(sections[0]);
    const bool roundsToZero = splitDigits(magnitude, positive.maxDecimals).zero;
    if (roundsToZero && sections.size() >= 3)
        return applySection(parseSection(sections[2]), 0);
    // A negative value that rounds to zero and has no zero section takes the positive section
    // without a minus, so -0.004 under "0.00" prints "0.00". An empty second section, as in
    // "0.00;;-", falls back to the positive section with a minus in front.
    if (negative && !roundsToZero) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return applySection(parseSection(sections[1]), magnitude);
        return QLatin1Char('-') + applySection(positive, magnitude);
    }
    return applySection(positive, magnitude);
}

} // namespace

std::optional<std::int64_t> TenThousandthsOf(const QVariant& value)
{
    // Money is tested before the switch because its meta-type is not among the fixed ids below.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().raw();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Integers count whole units, and Money::fromUnits scales them, so 12 becomes 120000
        // ten-thousandths.
        return Money::fromUnits(value.toLongLong()).raw();
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(value.toDouble()).raw();
    default:
        return std::nullopt;
    }
}

// Walks the mask in runs of one letter, without regard to case, and maps each run. afterHour turns
// the first m-run after an h-run into the minute instead of the month, then resets. Example:
// "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy HH:mm".
QString QtDateTimeFormat(const QString& mask)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i].toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == c)
            ++run;
        const auto n = static_cast<int>(run);
        if (c == QLatin1Char('d')) {
            out += QString(std::min(n, 4), QLatin1Char('d'));
        } else if (c == QLatin1Char('m')) {
            out += afterHour ? QStringLiteral("mm") : QString(std::min(n, 4), QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            // A run of three y's also gives four digits.
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QStringLiteral("H") : QStringLiteral("HH");
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += n == 1 ? QStringLiteral("m") : QStringLiteral("mm");
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QStringLiteral("s") : QStringLiteral("ss");
        } else if (c == QLatin1Char('z')) {
            // A run of any length becomes three-digit milliseconds.
            out += QStringLiteral("zzz");
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            for (qsizetype k = 0; k < run; ++k)
                out += c == QLatin1Char('\'') ? QStringLiteral("''") : QLatin1Char('\'') + mask[i + k] + QLatin1Char('\'');
        } else {
            out += mask.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString FormatValue(const QVariant& value, const QString& mask)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (const auto tenThousandths = TenThousandthsOf(value)) {
        // A mask takes precedence over the type defaults below.
        if (!mask.isEmpty())
            return formatNumber(*tenThousandths, mask);
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().format();
        if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return QString::number(value.toLongLong());
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(mask.isEmpty() ? QStringLiteral("dd/MM/yyyy") : QtDateTimeFormat(mask));
    case QMetaType::QTime:
        return value.toTime().toString(mask.isEmpty() ? QStringLiteral("HH:mm:ss") : QtDateTimeFormat(mask));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(mask.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                          : QtDateTimeFormat(mask));
    default:
        return value.toString();
    }
}

} // namespace report

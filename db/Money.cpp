/*
 * Implements Money's conversions between its signed count of ten-thousandths and database scaled
 * integers, decimal text and doubles. The helpers in the unnamed namespace do the shared work:
 * powerOfTen and divideRounded serve both scaled conversions, and split rounds an amount into
 * integer part, fraction and sign for format and toPlainString. toShortestString is built on
 * toPlainString(4). Checked multiplication throws MoneyOverflow when a result leaves the 64-bit
 * range.
 */
#include "db/Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Repeated multiplication; every exponent passed here lies from 0 to 14.
constexpr std::int64_t powerOfTen(int exponent)
{
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// value / divisor, the remainder rounded half away from zero.
std::int64_t divideRounded(std::int64_t value, std::int64_t divisor)
{
    // C++ division truncates toward zero and the remainder keeps the dividend's sign, so both
    // directions are checked: 25/10 gives 2 rem 5 and rounds to 3, -25/10 gives -2 rem -5 and
    // rounds to -3. Every caller passes a positive power of ten.
    std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    if (remainder * 2 >= divisor)
        ++quotient;
    else if (remainder * 2 <= -divisor)
        --quotient;
    return quotient;
}

// The database's scales run from 0 to -18.
void checkScale(int scale)
{
    if (scale > 0 || scale < -18)
        throw std::range_error("scale out of range");
}

// Digits of a non-negative value, grouped by three from the right with a blank between groups.
QString groupedDigits(std::uint64_t value)
{
    const QString digits = QString::number(value);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A blank goes before each digit that starts a group of three counted from the right: for
        // "1234567" (size 7) at i = 1 and i = 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

// Integer part and fraction of |raw| at the given number of decimals (0..4), rounded half away
// from zero; negative tells whether a minus is due (never for a value that rounds to zero).
struct Parts {
    std::uint64_t units = 0;
    std::uint64_t fraction = 0;
    bool negative = false;
};

// Example: raw 12345 (1.2345) at 2 decimals divides by 100 with rounding to 123, giving units 1
// and fraction 23. The sign is taken after rounding, so -0.00004 gives 0 and no minus; the
// unsigned negation also covers the most negative raw value.
Parts split(std::int64_t raw, int decimals)
{
    const std::int64_t unit = powerOfTen(decimals);
    const std::int64_t scaled = divideRounded(raw, Money::Scale / unit);
    Parts parts;
    parts.negative = scaled < 0;
    const std::uint64_t magnitude = parts.negative ? 0 - static_cast<std::uint64_t>(scaled)
                                                   : static_cast<std::uint64_t>(scaled);
    parts.units = magnitude / static_cast<std::uint64_t>(unit);
    parts.fraction = magnitude % static_cast<std::uint64_t>(unit);
    return parts;
}

QString fractionText(std::uint64_t fraction, int decimals)
{
    // Restores leading zeros the number lost: fraction 5 at 2 decimals becomes "05".
    return QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
}

bool isBlank(QChar c)
{
    // The French locale groups thousands with a no-break or narrow no-break space.
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

MoneyOverflow::MoneyOverflow()
    : std::range_error("Montant hors limites : un montant ou un total dépasse ce que le programme peut calculer !")
{
}

bool Money::fitsTwoDecimalColumn() const
{
    // Compared in cents after rounding: 9 999 999 999 999.994 rounds to the limit and fits, .995
    // rounds past it and does not.
    const std::int64_t largest = LargestTwoDecimalAmount.toScaled(-2);
    const std::int64_t cents = toScaled(-2);
    return cents >= -largest && cents <= largest;
}

Money Money::fromScaled(std::int64_t value, int scale)
{
    checkScale(scale);
    // Scales 0 to -4 multiply with an overflow check: 12345 at scale -2 becomes raw 1234500
    // (123.45). Finer scales divide, rounding away the digits beyond the fourth decimal.
    if (scale >= -4)
        return fromRaw(multiplied(value, powerOfTen(4 + scale)));
    return fromRaw(divideRounded(value, powerOfTen(-scale - 4)));
}

std::int64_t Money::toScaled(int scale) const
{
    checkScale(scale);
    // The inverse of fromScaled: raw 12345 at scale -2 becomes 123; scales finer than -4 multiply
    // and can throw MoneyOverflow.
    if (scale >= -4)
        return divideRounded(raw_, powerOfTen(4 + scale));
    return multiplied(raw_, powerOfTen(-scale - 4));
}

std::optional<Money> Money::parse(const QString& text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && (text[i].isSpace() || isBlank(text[i])))
        ++i;
    while (end > i && (text[end - 1].isSpace() || isBlank(text[end - 1])))
        --end;

    bool negative = false;
    if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    std::uint64_t units = 0;
    int integerDigits = 0;
    int significantDigits = 0;
    bool previousWasDigit = false;
    for (; i < end && text[i] != QLatin1Char('.'); ++i) {
        const QChar c = text[i];
        // A blank counts as a separator only between two digits, so a leading blank after the sign
        // or two blanks in a row fall through to the digit test and fail.
        if (isBlank(c) && previousWasDigit && i + 1 < end && text[i + 1].isDigit()) {
            previousWasDigit = false;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        units = units * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
        ++integerDigits;
        // Leading zeros keep units at zero and are not counted; the fifteen-digit limit bounds the
        // sum computed below.
        if (units != 0 && ++significantDigits > 15)
            return std::nullopt;
        previousWasDigit = true;
    }

    std::uint64_t fraction = 0;
    int decimals = 0;
    if (i < end) {
        for (++i; i < end; ++i) {
            const QChar c = text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9') || decimals == 4)
                return std::nullopt;
            fraction = fraction * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
            ++decimals;
        }
    }
    // Rejects "", "-" and "."; "1." and ".5" are accepted.
    if (integerDigits == 0 && decimals == 0)
        return std::nullopt;

    // Fifteen digits before the point cannot overflow the unsigned sum; the signed range is
    // checked after it.
    const std::uint64_t raw = units * Scale + fraction * static_cast<std::uint64_t>(powerOfTen(4 - decimals));
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(raw);
    return fromRaw(negative ? -value : value);
}

Money Money::fromDouble(double value)
{
    // std::round rounds halves away from zero; the magnitude bound keeps the cast to int64 in
    // range.
    const double scaled = std::round(value * Scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw MoneyOverflow();
    return fromRaw(static_cast<std::int64_t>(scaled));
}

QString Money::format() const
{
    const Parts parts = split(raw_, 2);
    // Example: raw -12345678 rounds to -123457 hundredths, giving "-1 234.57".
    QString text = groupedDigits(parts.units) + QLatin1Char('.') + fractionText(parts.fraction, 2);
    return parts.negative ? QLatin1Char('-') + text : text;
}

QString Money::toShortestString() const
{
    // "2.5000" becomes "2.5"; "10.0000" stops chopping at the point and becomes "10"; zero becomes
    // "0".
    QString text = toPlainString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Money::toPlainString(int decimals) const
{
    // Rounding uses at most four decimals; more are padded with zeros (6 gives four real digits
    // and "00"), and a negative count gives the rounded integer alone.
    const int kept = decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals);
    const Parts parts = split(raw_, kept);
    QString text = QString::number(parts.units);
    if (decimals > 0)
        text += QLatin1Char('.') + fractionText(parts.fraction, kept) + QString(decimals - kept, QLatin1Char('0'));
    return parts.negative ? QLatin1Char('-') + text : text;
}

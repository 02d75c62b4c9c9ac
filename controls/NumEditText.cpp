/*
 * Formatting, parsing and editing rules for the number text, with no widget involved. FormatNumber
 * writes a value through a decimal-digit form rounded half away from zero. ParseNumber reads text
 * into long double, and ParseAmount reads it exactly into Money's fixed-point units. TypeChar,
 * DeleteChar, DeleteSelection and RegroupThousands each change a NumEditState (text, selection
 * start, selection length) that the caller writes back. The decimal and thousands separators are
 * read from controls on every call.
 */
#include "controls/NumEditText.h"

#include "controls/Environment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A non-negative number as decimal digits: value = 0.digits × 10^point. No digits: zero.
struct Digits
{
    bool negative = false;
    std::string digits;
    // For 123.45, digits is "12345" and point is 3; for 0.05, digits is "5" and point is -1.
    int point = 0;
};

void trimTrailingZeros(std::string& s)
{
    while (!s.empty() && s.back() == '0')
        s.pop_back();
}

// Eighteen significant digits: as many as the 64-bit mantissa holds for certain, so a typed
// 2.675 rounds as the operator reads it.
Digits toDigits(long double v)
{
    Digits d;
    // signbit keeps the sign of -0; signOf hides it later because zero has no digits.
    d.negative = std::signbit(v);
    if (v == 0)
        return d;
    char buf[64];
    // Scientific format with 17 places gives 18 significant digits, so 123.45 becomes
    // "1.23450000000000000e+02".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    // The first digit and the digits after the dot are joined into one string, and exponent 2
    // becomes point 3.
    d.digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    d.point = std::stoi(text.substr(ePos + 1)) + 1;
    trimTrailingZeros(d.digits);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundDigits(Digits& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // When rounding falls more than one place before the first digit, the value becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Only the first dropped digit decides the rounding. A carry through nines adds a leading 1:
    // 0.9996 kept to three digits becomes digits "1" with point 1. With keep 0, 0.06 (point -1)
    // rounded to one decimal becomes digits "1" at point 0, which is 0.1.
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    trimTrailingZeros(d.digits);
}

// Positions outside the stored digits read as zeros, which supplies both padding decimals and the
// trailing zeros of a large integer.
char digitAt(const Digits& d, int index)
{
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

QString fractionText(const Digits& d, int first, int minDec, int maxDec)
{
    std::string frac;
    for (int i = 0; i < maxDec; ++i)
        frac += digitAt(d, first + i);
    // Trailing zeros are trimmed only down to minDec, so fixed decimals keep their zeros.
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0')
        frac.pop_back();
    return frac.empty() ? QString() : controls::DecimalSeparator() + QString::fromLatin1(frac.c_str());
}

QString signOf(const Digits& d)
{
    // A value that rounded to zero loses its minus sign.
    return d.negative && !d.digits.empty() ? QStringLiteral("-") : QString();
}

QString formatFixed(long double v, bool thousands, int minDec, int maxDec)
{
    Digits d = toDigits(v);
    // point + maxDec significant digits reach exactly maxDec places after the decimal point.
    roundDigits(d, d.point + maxDec);
    // The integer part's digits, "0" for a number below one.
    std::string integer(static_cast<std::size_t>(std::max(d.point, 1)), '0');
    for (int i = 0; i < d.point; ++i)
        integer[static_cast<std::size_t>(i)] = digitAt(d, i);
    QString grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // "1234567" becomes 1,234,567 with a comma separator.
        if (thousands && i > 0 && (integer.size() - i) % 3 == 0)
            grouped += controls::ThousandSeparator();
        grouped += QLatin1Char(integer[i]);
    }
    return signOf(d) + grouped + fractionText(d, d.point, minDec, maxDec);
}

QString formatScientific(long double v, int minDec, int maxDec)
{
    Digits d = toDigits(v);
    // Keeps one digit before the point plus maxDec after it: 12345 with two decimals gives digits
    // "123" and exponent 4, printed as 1.23E4.
    roundDigits(d, 1 + maxDec);
    // Zero is printed with exponent 0.
    const int exponent = d.digits.empty() ? 0 : d.point - 1;
    return signOf(d) + QLatin1Char(digitAt(d, 0)) + fractionText(d, 1, minDec, maxDec) + QLatin1Char('E')
        + QString::number(exponent);
}

long double parseAscii(const std::string& s)
{
    long double v = 0;
    // A failed parse leaves the result at 0.
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

QString formatEngineering(long double v, int decimals)
{
    // The only caller passes a finite, non-zero value. The exponent is a multiple of three
    // truncated toward zero: 12345 gives k = 3 and mantissa 12.345, 0.005 gives k = 0, and 0.0005
    // gives k = -3 with mantissa 0.5.
    const int k = 3 * static_cast<int>(std::trunc(std::log10(std::fabs(v)) / 3));
    const long double m = v / parseAscii("1E" + std::to_string(k));
    int d = 14;
    if (m > 9)
        d = 13;
    if (m > 99)
        d = 12;
    // A set count below the cap replaces it. Positive counts fix the decimals, 0 drops them, and
    // -1 allows up to d with trailing zeros trimmed.
    if (decimals >= 0 && decimals < d)
        d = decimals;
    const int minDec = decimals > 0 ? d : 0;
    const int maxDec = decimals == 0 ? 0 : d;
    return formatFixed(m, false, minDec, maxDec) + QLatin1Char('E') + QString::number(k);
}

struct NumberParts
{
    bool negative = false;
    std::string intDigits, fracDigits;
    bool expNegative = false;
    std::string expDigits;
};

// Throws when the text is not a number.
NumberParts scanNumber(const QString& stripped)
{
    // Surrounding whitespace is ignored. The number is one optional sign, then digits with at most
    // one decimal separator.
    const QString s = stripped.trimmed();
    NumberParts parts;
    int i = 0;
    const int n = static_cast<int>(s.size());
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        parts.negative = s[i++] == QLatin1Char('-');
    bool seenDecimal = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (seenDecimal ? parts.fracDigits : parts.intDigits) += static_cast<char>(c.unicode());
        else if (c == controls::DecimalSeparator() && !seenDecimal)
            seenDecimal = true;
        else
            break;
    }
    // At least one mantissa digit is required, so "-E5" and a lone separator throw, while "5." and
    // ".5" pass.
    if (parts.intDigits.empty() && parts.fracDigits.empty())
        throw NumberConversionError(stripped);
    // The exponent may have a sign and no digits at all, so "5E" reads with exponent 0.
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            parts.expNegative = s[i++] == QLatin1Char('-');
        for (; i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
            parts.expDigits += static_cast<char>(s[i].unicode());
    }
    // Anything left over, such as a second decimal separator, means the text is not a number.
    if (i != n)
        throw NumberConversionError(stripped);
    return parts;
}

// The exponent's value, saturated far beyond any range that matters.
long long exponentOf(const NumberParts& p)
{
    long long e = 0;
    for (const char c : p.expDigits)
        e = std::min(e * 10 + (c - '0'), 1'000'000'000LL);
    return p.expNegative ? -e : e;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Positions count from 1; 0 when absent.
int positionOf(const QString& text, QChar c)
{
    // A 1-based position is also the 0-based index just after the character: in "1.5" the
    // separator is at position 2, and t[2] is '5'.
    return static_cast<int>(text.indexOf(c)) + 1;
}

// What the native edit does with a character that passed the filter: replace the selection,
// or insert at the caret within the length limit.
bool insertChar(NumEditState& s, QChar ch, const NumEditSettings& settings)
{
    // At the length limit only a selection can be replaced, because replacing keeps the length.
    if (s.selLength == 0 && settings.maxLength > 0 && s.text.size() >= settings.maxLength)
        return false;
    s.text.replace(s.selStart, s.selLength, ch);
    s.selStart += 1;
    s.selLength = 0;
    return true;
}

void toggleSign(NumEditState& s, int c0)
{
    QString& t = s.text;
    const int e = positionOf(t, QLatin1Char('E'));
    int caret = 0;
    // c0 is the caret as it was before TypeChar moved it. At or past the E, the exponent's sign
    // toggles instead: "1.5E3" with the caret at the end becomes "1.5E-3", and the caret moves one
    // place right.
    if (e > 0 && c0 >= e) {
        if (t.size() > e && t[e] == QLatin1Char('-')) {
            t.remove(e, 1);
            caret = c0 - 1;
        } else {
            t.insert(e, QLatin1Char('-'));
            caret = c0 + 1;
        }
    } else if (t.startsWith(QLatin1Char('-'))) {
        t.remove(0, 1);
        caret = c0 - 1;
    } else {
        t.prepend(QLatin1Char('-'));
        caret = c0 + 1;
    }
    s.selStart = std::clamp(caret, 0, static_cast<int>(t.size()));
}

bool exponentTooLarge(const QString& exponentText)
{
    bool negative = false;
    long long value = 0;
    // Any minus counts as the exponent's sign. Values saturate at a million so that a long run of
    // digits cannot overflow.
    for (const QChar c : exponentText) {
        if (c == QLatin1Char('-'))
            negative = true;
        else if (isDigit(c))
            value = std::min(value * 10 + (c.unicode() - '0'), 1'000'000LL);
    }
    // Refuses an exponent beyond 4932 in either direction.
    return (negative ? -value : value) < -4932 || value > 4932;
}

bool typeDigit(NumEditState& s, QChar ch, const NumEditSettings& settings)
{
    const QString& t = s.text;
    const int caret = s.selStart;
    const int p = positionOf(t, controls::DecimalSeparator());
    const int e = positionOf(t, QLatin1Char('E'));
    const auto selectAt = [&s](int index) {
        s.selStart = index;
        s.selLength = 1;
    };
    // For a leading "-0" with the caret at or before the zero, the zero is selected so that the
    // digit replaces it: "-0" becomes "-5".
    if (caret <= 2 && t.size() >= 2 && t[1] == QLatin1Char('0') && t.startsWith(QLatin1Char('-'))) {
        selectAt(1);
    } else if (caret <= 1 && t.startsWith(QLatin1Char('0'))) {
        selectAt(0);
    } else if (e > 0 && caret == e && t.size() > e && t[e] == QLatin1Char('0')) {
        selectAt(e);
    } else if (e > 0 && caret >= e) {
        if (exponentTooLarge(t.mid(e, caret - e) + ch + t.mid(caret)))
            return false;
    } else if (settings.decimals > 0 && p > 0) {
        // With fixed decimals, a caret past the last allowed decimal refuses the digit: "1.25"
        // with two decimals and the caret at 4. A caret on a fraction digit overwrites it: "1.25"
        // with the caret at 2 and 7 typed gives "1.75".
        if (caret == p + settings.decimals)
            return false;
        if (caret >= p && caret < t.size() && isDigit(t[caret]))
            selectAt(caret);
    }
    return insertChar(s, ch, settings);
}

} // namespace

NumberConversionError::NumberConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text).toStdString())
{
}

QString FormatNumber(long double v, TNumberFormat format, int decimals)
{
    // NaN and the infinities are written as fixed words rather than digits.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Engineering zero falls through to the scientific form.
    if (format == TNumberFormat::Engineering && v != 0)
        return formatEngineering(v, decimals);
    const bool thousands = format == TNumberFormat::Thousands;
    const bool scientific = format == TNumberFormat::Scientific || format == TNumberFormat::Engineering;
    const int minDec = std::max(decimals, 0);
    // Free decimals (-1) allow up to 14 places with no minimum.
    const int maxDec = decimals < 0 ? 14 : decimals;
    if (scientific)
        return formatScientific(v, minDec, maxDec);
    const QString first = formatFixed(v, thousands, minDec, maxDec);
    const int sep = static_cast<int>(first.indexOf(controls::DecimalSeparator()));
    if (sep < 0)
        return first;
    // No more than 15 significant digits; fixed decimals beyond them are zeros.
    const int n = static_cast<int>(std::count_if(first.begin(), first.begin() + sep, isDigit));
    // n counts only the digits of the integer part, skipping separators; for 0.5 it is 1. A
    // 16-digit integer part with 2 decimals leaves places at 0, so the separator is added by hand
    // and "00" follows it.
    const int places = std::max(15 - n, 0);
    // Free decimals are reformatted with at most places decimals.
    if (decimals < 0)
        return formatFixed(v, thousands, 0, places);
    if (places >= decimals)
        return first;
    QString text = formatFixed(v, thousands, places, places);
    if (places == 0)
        text += controls::DecimalSeparator();
    return text + QString(decimals - places, QLatin1Char('0'));
}

QString StripSeparators(const QString& s)
{
    QString out = s;
    // An empty text reads as 0 and a lone minus as -0, so a cleared box still parses.
    out.remove(controls::ThousandSeparator());
    if (out.isEmpty())
        return QStringLiteral("0");
    if (out == QLatin1String("-"))
        return QStringLiteral("-0");
    return out;
}

long double ParseNumber(const QString& text)
{
    const QString stripped = StripSeparators(text);
    const NumberParts p = scanNumber(stripped);
    // The digits are rejoined around '.' and the saturated exponent is appended, so from_chars
    // does the rounding: "1,5E3" with a comma separator becomes "1.5e3".
    const std::string mantissa = p.intDigits + "." + p.fracDigits;
    const long long exponent = exponentOf(p);
    long double v = 0;
    const std::string ascii = mantissa + "e" + std::to_string(exponent);
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // A text that from_chars cannot read whole is not a number.
    if (res.ec == std::errc::invalid_argument || res.ptr != ascii.data() + ascii.size())
        throw NumberConversionError(stripped);
    if (res.ec == std::errc::result_out_of_range) {
        // Tiny values are zero; huge ones are not a number the box can hold.
        const auto firstSignificant = mantissa.find_first_not_of("0.");
        const auto dot = mantissa.find('.');
        const long long magnitude = firstSignificant == std::string::npos
            ? 0
            : exponent + static_cast<long long>(dot) - static_cast<long long>(firstSignificant);
        if (magnitude > 0)
            throw NumberConversionError(stripped);
        v = 0;
    }
    // The sign is applied last, so "-0" gives negative zero.
    return p.negative ? -v : v;
}

Money ParseAmount(const QString& text)
{
    const QString stripped = StripSeparators(text);
    const NumberParts p = scanNumber(stripped);
    std::string digits = p.intDigits + p.fracDigits;
    // shift is the power of ten that turns the digit string into the raw amount with four implied
    // decimals. For example, "12.34567" has digits "1234567" and shift 0 - 5 + 4 = -1.
    const long long shift = exponentOf(p) - static_cast<long long>(p.fracDigits.size()) + 4;
    // Leading zeros are removed first, so only significant digits count toward the limits below.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    bool roundUp = false;
    if (shift < 0) {
        const long long dropped = -shift;
        const long long size = static_cast<long long>(digits.size());
        // Rounds half up on the first dropped digit: 12.34567 keeps "123456" and becomes raw
        // 123457. When exactly every digit is dropped, the first one decides, so "0.00005" becomes
        // raw 1; dropping more digits than there are gives 0.
        roundUp = dropped <= size && digits[static_cast<std::size_t>(size - dropped)] >= '5';
        digits.resize(static_cast<std::size_t>(std::max(size - dropped, 0LL)));
    } else if (!digits.empty()) {
        // Twenty or more added zeros cannot fit an int64, so the text throws before the string
        // grows.
        if (shift > 19)
            throw NumberConversionError(stripped);
        digits.append(static_cast<std::size_t>(shift), '0');
    }
    std::int64_t raw = 0;
    for (const char c : digits) {
        // Each step checks for overflow, so an amount beyond the int64 range throws instead of
        // wrapping.
        if (__builtin_mul_overflow(raw, 10, &raw) || __builtin_add_overflow(raw, c - '0', &raw))
            throw NumberConversionError(stripped);
    }
    if (roundUp && __builtin_add_overflow(raw, 1, &raw))
        throw NumberConversionError(stripped);
    return Money::fromRaw(p.negative ? -raw : raw);
}

std::int32_t TruncateToInt32(long double v)
{
    constexpr long double two32 = 4294967296.0L;
    // Truncates toward zero, then wraps modulo 2^32: -1.5 gives -1, which becomes 4294967295 and
    // reads back as -1, while 4294967297.9 gives 1.
    long double low = std::fmod(std::trunc(v), two32);
    if (low < 0)
        low += two32;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

bool TypeChar(NumEditState& s, QChar ch, const NumEditSettings& settings)
{
    // Backspace was carried out on key-down; the clipboard keys are handled as such.
    if (ch == QChar(8) || ch == QChar(3) || ch == QChar(22) || ch == QChar(24))
        return true;
    const QChar dec = controls::DecimalSeparator();
    // Accepted characters are the minus, digits, E in either case, and the decimal separator
    // unless decimals is 0. Anything else is refused before the state changes.
    const bool accepted = ch == QLatin1Char('-') || isDigit(ch) || ch == QLatin1Char('E') || ch == QLatin1Char('e')
        || (ch == dec && settings.decimals != 0);
    if (!accepted)
        return false;
    const int c0 = s.selStart;
    if (ch == QLatin1Char('e'))
        ch = QLatin1Char('E');
    // E and the separator only move the caret, so a selection collapses to its start; other
    // characters replace the selection.
    if (ch == QLatin1Char('E') || ch == dec)
        s.selLength = 0;
    else
        DeleteSelection(s, settings);

    QString& t = s.text;
    // The caret is kept past a leading minus and past the exponent's minus.
    if (t.startsWith(QLatin1Char('-')) && s.selStart == 0)
        s.selStart = 1;
    const int e = positionOf(t, QLatin1Char('E'));
    if (e > 0 && s.selStart == e && t.size() > e && t[e] == QLatin1Char('-'))
        s.selStart = e + 1;

    if (ch == QLatin1Char('-')) {
        toggleSign(s, c0);
        return true;
    }
    if (ch == dec) {
        // An existing separator only moves the caret just after it.
        const int p = positionOf(t, dec);
        if (p > 0) {
            s.selStart = p;
            return true;
        }
        // With free decimals, a new separator goes at the end of the mantissa, before any E. With
        // fixed decimals it goes at the caret.
        if (settings.decimals < 0)
            s.selStart = e > 0 ? e - 1 : static_cast<int>(t.size());
        return insertChar(s, ch, settings);
    }
    if (ch == QLatin1Char('E')) {
        // TypeChar does not insert a second E: the caret moves just after the existing one. A new
        // E is appended at the end.
        if (e > 0) {
            s.selStart = e;
            return true;
        }
        s.selStart = static_cast<int>(t.size());
        return insertChar(s, ch, settings);
    }
    return typeDigit(s, ch, settings);
}

void DeleteChar(NumEditState& s, EditKey key, const NumEditSettings& settings)
{
    QString& t = s.text;
    s.selLength = 0;
    const int size = static_cast<int>(t.size());
    const int p = positionOf(t, controls::DecimalSeparator());
    const int ePos = positionOf(t, QLatin1Char('E'));
    const int e = ePos > 0 ? ePos : size + 1;
    const int step = key == EditKey::Delete ? 1 : -1;
    // target is the 1-based position of the character to remove: the one after the caret for
    // Delete, the one before it for Backspace.
    int target = key == EditKey::Delete ? s.selStart + 1 : s.selStart;
    if (target < 1 || target > size)
        return;
    const QChar at = t[target - 1];
    // An E or a separator is stepped over in the key's direction, so "1,234" with Backspace just
    // after the comma removes the 1.
    if (at == QLatin1Char('E') || at == controls::ThousandSeparator() || at == controls::DecimalSeparator())
        target += step;
    if (target < 1 || target > size)
        return;

    // A fraction digit is removed. With fixed decimals, a 0 is added at the end of the fraction to
    // keep the count: "1.25" with Backspace after the 2 gives "1.50".
    if (p > 0 && p < target && target < e) {
        t.remove(target - 1, 1);
        if (settings.decimals > 0) {
            const int newE = positionOf(t, QLatin1Char('E'));
            t.insert(newE > 0 ? newE - 1 : t.size(), QLatin1Char('0'));
        }
        s.selStart = target - 1;
    } else if (target == 1 && t.contains(QLatin1Char('-'))) {
        t.remove(0, 1);
        if (t.isEmpty())
            t = QStringLiteral("0");
        s.selStart = 0;
    } else if (target == 1 && (target == p - 1 || target == e - 1 || size == 1)) {
        t[0] = QLatin1Char('0');
        s.selStart = 1;
    } else {
        t.remove(target - 1, 1);
        s.selStart = target - 1;
        const bool exponential =
            settings.format == TNumberFormat::Scientific || settings.format == TNumberFormat::Engineering;
        // In scientific or engineering form, an exponent left empty gets a 0.
        if (exponential && t.endsWith(QLatin1Char('E')))
            t += QLatin1Char('0');
    }
}

void DeleteSelection(NumEditState& s, const NumEditSettings& settings)
{
    if (s.selLength == 0)
        return;
    // A selection covering the whole text resets it to a formatted zero.
    if (s.selLength >= s.text.size()) {
        s.text = FormatNumber(0, settings.format, settings.decimals);
        s.selStart = 0;
        s.selLength = 0;
        return;
    }
    const QString selected = s.text.mid(s.selStart, s.selLength);
    // DeleteChar steps over separators rather than removing them, so they are left out of the
    // count, and Backspace is repeated from the selection's end. In "12,345", selecting ",34"
    // counts 2 and leaves "12,5".
    const auto count = selected.size() - selected.count(controls::ThousandSeparator())
        - (selected.contains(controls::DecimalSeparator()) ? 1 : 0);
    s.selStart += s.selLength;
    s.selLength = 0;
    for (qsizetype i = 0; i < count; ++i)
        DeleteChar(s, EditKey::Backspace, settings);
}

bool RegroupThousands(NumEditState& s, const NumEditSettings& settings, bool enterOrSpace)
{
    // Only the thousands format with no selection is regrouped. ParseNumber may throw here, and
    // the caller catches it.
    if (s.selLength != 0 || settings.format != TNumberFormat::Thousands)
        return false;
    const QChar sep = controls::ThousandSeparator();
    const QChar dec = controls::DecimalSeparator();
    const bool hadDec = s.text.contains(dec);
    const QString f = FormatNumber(ParseNumber(s.text), settings.format, settings.decimals);
    const auto newSep = f.count(sep);
    const auto oldSep = s.text.count(sep);
    // Nothing is done when the separators have not moved, unless Enter, Return or Space asks for a
    // full reformat.
    if (newSep == oldSep && f.indexOf(sep) == s.text.indexOf(sep) && !enterOrSpace)
        return false;
    // The caret shifts by the number of separators gained or lost, and by one for a decimal
    // separator that appeared or disappeared. Typing "12345" at the end gives "12,345" with the
    // caret still at the end.
    int caret = s.selStart + static_cast<int>(newSep - oldSep);
    const bool hasDec = f.contains(dec);
    if (hasDec && !hadDec)
        ++caret;
    else if (hadDec && !hasDec)
        --caret;
    caret = std::clamp(caret, 0, static_cast<int>(f.size()));
    // A caret that lands just before a separator is moved past it.
    if (caret < f.size() && f[caret] == sep)
        ++caret;
    s.text = f;
    s.selStart = caret;
    return true;
}

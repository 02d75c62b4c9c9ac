#pragma once
// Every amount and quantity: a signed count of ten-thousandths, exact from the database to the
// screen. A DEC_15_2 column travels as a 64-bit integer with scale -2 and converts exactly.

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// An amount, or a sum or difference of amounts, beyond what Money holds. Its text is the
// message the operator is shown: a window's action guard shows it as it shows a database error.
class MoneyOverflow : public std::range_error
{
public:
    MoneyOverflow();
};

class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { Money m; m.raw_ = tenThousandths; return m; }
    // MoneyOverflow beyond the range, as for every computation below.
    static constexpr Money fromUnits(std::int64_t units) { return fromRaw(multiplied(units, Scale)); }
    static constexpr Money fromCents(std::int64_t cents) { return fromRaw(multiplied(cents, 100)); }
    // A scaled integer as the database sends it: value × 10^scale (scale ≤ 0).
    static Money fromScaled(std::int64_t value, int scale);
    // Decimal text with a point ("-1234.5", "12", " 1 234.50 "); blanks are thousands
    // separators. Nothing when the text is not a number or has more than four decimals.
    static std::optional<Money> parse(const QString& text);
    // Only where a computation is done in double on purpose; rounds to the nearest
    // ten-thousandth, half away from zero.
    static Money fromDouble(double value);

    constexpr std::int64_t raw() const { return raw_; }
    // The value as a scaled integer for the database (scale ≤ 0), rounded half away from zero.
    std::int64_t toScaled(int scale) const;
    double toDouble() const { return static_cast<double>(raw_) / Scale; }

    // "### ### ##0.00": blank thousands separator, point, two decimals (rounded half away
    // from zero), leading minus.
    QString format() const;
    // Plain text with a point and the given number of decimals, no thousands separator.
    QString toPlainString(int decimals = 2) const;
    // The shortest plain text: "3", "2.5", "0", "-1.25".
    QString toShortestString() const;

    // Sums and differences are checked: a total too large to hold is an error, never a
    // wrapped-around amount.
    constexpr Money operator+(Money o) const { return fromRaw(added(raw_, o.raw_)); }
    constexpr Money operator-(Money o) const { return fromRaw(subtracted(raw_, o.raw_)); }
    constexpr Money operator-() const { return fromRaw(subtracted(0, raw_)); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

    // Whether the amount, rounded to cents, fits the two-decimal amount columns (DECIMAL(15,2):
    // thirteen digits before the point). The database would store more in them, but a few such
    // amounts summed would go beyond what Money holds.
    bool fitsTwoDecimalColumn() const;

private:
    static constexpr std::int64_t added(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            throw MoneyOverflow();
        return r;
    }
    static constexpr std::int64_t subtracted(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            throw MoneyOverflow();
        return r;
    }
    static constexpr std::int64_t multiplied(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            throw MoneyOverflow();
        return r;
    }

    std::int64_t raw_ = 0;
};

// The largest amount a two-decimal amount column is meant to hold: 9 999 999 999 999.99.
inline constexpr Money LargestTwoDecimalAmount = Money::fromCents(999'999'999'999'999);

Q_DECLARE_METATYPE(Money)

#pragma once
// Every amount and quantity: a signed count of ten-thousandths, exact from the database to the
// screen. A DEC_15_2 column travels as a 64-bit integer with scale -2 and converts exactly.

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t tenThousandths) { Money m; m.raw_ = tenThousandths; return m; }
    static constexpr Money fromUnits(std::int64_t units) { return fromRaw(units * Scale); }
    static constexpr Money fromCents(std::int64_t cents) { return fromRaw(cents * 100); }
    // A scaled integer as the database sends it: value × 10^scale (scale ≤ 0).
    static Money fromScaled(std::int64_t value, int scale);
    // Decimal text with a point ("-1234.5", "12", " 1 234.50 "); blanks are thousands
    // separators. Nothing when the text is not a number or has more than four decimals.
    static std::optional<Money> parse(const QString& text);
    // Only where a computation is done in double on purpose; rounds to the nearest
    // ten-thousandth, half away from zero; std::range_error beyond the 64-bit range.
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

    constexpr Money operator+(Money o) const { return fromRaw(raw_ + o.raw_); }
    constexpr Money operator-(Money o) const { return fromRaw(raw_ - o.raw_); }
    constexpr Money operator-() const { return fromRaw(-raw_); }
    Money& operator+=(Money o) { raw_ += o.raw_; return *this; }
    Money& operator-=(Money o) { raw_ -= o.raw_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Money)

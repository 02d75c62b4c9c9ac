#include "db/Money.h"
#include "db/Values.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

Money cents(std::int64_t c) { return Money::fromCents(c); }

TEST(Money, FormatsWithBlankThousandsAndPoint)
{
    const struct { std::int64_t raw; const char* text; } cases[] = {
        {0, "0.00"},
        {100, "0.01"},
        {-100, "-0.01"},
        {1399300, "139.93"},
        {12345000, "1 234.50"},
        {-12345000, "-1 234.50"},
        {99999999999999900, "9 999 999 999 999.99"},
        {1000000000, "100 000.00"},
        {50, "0.01"},              // half a cent rounds away from zero
        {-50, "-0.01"},
        {49, "0.00"},
        {-49, "0.00"},             // no minus for what shows as zero
        {9999950, "1 000.00"},     // the rounding carries into the thousands
        {-12345678050, "-1 234 567.81"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).format().toStdString(), c.text) << c.raw;
}

TEST(Money, ParsesPointDecimalsWithBlanksBetweenThousands)
{
    const struct { const char* text; std::optional<std::int64_t> raw; } cases[] = {
        {"12", 120000},
        {"-1234.5", -12345000},
        {" 1 234.50 ", 12345000},
        {"1\u00a0234.5", 12345000},  // the French locale's no-break space
        {"+0.0001", 1},
        {".5", 5000},
        {"7.", 70000},
        {"0", 0},
        {"9999999999999.99", 99999999999999900},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1,5", std::nullopt},       // a comma is no decimal separator here
        {"1.23456", std::nullopt},   // more than four decimals
        {"12a", std::nullopt},
        {"1  234", std::nullopt},
        {"- 5", std::nullopt},
        {"1 234.5 6", std::nullopt},
        {"9999999999999999", std::nullopt}, // beyond the range of the amounts
    };
    for (const auto& c : cases) {
        const auto parsed = Money::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.raw.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Money, ConvertsScaledIntegersExactlyAndRoundsDroppedDecimals)
{
    EXPECT_EQ(Money::fromScaled(13993, -2), cents(13993));
    EXPECT_EQ(Money::fromScaled(999999999999999, -2).format(), "9 999 999 999 999.99");
    EXPECT_EQ(Money::fromScaled(-1, -2), cents(-1));
    EXPECT_EQ(Money::fromScaled(7, 0), Money::fromUnits(7));
    EXPECT_EQ(Money::fromScaled(1234567, -6).raw(), 12346);
    EXPECT_EQ(Money::fromScaled(-1234550, -6).raw(), -12346);

    const struct { std::int64_t raw; int scale; std::int64_t scaled; } cases[] = {
        {1399300, -2, 13993},
        {12345, -2, 123},
        {12350, -2, 124},
        {-12350, -2, -124},
        {-12349, -2, -123},
        {12345, -4, 12345},
        {12345, -6, 1234500},
        {25000, 0, 3},
        {-25000, 0, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).toScaled(c.scale), c.scaled) << c.raw << " at " << c.scale;

    EXPECT_THROW(Money::fromScaled(INT64_MAX / 10, 0), std::range_error);
    EXPECT_THROW(Money::fromRaw(INT64_MAX / 10).toScaled(-6), std::range_error);
}

TEST(Money, PlainTextAndDoubles)
{
    EXPECT_EQ(cents(123450).toPlainString(), "1234.50");
    EXPECT_EQ(Money::fromRaw(-5000).toPlainString(0), "-1");
    EXPECT_EQ(Money::fromRaw(12345).toPlainString(4), "1.2345");
    EXPECT_EQ(Money::fromRaw(12345).toPlainString(6), "1.234500");
    EXPECT_EQ(cents(300).toShortestString(), "3");
    EXPECT_EQ(cents(250).toShortestString(), "2.5");
    EXPECT_EQ(Money().toShortestString(), "0");
    EXPECT_EQ(cents(-125).toShortestString(), "-1.25");
    EXPECT_EQ(Money::fromDouble(139.93), cents(13993));
    EXPECT_EQ(Money::fromDouble(-0.00005).raw(), -1);
    EXPECT_THROW(Money::fromDouble(1e300), std::range_error);
}

// A sum or difference too large to hold is an error the operator can read, never a wrapped
// amount; the amount columns hold thirteen digits before the point.
TEST(Money, ArithmeticBeyondTheRangeIsAnErrorAndTheColumnsHaveTheirOwnLimit)
{
    const Money largest = Money::fromRaw(INT64_MAX);
    EXPECT_THROW(largest + Money::fromRaw(1), MoneyOverflow);
    EXPECT_THROW(-largest - Money::fromRaw(2), MoneyOverflow);
    EXPECT_THROW(-Money::fromRaw(INT64_MIN), MoneyOverflow);
    EXPECT_THROW(Money::fromUnits(INT64_MAX / 1000), MoneyOverflow);
    Money total = largest;
    EXPECT_THROW(total += largest, MoneyOverflow);
    EXPECT_EQ(total, largest);
    try {
        total -= -largest;
        ADD_FAILURE() << "no overflow";
    } catch (const MoneyOverflow& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Montant hors limites")));
    }

    EXPECT_TRUE(LargestTwoDecimalAmount.fitsTwoDecimalColumn());
    EXPECT_TRUE((-LargestTwoDecimalAmount).fitsTwoDecimalColumn());
    EXPECT_TRUE(Money::fromRaw(99999999999999949).fitsTwoDecimalColumn());  // rounds to .99
    EXPECT_FALSE(Money::fromRaw(99999999999999950).fitsTwoDecimalColumn()); // rounds to 10^13
    EXPECT_FALSE(Money::fromRaw(INT64_MIN).fitsTwoDecimalColumn());
}

// A French system locale writes "1 234,5": nothing of ours may follow it.
TEST(Money, IgnoresAFrenchLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr) << "the fr_FR.UTF-8 locale is missing (scripts/setup)";
    const QLocale previousQt;
    QLocale::setDefault(QLocale::French);

    EXPECT_EQ(cents(-123456789).format(), "-1 234 567.89");
    EXPECT_EQ(cents(150).toPlainString(), "1.50");
    EXPECT_EQ(Money::parse("1 234.56"), cents(123456));
    EXPECT_FALSE(Money::parse("1 234,56").has_value());
    EXPECT_EQ(db::plainText(QVariant(2.5)), "2.5");
    EXPECT_EQ(db::plainText(QVariant::fromValue(cents(250))), "2.50");

    QLocale::setDefault(previousQt);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace

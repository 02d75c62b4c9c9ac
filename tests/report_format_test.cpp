/*
 * Checks FormatValue, which turns a variant into display text under a mask. The cases cover
 * grouped money rounded half away from zero, and positive, negative and zero sections split by
 * semicolons. They also cover optional digits, literal suffixes, and the defaults used under an
 * empty mask: two grouped decimals for money, plain numbers, dd/MM/yyyy dates and hh:mm:ss times.
 */
#include "report/Format.h"

#include "db/Money.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

using report::FormatValue;

namespace {

// Money's raw unit is a ten-thousandth, so 14850 is 1.4850, which prints as 1.49.
QVariant money(std::int64_t tenThousandths)
{
    return QVariant::fromValue(Money::fromRaw(tenThousandths));
}

} // namespace

TEST(ReportFormat, ValuesUnderDisplayMasks)
{
    struct Case
    {
        QVariant value;
        QString mask;
        QString expected;
    };
    const Case cases[] = {
        {money(12345678912), "### ### ##0.00", "1 234 567.89"},
        {money(12345678900000), "### ### ##0.00", "1 234 567 890.00"},
        {money(-12345000), "### ### ### ##0.00", "-1 234.50"},
        {money(14850), "### ### ##0.00", "1.49"},   // 1.485: half away from zero
        {money(-14850), "### ### ##0.00", "-1.49"},
        {money(-40), "### ### ##0.00", "0.00"},     // rounds to zero: no minus
        {money(5000), "### ### ##0.00", "0.50"},
        {money(0), "### ### ##0.00;-### ### ##0.00; ", " "},
        {money(-25000), "0.00;(0.00)", "(2.50)"},
        {money(25000), "#.##", "2.5"},
        {money(5000), "#.##", ".5"},
        {money(123456), "0.000 DA", "12.346 DA"},
        {7, "000", "007"},
        {2.5, "0.00", "2.50"},
        {money(30000), "", "3.00"},
        {money(123456789), "", "12 345.68"},
        {qint64(42), "", "42"},
        {2.5, "", "2.5"},
        {QDate(2026, 3, 9), "", "09/03/2026"},
        {QDate(2026, 3, 9), "DD/MM/YYYY", "09/03/2026"},
        {QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)), "dd/mm/yy hh:nn", "09/03/26 14:05"},
        {QTime(8, 30, 0), "", "08:30:00"},
        {QStringLiteral("B.C N° 12"), "", "B.C N° 12"},
        {QVariant(), "### ### ##0.00", ""},
    };
    // All cases share one test, so a failure names the value and the mask it was formatted under.
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.value, c.mask), c.expected)
            << c.value.toString().toStdString() << " under \"" << c.mask.toStdString() << "\"";
}

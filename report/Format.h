#pragma once
// How a data-bound value becomes the text printed on a report.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace report {

// A value under a display mask, as the report's data-bound texts print it.
// Numbers (Money, integers, doubles): "### ### ##0.00"-style masks: the digits after the point
// give the decimals, a blank or a comma among the integer digits groups thousands, each "0"
// before the point is a digit always shown, text before the first and after the last digit
// placeholder is printed as is. Up to three sections separated by ";" apply to positive,
// negative (printed without its minus) and zero values, as in the usual float masks.
// Dates and times: "dd/mm/yyyy hh:nn:ss"-style masks (letters in any case; "m" after "h" is the
// minute).
// Without a mask: Money with two decimals grouped, integers and doubles in plain digits, dates
// "dd/MM/yyyy", times "HH:mm:ss", texts as they are. A null value prints as an empty text.
QString FormatValue(const QVariant& value, const QString& mask = {});

// A number as ten-thousandths: Money exactly, integers, doubles rounded; nothing for any other
// value (texts, dates, null). MoneyOverflow for a number beyond what Money holds.
std::optional<std::int64_t> TenThousandthsOf(const QVariant& value);

// A date mask of the "dd/mm/yyyy" kind as a Qt date-time format.
QString QtDateTimeFormat(const QString& mask);

} // namespace report

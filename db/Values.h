#pragma once
// The values of the layer as text and as dates: one reading shared by the fields, the
// parameters and the grids.

#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace db {

bool isMoney(const QVariant& value);

// The value as plain text: numbers with a point and no thousands separator (amounts with two
// decimals unless more are needed), dates "dd/MM/yyyy", times "hh:mm:ss"; null gives "".
QString plainText(const QVariant& value);

// A date and/or a time: from the Qt date and time types, or from text in the program's own
// format ("dd/MM/yyyy", optionally followed by "hh:mm" or "hh:mm:ss") or ISO format.
struct DateAndTime
{
    QDate date;
    QTime time;
};
std::optional<DateAndTime> dateAndTimeOf(const QVariant& value);

} // namespace db

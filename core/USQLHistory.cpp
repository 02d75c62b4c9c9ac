/*
 * Keeps the console's run texts with a position that each Append moves on by one, and writes times
 * of day and durations with the configured time separator.
 */
#include "core/USQLHistory.h"

#include "core/global.h"

void TSqlHistory::Append(const QString& text)
{
    entries_.append(text);
    ++position_;
}

bool TSqlHistory::CanPrior() const
{
    return !entries_.isEmpty() && position_ > 0;
}

bool TSqlHistory::CanNext() const
{
    return !entries_.isEmpty() && position_ < entries_.size() - 1;
}

QString TSqlHistory::Prior()
{
    if (position_ > 0)
        --position_;
    // value() is used because the position can stand past the last entry: after two Appends it is
    // 2.
    return entries_.value(position_);
}

QString TSqlHistory::Next()
{
    if (CanNext())
        ++position_;
    return entries_.value(position_);
}

QString LongTimeText(const QTime& time)
{
    const QString sep(global::TimeSeparator);
    return time.toString(QStringLiteral("hh") + sep + QStringLiteral("mm") + sep + QStringLiteral("ss"));
}

QString ElapsedText(const QDateTime& start, const QDateTime& end)
{
    // The duration wraps at 24 hours: a run of 25 hours shows "01:00:00".
    return LongTimeText(QTime(0, 0).addMSecs(static_cast<int>(start.msecsTo(end) % (24 * 3600 * 1000))));
}

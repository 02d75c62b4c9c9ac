#pragma once
// What the SQL console remembers of its runs, and how it writes the time a run took.
//
// Every query or statement run is appended at the end, but the position only moves on by one:
// it counts the runs made since the last move rather than pointing past the last entry. After
// two runs the position is 2 and Previous shows the second text; after moving back to the
// first text and running it again the position is 1 and Next shows the third entry.

#include <QDateTime>
#include <QString>
#include <QStringList>

class TSqlHistory
{
public:
    void Append(const QString& text);
    bool CanPrior() const;
    bool CanNext() const;
    // The text at the new position; the position stays when there is no entry to go to.
    QString Prior();
    QString Next();

    const QStringList& Entries() const { return entries_; }
    int Position() const { return position_; }

private:
    QStringList entries_;
    int position_ = 0;
};

// A moment as a time of day in the long time format ("14:05:09").
QString LongTimeText(const QTime& time);
// The time between two moments written as a time of day: a run of 3 seconds is "00:00:03".
QString ElapsedText(const QDateTime& start, const QDateTime& end);

#pragma once
// The small window of the automatic backup offered when the program closes: the year's
// database is backed up into the data folder's folder of today's weekday, in a ring of ten
// files that keeps that weekday's ten latest backups.

#include <QDate>
#include <QDialog>

class QLabel;
class QProgressBar;
class TDM;

class TfrmAutoSave : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAutoSave(TDM& dm, QWidget* parent = nullptr);

    // False when the weekday's folder cannot be made: that is said, nothing is backed up, and
    // the close that asked for the backup goes no further. Otherwise the backup runs; a failure
    // is said, a success is not (the program ends without waiting for an answer).
    bool AutoBackup(const QDate& today = QDate::currentDate());

    QLabel* lInfos = nullptr;
    QProgressBar* pBar = nullptr;

private:
    TDM& dm_;
};

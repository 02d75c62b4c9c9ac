#pragma once
// The backup and restore window of the year's database, opened by the main window in one of
// its two modes: "Sauvegarde" shows btnSave, "Restaure" btnRestore, at the same spot. Both work
// only on a database of this machine. The embedded engine holds the database file while the
// main connection is open, so the main connection is closed around gbak and reopened once gbak
// has ended; a year still held a moment after is waited for, the bar running, for a bounded
// time. How a backup or restore ended is said (a failure with the end of gbak's log, or the
// reason), except a backup's success when the program is closing. A failed backup never ends
// the program: the year is open again as it was, or, when it could not be opened again, the
// operator is told so and the program runs on without a connection. Restoring is for the
// supervisor and the administrators, and only while no other workstation works on the year's
// database.

#include <QDialog>

#include <chrono>

class QProgressBar;
class QPushButton;
class QStatusBar;
class TDM;

class TfrmSaveRestore : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Save, Restore };

    // Says so at once when gbak cannot be found; the window opens all the same.
    TfrmSaveRestore(TDM& dm, Mode mode, QWidget* parent = nullptr);

    // Whether the end of a backup is told: always, or only a failure (the backup at the close,
    // after which the program ends).
    enum class Tell { Always, FailureOnly };

    // Backs the year's database up into file, with the progress on the bar. True when the
    // backup is complete. The automatic backup uses it on a window that is never shown.
    bool BackupDatabase(const QString& file, Tell tell = Tell::Always);
    // Asks twice, then, when no other connection is attached to the year's database, restores
    // the backup file in the database's place and reopens it; a restore that fails reopens the
    // year as it was. True when restored.
    bool RestoreDatabase(const QString& file);

    QPushButton* btnSave = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* stBar = nullptr;
    QProgressBar* pBar = nullptr;

    // How long a backup waits, once gbak has ended, for a year that another process still holds
    // before it tells the operator that the year could not be opened again.
    std::chrono::milliseconds YearHeldWait = std::chrono::seconds(15);

private:
    void btnSaveClick();
    void btnRestoreClick();
    // The staged progress: the bar from 0 to maximum, shown, then steps of 500 ms.
    void startProgress(int maximum, int steps);
    void step(int pauseMs);
    // Opens the year's database again, the operator still logged in, and reads its establishment
    // record; false when it failed: the opening has said why, or, given failure, has handed the
    // reason back there unshown.
    bool reopenDatabase(QString* failure = nullptr);
    // Waits while the year is held by another process (WaitWhileHeld), for YearHeldWait at most,
    // the bar running without an end meanwhile.
    void waitWhileYearHeld();

    TDM& dm_;
};

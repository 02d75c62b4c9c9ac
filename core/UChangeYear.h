#pragma once
// The change of financial year: a small dialog picks the year with arrows, shows whether its
// file exists in the data folder, and OK moves the main connection to that year's file,
// creating and filling it from the open year when the database is on this machine.

#include "core/AppSettings.h"

#include <QDate>
#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QToolButton;
class TLabel3D;
class TDM;

// Where a year's database lies for this installation, by the start-up's rule: the work
// folder's "Data/" of a networked installation (behind the server's address when it has one),
// else the application's data folder.
DatabaseLocation ExerciseYearLocation(int year);
// Whether that year's file is known to be missing. A file on a server cannot be looked at from
// here: it counts as present, and the connection tells.
bool ExerciseYearMissing(const DatabaseLocation& location);

// Moves the main connection to the year's file (the dialog's OK). A year whose file is missing
// asks first when today is not in January. On a server the file must exist: any failure puts
// the old year back. On this machine (or in a work folder reached without an address) the file
// is created and filled from the open year's file beside it; a creation or copy that fails
// also puts the old year back. ExerciseYear changes only when the new year is open.
void ChangeExerciseYear(TDM& dm, int year, const QDate& today);

// A horizontal pair of arrows holding a position within a range.
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    TUpDown(int minimum, int maximum, QWidget* parent = nullptr);

    int position() const { return position_; }
    // Kept within the range; positionChanged when it moved.
    void setPosition(int position);
    void stepBy(int steps) { setPosition(position_ + steps); }

    QToolButton* btnDown = nullptr;
    QToolButton* btnUp = nullptr;

Q_SIGNALS:
    void positionChanged(int position);

private:
    int minimum_;
    int maximum_;
    int position_;
};

class TfrmChangeYear : public QDialog
{
    Q_OBJECT

public:
    TfrmChangeYear(TDM& dm, QWidget* parent = nullptr);

    TLabel3D* lYear = nullptr;
    TUpDown* UpDown1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* pnlUser = nullptr;
    QLabel* pnlYear = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showYear(int year);
    void btnOkClick();

    TDM& dm_;
};

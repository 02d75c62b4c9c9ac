#pragma once
// The calendar: a month view used either as a date picker that a window shows modally and
// reads back (the date of myCalend), or as the desk calendar of F6, shown without waiting and
// closed only with its close box.

#include <QDialog>

class QCalendarWidget;
class QPushButton;

class TfrmCalendar : public QDialog
{
    Q_OBJECT

public:
    // Opens on today.
    explicit TfrmCalendar(QWidget* parent = nullptr);

    QCalendarWidget* myCalend = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    // OK, Cancel, Esc and a double-click end a modal use only: the desk calendar stays open.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The same day of the month, cut to the month's last day when that day does not exist.
    void moveMonths(int months);
};

// F6: the desk calendar, above the window it is called from, unless one is open already.
void ShowDeskCalendar();

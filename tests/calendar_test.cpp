// The calendar: the month moves, the modal date picker and the single desk calendar of F6.

#include "app/UMain.h"
#include "core/UCalendar.h"
#include "support/Installation.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Only visible calendars count, so a calendar that has been closed but not yet deleted is left out
// of the list.
QList<TfrmCalendar*> openCalendars()
{
    QList<TfrmCalendar*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* calendar = qobject_cast<TfrmCalendar*>(w); calendar && calendar->isVisible())
            found << calendar;
    return found;
}

TEST(Calendar, OpensOnTodayAndMovesByWholeMonthsCutToTheMonthsEnd)
{
    // A calendar built directly, without a main window, shows its default state: today selected
    // and the week starting on Saturday.
    TfrmCalendar calendar;
    EXPECT_EQ(calendar.windowTitle(), "Calendrier");
    EXPECT_EQ(calendar.myCalend->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar.myCalend->firstDayOfWeek(), Qt::Saturday);
    EXPECT_EQ(calendar.btnPrior->toolTip(), "Mois précédent");
    EXPECT_EQ(calendar.btnNext->toolTip(), "Mois suivant");

    // Drawn white on black under an orange title band.
    calendar.myCalend->setSelectedDate(QDate(2026, 3, 17));
    calendar.show();
    // QCalendarWidget draws its days in an inner QTableView, found here by type so its cells can
    // be grabbed and located.
    auto* view = calendar.myCalend->findChild<QTableView*>();
    ASSERT_TRUE(view);
    const QImage days = view->grab().toImage();
    // In March 2026 with Saturday first, the first week row starts on Saturday 28 February, so the
    // next week row starts on Saturday 7 March.
    const QRect cell = view->visualRect(view->model()->index(2, 1)); // Saturday 7 March
    // The sample sits just inside the cell's corner, on the background rather than on the day
    // number.
    EXPECT_EQ(days.pixel(cell.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0));
    // The title band is the calendar widget's navigation bar, reached through the object name Qt
    // gives it.
    auto* band = calendar.myCalend->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_TRUE(band);
    EXPECT_EQ(band->grab().toImage().pixel(band->width() / 4, 1), qRgb(255, 165, 0));

    struct Case
    {
        QDate from;
        bool forward;
        QDate to;
    };
    // 2027 is not a leap year, so 31 January forward cuts to 28 February; 2028 is, so it cuts to
    // 29. Going back from 31 March cuts to 28 February. The last two cases cross the year in each
    // direction and keep the day.
    const Case cases[] = {
        {{2027, 1, 31}, true, {2027, 2, 28}},
        {{2028, 1, 31}, true, {2028, 2, 29}},
        {{2027, 3, 31}, false, {2027, 2, 28}},
        {{2026, 12, 15}, true, {2027, 1, 15}},
        {{2026, 1, 10}, false, {2025, 12, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        calendar.myCalend->setSelectedDate(c.from);
        // The buttons move the selected date, not only the page shown, so both are checked after
        // each click.
        QTest::mouseClick(c.forward ? calendar.btnNext : calendar.btnPrior, Qt::LeftButton);
        EXPECT_EQ(calendar.myCalend->selectedDate(), c.to);
        EXPECT_EQ(calendar.myCalend->monthShown(), c.to.month());
        EXPECT_EQ(calendar.myCalend->yearShown(), c.to.year());
    }
}

// Shows the calendar modally on a date, runs the steps inside its loop, gives the result.
int pick(TfrmCalendar& calendar, QDate date, std::function<void()> steps)
{
    calendar.myCalend->setSelectedDate(date);
    // The zero-delay timer queues the steps, so they run only once exec has started the dialog's
    // event loop. exec blocks until the dialog is accepted or rejected, so the steps must end it.
    QTimer::singleShot(0, std::move(steps));
    return calendar.exec();
}

TEST(Calendar, AsADatePickerOkAndADoubleClickChooseEscAndCancelDoNot)
{
    TfrmCalendar calendar;
    const QDate date(2026, 3, 17);
    // OK accepts and keeps the date the calendar was shown on.
    EXPECT_EQ(pick(calendar, date, [&] { QTest::mouseClick(calendar.btnOk, Qt::LeftButton); }), QDialog::Accepted);
    EXPECT_EQ(calendar.myCalend->selectedDate(), date);

    EXPECT_EQ(pick(calendar, date, [&] { QTest::mouseClick(calendar.btnCancel, Qt::LeftButton); }), QDialog::Rejected);
    // Escape is QDialog's own reject key.
    EXPECT_EQ(pick(calendar, date, [&] { QTest::keyClick(&calendar, Qt::Key_Escape); }), QDialog::Rejected);

    const int doubleClicked = pick(calendar, date, [&] {
        auto* view = calendar.myCalend->findChild<QTableView*>();
        ASSERT_TRUE(view);
        // The current index is the cell of the selected date, so the double-click chooses the same
        // date.
        const QRect cell = view->visualRect(view->currentIndex());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // If the double-click left the dialog open, rejecting it ends the loop, and the result
        // then fails the check instead of blocking the test.
        if (calendar.isVisible())
            calendar.reject();
    });
    EXPECT_EQ(doubleClicked, QDialog::Accepted);
    EXPECT_EQ(calendar.myCalend->selectedDate(), date);
}

// F6 in the window, made active first as the operator's click does.
void pressF6(QWidget& window)
{
    window.show();
    window.activateWindow();
    // qWaitForWindowActive returns false after its timeout, and the ASSERT then returns from this
    // helper without pressing F6.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F6);
}

TEST(Calendar, F6OpensOneDeskCalendarThatOnlyItsCloseBoxCloses)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);

    pressF6(main);
    ASSERT_EQ(openCalendars().size(), 1);
    // The QPointer becomes null when the calendar is deleted, which the wait after close depends
    // on.
    QPointer<TfrmCalendar> calendar = openCalendars().first();
    EXPECT_FALSE(calendar->isModal()) << "the main window is not held";
    EXPECT_EQ(calendar->parentWidget(), &main) << "a window manager keeps it above the main window";

    // A second F6 brings back the same calendar instead of adding another.
    pressF6(main);
    EXPECT_EQ(openCalendars(), QList<TfrmCalendar*>{calendar.data()});

    // On the desk calendar, OK, Cancel and Escape all leave it open.
    QTest::mouseClick(calendar->btnOk, Qt::LeftButton);
    QTest::mouseClick(calendar->btnCancel, Qt::LeftButton);
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_TRUE(calendar->isVisible());

    calendar->close();
    // qWaitFor keeps processing events while it polls, so a deletion deferred to the event loop
    // can take place.
    EXPECT_TRUE(QTest::qWaitFor([&calendar] { return calendar.isNull(); })) << "freed when closed";

    pressF6(main);
    ASSERT_EQ(openCalendars().size(), 1) << "a new one after the close";
    // The second calendar is deleted here, before the main window goes out of scope.
    delete openCalendars().first();
}

// Last of this program: it runs the application's event loop to its end, as the program does.
TEST(Calendar, TheDeskCalendarEndsWithTheWindowItWasCalledFrom)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    main.show();
    // Called up from a modal window, it belongs to that window, which would otherwise hold it.
    {
        QDialog modal(&main);
        // The timer belongs to the modal dialog and fires inside its exec loop, so the desk
        // calendar is called up while that dialog is the active modal window.
        QTimer::singleShot(0, &modal, [&modal] {
            ShowDeskCalendar();
            const QList<TfrmCalendar*> open = openCalendars();
            EXPECT_EQ(open.size(), 1);
            // Testing isEmpty first keeps first() from being called on an empty list when the size
            // check above has already failed.
            EXPECT_TRUE(!open.isEmpty() && open.first()->parentWidget() == &modal);
            modal.reject();
        });
        modal.exec();
    }
    // Leaving the block destroyed the modal dialog, and with it the calendar that was its child.
    EXPECT_TRUE(openCalendars().isEmpty()) << "gone with its window";

    pressF6(main);
    ASSERT_EQ(openCalendars().size(), 1);
    // The close is queued so it runs inside the application loop started below.
    QTimer::singleShot(0, &main, &QWidget::close);
    QTimer failsafe;
    failsafe.setSingleShot(true);
    // If the loop never ends, the failsafe ends it after five seconds with 99, so the test fails
    // instead of hanging.
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    failsafe.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program ends when its main window closes";
}

} // namespace

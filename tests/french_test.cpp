// The interface is French on a system that is not: this program runs under LC_ALL=C.UTF-8.

#include "core/UCalendar.h"
#include "core/global.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Collects the button texts of every QDialogButtonBox in the dialog, dropping the & accelerator
// marks so that "&Ouvrir" compares as "Ouvrir".
QStringList buttonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* button : box->buttons())
            texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

TEST(French, TheCalendarAndQtsDialogsSpeakFrenchOnASystemThatDoesNot)
{
    // The system locale must be C, so any French seen here comes from SetFrenchInterface and not
    // from the system.
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "run under LC_ALL=C.UTF-8";
    SetFrenchInterface();

    TfrmCalendar calendar;
    // 12 December 2026 is a Saturday, as the last check spells out. Row 0 of the calendar's model
    // holds the day names, and its first three columns must start with Saturday.
    calendar.myCalend->setSelectedDate(QDate(2026, 12, 12));
    calendar.show();
    const auto* month = calendar.myCalend->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("décembre"));
    const auto* days = calendar.myCalend->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < 3; ++column)
        header << days->model()->index(0, column).data().toString();
    EXPECT_EQ(header, (QStringList{"sam.", "dim.", "lun."})) << "the week starts on Saturday";

    QFileDialog files(nullptr, QString(), QString(), QStringLiteral("*.DAT"));
    // The non-native dialog is required so that Qt's own widgets, such as lookInLabel, and their
    // translated texts are the ones shown.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.show();
    EXPECT_EQ(buttonTexts(files), (QStringList{"Ouvrir", "Annuler"}));
    const auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Voir dans :"));
    files.close();

    QInputDialog input;
    input.show();
    EXPECT_EQ(buttonTexts(input), (QStringList{"OK", "Annuler"}));
    input.close();

    // The default QLocale is French too, so day and month names in formatted dates come out in
    // French.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 12), QStringLiteral("dddd d MMMM")), QStringLiteral("samedi 12 décembre"));
}

} // namespace

#include "core/UCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const char* hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    b->setAutoDefault(false);
    return b;
}

// White days on black, an orange title band, the neighbouring months' days in silver.
void paintCalendar(QCalendarWidget* calendar)
{
    QPalette palette = calendar->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(192, 192, 192));
    calendar->setPalette(palette);
    QTextCharFormat white;
    white.setForeground(Qt::white);
    calendar->setWeekdayTextFormat(Qt::Saturday, white);
    calendar->setWeekdayTextFormat(Qt::Sunday, white);
    calendar->setHeaderTextFormat(white);
    // The title band paints itself in its highlight colour.
    if (auto* band = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette orange = band->palette();
        orange.setColor(QPalette::Highlight, QColor(255, 165, 0));
        band->setPalette(orange);
    }
}

} // namespace

TfrmCalendar::TfrmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendrier"));

    myCalend = new QCalendarWidget(this);
    myCalend->setObjectName(QStringLiteral("myCalend"));
    myCalend->setFirstDayOfWeek(Qt::Saturday);
    myCalend->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    paintCalendar(myCalend);
    myCalend->setSelectedDate(QDate::currentDate());

    btnPrior = button(this, "btnPrior", QStringLiteral("<<"), "Mois précédent");
    btnNext = button(this, "btnNext", QStringLiteral(">>"), "Mois suivant");
    btnOk = button(this, "btnOk", QStringLiteral("OK"), nullptr);
    btnCancel = button(this, "btnCancel", QStringLiteral("Annuler"), nullptr);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(myCalend);
    column->addLayout(buttons);

    connect(btnPrior, &QPushButton::clicked, this, [this] { moveMonths(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { moveMonths(1); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(myCalend, &QCalendarWidget::activated, this, &QDialog::accept);
}

void TfrmCalendar::moveMonths(int months)
{
    myCalend->setSelectedDate(myCalend->selectedDate().addMonths(months));
}

void TfrmCalendar::done(int result)
{
    if (isModal())
        QDialog::done(result);
}

void TfrmCalendar::closeEvent(QCloseEvent* event)
{
    // The close box of the desk calendar closes it; the dialog's own handling would reject.
    if (isModal())
        QDialog::closeEvent(event);
    else
        event->accept();
}

// The desk calendar belongs to the window it is called up from: the modal window in front, or
// else the main window. It stays above that window, is not held back by it, and goes with it.
void ShowDeskCalendar()
{
    // A closed calendar waiting for its deletion no longer counts.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(),
                    [](QWidget* w) { return w->inherits("TfrmCalendar") && w->isVisible(); }))
        return;
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        const auto main = std::find_if(windows.begin(), windows.end(),
                                       [](QWidget* w) { return qobject_cast<QMainWindow*>(w) && w->isVisible(); });
        owner = main != windows.end() ? *main : QApplication::activeWindow();
    }
    auto* calendar = new TfrmCalendar(owner);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->show();
}

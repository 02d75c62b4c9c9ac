#include "core/UInfos.h"

#include "core/global.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QWindow>

namespace {

constexpr int FormWidth = 400;
// How long a new window may take to be mapped before it is painted all the same.
constexpr int MapWaitMs = 1000;

// A window manager maps a new window a moment after it is shown, and only a mapped window is
// painted: without waiting, a pause that follows at once (a message left up for a second)
// would show an empty frame. Messages are let through until the window is mapped, then it
// is painted.
void paintWhenMapped(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    PumpMessages();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < MapWaitMs) {
        QThread::msleep(5);
        PumpMessages();
    }
    window.repaint();
    PumpMessages();
}

} // namespace

TfrmInfos::TfrmInfos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfos"));
    setWindowTitle(QStringLiteral("Informations"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(12, 16, 32, 32);
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    lInfos = new QLabel(this);
    lInfos->setObjectName(QStringLiteral("lInfos"));
    lInfos->setFont(QFont(QStringLiteral("Verdana"), 9));
    lInfos->setWordWrap(true);
    lInfos->setGeometry(56, 8, FormWidth - 68, 64);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setGeometry(12, 80, FormWidth - 24, 20);
    pBar->setRange(0, 100);
    pBar->setValue(0);
    pBar->setTextVisible(false);

    lEsc = new QLabel(QStringLiteral("Appuyer sur ESC pour annuler"), this);
    lEsc->setObjectName(QStringLiteral("lEsc"));
    lEsc->setGeometry(12, 104, FormWidth - 24, 16);
    lEsc->hide();

    setFixedSize(FormWidth, 150);
}

TfrmInfos::~TfrmInfos()
{
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

std::unique_ptr<TfrmInfos> TfrmInfos::ShowProgress(const QString& message, int maximum)
{
    auto window = std::make_unique<TfrmInfos>();
    window->lInfos->setText(message);
    if (maximum < 0) {
        window->pBar->hide();
    } else {
        window->pBar->setMaximum(maximum);
        window->pBar->setValue(0);
    }
    window->show();
    frmInfos = window.get();
    paintWhenMapped(*window);
    return window;
}

void TfrmInfos::StepIt()
{
    pBar->setValue(pBar->value() + 1);
    PumpMessages();
}

void TfrmInfos::showEvent(QShowEvent* event)
{
    if (!waitCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    setFixedSize(FormWidth, pBar->isHidden() ? 135 : 150);
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    move(area.center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmInfos::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmInfos::closeEvent(QCloseEvent* event)
{
    // Only its creator ends it, by deleting it.
    event->ignore();
}

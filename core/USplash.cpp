/*
 * Builds the frameless splash window shown while the program loads. It holds a raised white title,
 * a version line created empty, a loading notice, and a row of eight TSplashLight controls on a
 * frame. Every widget sits at a fixed position in a 420 by 250 window, and the window is centred
 * on the primary screen. paintEvent draws the grey gradient behind them and a one-pixel border.
 */
#include "core/USplash.h"

#include "controls/Label3D.h"
#include "core/SplashLight.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int FormWidth = 420;
constexpr int FormHeight = 250;
// The side of one square light and the space between two neighbours; the row width and the frame
// below are computed from both.
constexpr int LightSize = 16;
constexpr int LightGap = 8;

// Places a centred plain label at an absolute spot, as every widget here is placed; no layout
// manages this window.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(place);
    return label;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(FormWidth, FormHeight);

    // The title in white letters raised over the grey.
    lPelmora = new TLabel3D(QStringLiteral("Pelmora"), this);
    lPelmora->setObjectName(QStringLiteral("lPelmora"));
    lPelmora->SetAutoSize(false);
    lPelmora->setFont(QFont(QStringLiteral("Arial"), 36, QFont::Bold));
    lPelmora->SetFontColor(Qt::white);
    lPelmora->SetTextStyle(TLabel3D::tsRaised);
    lPelmora->SetTransparent(true);
    lPelmora->SetAlignment(TLabel3D::taCenter);
    lPelmora->SetLayout(TLabel3D::tlCenter);
    lPelmora->setGeometry(0, 30, FormWidth, 70);

    lVersion = makeLabel(this, "lVersion", QString(), QFont(QStringLiteral("Arial"), 10), QRect(0, 110, FormWidth, 20));
    lChargement = makeLabel(this, "lChargement", QStringLiteral("Chargement en cours..."),
                            QFont(QStringLiteral("Arial"), 9), QRect(0, 160, FormWidth, 20));

    // Eight lights with seven gaps between them: 8*16 + 7*8 = 184 pixels. The frame adds 8 pixels
    // of margin on each side, so it is 200 wide and starts at (420-184-16)/2 = 110.
    const int rowWidth = 8 * LightSize + 7 * LightGap;
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setGeometry((FormWidth - rowWidth - 16) / 2, 190, rowWidth + 16, LightSize + 12);
    for (int i = 0; i < 8; ++i) {
        Grad[i] = new TSplashLight(pnlMain);
        Grad[i]->setObjectName(QStringLiteral("Grad_%1").arg(i + 1));
        Grad[i]->setGeometry(8 + i * (LightSize + LightGap), 6, LightSize, LightSize);
    }

    const QRect area = QGuiApplication::primaryScreen()->geometry();
    // Moves the window so that its centre lands on the centre of the primary screen's whole
    // geometry.
    move(area.center() - rect().center());
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    // Grey in the middle fading to the button face at the top and the bottom.
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    const QColor face = palette().color(QPalette::Button);
    gradient.setColorAt(0, face);
    gradient.setColorAt(0.5, QColor(128, 128, 128));
    gradient.setColorAt(1, face);
    p.fillRect(rect(), gradient);
    p.setPen(QColor(96, 96, 96));
    // The rectangle is shrunk by one pixel at the right and bottom because drawRect with a
    // one-pixel pen covers one pixel more than the rectangle's width and height.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

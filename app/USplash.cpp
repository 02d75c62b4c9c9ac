/*
 * Builds the start-up window: a fixed 420 by 250 frameless splash window, filled by a reflected
 * grey gradient, with a raised white title, a version line, a loading line and a framed row of
 * eight square lights that all start black. The constructor fills in no version text and changes
 * no light; it ends by centring the window on the primary screen.
 */
#include "app/USplash.h"

#include "controls/Gradient.h"
#include "controls/Label3D.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int FormWidth = 420;
constexpr int FormHeight = 250;
constexpr int LightSize = 16;
// Lights are 16 px squares with 8 px between them, so the row is 8 × 16 + 7 × 8 = 184 px wide.
constexpr int LightGap = 8;

// A centred label at a fixed place; the parent owns it, so it goes when the window does.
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

    // Grey in the middle fading to the button face at the top and the bottom, beneath the rest.
    auto* background = new TGradient(this);
    background->setObjectName(QStringLiteral("Grad_Back"));
    background->SetStyle(gsReflectedH);
    background->SetColorBegin(QColor(128, 128, 128));
    background->SetColorEnd(palette().color(QPalette::Button));
    background->SetAlign(alClient);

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

    // The version line starts empty; this constructor never sets its text.
    lVersion = makeLabel(this, "lVersion", QString(), QFont(QStringLiteral("Arial"), 10), QRect(0, 110, FormWidth, 20));
    lChargement = makeLabel(this, "lChargement", QStringLiteral("Chargement en cours..."),
                            QFont(QStringLiteral("Arial"), 9), QRect(0, 160, FormWidth, 20));

    const int rowWidth = 8 * LightSize + 7 * LightGap;
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    // The frame adds 8 px on each side: 184 + 16 = 200 wide, at x = (420 − 184 − 16) / 2 = 110,
    // and 16 + 12 = 28 high.
    pnlMain->setGeometry((FormWidth - rowWidth - 16) / 2, 190, rowWidth + 16, LightSize + 12);
    for (int i = 0; i < 8; ++i) {
        Grad[i] = new TGradient(pnlMain);
        Grad[i]->SetColorBegin(Qt::black);
        Grad[i]->SetColorEnd(Qt::black);
        Grad[i]->setObjectName(QStringLiteral("Grad_%1").arg(i + 1));
        // Light i sits at x = 8 + i × 24 in the frame: Grad[0] at 8 and Grad[7] at 176, ending at
        // 192 and leaving the same 8 px margin.
        Grad[i]->setGeometry(8 + i * (LightSize + LightGap), 6, LightSize, LightSize);
    }

    // This uses the whole screen's geometry, not its available area, so a taskbar does not shift
    // the window.
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    move(area.center() - rect().center());
}

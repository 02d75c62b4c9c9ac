#include "core/USplash.h"

#include "core/SplashLight.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int FormWidth = 420;
constexpr int FormHeight = 250;
constexpr int LightSize = 16;
constexpr int LightGap = 8;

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

    QFont title(QStringLiteral("Arial"), 36, QFont::Bold);
    lPelmora = makeLabel(this, "lPelmora", QStringLiteral("Pelmora"), title, QRect(0, 30, FormWidth, 70));
    lPelmora->setStyleSheet(QStringLiteral("color: white"));
    // Raised: a dark edge below and to the right of the letters.
    auto* raised = new QGraphicsDropShadowEffect(lPelmora);
    raised->setOffset(2, 2);
    raised->setBlurRadius(0);
    raised->setColor(QColor(64, 64, 64));
    lPelmora->setGraphicsEffect(raised);

    lVersion = makeLabel(this, "lVersion", QString(), QFont(QStringLiteral("Arial"), 10), QRect(0, 110, FormWidth, 20));
    lChargement = makeLabel(this, "lChargement", QStringLiteral("Chargement en cours..."),
                            QFont(QStringLiteral("Arial"), 9), QRect(0, 160, FormWidth, 20));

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
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

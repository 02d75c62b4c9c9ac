// The three-dimensional label and its shared services: colour arithmetic, frames, the shared
// blink timer's life, the property rules, and captions rendered to images and looked at.

#include "controls/Label3D.h"
#include "controls/Label3DCommon.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

std::string rgb(const QColor& c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// The smallest rectangle holding every pixel of the colour (null when there is none).
QRect inkOf(const QImage& image, const QColor& color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A label on a white background, drawn in exact colours (no smoothing of the letters): black
// text, a red highlight layer and a blue shadow layer.
std::unique_ptr<TLabel3D> makeLabel(const QString& caption, int pixelSize = 30)
{
    auto label = std::make_unique<TLabel3D>(caption);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    label->SetFontColor(Black);
    label->SetColor(White);
    label->SetHighlightColor(Red);
    label->SetShadowColor(Blue);
    return label;
}

QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(White);
    w.render(&image);
    return image;
}

TEST(Label3DColours, HslConversionsBothWays)
{
    struct Case
    {
        QColor colour;
        Hsl240 hsl;
        QColor back;
    };
    const Case cases[] = {
        {Red, {0, 240, 120}, Red},
        {White, {0, 0, 240}, White},
        {Black, {0, 0, 0}, Black},
        // A hue is divided by 239 on the way back: blue and green come back slightly off.
        {Blue, {160, 240, 120}, QColor(4, 0, 255)},
        {QColor(0, 255, 0), {80, 240, 120}, QColor(0, 255, 2)},
        {QColor(192, 192, 192), {0, 0, 181}, QColor(192, 192, 192)},
    };
    for (const Case& c : cases) {
        const Hsl240 hsl = ColorToHsl240(c.colour);
        EXPECT_EQ(hsl.h, c.hsl.h) << rgb(c.colour);
        EXPECT_EQ(hsl.s, c.hsl.s) << rgb(c.colour);
        EXPECT_EQ(hsl.l, c.hsl.l) << rgb(c.colour);
        EXPECT_EQ(rgb(Hsl240ToColor(hsl.h, hsl.s, hsl.l)), rgb(c.back)) << rgb(c.colour);
    }
    // A hue of 239 or more comes round to red.
    EXPECT_EQ(rgb(Hsl240ToColor(239, 240, 120)), rgb(Red));
}

TEST(Label3DColours, LightenDarkenAndAdjust)
{
    const QColor grey(192, 192, 192);
    EXPECT_EQ(rgb(LightenColor(grey, 100)), rgb(White));
    EXPECT_EQ(rgb(DarkenColor(grey, 50)), rgb(QColor(139, 139, 139)));
    EXPECT_EQ(rgb(DarkenColor(grey, 250)), rgb(Black));
    EXPECT_EQ(rgb(AdjustColorLightness(grey, -50)), rgb(QColor(139, 139, 139)));
    EXPECT_EQ(rgb(AdjustColorLightness(grey, 100)), rgb(White));
    // Amount 0 gives the colour itself, not its round trip through the hue scale.
    for (const QColor& c : {grey, Blue, SysColor::BtnShadow(), SysColor::Highlight()})
        EXPECT_EQ(AdjustColorLightness(c, 0), c);
}

TEST(Label3DFrames, RingsFramesAndTheRectangleLeftInside)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(White);
    QPainter p(&image);
    TLabelBorder b;
    b.outer = TFrameStyleEx::fsPopup;
    b.bevelWidth = 2;
    b.highlight = Red;
    b.shadow = Blue;
    b.width = 1;
    b.color = QColor(0, 255, 0);
    b.inner = TFrameStyleEx::fsFlat;
    b.flatColor = QColor(100, 100, 100);
    b.flatColorAdjustment = 0;
    const QRect inside = DrawLabelBorder(p, QRect(0, 0, 20, 20), b, White, White, true);
    p.end();

    EXPECT_EQ(inside, QRect(4, 4, 12, 12));
    struct Pixel
    {
        int x, y;
        QColor colour;
    };
    const Pixel pixels[] = {
        {0, 5, Red}, {5, 0, Red}, {1, 5, Red}, {19, 5, Blue}, {5, 18, Blue}, // popup rings
        {2, 5, QColor(0, 255, 0)}, {17, 5, QColor(0, 255, 0)},               // border ring
        {3, 5, QColor(100, 100, 100)}, {5, 16, QColor(100, 100, 100)},       // flat inner frame
        {4, 4, White},
    };
    for (const Pixel& px : pixels)
        EXPECT_EQ(rgb(image.pixelColor(px.x, px.y)), rgb(px.colour)) << px.x << "," << px.y;

    // Only the selected sides are drawn and given up; rounded frames cut their corners.
    image.fill(White);
    p.begin(&image);
    EXPECT_EQ(DrawFrameSides(p, QRect(0, 0, 20, 20), sdLeft | sdBottom, Red, Blue), QRect(1, 0, 19, 19));
    EXPECT_EQ(DrawRoundedFrame(p, QRect(0, 0, 20, 20).adjusted(0, 0, 0, -1), AllSides, Black), QRect(2, 2, 16, 15));
    p.end();
    EXPECT_EQ(rgb(image.pixelColor(0, 19)), rgb(Blue));
    EXPECT_EQ(rgb(image.pixelColor(19, 10)), rgb(Black));
    EXPECT_EQ(rgb(image.pixelColor(10, 0)), rgb(Black));
    EXPECT_EQ(rgb(image.pixelColor(1, 1)), rgb(Black));
    EXPECT_EQ(rgb(image.pixelColor(19, 0)), rgb(White));
}

TEST(Label3DBlinkTimer, LivesFromTheFirstLabelToTheLast)
{
    ASSERT_EQ(TBlinkingControlsList::Instance(), nullptr);
    {
        TLabel3D first;
        TBlinkingControlsList* shared = TBlinkingControlsList::Instance();
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(shared->Timer().isActive());
        EXPECT_EQ(shared->Timer().interval(), 500);
        {
            TLabel3D second;
            EXPECT_EQ(TBlinkingControlsList::Instance(), shared);
            second.SetBlinkIntervalOn(800);
            EXPECT_EQ(first.BlinkIntervalOn(), 800);
        }
        EXPECT_EQ(TBlinkingControlsList::Instance(), shared);
    }
    EXPECT_EQ(TBlinkingControlsList::Instance(), nullptr);

    TLabel3D again;
    EXPECT_EQ(again.BlinkIntervalOn(), 500);
    EXPECT_EQ(again.BlinkIntervalOff(), 500);
}

TEST(Label3DBlinkTimer, BlinkingLabelsTurnOnTheSameTick)
{
    auto one = makeLabel(QStringLiteral("A"));
    auto two = makeLabel(QStringLiteral("B"));
    auto still = makeLabel(QStringLiteral("C"));
    for (TLabel3D* l : {one.get(), two.get(), still.get()})
        l->SetBlinkColor(Red);
    one->SetBlinkIntervalOn(800);
    two->SetBlinkIntervalOff(600);
    one->SetBlinking(true);
    two->SetBlinking(true);
    EXPECT_EQ(one->CurrentColor(), Black) << "switching on waits for the tick";

    TBlinkingControlsList& shared = *TBlinkingControlsList::Instance();
    shared.OnBlinkTick(); // the first tick starts the normal phase
    EXPECT_FALSE(shared.BlinkPhase());
    EXPECT_EQ(shared.Timer().interval(), 600);
    EXPECT_EQ(one->CurrentColor(), Black);

    shared.OnBlinkTick();
    EXPECT_TRUE(shared.BlinkPhase());
    EXPECT_EQ(shared.Timer().interval(), 800);
    EXPECT_EQ(one->CurrentColor(), Red);
    EXPECT_EQ(two->CurrentColor(), Red);
    EXPECT_EQ(still->CurrentColor(), Black);
    EXPECT_EQ(inkOf(render(*one), Red).isNull(), false);

    two->SetBlinking(false);
    EXPECT_EQ(two->CurrentColor(), Black);
    EXPECT_TRUE(inkOf(render(*two), Red).isNull());
}

TEST(Label3DBlinkTimer, TheTimerDrivesTheBlinking)
{
    auto label = makeLabel(QStringLiteral("A"));
    label->SetBlinkColor(Red);
    label->SetBlinkIntervalOff(10);
    label->SetBlinkIntervalOn(10);
    label->SetBlinking(true);
    // The first tick comes after the 500 ms the timer starts with.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->CurrentColor() == Red; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->CurrentColor() == Black; }, 1000));
}

TEST(Label3DProperties, AngleAndRotationRules)
{
    TLabel3D label(QStringLiteral("Pelmora"));
    struct Case
    {
        int written;
        int stored;
    };
    for (const Case c : {Case{-90, 270}, Case{450, 90}, Case{360, 0}, Case{-450, 270}, Case{45, 45}}) {
        label.SetAngle(c.written);
        EXPECT_EQ(label.Angle(), c.stored) << c.written;
    }

    TLabel3D flat(QStringLiteral("Pelmora"));
    flat.SetAngle(90);
    EXPECT_EQ(flat.Rotation(), TLabel3D::roFlat);
    flat.SetRotation(TLabel3D::roFlat);
    EXPECT_EQ(flat.Angle(), 90);
    flat.SetRotation(TLabel3D::roNone);
    EXPECT_EQ(flat.Angle(), 0);

    flat.SetRotation(TLabel3D::roCurve);
    flat.SetAngle(30);
    flat.SetCenterPoint(TLabel3D::cpLowerLeft);
    EXPECT_EQ(flat.Rotation(), TLabel3D::roCurve);
    flat.SetRotation(TLabel3D::roFlat);
    EXPECT_EQ(flat.Angle(), 0);
    EXPECT_EQ(flat.CenterPoint(), TLabel3D::cpCenter);

    // A stored form: Angle first, then Rotation.
    TLabel3D loaded;
    loaded.BeginLoad();
    loaded.SetAngle(90);
    loaded.SetRotation(TLabel3D::roFlat);
    loaded.Loaded();
    EXPECT_EQ(loaded.Angle(), 90);
    EXPECT_EQ(loaded.Rotation(), TLabel3D::roFlat);

    TLabel3D condensed(QStringLiteral("C:/un/long/chemin/fichier.txt"));
    condensed.SetCondenseCaption(TLabel3D::ccWithinPath);
    EXPECT_FALSE(condensed.AutoSize());
}

// Fonts that cannot be turned: a Type 1 font is not an outline font of the kind that turns.
TEST(Label3DProperties, TurnedTextNeedsAnOutlineFont)
{
    const QFont type1(QStringLiteral("Nimbus Sans"));
    if (IsTrueTypeFont(type1))
        GTEST_SKIP() << "no Type 1 font by that name on this machine";
    EXPECT_TRUE(IsTrueTypeFont(QFont(QStringLiteral("Arial"))));

    TLabel3D turned(QStringLiteral("Pelmora"));
    turned.setFont(QFont(QStringLiteral("Arial")));
    turned.SetAngle(45);
    turned.setFont(type1);
    EXPECT_EQ(turned.Angle(), 0);

    TLabel3D plain(QStringLiteral("Pelmora"));
    plain.setFont(type1);
    plain.SetAngle(45);
    EXPECT_EQ(plain.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(plain.Angle(), 45);

    // While a form is read the font stays; Loaded then switches it.
    TLabel3D loaded(QStringLiteral("Pelmora"));
    loaded.setFont(type1);
    loaded.BeginLoad();
    loaded.SetAngle(90);
    EXPECT_EQ(loaded.font().family(), type1.family());
    loaded.Loaded();
    EXPECT_EQ(loaded.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(loaded.Angle(), 90);
}

TEST(Label3DProperties, FontColourFollowsTheFontAndFlyBy)
{
    auto label = makeLabel(QStringLiteral("Survol"));
    label->SetFontColor(Blue);
    EXPECT_EQ(label->CurrentColor(), Blue);

    label->SetFlyByColor(Red);
    label->SetFlyByEnabled(true);
    int entered = 0;
    QObject::connect(label.get(), &TLabel3D::MouseEnter, [&] { ++entered; });
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(label.get(), &enter);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(label->CurrentColor(), Red);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label.get(), &leave);
    EXPECT_EQ(label->FontColor(), Blue);

    // Switching fly-by off under the mouse takes the fly-by colour back; later, nothing is
    // put back over a colour set since.
    QApplication::sendEvent(label.get(), &enter);
    label->SetFlyByEnabled(false);
    EXPECT_EQ(label->FontColor(), Blue);
    label->SetFlyByEnabled(true);
    label->SetFontColor(Black);
    label->SetFlyByEnabled(false);
    EXPECT_EQ(label->FontColor(), Black);
}

// Where the layers of each style fall around the black caption.
TEST(Label3DDrawing, StyleLayersAroundTheCaption)
{
    struct Case
    {
        TLabel3D::TTextStyle style;
        bool light;
        QColor below;    // the layer one pixel right and down, or invalid
        QColor above;    // the layer one pixel left and up, or invalid
        QColor notDrawn; // a colour that must not show, or invalid
    };
    const Case cases[] = {
        {TLabel3D::tsRecessed, true, Red, QColor(), Blue},
        {TLabel3D::tsRecessed, false, Red, Blue, QColor()},
        {TLabel3D::tsRaised, true, QColor(), Red, Blue},
        {TLabel3D::tsRaised, false, Blue, Red, QColor()},
        {TLabel3D::tsNormal, false, QColor(), QColor(), Red},
    };
    for (const Case& c : cases) {
        auto label = makeLabel(QStringLiteral("Hello"));
        label->move(0, 0);
        label->resize(label->width() + 4, label->height() + 4);
        label->SetAutoSize(false);
        label->SetTextMargin(2);
        label->SetTextStyle(c.style);
        label->SetLightTextStyle(c.light);
        const QImage image = render(*label);
        const QRect text = inkOf(image, Black);
        ASSERT_FALSE(text.isNull());
        if (c.below.isValid()) {
            const QRect below = inkOf(image, c.below);
            EXPECT_EQ(below.right(), text.right() + 1) << c.style;
            EXPECT_EQ(below.bottom(), text.bottom() + 1) << c.style;
        }
        if (c.above.isValid()) {
            const QRect above = inkOf(image, c.above);
            EXPECT_EQ(above.left(), text.left() - 1) << c.style;
            EXPECT_EQ(above.top(), text.top() - 1) << c.style;
        }
        if (c.notDrawn.isValid()) {
            EXPECT_TRUE(inkOf(image, c.notDrawn).isNull()) << c.style << " " << c.light;
        }
    }

    // A disabled label draws no style layers: a highlight copy under a caption in the shadow colour.
    auto disabled = makeLabel(QStringLiteral("Hello"));
    disabled->SetTextStyle(TLabel3D::tsRaised);
    disabled->SetColor(QColor(0, 128, 0));
    disabled->setEnabled(false);
    const QImage image = render(*disabled);
    EXPECT_TRUE(inkOf(image, Black).isNull());
    EXPECT_EQ(inkOf(image, SysColor::BtnShadow()).translated(1, 1).bottomRight(),
              inkOf(image, SysColor::BtnHighlight()).bottomRight());
}

// A shadow stays inside the text area: a right-aligned caption moves left and a caption laid
// at the bottom moves up by the shadow's depth.
TEST(Label3DDrawing, ShadowStaysInsideTheTextArea)
{
    struct Case
    {
        TLabel3D::TAlignment alignment;
        TLabel3D::TTextLayout layout;
    };
    for (const Case c : {Case{TLabel3D::taRightJustify, TLabel3D::tlTop}, Case{TLabel3D::taLeftJustify, TLabel3D::tlBottom},
                         Case{TLabel3D::taCenter, TLabel3D::tlCenter}}) {
        auto label = makeLabel(QStringLiteral("HH"));
        label->SetAutoSize(false);
        label->resize(200, 60);
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        label->SetTextStyle(TLabel3D::tsShadow);
        label->SetShadowDepth(3);
        const QImage image = render(*label);
        const QRect shadow = inkOf(image, Blue);
        const QRect text = inkOf(image, Black);
        EXPECT_EQ(text.translated(3, 3).bottomRight(), shadow.bottomRight()) << c.alignment;
        if (c.alignment == TLabel3D::taRightJustify) {
            EXPECT_GE(shadow.right(), 197) << "the advance of \"H\" ends a pixel or two after its ink";
            EXPECT_LE(shadow.right(), 199);
        }
        if (c.layout == TLabel3D::tlBottom) { // the line's descent lies below the ink of "H"
            EXPECT_NEAR(shadow.bottom(), 59 - QFontMetrics(label->font()).descent(), 1);
        }
        if (c.layout == TLabel3D::tlCenter) {
            EXPECT_NEAR(text.center().y(), 30, 4);
        }
    }
}

TEST(Label3DDrawing, CondensedCaptions)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QString path = QStringLiteral("C:/un/long/chemin/fichier.txt");
    const int tailWidth = fm.horizontalAdvance(QStringLiteral(".../fichier.txt"));
    struct Case
    {
        QString text;
        int width;
        QString starts;
        QString ends;
    };
    const Case cases[] = {
        {path, fm.horizontalAdvance(path), path, path},
        {path, tailWidth + fm.horizontalAdvance(QStringLiteral("C:/u")), QStringLiteral("C:/u"),
         QStringLiteral(".../fichier.txt")},
        {path, tailWidth, QStringLiteral(".../fichier.txt"), QStringLiteral(".../fichier.txt")},
        {path, tailWidth - 10, QStringLiteral("..."), QString()},
        {QStringLiteral("Etablissement de reeducation"), 60, QString(), QString()},
    };
    for (const Case& c : cases) {
        const QString shown = PathEllipsis(fm, c.text, c.width);
        EXPECT_LE(fm.horizontalAdvance(shown), c.width) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.starts)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.ends)) << shown.toStdString();
        EXPECT_NE(shown.size(), 0);
    }

    // The label shortens what it draws, not its caption.
    auto label = makeLabel(path, 12);
    label->SetCondenseCaption(TLabel3D::ccAtEnd);
    label->resize(80, label->height());
    EXPECT_EQ(label->text(), path);
    EXPECT_LE(inkOf(render(*label), Black).right(), 79);
}

TEST(Label3DDrawing, AutoSizeGrowsForShadowFramesAndTurnedText)
{
    auto label = makeLabel(QStringLiteral("Pelmora 2026"));
    const QSize flat = label->size();
    EXPECT_EQ(flat, QFontMetrics(label->font()).size(Qt::TextShowMnemonic, QStringLiteral("Pelmora 2026")));

    label->SetTextStyle(TLabel3D::tsShadow);
    EXPECT_EQ(label->size(), flat + QSize(2, 2));
    label->SetTextStyle(TLabel3D::tsNormal);
    label->SetBorderOuter(TFrameStyleEx::fsGroove);
    label->SetBorderWidth(1);
    EXPECT_EQ(label->size(), flat + QSize(6, 6));
    label->SetBorderOuter(TFrameStyleEx::fsNone);
    label->SetBorderWidth(0);

    label->SetAngle(90);
    EXPECT_EQ(label->size(), flat.transposed());
    label->SetAngle(180);
    EXPECT_EQ(label->size(), flat);

    // A right-aligned label keeps its right edge.
    auto right = makeLabel(QStringLiteral("Pelmora"));
    right->SetAlignment(TLabel3D::taRightJustify);
    right->move(300, 10);
    const int edge = right->geometry().right();
    right->setText(QStringLiteral("Pelmora - 1.0.0.1"));
    EXPECT_EQ(right->geometry().right(), edge);
}

// Turned captions: where a caption starts and which way it runs, from the ink of a short and
// a long caption with the same first letter.
TEST(Label3DDrawing, TurnedTextStartsAndRuns)
{
    struct Case
    {
        int angle;
        bool startsAtBottom; // else at the top
    };
    for (const Case c : {Case{90, true}, Case{270, false}}) {
        QRect ink[2];
        const QString captions[2] = {QStringLiteral("M"), QStringLiteral("MMMMM")};
        for (int i = 0; i < 2; ++i) {
            auto label = makeLabel(captions[i]);
            label->SetAutoSize(false);
            label->resize(60, 300);
            label->SetAngle(c.angle);
            ink[i] = inkOf(render(*label), Black);
            ASSERT_FALSE(ink[i].isNull()) << c.angle;
            EXPECT_LT(ink[i].left(), 30) << c.angle; // around the middle of the label
            EXPECT_GT(ink[i].right(), 30) << c.angle;
        }
        if (c.startsAtBottom) {
            EXPECT_GE(ink[0].bottom(), 296);
            EXPECT_EQ(ink[1].bottom(), ink[0].bottom());
            EXPECT_LT(ink[1].top(), ink[0].top() - 60);
        } else {
            EXPECT_LE(ink[0].top(), 3);
            EXPECT_EQ(ink[1].top(), ink[0].top());
            EXPECT_GT(ink[1].bottom(), ink[0].bottom() + 60);
        }
    }
}

TEST(Label3DDrawing, CurvedTextOnTheCircle)
{
    // Centre point in the middle of a 200 x 200 label: a letter at the top of a circle of
    // radius 100 less the height of "Yy" at angle 0, on its left at 90.
    struct Case
    {
        int angle;
    };
    for (const Case c : {Case{0}, Case{90}}) {
        auto label = makeLabel(QStringLiteral("H"), 20);
        const int h = QFontMetrics(label->font()).ascent() + QFontMetrics(label->font()).descent();
        label->SetAutoSize(false);
        label->resize(200, 200);
        label->SetRotation(TLabel3D::roCurve);
        label->SetAngle(c.angle);
        const QRect ink = inkOf(render(*label), Black);
        ASSERT_FALSE(ink.isNull());
        if (c.angle == 0) {
            EXPECT_NEAR(ink.center().x(), 100, 1);
            EXPECT_EQ(ink.bottom(), h - 1); // the baseline is at y = h
        } else {
            EXPECT_NEAR(ink.center().y(), 100, 1);
            EXPECT_EQ(ink.right(), h - 1);
        }
    }

    // The letters run clockwise from the top: the second one to the right of and below the first.
    auto two = makeLabel(QStringLiteral("H."), 20);
    two->SetAutoSize(false);
    two->resize(200, 200);
    two->SetRotation(TLabel3D::roCurve);
    const QRect ink = inkOf(render(*two), Black);
    EXPECT_GT(ink.right(), 110);
}

} // namespace

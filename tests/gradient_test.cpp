// The gradient control: its colour table, the pattern of each style, and real controls drawn
// into images, stretched over sizes other than the pattern's.

#include "app/USplash.h"
#include "controls/Gradient.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);

// grab renders the control as it would paint, so the image has the control's own size and pixels
// are addressed in its coordinates.
QImage Draw(TGradient& g)
{
    return g.grab().toImage();
}

// Whole-pixel stretching picks a pattern pixel a few entries away from the exact point.
::testing::AssertionResult Near(const QColor& seen, const QColor& expected, int tolerance = 6)
{
    // Each channel may differ by up to the tolerance; alpha is not compared.
    if (std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
        && std::abs(seen.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen " << seen.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

int Grey(const TGradientColor& c)
{
    // This is an EXPECT, not an ASSERT, so a non-grey entry is reported and the red channel is
    // still returned for the comparison that follows.
    EXPECT_TRUE(c.r == c.g && c.g == c.b);
    return c.r;
}

TEST(GradientColors, ShiftMovesOneEndTowardTheOther)
{
    struct Case
    {
        int shift;
        int first;
        int last;
    };
    // A positive shift lifts the first entry toward the second colour, and a negative one lowers
    // the last entry toward the first. A shift of 50 puts entry 0 at 128, -50 puts entry 255 at
    // 127, and 120 or -120 act as 100 or -100.
    const Case cases[] = {
        {0, 0, 255}, {50, 128, 255}, {-50, 0, 127}, {100, 255, 255}, {-100, 0, 0}, {120, 255, 255}, {-120, 0, 0},
    };
    for (const Case& c : cases) {
        const TGradientColors t = MakeGradientColors(Black, White, c.shift, 0);
        EXPECT_EQ(Grey(t[0]), c.first) << c.shift;
        EXPECT_EQ(Grey(t[255]), c.last) << c.shift;
    }
    // The entries climb evenly between the two ends, cut toward zero.
    const TGradientColors half = MakeGradientColors(Black, White, 50, 0);
    // With ends 128 and 255, entry 128 is 128 + 128 * 127 / 255 = 128 + 63 = 191, the 63.75 cut to
    // 63.
    EXPECT_EQ(Grey(half[128]), 128 + 128 * 127 / 255);
    // Each channel on its own, in the order blue, green, red of a pattern pixel.
    const TGradientColors red = MakeGradientColors(Red, QColor(0, 0, 200), 0, 0);
    // Red, (255, 0, 0), is stored as {0, 0, 255}, and the end colour (0, 0, 200) as {200, 0, 0}.
    EXPECT_EQ(red[0], (TGradientColor{0, 0, 255}));
    EXPECT_EQ(red[255], (TGradientColor{200, 0, 0}));
}

TEST(GradientColors, RotationMovesTheFarEndRoundTheTable)
{
    // Uneven ends, so that the order of the integer divisions shows.
    const QColor c1(10, 40, 200);
    const QColor c2(20, 250, 3);
    const TGradientColors plain = MakeGradientColors(c1, c2, 0, 0);
    EXPECT_EQ(plain[0].toColor(), c1);
    EXPECT_EQ(plain[255].toColor(), c2);

    const TGradientColors full = MakeGradientColors(c1, c2, 0, 100);
    const TGradientColors back = MakeGradientColors(c1, c2, 0, -100);
    for (int i = 0; i < 256; ++i) {
        // A rotation of 100 mirrors the plain table entry for entry.
        EXPECT_EQ(full[i], plain[255 - i]) << i;
        // At -100, entry i runs from c2 at 0 to c1 at 255, multiplying before dividing. Green at
        // entry 128 is 250 - 128 * 210 / 255 = 250 - 105 = 145, the 105.4 cut to 105.
        const auto expected = [i](int from, int to) { return to - i * (to - from) / 255; };
        EXPECT_EQ(back[i].toColor(), QColor(expected(10, 20), expected(40, 250), expected(200, 3))) << i;
    }

    // 50: climbs to c2 at 255 - 128 and falls back to c1 at the end; -50: falls to c1 at 128
    // and climbs back to c2.
    const TGradientColors up = MakeGradientColors(Black, White, 0, 50);
    EXPECT_EQ(Grey(up[0]), 0);
    EXPECT_EQ(Grey(up[127]), 255);
    EXPECT_EQ(Grey(up[255]), 0);
    // Only entry 127 reaches white and the one before it is still below, so the turn is a single
    // entry.
    EXPECT_LT(Grey(up[126]), 255);
    const TGradientColors down = MakeGradientColors(Black, White, 0, -50);
    EXPECT_EQ(Grey(down[0]), 255);
    EXPECT_EQ(Grey(down[128]), 0);
    EXPECT_EQ(Grey(down[255]), 255);
    EXPECT_GT(Grey(down[129]), 0);
    // Beyond the bounds the table is the bound's.
    EXPECT_EQ(MakeGradientColors(c1, c2, 0, 150), full);
}

// A table whose entry i reads back as i in the red channel.
TGradientColors IndexTable()
{
    TGradientColors t;
    // The initializer lists blue, green, red, so i lands in the red channel and pixelColor reads
    // it back as QColor(i, 0, 0).
    for (int i = 0; i < 256; ++i)
        t[i] = {0, 0, static_cast<std::uint8_t>(i)};
    return t;
}

TEST(GradientPattern, SizeAndTableEntryOfEachStyle)
{
    struct Point
    {
        int x;
        int y;
        int index;
    };
    struct Case
    {
        TGradientStyle style;
        int width;
        int height;
        std::vector<Point> points;
    };
    // Each case gives the pattern size and some pixels with the table entry they hold. Near its
    // centre, a radial pattern holds the distance in pixels, cut toward zero: in gsRadialL, (3,
    // 185) lies 3 and 5 pixels off (0, 180), 5.83 away, and holds 5. Its far corners hold 255.
    // Linear styles hold the coordinate itself. Reflected ones count down to 0 at the middle and
    // back up, so (0, 300) in gsReflectedH holds 300 - 256 = 44. gsDiagonalLF holds x + y, so 10 +
    // 20 = 30.
    const Case cases[] = {
        {gsRadialC, 362, 362, {{180, 180, 0}, {181, 180, 0}, {180, 181, 1}, {0, 0, 255}, {361, 361, 255}, {0, 180, 180}}},
        {gsRadialT, 362, 181, {{180, 0, 0}, {181, 0, 0}, {0, 180, 255}, {180, 100, 100}}},
        {gsRadialB, 362, 181, {{180, 180, 0}, {361, 0, 255}, {181, 80, 100}}},
        {gsRadialL, 181, 362, {{0, 180, 0}, {0, 181, 0}, {180, 0, 255}, {3, 185, 5}}},
        {gsRadialR, 181, 362, {{180, 180, 0}, {0, 361, 255}, {177, 185, 5}}},
        {gsRadialTL, 181, 181, {{0, 0, 0}, {180, 180, 255}, {3, 4, 5}}},
        {gsRadialTR, 181, 181, {{180, 0, 0}, {0, 180, 255}}},
        {gsRadialBL, 181, 181, {{0, 180, 0}, {180, 0, 255}}},
        {gsRadialBR, 181, 181, {{180, 180, 0}, {0, 0, 255}, {177, 176, 5}}},
        {gsLinearH, 256, 1, {{0, 0, 0}, {100, 0, 100}, {255, 0, 255}}},
        {gsLinearV, 1, 256, {{0, 0, 0}, {0, 100, 100}, {0, 255, 255}}},
        {gsReflectedH, 1, 512, {{0, 0, 255}, {0, 255, 0}, {0, 256, 0}, {0, 511, 255}, {0, 300, 44}}},
        {gsReflectedV, 512, 1, {{0, 0, 255}, {255, 0, 0}, {256, 0, 0}, {511, 0, 255}, {200, 0, 55}}},
        {gsDiagonalLF, 128, 129, {{0, 0, 0}, {127, 128, 255}, {10, 20, 30}}},
        {gsDiagonalLB, 128, 129, {{127, 0, 0}, {0, 128, 255}, {0, 0, 127}}},
        {gsDiagonalRF, 256, 256, {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {100, 100, 55}}},
        {gsDiagonalRB, 256, 256, {{0, 0, 0}, {255, 0, 255}, {0, 255, 255}, {10, 40, 30}}},
        {gsArrowL, 129, 256, {{0, 0, 255}, {128, 127, 0}, {128, 128, 0}, {0, 255, 255}}},
        {gsArrowR, 129, 256, {{0, 127, 0}, {128, 0, 255}, {0, 128, 0}, {128, 255, 255}}},
        {gsArrowU, 256, 129, {{0, 0, 255}, {127, 128, 0}, {128, 128, 0}, {255, 0, 255}}},
        {gsArrowD, 256, 129, {{127, 0, 0}, {0, 128, 255}, {128, 0, 0}, {255, 128, 255}}},
        {gsDiamond, 256, 256, {{0, 0, 255}, {127, 127, 1}, {128, 0, 128}, {0, 255, 255}, {255, 255, 255}, {128, 128, 1}}},
        {gsButterfly, 256, 256, {{0, 0, 128}, {127, 0, 255}, {128, 0, 255}, {0, 128, 0}, {255, 255, 128}, {0, 127, 1}}},
    };
    const TGradientColors table = IndexTable();
    for (const Case& c : cases) {
        const QImage pattern = MakeGradientPattern(c.style, table);
        ASSERT_EQ(pattern.size(), QSize(c.width, c.height)) << c.style;
        EXPECT_EQ(pattern.depth(), 24) << c.style;
        for (const Point& p : c.points)
            EXPECT_EQ(pattern.pixelColor(p.x, p.y), QColor(p.index, 0, 0)) << c.style << " at " << p.x << "," << p.y;
    }
}

TEST(Gradient, DefaultIsRadialFromWhiteToTheButtonFace)
{
    TGradient g;
    EXPECT_EQ(g.size(), QSize(100, 100));
    EXPECT_EQ(g.Style(), gsRadialC);
    EXPECT_FALSE(g.Reverse());
    EXPECT_FALSE(g.UseSysColors());
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QImage image = Draw(g);
    // The centre of a gsRadialC control shows entry 0, the begin colour, and the corners show
    // entry 255, here the palette's button colour.
    EXPECT_TRUE(Near(image.pixelColor(50, 50), White));
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_TRUE(Near(image.pixelColor(corner), face)) << corner.x() << "," << corner.y();
}

TEST(Gradient, SeparatorLinesAndBandsStretchTheirPattern)
{
    // A separator line: red in the middle fading to white, or to black, at both ends.
    TGradient line;
    line.SetStyle(gsReflectedV);
    line.SetColorBegin(Red);
    line.SetColorEnd(White);
    // The 512 by 1 gsReflectedV pattern is stretched to 68 by 2, so pixels 33 and 34 both fall on
    // its middle and both rows match.
    line.resize(68, 2);
    QImage image = Draw(line);
    for (int y = 0; y < 2; ++y) {
        EXPECT_TRUE(Near(image.pixelColor(33, y), Red));
        EXPECT_TRUE(Near(image.pixelColor(34, y), Red));
        EXPECT_TRUE(Near(image.pixelColor(0, y), White));
        EXPECT_TRUE(Near(image.pixelColor(67, y), White));
    }
    // A quarter along, on the half running from white to red, red stays 255 because both colours
    // have it, while green lies roughly halfway between 255 and 0.
    const QColor quarter = image.pixelColor(17, 0);
    EXPECT_EQ(quarter.red(), 255);
    EXPECT_GT(quarter.green(), 100);
    EXPECT_LT(quarter.green(), 155);
    line.SetColorEnd(Black);
    image = Draw(line);
    EXPECT_TRUE(Near(image.pixelColor(0, 0), Black));
    EXPECT_TRUE(Near(image.pixelColor(34, 1), Red));

    // A band with Reverse: silver in the middle, white at the top and bottom edges, the same
    // colour all along a row.
    TGradient band;
    band.SetStyle(gsReflectedH);
    band.SetColorBegin(White);
    band.SetColorEnd(Silver);
    // Reverse turns the table round. On the line above, the ends of the reflected pattern showed
    // the end colour; here they show the begin colour, white at the edges and silver in the
    // middle.
    band.SetReverse(true);
    band.resize(300, 40);
    image = Draw(band);
    for (const int x : {0, 150, 299}) {
        EXPECT_TRUE(Near(image.pixelColor(x, 0), White));
        EXPECT_TRUE(Near(image.pixelColor(x, 39), White));
        EXPECT_TRUE(Near(image.pixelColor(x, 19), Silver));
        EXPECT_TRUE(Near(image.pixelColor(x, 20), Silver));
    }
    // The gsReflectedH pattern is one pixel wide, so stretching gives every pixel of a row the
    // same colour.
    EXPECT_EQ(image.pixelColor(0, 10), image.pixelColor(299, 10));
}

TEST(Gradient, EveryStyleDrawsItsPatternOverTheWholeControl)
{
    TGradient g;
    g.SetColorBegin(Black);
    g.SetColorEnd(White);
    g.resize(90, 70);
    struct Case
    {
        TGradientStyle style;
        QPoint dark; // where the table's first entry lands
        QPoint light; // where its last one does
    };
    const Case cases[] = {
        {gsRadialC, {45, 35}, {0, 0}},     {gsRadialT, {45, 0}, {0, 69}},    {gsRadialB, {45, 69}, {89, 0}},
        {gsRadialL, {0, 35}, {89, 0}},     {gsRadialR, {89, 35}, {0, 69}},   {gsRadialTL, {0, 0}, {89, 69}},
        {gsRadialTR, {89, 0}, {0, 69}},    {gsRadialBL, {0, 69}, {89, 0}},   {gsRadialBR, {89, 69}, {0, 0}},
        {gsLinearH, {0, 35}, {89, 35}},    {gsLinearV, {45, 0}, {45, 69}},   {gsReflectedH, {45, 35}, {45, 0}},
        {gsReflectedV, {45, 35}, {0, 35}}, {gsDiagonalLF, {0, 0}, {89, 69}}, {gsDiagonalLB, {89, 0}, {0, 69}},
        {gsDiagonalRF, {89, 0}, {0, 0}},   {gsDiagonalRB, {0, 0}, {89, 0}},  {gsArrowL, {89, 35}, {0, 0}},
        {gsArrowR, {0, 35}, {89, 0}},      {gsArrowU, {45, 69}, {0, 0}},     {gsArrowD, {45, 0}, {89, 69}},
        {gsDiamond, {45, 35}, {0, 0}},     {gsButterfly, {0, 35}, {45, 0}},
    };
    for (const Case& c : cases) {
        g.SetStyle(c.style);
        const QImage image = Draw(g);
        // The tolerance is 16 because at 90 by 70 each pattern is stretched or shrunk by uneven
        // factors in the two directions.
        EXPECT_TRUE(Near(image.pixelColor(c.dark), Black, 16)) << c.style;
        EXPECT_TRUE(Near(image.pixelColor(c.light), White, 16)) << c.style;
    }
}

TEST(Gradient, PropertyWritersClampAndSkipUnchangedValues)
{
    TGradient g;
    // Shift and rotation are clamped to -100 through 100 when written.
    g.SetShift(120);
    EXPECT_EQ(g.Shift(), 100);
    g.SetShift(-120);
    EXPECT_EQ(g.Shift(), -100);
    g.SetRotation(250);
    EXPECT_EQ(g.Rotation(), 100);
    g.SetRotation(-101);
    EXPECT_EQ(g.Rotation(), -100);

    // A custom handler counts the rebuilds.
    int builds = 0;
    // The handler is set before the style turns custom, so that switch builds through it; it
    // returns a one-pixel blue pattern.
    g.OnCustom = [&builds](TGradient*, const TGradientColors&, QImage& pattern) {
        ++builds;
        pattern = QImage(1, 1, QImage::Format_BGR888);
        pattern.fill(Qt::blue);
    };
    g.SetStyle(gsCustom);
    ASSERT_EQ(builds, 1);
    // None of these writes changes a value: -150 clamps to the current -100, and an end colour
    // that differs only in alpha counts as the same, so no rebuild follows.
    g.SetStyle(gsCustom);
    g.SetShift(-100);
    g.SetShift(-150);
    g.SetRotation(-100);
    g.SetReverse(false);
    g.SetColorBegin(g.ColorBegin());
    g.SetColorEnd(QColor(g.ColorEnd().red(), g.ColorEnd().green(), g.ColorEnd().blue(), 10));
    EXPECT_EQ(builds, 1);
    g.SetReverse(true);
    g.SetShift(0);
    g.SetRotation(0);
    g.SetColorBegin(Red);
    g.SetColorEnd(Black);
    // Each of the five real changes rebuilds once, giving 1 + 5 = 6.
    EXPECT_EQ(builds, 6);
    EXPECT_EQ(Draw(g).pixelColor(70, 30), QColor(Qt::blue));
}

TEST(Gradient, CustomStyleWithoutHandlerDrawsFourQuadrants)
{
    TGradient g;
    g.SetColorBegin(Red);
    g.SetColorEnd(Black);
    g.SetShift(60); // not applied to the quadrants
    g.SetStyle(gsCustom);
    QImage image = Draw(g);
    // Without a handler, the top-left and bottom-right quadrants take the begin colour and the
    // other two take the end colour, with the shift of 60 leaving them pure. Reverse swaps the two
    // colours.
    EXPECT_EQ(image.pixelColor(10, 10), Red);
    EXPECT_EQ(image.pixelColor(90, 90), Red);
    EXPECT_EQ(image.pixelColor(90, 10), Black);
    EXPECT_EQ(image.pixelColor(10, 90), Black);
    g.SetReverse(true);
    image = Draw(g);
    EXPECT_EQ(image.pixelColor(10, 10), Black);
    EXPECT_EQ(image.pixelColor(10, 90), Red);
}

TEST(Gradient, CustomHandlerGetsTheTableAndAFailureDoesNotStopPainting)
{
    TGradient g;
    g.SetColorBegin(Black);
    g.SetColorEnd(White);
    g.SetShift(50);
    TGradientColors seen{};
    TGradient* sender = nullptr;
    g.OnCustom = [&](TGradient* from, const TGradientColors& colors, QImage&) {
        sender = from;
        seen = colors;
        throw std::runtime_error("no pattern");
    };
    // The handler's exception passes out of SetStyle. Before throwing, the handler received the
    // control itself and the table built with the shift of 50.
    EXPECT_THROW(g.SetStyle(gsCustom), std::runtime_error);
    EXPECT_EQ(sender, &g);
    EXPECT_EQ(seen, MakeGradientColors(Black, White, 50, 0));

    g.OnCustom = [](TGradient*, const TGradientColors& colors, QImage& pattern) {
        pattern = QImage(1, 1, QImage::Format_BGR888);
        pattern.fill(colors[255].toColor());
    };
    // A new end colour rebuilds through the new handler, which fills its pixel with entry 255, so
    // drawing works again after the failed build.
    g.SetColorEnd(Red);
    EXPECT_EQ(Draw(g).pixelColor(50, 50), Red);
}

TEST(Gradient, SystemColoursFollowThePaletteUntilAColourIsSet)
{
    TGradient g;
    g.SetStyle(gsLinearH);
    g.SetUseSysColors(true);
    // While UseSysColors holds, the begin colour is the palette's active Highlight and the end
    // colour differs from it.
    const QColor caption = g.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_TRUE(g.UseSysColors());
    EXPECT_EQ(g.ColorBegin(), caption);
    EXPECT_NE(g.ColorEnd(), caption);
    EXPECT_TRUE(Near(Draw(g).pixelColor(0, 50), caption, 2));

    QPalette palette = g.palette();
    palette.setColor(QPalette::Highlight, QColor(0, 100, 0));
    // Changing the palette reloads the begin colour with no further call.
    g.setPalette(palette);
    EXPECT_TRUE(g.UseSysColors());
    EXPECT_EQ(g.ColorBegin(), QColor(0, 100, 0));
    EXPECT_TRUE(Near(Draw(g).pixelColor(0, 50), QColor(0, 100, 0), 2));

    // Both colours loaded, one rebuild.
    int builds = 0;
    g.OnCustom = [&builds](TGradient*, const TGradientColors&, QImage& pattern) {
        ++builds;
        pattern = QImage(1, 1, QImage::Format_BGR888);
    };
    g.SetStyle(gsCustom);
    palette.setColor(QPalette::Highlight, QColor(100, 0, 0));
    g.setPalette(palette);
    EXPECT_EQ(g.ColorBegin(), QColor(100, 0, 0));
    // gsCustom built once, and the palette change loaded both colours with a single rebuild,
    // giving 2 in all.
    EXPECT_EQ(builds, 2);
    g.SetStyle(gsLinearH);

    // Switching off keeps the colours; a colour written switches off.
    g.SetUseSysColors(false);
    EXPECT_EQ(g.ColorBegin(), QColor(100, 0, 0));
    g.SetUseSysColors(true);
    g.SetColorBegin(Red);
    EXPECT_FALSE(g.UseSysColors());
    palette.setColor(QPalette::Highlight, QColor(0, 0, 100));
    g.setPalette(palette);
    // Once a colour is written the control no longer follows the palette, so the new Highlight is
    // ignored.
    EXPECT_EQ(g.ColorBegin(), Red);
    g.SetUseSysColors(true);
    g.SetColorEnd(White);
    EXPECT_FALSE(g.UseSysColors());
}

TEST(Gradient, AlignedToTheClientFollowsItsParent)
{
    QWidget parent;
    parent.resize(200, 50);
    parent.show();
    auto* g = new TGradient(&parent);
    g->SetAlign(alClient);
    // alClient gives the child the parent's whole rectangle at once and again after each parent
    // resize. After a switch back to alNone, the last geometry stays.
    EXPECT_EQ(g->geometry(), QRect(0, 0, 200, 50));
    parent.resize(320, 24);
    EXPECT_EQ(g->geometry(), QRect(0, 0, 320, 24));
    g->SetAlign(alNone);
    parent.resize(100, 100);
    EXPECT_EQ(g->geometry(), QRect(0, 0, 320, 24));
}

TEST(Gradient, SplashLightsGlowOverTheGreyBackground)
{
    TfrmSplash splash;
    splash.show();
    const QColor face = splash.palette().color(QPalette::Button);
    const QColor grey(128, 128, 128);
    QImage image = splash.grab().toImage();
    // The splash background is a band: button face at the top and bottom rows, and grey across the
    // middle.
    EXPECT_TRUE(Near(image.pixelColor(5, 0), face));
    EXPECT_TRUE(Near(image.pixelColor(5, splash.height() / 2), grey));
    EXPECT_TRUE(Near(image.pixelColor(5, splash.height() - 1), face));
    // The version label sits above the gradients, since childAt finds it at its own centre.
    EXPECT_EQ(splash.childAt(splash.lVersion->geometry().center()), splash.lVersion);

    const auto middleOf = [&splash](const TGradient* light) {
        return light->mapTo(&splash, light->rect().center());
    };
    for (TGradient* light : splash.Grad) {
        EXPECT_EQ(light->Style(), gsRadialC);
        // Each light is radial and black at its centre until its begin colour is set.
        EXPECT_TRUE(Near(image.pixelColor(middleOf(light)), Qt::black)) << light->objectName().toStdString();
    }
    splash.Grad[0]->SetColorBegin(Red);
    splash.Grad[7]->SetColorBegin(QColor(0, 255, 0));
    image = splash.grab().toImage();
    EXPECT_TRUE(Near(image.pixelColor(middleOf(splash.Grad[0])), Red, 40));
    EXPECT_TRUE(Near(image.pixelColor(middleOf(splash.Grad[7])), QColor(0, 255, 0), 40));
    EXPECT_TRUE(Near(image.pixelColor(middleOf(splash.Grad[3])), Qt::black));
    // Only the lit centres change: the corner of light 0 stays near black, and light 3, left
    // alone, stays black.
    EXPECT_TRUE(Near(image.pixelColor(splash.Grad[0]->mapTo(&splash, QPoint(0, 0))), Qt::black, 20));
}

} // namespace

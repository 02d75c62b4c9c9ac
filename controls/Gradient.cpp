/*
 * Draws a two-colour gradient. MakeGradientColors turns the two colours, a shift and a rotation
 * into a 256-entry table of 24-bit pixels. MakeGradientPattern then fills a small image for the
 * chosen style, each pixel being the table entry picked by the style's index function. TGradient
 * holds the options: each setter calls RebuildPattern, which is deferred between BeginUpdate and
 * EndUpdate, and paintEvent stretches the pattern over the widget without smoothing. gsCustom
 * leaves the pattern to OnCustom, or to four quadrants when there is no handler.
 */
#include "controls/Gradient.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Entries are copied into image lines three bytes at a time, so an entry must be exactly one
// pixel.
static_assert(sizeof(TGradientColor) == 3, "a table entry is one 24-bit pixel");

namespace {

constexpr int PercentLimit = 100;

// a x b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // Example MulDiv(255, 50, 100): n is 12750 and q is (25500 + 100) / 200 = 128, so 127.5 gives
    // 128; for a negative product the sign is applied after rounding, giving -128. c must not be
    // zero.
    const long long n = static_cast<long long>(a) * b;
    const long long q = (2 * std::llabs(n) + std::abs(c)) / (2LL * std::abs(c));
    return static_cast<int>((n < 0) != (c < 0) ? -q : q);
}

int Percent(int value)
{
    // Shift and rotation are percentages held within -100..100.
    return std::clamp(value, -PercentLimit, PercentLimit);
}

// One channel of the table; integer division truncates toward zero.
int TableChannel(int i, int c1, int c2, int g)
{
    // g is the rotation scaled to -255..255. At 0 the channel runs from c1 at i 0 to c2 at i 255.
    // A positive g puts c2 at i = 255 - g and returns to c1 at 255; rotation 50 gives g 128, with
    // c2 at 127. A negative g starts and ends at c2, with c1 at i = -g.
    const int d = c2 - c1;
    if (g == 0)
        return c1 + i * d / 255;
    if (g > 0) {
        const int h = 255 - g;
        return i < h ? c1 + i * d / h : c1 + (255 - i) * d / g;
    }
    const int h = -g;
    return i <= h ? c2 - i * d / h : c2 - (255 - i) * d / (255 - h);
}

// The distance from the middle of a 362-pixel side whose two middle pixels are both 0.
int Centred(int v)
{
    // v 0 gives 180, v 180 and v 181 both give 0, and v 361 gives 180.
    return v <= 180 ? 180 - v : v - 181;
}

int Radius(int dx, int dy)
{
    // For a point 180 from the centre on both axes, the square root of 64800 is 254.6, which
    // rounds to 255, the last table entry.
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

struct Shape
{
    int width;
    int height;
    int (*index)(int x, int y);
};

Shape ShapeOf(TGradientStyle style)
{
    // Every index function here stays within 0..255 over its own size: for gsDiagonalLF, x + y
    // reaches 127 + 128 = 255, and the reflected styles give 255 at both ends and 0 at the two
    // middle pixels.
    switch (style) {
    case gsRadialC:
        return {362, 362, [](int x, int y) { return Radius(Centred(x), 180 - y); }};
    case gsRadialT:
        return {362, 181, [](int x, int y) { return Radius(Centred(x), y); }};
    case gsRadialB:
        return {362, 181, [](int x, int y) { return Radius(Centred(x), 180 - y); }};
    case gsRadialL:
        return {181, 362, [](int x, int y) { return Radius(x, Centred(y)); }};
    case gsRadialR:
        return {181, 362, [](int x, int y) { return Radius(180 - x, Centred(y)); }};
    case gsRadialTL:
        return {181, 181, [](int x, int y) { return Radius(x, y); }};
    case gsRadialTR:
        return {181, 181, [](int x, int y) { return Radius(180 - x, y); }};
    case gsRadialBL:
        return {181, 181, [](int x, int y) { return Radius(x, 180 - y); }};
    case gsRadialBR:
        return {181, 181, [](int x, int y) { return Radius(180 - x, 180 - y); }};
    case gsLinearH:
        return {256, 1, [](int x, int) { return x; }};
    case gsLinearV:
        return {1, 256, [](int, int y) { return y; }};
    case gsReflectedH:
        return {1, 512, [](int, int y) { return y <= 255 ? 255 - y : y - 256; }};
    case gsReflectedV:
        return {512, 1, [](int x, int) { return x <= 255 ? 255 - x : x - 256; }};
    case gsDiagonalLF:
        return {128, 129, [](int x, int y) { return x + y; }};
    case gsDiagonalLB:
        return {128, 129, [](int x, int y) { return y - x + 127; }};
    case gsDiagonalRF:
        return {256, 256, [](int x, int y) { return std::abs(x + y - 255); }};
    case gsDiagonalRB:
        return {256, 256, [](int x, int y) { return std::abs(x - y); }};
    case gsArrowL:
        return {129, 256, [](int x, int y) { return y <= 127 ? 255 - x - y : y - x; }};
    case gsArrowR:
        return {129, 256, [](int x, int y) { return y <= 127 ? x - y + 127 : x + y - 128; }};
    case gsArrowU:
        return {256, 129, [](int x, int y) { return x <= 127 ? 255 - x - y : x - y; }};
    case gsArrowD:
        return {256, 129, [](int x, int y) { return x <= 127 ? y - x + 127 : x + y - 128; }};
    case gsDiamond:
        return {256, 256, [](int x, int y) {
                    if (y <= 127)
                        return x <= 127 ? 255 - x - y : x - y;
                    return x <= 127 ? y - x : x + y - 255;
                }};
    case gsButterfly:
        return {256, 256, [](int x, int y) {
                    if (y <= 127)
                        return x <= 127 ? x - y + 128 : 383 - x - y;
                    return x <= 127 ? x + y - 128 : y - x + 128;
                }};
    case gsCustom:
        break;
    }
    // gsCustom gets no index function, and MakeGradientPattern then returns a null image.
    return {0, 0, nullptr};
}

// The pattern of gsCustom when no handler builds it.
QImage Quadrants(const QColor& c1, const QColor& c2)
{
    // Stretched without smoothing, the 2×2 image shows four quadrants: c1 top-left and
    // bottom-right, c2 in the other two.
    QImage image(2, 2, QImage::Format_BGR888);
    image.setPixelColor(0, 0, c1);
    image.setPixelColor(1, 1, c1);
    image.setPixelColor(1, 0, c2);
    image.setPixelColor(0, 1, c2);
    return image;
}

// Qt has no caption colours: the active caption is the palette's highlight, and the far end of
// its gradient a lighter shade of it.
QColor ActiveCaptionColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor GradientActiveCaptionColor(const QPalette& palette)
{
    return ActiveCaptionColor(palette).lighter(160);
}

// A colour without its alpha: the control draws opaque colours only.
QColor Opaque(const QColor& color)
{
    // The setters compare after dropping alpha, so a colour that differs only in alpha causes no
    // rebuild.
    return QColor(color.rgb());
}

} // namespace

TGradientColors MakeGradientColors(QColor c1, QColor c2, int shift, int rotation)
{
    int from[3] = {c1.red(), c1.green(), c1.blue()};
    int to[3] = {c2.red(), c2.green(), c2.blue()};
    shift = Percent(shift);
    for (int ch = 0; ch < 3; ++ch) {
        // A positive shift moves the start towards the end colour, and a negative shift moves the
        // end towards the start. For a channel running from 0 to 200, shift 25 makes it start at
        // 50, and shift -25 makes it end at 150.
        if (shift > 0)
            from[ch] += MulDiv(to[ch] - from[ch], shift, 100);
        else if (shift < 0)
            to[ch] += MulDiv(to[ch] - from[ch], shift, 100);
    }
    // The rotation becomes a table position: 50 gives 128.
    const int g = MulDiv(255, Percent(rotation), 100);
    TGradientColors table;
    for (int i = 0; i < 256; ++i) {
        const auto channel = [&](int ch) { return static_cast<std::uint8_t>(TableChannel(i, from[ch], to[ch], g)); };
        // Stored as blue, green, red, the byte order of Format_BGR888, so one three-byte memcpy
        // writes one pixel.
        table[i] = {channel(2), channel(1), channel(0)};
    }
    return table;
}

QImage MakeGradientPattern(TGradientStyle style, const TGradientColors& colors)
{
    const Shape shape = ShapeOf(style);
    if (!shape.index)
        return {};
    QImage image(shape.width, shape.height, QImage::Format_BGR888);
    for (int y = 0; y < shape.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < shape.width; ++x)
            std::memcpy(line + 3 * x, &colors[shape.index(x, y)], 3);
    }
    return image;
}

TGradient::TGradient(QWidget* parent)
    : QWidget(parent), colorBegin_(Qt::white), colorEnd_(Opaque(palette().color(QPalette::Button)))
{
    // The pattern covers the whole widget, so Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
    RebuildPattern();
}

void TGradient::SetColorBegin(const QColor& color)
{
    if (Opaque(color) == colorBegin_)
        return;
    colorBegin_ = Opaque(color);
    // Setting a colour by hand stops following the system colours; LoadSysColors sets the flag
    // back after its own calls.
    useSysColors_ = false;
    RebuildPattern();
}

void TGradient::SetColorEnd(const QColor& color)
{
    if (Opaque(color) == colorEnd_)
        return;
    colorEnd_ = Opaque(color);
    useSysColors_ = false;
    RebuildPattern();
}

void TGradient::SetReverse(bool on)
{
    if (on == reverse_)
        return;
    reverse_ = on;
    RebuildPattern();
}

void TGradient::SetRotation(int value)
{
    value = Percent(value);
    if (value == rotation_)
        return;
    rotation_ = value;
    RebuildPattern();
}

void TGradient::SetShift(int value)
{
    value = Percent(value);
    if (value == shift_)
        return;
    shift_ = value;
    RebuildPattern();
}

void TGradient::SetStyle(TGradientStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    RebuildPattern();
}

void TGradient::SetUseSysColors(bool on)
{
    if (on == useSysColors_)
        return;
    useSysColors_ = on;
    // Turning it off keeps the current colours.
    if (on)
        LoadSysColors();
}

void TGradient::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // alClient fills the parent now and, through eventFilter, after each of its resizes; other
    // values stop following but keep the current geometry. Without a parent only the value is
    // stored.
    if (align == alClient) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    } else {
        parent->removeEventFilter(this);
    }
}

void TGradient::RebuildPattern()
{
    // Between BeginUpdate and EndUpdate a rebuild only marks itself pending, so several setters
    // lead to one rebuild.
    if (updateCount_ > 0) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    // Reverse swaps which colour becomes table entry 0.
    const QColor& c1 = reverse_ ? colorEnd_ : colorBegin_;
    const QColor& c2 = reverse_ ? colorBegin_ : colorEnd_;
    const TGradientColors colors = MakeGradientColors(c1, c2, shift_, rotation_);
    {
        // Cleared also when a custom handler throws: the control must paint again afterwards.
        building_ = true;
        // building_ makes paintEvent skip drawing while the pattern is replaced, including inside
        // OnCustom.
        struct Built
        {
            bool& flag;
            ~Built() { flag = false; }
        } built{building_};
        if (style_ != gsCustom)
            pattern_ = MakeGradientPattern(style_, colors);
        else if (OnCustom)
            OnCustom(this, colors, pattern_);
        else
            pattern_ = Quadrants(c1, c2);
    }
    update();
}

void TGradient::LoadSysColors()
{
    // Gives one rebuild for both colours; the setters clear useSysColors_, so it is set again
    // afterwards.
    BeginUpdate();
    SetColorBegin(ActiveCaptionColor(palette()));
    SetColorEnd(GradientActiveCaptionColor(palette()));
    useSysColors_ = true;
    EndUpdate();
}

void TGradient::BeginUpdate()
{
    ++updateCount_;
}

void TGradient::EndUpdate()
{
    // Rebuilds only when the outermost EndUpdate is reached and a change was deferred.
    if (--updateCount_ == 0 && rebuildPending_)
        RebuildPattern();
}

void TGradient::paintEvent(QPaintEvent*)
{
    if (building_)
        return;
    QPainter painter(this);
    // Without smoothing the pattern scales in hard pixel steps: the 256-pixel linear strip gives
    // 256 bands across any width.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), pattern_);
}

void TGradient::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change reloads the colours only while the control follows the system ones.
    if (event->type() == QEvent::PaletteChange && useSysColors_)
        LoadSysColors();
}

bool TGradient::eventFilter(QObject* watched, QEvent* event)
{
    if (align_ == alClient && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

TGradient* NewReversedBand(QWidget* parent, const QColor& begin, const QColor& end)
{
    auto* band = new TGradient(parent);
    // With shift and rotation at 0 and reverse on, the middle of the band takes the end colour and
    // the top and bottom take the begin colour.
    band->SetStyle(gsReflectedH);
    band->SetReverse(true);
    band->SetColorBegin(begin);
    band->SetColorEnd(end);
    return band;
}

TGradient* NewLine(QWidget* parent, const QColor& begin, const QColor& end, bool reverse)
{
    auto* line = new TGradient(parent);
    // A horizontal strip three pixels high; without reverse its middle takes the begin colour and
    // both ends the end colour.
    line->SetStyle(gsReflectedV);
    line->SetReverse(reverse);
    line->SetColorBegin(begin);
    line->SetColorEnd(end);
    line->setFixedHeight(3);
    return line;
}

TGradient* RedLine(QWidget* parent, const QColor& far)
{
    return NewLine(parent, Qt::red, far);
}

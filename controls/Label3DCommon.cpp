/*
 * Support shared by the three-dimensional labels. One TBlinkingControlsList is created lazily and
 * owns a QTimer that flips a phase and passes it to the registered controls; it exists from the
 * first Register until the last Unregister deletes it. Colour helpers convert between RGB and a
 * 0..240 HSL scale so that lightness can be shifted. The frame painters return the rectangle left
 * inside them, so calls chain from the outer frame through the border rings to the inner frame.
 * Text helpers elide paths, copy a font for turned text and test whether a font has outlines.
 */
#include "controls/Label3DCommon.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// The one instance behind Instance(). Register creates it, and DropSharedBlinkListWhenEmpty
// deletes it together with its timer.
TBlinkingControlsList* sharedBlinkList = nullptr;

// std::nearbyint follows the current rounding mode. Under the default mode, halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundEven(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

// Maps a 0..1 component to 0..255, clamping first so that overshoot from the HSL arithmetic stays
// in range. For example, 0.5 gives 127.5, which rounds to 128.
int channel(double v)
{
    return roundEven(std::clamp(v, 0.0, 1.0) * 255);
}

// Read from the application palette on every call, so a palette change shows at the next paint.
QColor paletteColor(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

} // namespace

TBlinkingControlsList::TBlinkingControlsList()
{
    // The first period uses the normal interval even though the phase starts true. After that,
    // each tick sets the interval for the phase it has just entered.
    timer_.setInterval(intervalNormal_);
    connect(&timer_, &QTimer::timeout, this, &TBlinkingControlsList::OnBlinkTick);
    timer_.start();
}

TBlinkingControlsList* TBlinkingControlsList::Instance()
{
    return sharedBlinkList;
}

void TBlinkingControlsList::Register(TBlinkingControl* control)
{
    if (!sharedBlinkList)
        sharedBlinkList = new TBlinkingControlsList;
    // There is no duplicate check: a control registered twice gets each tick twice, and one
    // Unregister removes both entries because std::erase drops every match.
    sharedBlinkList->controls_.push_back(control);
}

void TBlinkingControlsList::Unregister(TBlinkingControl* control)
{
    if (!sharedBlinkList)
        return;
    std::erase(sharedBlinkList->controls_, control);
    // Deleting the list also destroys its timer, so no ticks arrive once no control is left.
    DropSharedBlinkListWhenEmpty();
}

void TBlinkingControlsList::DropSharedBlinkListWhenEmpty()
{
    if (sharedBlinkList && sharedBlinkList->controls_.empty()) {
        delete sharedBlinkList;
        sharedBlinkList = nullptr;
    }
}

void TBlinkingControlsList::OnBlinkTick()
{
    blinkPhase_ = !blinkPhase_;
    // A true phase lasts IntervalBlink and a false phase lasts IntervalNormal.
    timer_.setInterval(blinkPhase_ ? intervalBlink_ : intervalNormal_);
    // Controls whose IsBlinking is false are skipped and keep the phase they were last told.
    for (TBlinkingControl* control : controls_)
        if (control->IsBlinking())
            control->SetBlinkPhase(blinkPhase_);
}

// Standard RGB-to-HSL with each component scaled to 0..240. Pure red (255,0,0) gives l = 0.5, s =
// 1 and h = 0, so {0, 240, 120}; pure blue gives h = 4/6, so hue 160.
Hsl240 ColorToHsl240(const QColor& c)
{
    const double r = c.red() / 255.0;
    const double g = c.green() / 255.0;
    const double b = c.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0;
    double s = 0;
    // A grey has max == min, so hue and saturation stay 0 and the division by d is not reached.
    if (max != min) {
        const double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h /= 6;
        // Red with more blue than green gives a negative h, which is wrapped into 0..1.
        if (h < 0)
            h += 1;
    }
    return {roundEven(h * 240), roundEven(s * 240), roundEven(l * 240)};
}

QColor Hsl240ToColor(int hue, int saturation, int lightness)
{
    // The hue is divided by 239: a hue of 239 or more comes round to red.
    const double h = hue / 239.0;
    const double s = saturation / 240.0;
    const double l = lightness / 240.0;
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    // Lightness 0 is black. Returning early also keeps the division by m2 below off zero.
    if (m2 <= 0)
        return QColor(0, 0, 0);
    const double m1 = 2 * l - m2;
    // sat works out to (m2 - m1) / m2, so v = (m2 - m1) × f. up and down therefore move linearly
    // between m1 and m2 across a sextant.
    const double sat = (m2 - m1) / m2;
    // Hue 0 gives sextant 0 with f = 0, so red is m2 and green and blue are m1. With saturation
    // 240 and lightness 120 (m2 = 1, m1 = 0) that returns (255, 0, 0).
    const int sextant = static_cast<int>(6 * h);
    const double f = 6 * h - sextant;
    const double v = m2 * sat * f;
    const double up = m1 + v;
    const double down = m2 - v;
    double r = m2, g = up, b = m1;
    switch (sextant) {
    case 1: r = down, g = m2, b = m1; break;
    case 2: r = m1, g = m2, b = up; break;
    case 3: r = m1, g = down, b = m2; break;
    case 4: r = up, g = m1, b = m2; break;
    case 5: r = m2, g = m1, b = down; break;
    default: break;
    }
    return QColor(channel(r), channel(g), channel(b));
}

QColor DarkenColor(const QColor& c, int amount)
{
    const Hsl240 hsl = ColorToHsl240(c);
    // Lightness drops on the 0..240 scale, floored at 0, while hue and saturation are kept.
    // Darkening by 240 therefore always gives black.
    return Hsl240ToColor(hsl.h, hsl.s, std::max(hsl.l - amount, 0));
}

QColor LightenColor(const QColor& c, int amount)
{
    const Hsl240 hsl = ColorToHsl240(c);
    // Any lightness past 240 returns white without going through Hsl240ToColor; for example,
    // lightening lightness 200 by 50 gives (255, 255, 255).
    const int l = std::min(hsl.l + amount, 255);
    if (l > 240)
        return QColor(255, 255, 255);
    return Hsl240ToColor(hsl.h, hsl.s, l);
}

QColor AdjustColorLightness(const QColor& c, int amount)
{
    if (amount > 0)
        return LightenColor(c, amount);
    if (amount < 0)
        return DarkenColor(c, -amount);
    return c;
}

namespace SysColor {
QColor BtnFace() { return paletteColor(QPalette::Button); }
QColor BtnHighlight() { return paletteColor(QPalette::Light); }
QColor BtnShadow() { return paletteColor(QPalette::Dark); }
QColor BtnText() { return paletteColor(QPalette::ButtonText); }
QColor DkShadow3D() { return paletteColor(QPalette::Shadow); }
QColor Light3D() { return paletteColor(QPalette::Midlight); }
QColor Highlight() { return paletteColor(QPalette::Highlight); }
} // namespace SysColor

// Matches the inset that drawFrame returns: one pixel for fsFlat, bevelWidth for fsStatus and
// fsPopup, and two pixels for every other drawn style, fsFlatRounded included.
int FrameDepth(TFrameStyleEx style, int bevelWidth)
{
    switch (style) {
    case TFrameStyleEx::fsNone: return 0;
    case TFrameStyleEx::fsFlat: return 1;
    case TFrameStyleEx::fsStatus:
    case TFrameStyleEx::fsPopup: return bevelWidth;
    default: return 2;
    }
}

QRect DrawFrameSides(QPainter& p, QRect r, TSides sides, const QColor& upperLeft, const QColor& lowerRight)
{
    // Left and top are painted first, so the lower-right colour wins at the top-right and
    // bottom-left corners.
    if (upperLeft.isValid()) {
        if (sides & sdLeft)
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), upperLeft);
        if (sides & sdTop)
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), upperLeft);
    }
    if (lowerRight.isValid()) {
        if (sides & sdRight)
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), lowerRight);
        if (sides & sdBottom)
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), lowerRight);
    }
    // The inset depends only on the sides, not on the colours, so a side skipped for an invalid
    // colour still reserves its pixel.
    return r.adjusted(sides & sdLeft ? 1 : 0, sides & sdTop ? 1 : 0, sides & sdRight ? -1 : 0,
                      sides & sdBottom ? -1 : 0);
}

QRect DrawBevelRings(QPainter& p, QRect r, TSides sides, const QColor& upperLeft, const QColor& lowerRight, int rings)
{
    // Zero or negative rings draw nothing and return R unchanged.
    for (int i = 0; i < rings; ++i)
        r = DrawFrameSides(p, r, sides, upperLeft, lowerRight);
    return r;
}

// For a 10×10 rectangle at the origin with all sides selected, the top line runs from x 2 to 7 and
// the left line from y 2 to 7, with a dot at (1,1) joining them. A side whose neighbour is not
// selected runs to its end.
QRect DrawRoundedFrame(QPainter& p, QRect r, TSides sides, const QColor& color)
{
    const bool left = sides & sdLeft, top = sides & sdTop, right = sides & sdRight, bottom = sides & sdBottom;
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    if (top)
        p.fillRect(QRect(QPoint(left ? x0 + 2 : x0, y0), QPoint(right ? x1 - 2 : x1, y0)), color);
    if (bottom)
        p.fillRect(QRect(QPoint(left ? x0 + 2 : x0, y1), QPoint(right ? x1 - 2 : x1, y1)), color);
    if (left)
        p.fillRect(QRect(QPoint(x0, top ? y0 + 2 : y0), QPoint(x0, bottom ? y1 - 2 : y1)), color);
    if (right)
        p.fillRect(QRect(QPoint(x1, top ? y0 + 2 : y0), QPoint(x1, bottom ? y1 - 2 : y1)), color);
    const auto corner = [&](bool a, bool b, int x, int y) {
        if (a && b)
            p.fillRect(QRect(x, y, 1, 1), color);
    };
    corner(left, top, x0 + 1, y0 + 1);
    corner(right, top, x1 - 1, y0 + 1);
    corner(left, bottom, x0 + 1, y1 - 1);
    corner(right, bottom, x1 - 1, y1 - 1);
    return r.adjusted(left ? 2 : 0, top ? 2 : 0, right ? -2 : 0, bottom ? -2 : 0);
}

namespace {

// An etched line two pixels deep: the lower-right colour one pixel in, the upper-left colour
// at the edge over it.
QRect drawEtched(QPainter& p, QRect r, TSides sides, const QColor& upperLeft, const QColor& lowerRight)
{
    // The first call puts lowerRight on the outermost right and bottom pixels and one pixel in on
    // the left and top; the second call covers the outermost left and top and the right and bottom
    // one pixel in. For fsGroove that gives shadow outside highlight at the top left, and
    // highlight outside shadow at the bottom right.
    DrawFrameSides(p, r.adjusted(1, 1, 0, 0), sides, lowerRight, lowerRight);
    DrawFrameSides(p, r.adjusted(0, 0, -1, -1), sides, upperLeft, upperLeft);
    return r.adjusted(sides & sdLeft ? 2 : 0, sides & sdTop ? 2 : 0, sides & sdRight ? -2 : 0,
                      sides & sdBottom ? -2 : 0);
}

// Built once per DrawLabelBorder call. b is a reference, so the context must not outlive the
// border it was built from.
struct FrameContext
{
    const TLabelBorder& b;
    QColor flat;
    QColor parentColor;
    QColor ownColor;
    bool transparent;
};

QRect drawFlatRounded(QPainter& p, QRect r, const FrameContext& f, bool outer)
{
    const TSides sides = f.b.sides;
    if (outer) {
        // The second ring takes the border colour when a border or an inner frame follows, and the
        // label's own colour otherwise.
        const bool ringInBorderColor = f.b.width > 0 || f.b.inner != TFrameStyleEx::fsNone;
        // An opaque label paints the outermost ring in the parent's colour, which shows through
        // the corners that DrawRoundedFrame leaves cut.
        if (!f.transparent) {
            const QRect in = DrawFrameSides(p, r, sides, f.parentColor, f.parentColor);
            const QColor ring = ringInBorderColor ? f.b.color : f.ownColor;
            DrawFrameSides(p, in, sides, ring, ring);
        } else if (ringInBorderColor) {
            const QRect in = r.adjusted(sides & sdLeft ? 1 : 0, sides & sdTop ? 1 : 0, sides & sdRight ? -1 : 0,
                                        sides & sdBottom ? -1 : 0);
            DrawFrameSides(p, in, sides, f.b.color, f.b.color);
        }
    } else {
        // For the inner frame the order is reversed: the border colour goes at the edge, then the
        // label's own colour inside it when the label is opaque.
        const QRect in = DrawFrameSides(p, r, sides, f.b.color, f.b.color);
        if (!f.transparent)
            DrawFrameSides(p, in, sides, f.ownColor, f.ownColor);
    }
    // The flat-coloured rounded outline is drawn over both rings on the same R, and its two-pixel
    // inset covers them.
    return DrawRoundedFrame(p, r, sides, f.flat);
}

QRect drawFrame(QPainter& p, QRect r, TFrameStyleEx style, const FrameContext& f, bool outer)
{
    const TSides sides = f.b.sides;
    using S = TFrameStyleEx;
    using namespace SysColor;
    switch (style) {
    case S::fsNone: return r;
    case S::fsFlat: return DrawFrameSides(p, r, sides, f.flat, f.flat);
    case S::fsFlatBold: return DrawBevelRings(p, r, sides, f.flat, f.flat, 2);
    case S::fsGroove: return drawEtched(p, r, sides, BtnShadow(), BtnHighlight());
    case S::fsBump: return drawEtched(p, r, sides, BtnHighlight(), BtnShadow());
    case S::fsLowered:
        // Two nested rings: shadow over highlight on the outside, then dark shadow over light
        // inside.
        return DrawFrameSides(p, DrawFrameSides(p, r, sides, BtnShadow(), BtnHighlight()), sides, DkShadow3D(),
                              Light3D());
    case S::fsRaised:
        return DrawFrameSides(p, DrawFrameSides(p, r, sides, Light3D(), DkShadow3D()), sides, BtnHighlight(),
                              BtnShadow());
    case S::fsButtonDown:
        return DrawFrameSides(p, DrawFrameSides(p, r, sides, BtnText(), BtnText()), sides, BtnShadow(), BtnShadow());
    case S::fsButtonUp:
        return DrawFrameSides(p, DrawFrameSides(p, r, sides, BtnHighlight(), DkShadow3D()), sides, Light3D(),
                              BtnShadow());
    // Status bevels put the border's shadow at the upper left, and popup bevels put its highlight
    // there, bevelWidth rings deep.
    case S::fsStatus: return DrawBevelRings(p, r, sides, f.b.shadow, f.b.highlight, f.b.bevelWidth);
    case S::fsPopup: return DrawBevelRings(p, r, sides, f.b.highlight, f.b.shadow, f.b.bevelWidth);
    case S::fsFlatRounded: return drawFlatRounded(p, r, f, outer);
    }
    // Reached only for a value outside the enumerators, in which case nothing is drawn.
    return r;
}

} // namespace

QRect DrawLabelBorder(QPainter& p, QRect r, const TLabelBorder& b, const QColor& parentColor, const QColor& ownColor,
                      bool transparent)
{
    // The flat colour is derived once per call: lightened by flatColorAdjustment (30 by default),
    // or darkened when that value is negative.
    const FrameContext f{b, AdjustColorLightness(b.flatColor, b.flatColorAdjustment), parentColor, ownColor,
                         transparent};
    // Each stage draws inside the rectangle the previous one returned: the outer frame, then width
    // rings in the border colour, then the inner frame.
    r = drawFrame(p, r, b.outer, f, true);
    r = DrawBevelRings(p, r, b.sides, b.color, b.color, b.width);
    return drawFrame(p, r, b.inner, f, false);
}

QString PathEllipsis(const QFontMetrics& fm, const QString& text, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    // lastIndexOf gives -1 when a separator is absent, so cut is the last separator of either
    // kind. A separator only at index 0, or none at all, falls back to Qt's middle elision.
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (cut <= 0)
        return fm.elidedText(text, Qt::ElideMiddle, width);
    const QString ellipsis = QStringLiteral("...");
    // The tail keeps its leading separator, giving results such as "docs/ar.../report.txt".
    const QString tail = text.mid(cut);
    // When even "..." plus the last part is too wide, that string is cut on the right instead.
    if (fm.horizontalAdvance(ellipsis + tail) > width)
        return fm.elidedText(ellipsis + tail, Qt::ElideRight, width);
    qsizetype keep = cut;
    // Drops one character at a time from the end of the head and measures each candidate. The head
    // can shrink to nothing, leaving "..." plus the tail.
    while (keep > 0 && fm.horizontalAdvance(text.left(keep) + ellipsis + tail) > width)
        --keep;
    return text.left(keep) + ellipsis + tail;
}

TRotatedFont CreateRotatedFont(const QFont& font, double angle)
{
    // Only the listed attributes are copied into a fresh QFont, so others such as stretch or
    // letter spacing stay at their defaults. The weight becomes Bold or Normal according to
    // font.bold().
    QFont turned;
    turned.setFamily(font.family());
    // A pixel size is kept in pixels; otherwise the point size is used.
    if (font.pixelSize() > 0)
        turned.setPixelSize(font.pixelSize());
    else
        turned.setPointSizeF(font.pointSizeF());
    turned.setWeight(font.bold() ? QFont::Bold : QFont::Normal);
    turned.setItalic(font.italic());
    turned.setUnderline(font.underline());
    turned.setStrikeOut(font.strikeOut());
    turned.setFixedPitch(font.fixedPitch());
    // The angle is only stored beside the font; nothing here turns it.
    return {turned, angle};
}

bool IsTrueTypeFont(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    // An outline font has a "glyf" table (TrueType outlines) or a "CFF " table (OpenType
    // outlines). A font that Qt cannot load raw counts as not an outline font.
    return raw.isValid()
        && (!raw.fontTable("glyf").isEmpty() || !raw.fontTable("CFF ").isEmpty());
}

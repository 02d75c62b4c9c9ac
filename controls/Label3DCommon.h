#pragma once
// What every three-dimensional label shares: the one blink timer of the process with its
// registry of labels, colour arithmetic on a 0..240 hue/saturation/lightness scale, the frames
// drawn round a label, and the fonts of turned text.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <vector>

class QFontMetrics;
class QPainter;

// A control that takes part in the shared blinking.
class TBlinkingControl
{
public:
    // Asked on every tick: does the control blink?
    virtual bool IsBlinking() const = 0;
    // Told the new phase when it blinks (true: the blink phase).
    virtual void SetBlinkPhase(bool blink) = 0;

protected:
    ~TBlinkingControl() = default;
};

// The process's one blink timer, alive while any label is. The timer keeps running in both
// phases, also when no label blinks; the two intervals apply to every label.
class TBlinkingControlsList : public QObject
{
    Q_OBJECT

public:
    // The instance, made by the first registration; null when no control is registered.
    static TBlinkingControlsList* Instance();

    static void Register(TBlinkingControl* control);
    // Removes the control; the last one to go takes the instance and its timer with it.
    static void Unregister(TBlinkingControl* control);

    // Take effect at the next tick.
    std::uint16_t IntervalNormal() const { return intervalNormal_; }
    void SetIntervalNormal(std::uint16_t ms) { intervalNormal_ = ms; }
    std::uint16_t IntervalBlink() const { return intervalBlink_; }
    void SetIntervalBlink(std::uint16_t ms) { intervalBlink_ = ms; }

    bool BlinkPhase() const { return blinkPhase_; }
    const QTimer& Timer() const { return timer_; }

    // Turns the phase and tells every blinking control, in the order they registered.
    void OnBlinkTick();

private:
    TBlinkingControlsList();
    static void DropSharedBlinkListWhenEmpty();

    bool blinkPhase_ = true;
    std::uint16_t intervalNormal_ = 500;
    std::uint16_t intervalBlink_ = 500;
    QTimer timer_;
    std::vector<TBlinkingControl*> controls_;
};

// Colour arithmetic. Colours are plain RGB: a system colour is resolved from the palette
// before it gets here.
struct Hsl240
{
    int h = 0;
    int s = 0;
    int l = 0;
};
Hsl240 ColorToHsl240(const QColor& c);
QColor Hsl240ToColor(int h, int s, int l);
QColor DarkenColor(const QColor& c, int amount);
QColor LightenColor(const QColor& c, int amount);
// amount -255..255: lighter above 0, darker below, the colour itself at 0.
QColor AdjustColorLightness(const QColor& c, int amount);

// The system colours of the frames, taken from the application palette.
namespace SysColor {
QColor BtnFace();
QColor BtnHighlight();
QColor BtnShadow();
QColor BtnText();
QColor DkShadow3D();
QColor Light3D();
QColor Highlight();
} // namespace SysColor

enum class TFrameStyleEx {
    fsNone,
    fsFlat,
    fsGroove,
    fsBump,
    fsLowered,
    fsButtonDown,
    fsRaised,
    fsButtonUp,
    fsStatus,
    fsPopup,
    fsFlatBold,
    fsFlatRounded
};

enum TSide : unsigned { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
using TSides = unsigned;
constexpr TSides AllSides = sdLeft | sdTop | sdRight | sdBottom;

struct TLabelBorder
{
    TFrameStyleEx outer = TFrameStyleEx::fsNone;
    int width = 0; // rings in `color` between the two frames
    TFrameStyleEx inner = TFrameStyleEx::fsNone;
    TSides sides = AllSides;
    QColor color;
    QColor highlight;
    QColor shadow;
    int bevelWidth = 1;
    QColor flatColor;
    int flatColorAdjustment = 30;
};

// How far a frame of the style reaches into the label on each selected side.
int FrameDepth(TFrameStyleEx style, int bevelWidth);

// One-pixel lines on the selected sides, left and top in `upperLeft`, right and bottom in
// `lowerRight` (an invalid colour skips its two sides); returns R shrunk by 1 on those sides.
QRect DrawFrameSides(QPainter& p, QRect r, TSides sides, const QColor& upperLeft, const QColor& lowerRight);
QRect DrawBevelRings(QPainter& p, QRect r, TSides sides, const QColor& upperLeft, const QColor& lowerRight, int rings);
// Sides with cut corners; returns R inset by 2 on the selected sides.
QRect DrawRoundedFrame(QPainter& p, QRect r, TSides sides, const QColor& color);
// The outer frame, the border rings and the inner frame; returns the rectangle inside them.
QRect DrawLabelBorder(QPainter& p, QRect r, const TLabelBorder& b, const QColor& parentColor, const QColor& ownColor,
                      bool transparent);

// Text shortened to fit a width with "..." in its middle; a path keeps as much as it can of
// its last part (after the last "/" or "\\").
QString PathEllipsis(const QFontMetrics& fm, const QString& text, int width);

// A font turned by an angle in degrees, counter-clockwise as the screen shows it.
struct TRotatedFont
{
    QFont font;
    double angle = 0;
};
TRotatedFont CreateRotatedFont(const QFont& font, double angle);
// True for an outline font (TrueType or OpenType outlines); false for bitmap and Type 1 fonts,
// which cannot be turned.
bool IsTrueTypeFont(const QFont& font);

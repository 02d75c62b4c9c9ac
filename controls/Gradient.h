#pragma once
// A paint-only control that fills its whole area with a colour gradient between two colours in
// one of 24 styles. A change of a property builds a 256-entry colour table and, from it, a small
// pattern of fixed size for the style; painting stretches that pattern over the area, whole
// pixels replicated without smoothing, so a gradient of any size costs the same and resizing
// computes nothing.
//
// It holds no other controls: a window puts its buttons and labels beside it or over it, as
// siblings created after it (or with the gradient lowered beneath them).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

enum TGradientStyle {
    gsCustom,
    gsRadialC,
    gsRadialT,
    gsRadialB,
    gsRadialL,
    gsRadialR,
    gsRadialTL,
    gsRadialTR,
    gsRadialBL,
    gsRadialBR,
    gsLinearH,
    gsLinearV,
    gsReflectedH,
    gsReflectedV,
    gsDiagonalLF,
    gsDiagonalLB,
    gsDiagonalRF,
    gsDiagonalRB,
    gsArrowL,
    gsArrowR,
    gsArrowU,
    gsArrowD,
    gsDiamond,
    gsButterfly,
};

// How the control follows its parent: alClient keeps it over the parent's whole area.
enum TAlign { alNone, alClient };

// One entry of the colour table, in the byte order of a 24-bit pattern row (blue, green, red),
// so that it is copied straight into a pixel.
struct TGradientColor
{
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;

    QColor toColor() const { return QColor(r, g, b); }
    friend bool operator==(const TGradientColor&, const TGradientColor&) = default;
};
using TGradientColors = std::array<TGradientColor, 256>;

// The colour table from c1 (index 0) to c2 (index 255): shift moves one colour toward the other
// by a percentage (c1 when positive, c2 when negative), rotation moves the far end of the table
// round it. Both are taken within -100..100.
TGradientColors MakeGradientColors(QColor c1, QColor c2, int shift, int rotation);

// The pattern of a style other than gsCustom, filled from the table: its size is the style's own,
// whatever the size of the control.
QImage MakeGradientPattern(TGradientStyle style, const TGradientColors& colors);

class TGradient : public QWidget
{
    Q_OBJECT

public:
    // Builds the pattern of gsCustom: the handler sizes and fills it.
    using TCustomGradientEvent = std::function<void(TGradient* sender, const TGradientColors& colors, QImage& pattern)>;

    explicit TGradient(QWidget* parent = nullptr);

    QColor ColorBegin() const { return colorBegin_; }
    // Switches UseSysColors off.
    void SetColorBegin(const QColor& color);
    QColor ColorEnd() const { return colorEnd_; }
    // Switches UseSysColors off.
    void SetColorEnd(const QColor& color);
    // Exchanges the roles of the two colours.
    bool Reverse() const { return reverse_; }
    void SetReverse(bool on);
    // -100..100; a value outside is brought to the nearer bound.
    int Rotation() const { return rotation_; }
    void SetRotation(int value);
    int Shift() const { return shift_; }
    void SetShift(int value);
    TGradientStyle Style() const { return style_; }
    void SetStyle(TGradientStyle style);
    // Both colours from the active window caption's colours, loaded again whenever the
    // palette changes; switching off keeps the current colours.
    bool UseSysColors() const { return useSysColors_; }
    void SetUseSysColors(bool on);
    TAlign Align() const { return align_; }
    // alClient follows the parent the control has when it is set.
    void SetAlign(TAlign align);

    // Called for gsCustom on every rebuild; without it the pattern is 2 x 2 pixels, the first
    // colour at the top left and bottom right, the second at the other two corners.
    TCustomGradientEvent OnCustom;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Builds the colour table and the pattern again from the properties, then repaints; while
    // an update is open it only marks the rebuild pending.
    virtual void RebuildPattern();
    virtual void LoadSysColors();
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginUpdate();
    void EndUpdate();

    QImage pattern_;
    QColor colorBegin_;
    QColor colorEnd_;
    TGradientStyle style_ = gsRadialC;
    int shift_ = 0;
    int rotation_ = 0;
    bool reverse_ = false;
    bool useSysColors_ = false;
    TAlign align_ = alNone;
    std::int32_t updateCount_ = 0;
    bool rebuildPending_ = false;
    bool building_ = false;
};

// The band behind tool and button bars: gsReflectedH with Reverse set, so that end runs along
// the middle and begin lies at the top and bottom edges.
TGradient* NewReversedBand(QWidget* parent, const QColor& begin, const QColor& end);

// A thin separator line (gsReflectedV): begin in the middle fading to end at both ends, or with
// reverse end in the middle fading to begin.
TGradient* NewLine(QWidget* parent, const QColor& begin, const QColor& end, bool reverse = false);
// The red line of the document windows: red in the middle fading to the far colour.
TGradient* RedLine(QWidget* parent, const QColor& far);

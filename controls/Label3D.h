#pragma once
// A caption drawn plain, raised, recessed or with a shadow; turned by an angle or set along an
// ellipse; blinking on the process's shared timer; with an optional fly-by colour, ellipsis
// and frames. It paints only and holds no other control.
//
// Property writers store a changed value and repaint. While a form is being read (between
// BeginLoad and Loaded) the font is not switched for turned text and the size is not adjusted.

#include "controls/Label3DCommon.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class TLabel3D : public QWidget, public TBlinkingControl
{
    Q_OBJECT

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    enum TTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
    enum TRotation { roNone, roFlat, roCurve };
    enum TCondenseCaption { ccNone, ccAtEnd, ccWithinPath };
    enum TCenterPoint {
        cpUpperLeft,
        cpUpperCenter,
        cpUpperRight,
        cpLeftCenter,
        cpCenter,
        cpRightCenter,
        cpLowerLeft,
        cpLowerCenter,
        cpLowerRight
    };

    explicit TLabel3D(QWidget* parent = nullptr);
    explicit TLabel3D(const QString& caption, QWidget* parent = nullptr);
    ~TLabel3D() override;

    // The caption, read and written as a label's text.
    QString text() const { return caption_; }
    void setText(const QString& caption);

    // The framework label's own settings.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool on);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    // The background of an opaque label: the parent's while ParentColor is on.
    QColor Color() const;
    void SetColor(const QColor& c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    // The font's colour (the palette's window text).
    QColor FontColor() const;
    void SetFontColor(const QColor& c);

    int Angle() const { return angle_; }
    void SetAngle(int degrees);
    TRotation Rotation() const { return rotation_; }
    void SetRotation(TRotation r);
    TCenterPoint CenterPoint() const { return centerPoint_; }
    void SetCenterPoint(TCenterPoint c);
    TTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TTextStyle s);
    bool LightTextStyle() const { return lightTextStyle_; }
    void SetLightTextStyle(bool on);
    QColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(const QColor& c);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor& c);
    int ShadowDepth() const { return shadowDepth_; }
    void SetShadowDepth(int pixels);
    int TextMargin() const { return textMargin_; }
    void SetTextMargin(int pixels);
    TCondenseCaption CondenseCaption() const { return condenseCaption_; }
    // Anything but ccNone also switches AutoSize off.
    void SetCondenseCaption(TCondenseCaption c);

    bool Blinking() const { return blinking_; }
    void SetBlinking(bool on);
    QColor BlinkColor() const { return blinkColor_; }
    void SetBlinkColor(const QColor& c);
    // The two phase lengths shared by every label of the process.
    std::uint16_t BlinkIntervalOff() const;
    void SetBlinkIntervalOff(std::uint16_t ms);
    std::uint16_t BlinkIntervalOn() const;
    void SetBlinkIntervalOn(std::uint16_t ms);
    // The colour the caption shows now: the font colour, or the blink colour in the blink phase.
    QColor CurrentColor() const { return currentColor_; }

    bool FlyByEnabled() const { return flyByEnabled_; }
    void SetFlyByEnabled(bool on);
    QColor FlyByColor() const { return flyByColor_; }
    void SetFlyByColor(const QColor& c);

    TFrameStyleEx BorderOuter() const { return border_.outer; }
    void SetBorderOuter(TFrameStyleEx s);
    TFrameStyleEx BorderInner() const { return border_.inner; }
    void SetBorderInner(TFrameStyleEx s);
    int BorderWidth() const { return border_.width; }
    void SetBorderWidth(int rings);
    TSides BorderSides() const { return border_.sides; }
    void SetBorderSides(TSides sides);
    QColor BorderColor() const { return border_.color; }
    void SetBorderColor(const QColor& c);
    QColor BorderHighlight() const { return border_.highlight; }
    void SetBorderHighlight(const QColor& c);
    QColor BorderShadow() const { return border_.shadow; }
    void SetBorderShadow(const QColor& c);
    int BevelWidth() const { return border_.bevelWidth; }
    void SetBevelWidth(int rings);
    QColor FlatColor() const { return border_.flatColor; }
    void SetFlatColor(const QColor& c);
    int FlatColorAdjustment() const { return border_.flatColorAdjustment; }
    void SetFlatColorAdjustment(int amount);

    // Reading a stored form: the properties are set between the two calls.
    void BeginLoad() { loading_ = true; }
    void Loaded();

    // The size the caption and the frames need (the automatic size).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    bool IsBlinking() const override { return blinking_; }
    void SetBlinkPhase(bool blink) override;

Q_SIGNALS:
    // Raised after the fly-by colour is handled.
    void MouseEnter();
    void MouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layer
    {
        QColor color;
        int dx;
        int dy;
    };

    void FontChanged();
    void AdjustBounds();
    void changed();
    void useVerdanaUnlessTrueType();
    QRect ShrinkForFrame(QRect r) const;
    QRect GrowForFrame(QRect r) const;
    Qt::Alignment horizontalAlignment() const;
    int textFlags() const;
    QString shownText(int width) const;
    QRect ApplyLayoutOffset(QRect r, const QString& text) const;
    std::vector<Layer> layers(int shadowOffset, int mainOffset) const;
    void DrawStraightText(QPainter& p);
    void DrawCurvedText(QPainter& p);

    QString caption_;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TTextLayout layout_ = tlTop;
    QColor color_;
    bool parentColor_ = true;

    int angle_ = 0;
    TRotation rotation_ = roNone;
    TCenterPoint centerPoint_ = cpCenter;
    TTextStyle textStyle_ = tsNormal;
    bool lightTextStyle_ = false;
    QColor highlightColor_;
    QColor shadowColor_;
    int shadowDepth_ = 2;
    int textMargin_ = 0;
    TCondenseCaption condenseCaption_ = ccNone;

    bool blinking_ = false;
    bool blinkPhase_ = false;
    QColor blinkColor_;
    QColor fontColor_;
    QColor currentColor_;

    bool flyByEnabled_ = false;
    QColor flyByColor_;
    std::optional<QColor> savedFontColor_;

    TLabelBorder border_;
    bool loading_ = false;
};

// The engraved caption of the windows: bold, recessed with the single light layer, transparent
// over the window's face, centred on the height it is given.
TLabel3D* EngravedLabel(QWidget* parent, const QString& text);
// The caption read upward along a window's right edge: grey, engraved, turned by 90 degrees.
TLabel3D* VerticalCaption(QWidget* parent, const QString& text, int pointSize);

/*
 * Implements TLabel3D. Each property writer stores a value through store() and then repaints it,
 * or calls changed() when the value also affects the automatic size, which runs AdjustBounds
 * before repainting. Painting draws the frame through DrawLabelBorder and then draws the caption
 * as a stack of coloured layers: straight through QPainter's text layout, turned about the label's
 * middle, or one character at a time along an ellipse. sizeHint measures the caption and
 * GrowForFrame adds the frames, the shadow and the turned bounding box, while ShrinkForFrame
 * strips the frames off again for painting. Blink phases and fly-by enter/leave events change only
 * the colour used by the last layer.
 */
#include "controls/Label3D.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Where a line of turned text is anchored at its reference point.
enum class Anchor { TopLeft, TopCenter, BaselineLeft, BaselineCenter };

// Translates the painter to at and rotates it by -angle, so a positive angle turns the text
// counter-clockwise on screen. drawText(QPointF) puts the baseline at the origin, so TopLeft and
// TopCenter move it down by the ascent. save/restore keeps the font, pen and transform from
// leaking into the next layer.
void drawTurnedText(QPainter& p, const TRotatedFont& font, QPoint at, Anchor anchor, const QString& text,
                    const QColor& color)
{
    const QFontMetrics fm(font.font);
    const double w = fm.horizontalAdvance(text);
    QPointF origin;
    switch (anchor) {
    case Anchor::TopLeft: origin = QPointF(0, fm.ascent()); break;
    case Anchor::TopCenter: origin = QPointF(-w / 2, fm.ascent()); break;
    case Anchor::BaselineLeft: break;
    case Anchor::BaselineCenter: origin = QPointF(-w / 2, 0); break;
    }
    p.save();
    p.setFont(font.font);
    p.setPen(color);
    p.translate(at);
    p.rotate(-font.angle);
    p.drawText(origin, text);
    p.restore();
}

// Ascent plus descent, leaving out the leading. For example, ascent 11 and descent 3 give 14.
int lineHeight(const QFontMetrics& fm)
{
    return fm.ascent() + fm.descent();
}

// Stores a changed value; says whether it changed.
template <typename T>
bool store(T& field, const T& value)
{
    // T needs operator==. A false result lets a writer skip the repaint when the value is equal.
    if (field == value)
        return false;
    field = value;
    return true;
}

// Counts how many of the two given sides are in the set, from 0 to 2. For example, sdLeft|sdTop
// asked about left and right gives 1.
int sideCount(TSides sides, TSide a, TSide b)
{
    return ((sides & a) ? 1 : 0) + ((sides & b) ? 1 : 0);
}

} // namespace

TLabel3D::TLabel3D(QWidget* parent) : TLabel3D(QString(), parent) {}

TLabel3D::TLabel3D(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    highlightColor_ = SysColor::BtnHighlight();
    shadowColor_ = SysColor::BtnShadow();
    blinkColor_ = SysColor::Highlight();
    flyByColor_ = SysColor::Highlight();
    color_ = SysColor::BtnFace();
    border_.color = SysColor::BtnFace();
    border_.highlight = SysColor::BtnHighlight();
    border_.shadow = SysColor::BtnShadow();
    border_.flatColor = SysColor::BtnShadow();
    // currentColor_ is the colour layers() draws last, so it starts as the font colour for a label
    // that never blinks.
    fontColor_ = currentColor_ = FontColor();
    // Paired with Unregister in the destructor; the blink-interval accessors rely on this pairing
    // to find the shared list.
    TBlinkingControlsList::Register(this);
    AdjustBounds();
}

TLabel3D::~TLabel3D()
{
    TBlinkingControlsList::Unregister(this);
}

void TLabel3D::setText(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    AdjustBounds();
    repaint();
}

void TLabel3D::changed()
{
    AdjustBounds();
    update();
}

void TLabel3D::SetAlignment(TAlignment a)
{
    if (store(alignment_, a))
        update();
}

void TLabel3D::SetAutoSize(bool on)
{
    if (store(autoSize_, on))
        changed();
}

void TLabel3D::SetWordWrap(bool on)
{
    if (store(wordWrap_, on))
        changed();
}

void TLabel3D::SetTransparent(bool on)
{
    if (store(transparent_, on))
        update();
}

void TLabel3D::SetShowAccelChar(bool on)
{
    if (store(showAccelChar_, on))
        changed();
}

void TLabel3D::SetLayout(TTextLayout l)
{
    if (store(layout_, l))
        update();
}

QColor TLabel3D::Color() const
{
    // While ParentColor is on, which is the default, the stored color_ is ignored. Without a
    // parent, color_ is used.
    if (parentColor_ && parentWidget())
        return parentWidget()->palette().color(parentWidget()->backgroundRole());
    return color_;
}

void TLabel3D::SetColor(const QColor& c)
{
    // Switches ParentColor off so the colour just set is the one shown. It repaints even when the
    // colour is unchanged.
    color_ = c;
    parentColor_ = false;
    update();
}

void TLabel3D::SetParentColor(bool on)
{
    if (store(parentColor_, on))
        update();
}

QColor TLabel3D::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel3D::SetFontColor(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

void TLabel3D::useVerdanaUnlessTrueType()
{
    if (IsTrueTypeFont(font()))
        return;
    // The font keeps its size and other attributes; only the family is replaced.
    QFont f = font();
    f.setFamily(QStringLiteral("Verdana"));
    setFont(f);
}

void TLabel3D::SetAngle(int degrees)
{
    if (degrees == angle_)
        return;
    // Any negative angle is brought into 0..359 like the others.
    angle_ = ((degrees % 360) + 360) % 360;
    if (!loading_ && angle_ != 0)
        useVerdanaUnlessTrueType();
    // A non-zero angle under roNone would never be drawn, so the rotation is raised to roFlat.
    if (angle_ != 0 && rotation_ == roNone)
        rotation_ = roFlat;
    AdjustBounds();
    repaint();
}

void TLabel3D::SetRotation(TRotation r)
{
    if (r == rotation_)
        return;
    if (!loading_ && r != roNone)
        useVerdanaUnlessTrueType();
    rotation_ = r;
    // roNone and roFlat both start again from angle 0, and roFlat also re-centres. roCurve keeps
    // angle_, which DrawCurvedText uses as the starting angle of the first character.
    if (r == roNone)
        angle_ = 0;
    else if (r == roFlat) {
        angle_ = 0;
        centerPoint_ = cpCenter;
    }
    changed();
}

void TLabel3D::SetCenterPoint(TCenterPoint c)
{
    if (store(centerPoint_, c))
        update();
}

void TLabel3D::SetTextStyle(TTextStyle s)
{
    if (store(textStyle_, s))
        changed();
}

void TLabel3D::SetLightTextStyle(bool on)
{
    if (store(lightTextStyle_, on))
        update();
}

void TLabel3D::SetHighlightColor(const QColor& c)
{
    if (store(highlightColor_, c))
        update();
}

void TLabel3D::SetShadowColor(const QColor& c)
{
    if (store(shadowColor_, c))
        update();
}

void TLabel3D::SetShadowDepth(int pixels)
{
    if (store(shadowDepth_, pixels))
        changed();
}

void TLabel3D::SetTextMargin(int pixels)
{
    if (store(textMargin_, pixels))
        update();
}

void TLabel3D::SetCondenseCaption(TCondenseCaption c)
{
    if (c == condenseCaption_)
        return;
    condenseCaption_ = c;
    if (c != ccNone)
        autoSize_ = false;
    update();
}

void TLabel3D::SetBlinking(bool on)
{
    if (on == blinking_)
        return;
    // Switching on only sets the flag reported by IsBlinking; colours then change through
    // SetBlinkPhase. Switching off puts the font colour back at once, so the label cannot stay in
    // the blink colour.
    blinking_ = on;
    if (!on) {
        blinkPhase_ = false;
        currentColor_ = fontColor_;
        repaint();
    }
}

void TLabel3D::SetBlinkColor(const QColor& c)
{
    if (store(blinkColor_, c))
        update();
}

// Every label is registered, so the shared list exists while this one does.
std::uint16_t TLabel3D::BlinkIntervalOff() const
{
    return TBlinkingControlsList::Instance()->IntervalNormal();
}

// Off maps to the shared normal interval and On to the shared blink interval, so setting either on
// any label changes every label.
void TLabel3D::SetBlinkIntervalOff(std::uint16_t ms)
{
    TBlinkingControlsList::Instance()->SetIntervalNormal(ms);
}

std::uint16_t TLabel3D::BlinkIntervalOn() const
{
    return TBlinkingControlsList::Instance()->IntervalBlink();
}

void TLabel3D::SetBlinkIntervalOn(std::uint16_t ms)
{
    TBlinkingControlsList::Instance()->SetIntervalBlink(ms);
}

void TLabel3D::SetBlinkPhase(bool blink)
{
    // Picks the colour of the last layer for this phase and repaints straight away.
    blinkPhase_ = blink;
    currentColor_ = blink ? blinkColor_ : fontColor_;
    repaint();
}

void TLabel3D::SetFlyByEnabled(bool on)
{
    if (on == flyByEnabled_)
        return;
    // Switching on has no visible effect until the pointer next enters the label.
    flyByEnabled_ = on;
    // Only a fly-by colour still showing is taken back; the font keeps any colour set since.
    if (!on && savedFontColor_) {
        const QColor saved = *savedFontColor_;
        savedFontColor_.reset();
        SetFontColor(saved);
    }
}

void TLabel3D::SetFlyByColor(const QColor& c)
{
    // Neither repaints nor changes a colour already showing; the new colour is used at the next
    // enter.
    flyByColor_ = c;
}

void TLabel3D::SetBorderOuter(TFrameStyleEx s)
{
    if (store(border_.outer, s))
        changed();
}

void TLabel3D::SetBorderInner(TFrameStyleEx s)
{
    if (store(border_.inner, s))
        changed();
}

void TLabel3D::SetBorderWidth(int rings)
{
    if (store(border_.width, rings))
        changed();
}

void TLabel3D::SetBorderSides(TSides sides)
{
    if (store(border_.sides, sides))
        changed();
}

void TLabel3D::SetBorderColor(const QColor& c)
{
    if (store(border_.color, c))
        update();
}

void TLabel3D::SetBorderHighlight(const QColor& c)
{
    if (store(border_.highlight, c))
        update();
}

void TLabel3D::SetBorderShadow(const QColor& c)
{
    if (store(border_.shadow, c))
        update();
}

void TLabel3D::SetBevelWidth(int rings)
{
    if (store(border_.bevelWidth, rings))
        changed();
}

void TLabel3D::SetFlatColor(const QColor& c)
{
    if (store(border_.flatColor, c))
        update();
}

void TLabel3D::SetFlatColorAdjustment(int amount)
{
    if (store(border_.flatColorAdjustment, amount))
        update();
}

void TLabel3D::Loaded()
{
    // Cleared first, because AdjustBounds and the font switch are skipped while loading_ is set.
    // The steps below then catch up on what the property writers skipped during reading, and
    // changed() resizes the label.
    loading_ = false;
    if (angle_ != 0 && rotation_ == roNone)
        rotation_ = roFlat;
    if (rotation_ != roNone)
        useVerdanaUnlessTrueType();
    fontColor_ = currentColor_ = FontColor();
    changed();
}

void TLabel3D::FontChanged()
{
    // The font colour of a label being read is taken once, in Loaded.
    if (loading_)
        return;
    // While blinking, the stored colours are left to SetBlinkPhase.
    if (!blinking_)
        fontColor_ = currentColor_ = FontColor();
    // A font that IsTrueTypeFont rejects drops the angle to 0 but leaves rotation_ unchanged.
    if (angle_ != 0 && !IsTrueTypeFont(font()))
        angle_ = 0;
    changed();
}

void TLabel3D::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    // A palette change goes through FontChanged too, because the font colour lives in the palette.
    // So a SetFontColor call, including the fly-by colour set in enterEvent, also reaches
    // currentColor_ when the label is not blinking.
    case QEvent::PaletteChange: FontChanged(); break;
    case QEvent::LayoutDirectionChange: changed(); break;
    case QEvent::EnabledChange: update(); break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void TLabel3D::enterEvent(QEnterEvent* event)
{
    if (flyByEnabled_) {
        // Keeps the colour shown before entering. leaveEvent, or SetFlyByEnabled(false), restores
        // it only while it is still saved.
        savedFontColor_ = FontColor();
        SetFontColor(flyByColor_);
    }
    QWidget::enterEvent(event);
    Q_EMIT MouseEnter();
}

void TLabel3D::leaveEvent(QEvent* event)
{
    if (flyByEnabled_ && savedFontColor_) {
        const QColor saved = *savedFontColor_;
        savedFontColor_.reset();
        SetFontColor(saved);
    }
    QWidget::leaveEvent(event);
    Q_EMIT MouseLeave();
}

QRect TLabel3D::ShrinkForFrame(QRect r) const
{
    // The border width is taken from all four sides. Each frame's depth is then taken only from
    // the sides in the set. For example, width 1, outer depth 2, inner depth 0 and sides left|top
    // give insets of 3 left and top and 1 right and bottom.
    const int b = border_.width;
    r.adjust(b, b, -b, -b);
    const TSides s = border_.sides;
    for (TFrameStyleEx style : {border_.outer, border_.inner}) {
        const int d = FrameDepth(style, border_.bevelWidth);
        r.adjust(s & sdLeft ? d : 0, s & sdTop ? d : 0, s & sdRight ? -d : 0, s & sdBottom ? -d : 0);
    }
    return r;
}

QRect TLabel3D::GrowForFrame(QRect r) const
{
    const TSides s = border_.sides;
    // Here the border width and the frame depths are both added once for each side in the set.
    const int across = sideCount(s, sdLeft, sdRight);
    const int down = sideCount(s, sdTop, sdBottom);
    int w = r.width();
    int h = r.height();
    for (TFrameStyleEx style : {border_.outer, border_.inner}) {
        const int d = FrameDepth(style, border_.bevelWidth);
        w += d * across;
        h += d * down;
    }
    w += border_.width * across;
    h += border_.width * down;
    // Unturned text adds the full shadow depth; flat-turned text adds half. Angles 0 and 180 under
    // roFlat add no shadow allowance and keep the unturned box.
    if (rotation_ == roNone && textStyle_ == tsShadow) {
        w += shadowDepth_;
        h += shadowDepth_;
    } else if (rotation_ == roFlat && angle_ != 0 && angle_ != 180) {
        if (textStyle_ == tsShadow) {
            w += shadowDepth_ / 2;
            h += shadowDepth_ / 2;
        }
        // d is the angle within its quadrant. For 90 and 270 the remainder is 0, so d becomes 90,
        // which swaps w and h. For example, at 30° or 120°, w 100 and h 20 give 0.866·100+0.5·20 ≈
        // 97 wide and 0.5·100+0.866·20 ≈ 67 high.
        double d = angle_ % 90;
        if (angle_ == 90 || angle_ == 270)
            d += 90;
        d *= std::numbers::pi / 180;
        const int turnedW = static_cast<int>(std::lround(std::cos(d) * w + std::sin(d) * h));
        const int turnedH = static_cast<int>(std::lround(std::sin(d) * w + std::cos(d) * h));
        w = turnedW;
        h = turnedH;
    }
    return QRect(r.topLeft(), QSize(w, h));
}

Qt::Alignment TLabel3D::horizontalAlignment() const
{
    // Left and right swap under right-to-left layout; centre is unchanged.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    switch (alignment_) {
    case taRightJustify: return mirrored ? Qt::AlignLeft : Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    case taLeftJustify: break;
    }
    return mirrored ? Qt::AlignRight : Qt::AlignLeft;
}

int TLabel3D::textFlags() const
{
    // AlignAbsolute stops Qt from mirroring a second time, since horizontalAlignment has already
    // mirrored. The text is always top-aligned, and ApplyLayoutOffset moves the rectangle for
    // tlCenter and tlBottom.
    int flags = Qt::AlignAbsolute | Qt::AlignTop | Qt::TextExpandTabs | horizontalAlignment();
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    if (showAccelChar_)
        flags |= Qt::TextShowMnemonic;
    return flags;
}

QString TLabel3D::shownText(int width) const
{
    if (condenseCaption_ == ccNone)
        return caption_;
    if (condenseCaption_ == ccWithinPath)
        return PathEllipsis(fontMetrics(), caption_, width);
    // ccAtEnd cuts the caption at the right end to fit width. Mnemonic markers are taken into
    // account when ShowAccelChar is on.
    return fontMetrics().elidedText(caption_, Qt::ElideRight, width, showAccelChar_ ? Qt::TextShowMnemonic : 0);
}

QRect TLabel3D::ApplyLayoutOffset(QRect r, const QString& text) const
{
    if (layout_ != tlTop) {
        const QRect measured = fontMetrics().boundingRect(r, textFlags(), text);
        // For example, a 40-pixel-high rectangle holding 14-pixel text leaves 26, so tlCenter
        // moves it down 13 and tlBottom moves it down 26. Text taller than the rectangle gives a
        // negative value and moves it up.
        const int free = r.height() - measured.height();
        r.translate(0, layout_ == tlBottom ? free : free / 2);
    }
    if (textStyle_ == tsShadow) {
        // The shadow stays inside the label.
        if (horizontalAlignment() == Qt::AlignRight)
            r.translate(-shadowDepth_, 0);
        if (layout_ == tlBottom)
            r.translate(0, -shadowDepth_);
    }
    return r;
}

std::vector<TLabel3D::Layer> TLabel3D::layers(int shadowOffset, int mainOffset) const
{
    // A disabled label ignores its style and always draws an embossed pair: a highlight copy one
    // pixel down and right, under a shadow copy in place.
    if (!isEnabled())
        return {{SysColor::BtnHighlight(), 1, 1}, {SysColor::BtnShadow(), 0, 0}};
    // Layers are drawn in order, so the last one, the current colour, lies on top. mainOffset lets
    // turned text move the main layer opposite to the shadow.
    std::vector<Layer> result;
    switch (textStyle_) {
    case tsNormal: break;
    case tsRaised:
        if (!lightTextStyle_)
            result.push_back({shadowColor_, 1, 1});
        result.push_back({highlightColor_, -1, -1});
        break;
    case tsRecessed:
        result.push_back({highlightColor_, 1, 1});
        if (!lightTextStyle_)
            result.push_back({shadowColor_, -1, -1});
        break;
    case tsShadow: result.push_back({shadowColor_, shadowOffset, shadowOffset}); break;
    }
    result.push_back({currentColor_, mainOffset, mainOffset});
    return result;
}

void TLabel3D::AdjustBounds()
{
    if (loading_ || !autoSize_)
        return;
    const QSize size = sizeHint();
    // Keeps the right edge where it was. For example, x 10, width 100 and a new width of 80 give x
    // 30.
    if (horizontalAlignment() == Qt::AlignRight)
        setGeometry(x() + width() - size.width(), y(), size.width(), size.height());
    else
        resize(size);
}

QSize TLabel3D::sizeHint() const
{
    const QRect inner = ShrinkForFrame(rect());
    // An empty caption is measured as a single space, so the label keeps the height of one line.
    const QString text = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
    int flags = Qt::TextExpandTabs;
    if (showAccelChar_)
        flags |= Qt::TextShowMnemonic;
    QSize measured;
    if (wordWrap_)
        measured = fontMetrics()
                       .boundingRect(QRect(0, 0, std::max(inner.width(), 1), 1 << 20), flags | Qt::TextWordWrap, text)
                       .size();
    else
        measured = fontMetrics().size(flags, text);
    return GrowForFrame(QRect(QPoint(0, 0), measured)).size();
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor own = Color();
    const QColor parentColor =
        parentWidget() ? parentWidget()->palette().color(parentWidget()->backgroundRole()) : own;
    // DrawLabelBorder returns the area left inside the frames. The fill covers only that area, and
    // a transparent label skips it.
    const QRect inner = DrawLabelBorder(p, rect(), border_, parentColor, own, transparent_);
    if (!transparent_)
        p.fillRect(inner, own);
    p.setLayoutDirection(layoutDirection());
    if (rotation_ == roCurve)
        DrawCurvedText(p);
    else
        DrawStraightText(p);
}

void TLabel3D::DrawStraightText(QPainter& p)
{
    // The text margin is taken from every side inside the frames.
    const QRect r = ShrinkForFrame(rect()).adjusted(textMargin_, textMargin_, -textMargin_, -textMargin_);
    // roCurve never reaches here, so this branch is roNone. roFlat, even at angle 0, takes the
    // hand-placed path below.
    if (rotation_ != roFlat) {
        const QString text = shownText(r.width());
        const QRect placed = ApplyLayoutOffset(r, text);
        p.setFont(font());
        for (const Layer& layer : layers(shadowDepth_, 0)) {
            p.setPen(layer.color);
            p.drawText(placed.translated(layer.dx, layer.dy), textFlags(), text);
        }
        return;
    }

    // Turned text is placed by hand around the middle of the label. Right and bottom are the
    // first pixel outside the text area.
    const QFontMetrics fm(font());
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const QPoint centre(width() / 2, height() / 2);
    // theta is the angle plus 90°, so cos(theta) = -sin(angle). At 90°, turnX is centre.x + q,
    // which moves the baseline a quarter-line to the right of the middle.
    const double theta = (angle_ + 90) * std::numbers::pi / 180;
    const int q = lineHeight(fm) / 4;
    const int w = fm.horizontalAdvance(caption_);
    // The shadow is drawn at +e and the main text at -e, so the pair stays centred. For example, a
    // depth of 2 puts the shadow at +1 and the main text at -1.
    const int e = textStyle_ == tsShadow ? shadowDepth_ / 2 : 0;
    const int g = w + e;
    const int t = lineHeight(fm) + e;
    const int turnX = centre.x() - static_cast<int>(std::lround(std::cos(theta) * q));
    const Qt::Alignment align = horizontalAlignment();
    const bool centred = align == Qt::AlignHCenter, rightAligned = align == Qt::AlignRight;

    QPoint at;
    Anchor anchor = Anchor::BaselineLeft;
    switch (angle_) {
    case 0:
        anchor = centred ? Anchor::TopCenter : Anchor::TopLeft;
        at = QPoint(centred ? centre.x() : rightAligned ? right - w - 2 * e : left + e, centre.y() - t / 2);
        break;
    // The baseline runs upward from the y chosen here. For example, centred with bottom 200 and g
    // 80, it starts at 140 and ends at 60, which is centred on 100.
    case 90: at = QPoint(turnX, centred ? bottom - (bottom - g) / 2 : rightAligned ? top + g + e : bottom - e); break;
    case 180:
        at = QPoint(centred ? right - (right - g) / 2 : rightAligned ? left + g : right - e, centre.y() - t / 4);
        break;
    case 270: at = QPoint(turnX, centred ? (bottom - g) / 2 : rightAligned ? bottom - g - e : top + e); break;
    default:
        anchor = Anchor::BaselineCenter;
        // Other angles are anchored at the text's middle, moved a quarter line along theta so the
        // line's middle rather than its baseline falls near the label's centre.
        at = QPoint(turnX, centre.y() + static_cast<int>(std::lround(std::sin(theta) * q)));
        break;
    }

    const TRotatedFont turned = CreateRotatedFont(font(), angle_);
    p.save();
    // The clip keeps turned text from spilling over the frames.
    p.setClipRect(r);
    for (const Layer& layer : layers(e, -e))
        drawTurnedText(p, turned, at + QPoint(layer.dx, layer.dy), anchor, caption_, layer.color);
    p.restore();
}

void TLabel3D::DrawCurvedText(QPainter& p)
{
    const int b = border_.width;
    const int a = 2 * b;
    const int w = width(), h = height();
    QPoint c(w / 2, h / 2);
    // By default the centre is the label's middle and each radius is half the size less twice the
    // border width. Edge and corner centres use the full size instead. For example, 200×100 with
    // border 2 gives (100,50), 96 and 46 for cpCenter, and (2,2), 196 and 96 for cpUpperLeft.
    int rx = w / 2 - a, ry = h / 2 - a;
    switch (centerPoint_) {
    case cpUpperLeft: c = {b, b}, rx = w - a, ry = h - a; break;
    case cpUpperCenter: c = {w / 2, b}, ry = h - a; break;
    case cpUpperRight: c = {w - b, b}, rx = w - a, ry = h - a; break;
    case cpLeftCenter: c = {b, h / 2}, rx = w - a; break;
    case cpCenter: break;
    case cpRightCenter: c = {w - b, h / 2}, rx = w - a; break;
    case cpLowerLeft: c = {b, h - b}, rx = w - a, ry = h - a; break;
    case cpLowerCenter: c = {w / 2, h - b}, ry = h - a; break;
    case cpLowerRight: c = {w - b, h - b}, rx = w - a, ry = h - a; break;
    }
    // A label too small for an ellipse has nowhere to set its characters.
    if (rx <= 0)
        return;

    const QFontMetrics fm(font());
    const int textHeight = lineHeight(fm);
    // Every character advances the same arc, in radians: the width of 'w' plus 2, over rx. For
    // example, 10 pixels and rx 98 give 12/98 ≈ 0.12 rad.
    const double step = (fm.horizontalAdvance(QLatin1Char('w')) + 2.0) / rx;
    const std::vector<Layer> styleLayers = layers(shadowDepth_, 0);
    // Angle 0 puts the first character straight above the centre. The angle then decreases, so the
    // caption runs clockwise. Both radii are reduced by the text height to keep glyphs inside the
    // ellipse.
    double angle = angle_ * std::numbers::pi / 180;
    for (const QChar ch : caption_) {
        const QPoint at(c.x() - static_cast<int>(std::lround(std::sin(angle) * (rx - textHeight))),
                        c.y() - static_cast<int>(std::lround(std::cos(angle) * (ry - textHeight))));
        // angle·1800/π is in tenths of a degree, so the font angle is rounded to 0.1°. Each glyph
        // is turned by the same angle as its position, so it stands on the ellipse.
        const TRotatedFont turned = CreateRotatedFont(font(), std::round(angle * 1800 / std::numbers::pi) / 10);
        for (const Layer& layer : styleLayers)
            drawTurnedText(p, turned, at + QPoint(layer.dx, layer.dy), Anchor::BaselineCenter, QString(ch),
                           layer.color);
        angle -= step;
    }
}

TLabel3D* EngravedLabel(QWidget* parent, const QString& text)
{
    // Each writer runs after construction, so its repaint takes effect and AutoSize, still on,
    // sizes the label to the bold text.
    auto* label = new TLabel3D(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->SetTextStyle(TLabel3D::tsRecessed);
    label->SetLightTextStyle(true);
    label->SetTransparent(true);
    label->SetLayout(TLabel3D::tlCenter);
    return label;
}

TLabel3D* VerticalCaption(QWidget* parent, const QString& text, int pointSize)
{
    auto* label = new TLabel3D(text, parent);
    label->setFont(QFont(QStringLiteral("Arial"), pointSize, QFont::Bold));
    label->SetFontColor(QColor(128, 128, 128));
    label->SetTextStyle(TLabel3D::tsRecessed);
    label->SetLightTextStyle(true);
    label->SetTransparent(true);
    // Called outside loading, so the font switch applies, roNone is raised to roFlat and
    // AdjustBounds resizes the label to the swapped box.
    label->SetAngle(90);
    return label;
}

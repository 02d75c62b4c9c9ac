/*
 * Reads and paints the items of a laid-out page. The query methods search the items for tests and
 * previews. RenderPage sends each item, in drawing order, to a helper for its kind. Text fonts are
 * rescaled so that point sizes stay tied to layout units. Frames and shape outlines are inset by
 * half the pen width so that strokes stay inside the item's rectangle. The painter's state is
 * saved and restored around the whole page and around the clipped text and image drawing.
 */
#include "report/Page.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawItem& d : items)
        if (d.kind == DrawItem::Kind::Text)
            out << d.text;
    return out;
}

// The pointers point into items, so they stay valid only while the page's items vector is left
// unchanged.
std::vector<const DrawItem*> Page::named(const QString& name) const
{
    std::vector<const DrawItem*> out;
    for (const DrawItem& d : items)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            out.push_back(&d);
    return out;
}

const DrawItem* Page::first(const QString& name) const
{
    const auto all = named(name);
    // Builds the whole list of matches and takes the first one; returns nullptr when no item has
    // that name.
    return all.empty() ? nullptr : all.front();
}

const DrawItem* Page::findText(const QString& text) const
{
    for (const DrawItem& d : items)
        if (d.kind == DrawItem::Kind::Text && d.text == text)
            return &d;
    return nullptr;
}

namespace {

// Fonts are given in points of a 96-dpi layout; the painter's transformation scales layout units
// to the device, so the font is resolved as if the device had 96 dpi.
QFont deviceFont(const QFont& font, const QPainter& painter)
{
    QFont f = font;
    // With no device the factor is 1. On a 300-dpi printer a 12-point font becomes 12*96/300 =
    // 3.84 points, and the painter's scale of 300/96 brings it back to 12 points on paper.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : static_cast<int>(UnitsPerInch);
    if (f.pointSizeF() > 0 && dpi > 0)
        f.setPointSizeF(f.pointSizeF() * UnitsPerInch / dpi);
    return f;
}

QPen outline(const QColor& color, double width, Qt::PenStyle style)
{
    // A zero or negative width gives no pen at all, so a width of 0 means no outline rather than
    // Qt's one-pixel cosmetic pen.
    if (width <= 0)
        return Qt::NoPen;
    QPen pen(color, width, style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void drawFrame(QPainter& painter, const QRectF& r, const Frame& frame)
{
    if (frame.sides == Frame::None || frame.width <= 0)
        return;
    painter.setPen(outline(frame.color, frame.width, Qt::SolidLine));
    // Each side is drawn half a pen width inside the rectangle, so a 2-unit frame covers exactly
    // the outer 2 units of that side.
    const double h = frame.width / 2;
    if (frame.sides & Frame::Left)
        painter.drawLine(QPointF(r.left() + h, r.top()), QPointF(r.left() + h, r.bottom()));
    if (frame.sides & Frame::Right)
        painter.drawLine(QPointF(r.right() - h, r.top()), QPointF(r.right() - h, r.bottom()));
    if (frame.sides & Frame::Top)
        painter.drawLine(QPointF(r.left(), r.top() + h), QPointF(r.right(), r.top() + h));
    if (frame.sides & Frame::Bottom)
        painter.drawLine(QPointF(r.left(), r.bottom() - h), QPointF(r.right(), r.bottom() - h));
}

void drawText(QPainter& painter, const DrawItem& d)
{
    if (d.background.isValid())
        painter.fillRect(d.rect, d.background);
    painter.save();
    painter.setClipRect(d.rect, Qt::IntersectClip);
    painter.setFont(deviceFont(d.font, painter));
    painter.setPen(d.textColor);
    // The lines form one block of lineHeight per line. For example, 3 lines of 15 in a 60-high
    // centered rectangle start (60-45)/2 = 7.5 below the top.
    const double block = d.lineHeight * static_cast<double>(d.lines.size());
    double top = d.rect.top();
    if (d.alignment & Qt::AlignVCenter)
        top += (d.rect.height() - block) / 2;
    else if (d.alignment & Qt::AlignBottom)
        top += d.rect.height() - block;
    const int horizontal = static_cast<int>(d.alignment & Qt::AlignHorizontal_Mask);
    for (const QString& line : d.lines) {
        painter.drawText(QRectF(d.rect.left(), top, d.rect.width(), d.lineHeight),
                         horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
        top += d.lineHeight;
    }
    painter.restore();
    // Drawn after the clip is lifted, so the frame lies on top of the background and the text.
    drawFrame(painter, d.rect, d.frame);
}

void drawShape(QPainter& painter, const DrawItem& d)
{
    painter.setPen(outline(d.penColor, d.penWidth, d.penStyle));
    painter.setBrush(d.fill.isValid() ? QBrush(d.fill) : QBrush(Qt::NoBrush));
    // The outline is centered on the edge of the inset rectangle, so an outlined shape stays
    // within rect. The two line kinds instead run through the rect's center across its full
    // length.
    const double h = d.penWidth > 0 ? d.penWidth / 2 : 0;
    const QRectF inner = d.rect.adjusted(h, h, -h, -h);
    switch (d.shape) {
    case ShapeKind::Rectangle:
        painter.drawRect(inner);
        break;
    case ShapeKind::RoundRect:
        painter.drawRoundedRect(inner, d.radius, d.radius);
        break;
    case ShapeKind::Ellipse:
        painter.drawEllipse(inner);
        break;
    case ShapeKind::HorLine:
        painter.drawLine(QPointF(d.rect.left(), d.rect.center().y()), QPointF(d.rect.right(), d.rect.center().y()));
        break;
    case ShapeKind::VertLine:
        painter.drawLine(QPointF(d.rect.center().x(), d.rect.top()), QPointF(d.rect.center().x(), d.rect.bottom()));
        break;
    }
}

void drawImage(QPainter& painter, const DrawItem& d)
{
    if (d.image.isNull())
        return;
    QRectF target = d.rect;
    // Without stretch the image keeps its pixel size, counted as layout units, at the rect's
    // top-left or centered on it. The clip cuts off whatever overflows.
    if (!d.stretch) {
        target.setSize(d.image.size());
        if (d.center)
            target.moveCenter(d.rect.center());
    }
    painter.save();
    painter.setClipRect(d.rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, d.image);
    painter.restore();
}

} // namespace

void RenderPage(QPainter& painter, const Page& page)
{
    // Saved so that the render hints set here do not stay on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const DrawItem& d : page.items) {
        switch (d.kind) {
        case DrawItem::Kind::Text:
            drawText(painter, d);
            break;
        case DrawItem::Kind::Shape:
            drawShape(painter, d);
            break;
        case DrawItem::Kind::Image:
            drawImage(painter, d);
            break;
        }
    }
    painter.restore();
}

} // namespace report

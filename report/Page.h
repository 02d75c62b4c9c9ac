#pragma once
// A laid-out page: what the previewer shows, what a printer draws and what tests read.
// Every position is in layout units (1/96 inch) from the top-left corner of the paper.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace report {

inline constexpr double UnitsPerInch = 96.0;
inline constexpr double mmToUnits(double mm) { return mm * UnitsPerInch / 25.4; }

enum class ShapeKind { Rectangle, RoundRect, Ellipse, HorLine, VertLine };

// Lines drawn along chosen sides of a text item.
struct Frame
{
    enum Side : unsigned { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    unsigned sides = None;
    double width = 1;
    QColor color = Qt::black;
};

struct DrawItem
{
    enum class Kind { Text, Shape, Image };
    Kind kind = Kind::Text;
    QString name; // the report item's name; empty for a band's background
    QString band; // the name of the band it was printed in
    QRectF rect;

    // Text: the printed text and the lines it was laid out in (wrapped or broken at line breaks).
    QString text;
    QStringList lines;
    double lineHeight = 0;
    QFont font;
    QColor textColor = Qt::black;
    QColor background; // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    Frame frame;

    // Shape
    ShapeKind shape = ShapeKind::Rectangle;
    QColor penColor = Qt::black;
    double penWidth = 1; // 0: no outline
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill; // invalid: not filled
    double radius = 0;

    // Image
    QImage image;
    bool stretch = false;
    bool center = false;
};

struct Page
{
    int number = 0;           // 1-based
    QPageLayout layout;       // paper size, orientation and margins, for the printer
    QSizeF size;              // the paper in layout units
    std::vector<DrawItem> items; // in drawing order

    // The texts printed on the page, in drawing order.
    QStringList texts() const;
    // The items printed from the report item of that name (without regard to case).
    std::vector<const DrawItem*> named(const QString& name) const;
    const DrawItem* first(const QString& name) const;
    // The first text item whose text is exactly that text.
    const DrawItem* findText(const QString& text) const;
};

// Draws a page; the painter's transformation already maps layout units to the device.
void RenderPage(QPainter& painter, const Page& page);

} // namespace report

/*
 * Implements the items a band draws. Each item's layout fills a DrawItem with its kind, name and
 * band-relative rectangle. A text item gets its text from its subclass and passes it through the
 * onPrint hook, then breaks it into lines and sizes the rectangle. Text is measured against a
 * fixed-resolution image, so widths come out in layout units whatever the output device. A running
 * sum accumulates through add and is cleared by reset, both called from outside the item.
 */
#include "report/Items.h"

#include "report/Band.h"
#include "report/DataSource.h"
#include "report/Format.h"
#include "report/Report.h"

#include "db/Money.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <mutex>

namespace report {

namespace {

// Texts are measured as on a 96-dpi device, the layout's own unit.
QPaintDevice* layoutDevice()
{
    // Built once on first use. Qt sets the resolution in dots per metre, so UnitsPerInch / 0.0254
    // converts it: 96 gives 3780 after rounding.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = static_cast<int>(std::lround(UnitsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// The fonts that the designs name, drawn with the metric-compatible fonts of this system.
void substituteFonts()
{
    static std::once_flag once;
    // The substitutions are inserted only once for all text items.
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    });
}

QString withLineSeparators(QString text)
{
    // CRLF is replaced first, since otherwise it would become two separators and give an empty
    // line.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Without wrapping, the only breaks are the text's own. With wrapping, QTextLayout breaks at
// words, or inside a word too long for the width. Trailing blanks and separators are cut from each
// line so that they do not count in widths.
QStringList breakLines(const QString& text, const QFont& font, double width, bool wrap)
{
    const QString prepared = withLineSeparators(text);
    if (!wrap)
        return prepared.split(QChar::LineSeparator);
    QTextLayout layout(prepared, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width under one unit is raised to one.
        line.setLineWidth(std::max(width, 1.0));
        QString part = prepared.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        while (part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    // An empty text still yields one empty line, so the height it needs is one line, not zero.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

double widestLine(const QStringList& lines, const QFont& font)
{
    const QFontMetricsF metrics(font, layoutDevice());
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up to whole units so that a fitted rectangle is not narrower than its text.
    return std::ceil(widest);
}

// Keeps the edge the alignment names: the right edge, the centre, or else the left edge. Example:
// a rectangle at 10..110, right-aligned and fitted to 40, becomes 70..110.
QRectF fittedRect(QRectF rect, double width, Qt::Alignment alignment)
{
    const double right = rect.right();
    const double centre = rect.center().x();
    rect.setWidth(width);
    if (alignment & Qt::AlignRight)
        rect.moveRight(right);
    else if (alignment & Qt::AlignHCenter)
        rect.moveLeft(centre - width / 2);
    return rect;
}

} // namespace

Item::Item(QString name) : name_(std::move(name)) {}

Item::~Item() = default;

void Item::begin(DrawItem& out, DrawItem::Kind kind) const
{
    out.kind = kind;
    out.name = name_;
    out.rect = geometry_;
}

TextItem::TextItem(QString name) : Item(std::move(name))
{
    // The substitutions are in place before the first font is built.
    substituteFonts();
    font_ = QFont(QStringLiteral("Arial"), 10);
}

void TextItem::setFont(const QFont& font)
{
    font_ = font;
    refit();
}

void TextItem::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    refit();
}

double TextItem::textWidth(const QString& text) const
{
    return widestLine(breakLines(text, font_, 0, false), font_);
}

// Only auto-sized items change. The fit starts from the current geometry, so repeated calls keep
// the anchored edge.
void TextItem::fitWidth(const QString& text)
{
    if (autoSize_)
        setGeometry(fittedRect(geometry(), textWidth(text), alignment_));
}

bool TextItem::layout(const Report& report, DrawItem& out) const
{
    // The hook runs before measuring, so the lines and sizes follow any change it makes to the
    // text. Clearing print skips the item.
    QString printed = text(report);
    bool print = true;
    if (onPrint)
        onPrint(printed, print);
    if (!print)
        return false;
    begin(out, DrawItem::Kind::Text);
    out.text = printed;
    out.font = font_;
    out.textColor = fontColor_;
    out.background = color_;
    out.alignment = alignment_;
    out.frame = frame_;
    // An auto-sized item never wraps; its width follows its longest line instead.
    out.lines = breakLines(printed, font_, geometry().width(), wordWrap_ && !autoSize_);
    out.lineHeight = QFontMetricsF(font_, layoutDevice()).height();
    if (autoSize_)
        out.rect = fittedRect(out.rect, widestLine(out.lines, font_), alignment_);
    // Auto-stretch only grows the rectangle: three lines of 16 units need 48, so a 20-unit-high
    // item becomes 48 high.
    const double needed = out.lineHeight * static_cast<double>(out.lines.size());
    if (autoStretch_ && needed > out.rect.height())
        out.rect.setHeight(needed);
    return true;
}

Label::Label(QString name, QString caption) : TextItem(std::move(name)), caption_(std::move(caption)) {}

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    refit();
}

QString Label::text(const Report&) const
{
    return caption_;
}

DataText::DataText(QString name, DataSource* source, QString field)
    : TextItem(std::move(name)), source_(source), field_(std::move(field))
{
}

QString DataText::text(const Report&) const
{
    // A missing source reads as null. A formatter, when set, replaces the mask entirely.
    const QVariant value = source_ ? source_->value(field_) : QVariant();
    return formatter ? formatter(value) : FormatValue(value, mask_);
}

SysData::SysData(QString name, SysDataKind kind, QString prefix)
    : TextItem(std::move(name)), kind_(kind), prefix_(std::move(prefix))
{
}

QString SysData::text(const Report& report) const
{
    // The page number is read from the report at layout time, so each page prints its own.
    const QDateTime& now = report.printDateTime();
    switch (kind_) {
    case SysDataKind::PageNumber:
        return prefix_ + QString::number(report.pageNumber());
    case SysDataKind::Date:
        return prefix_ + now.date().toString(QStringLiteral("dd/MM/yyyy"));
    case SysDataKind::Time:
        return prefix_ + now.time().toString(QStringLiteral("HH:mm:ss"));
    case SysDataKind::DateTime:
        return prefix_ + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case SysDataKind::ReportTitle:
        return prefix_ + report.title();
    }
    return prefix_;
}

SumText::SumText(QString name, const Band& master, QString field)
    : TextItem(std::move(name)), master_(&master), field_(std::move(field))
{
}

QVariant SumText::value() const
{
    return QVariant::fromValue(sum_);
}

void SumText::add(const QVariant& value)
{
    // Values that TenThousandthsOf does not count (texts, dates, nulls) add nothing.
    if (const auto amount = TenThousandthsOf(value))
        sum_ += Money::fromRaw(*amount); // a sum too large to hold stops the report
}

void SumText::reset()
{
    sum_ = Money();
}

QString SumText::text(const Report&) const
{
    return FormatValue(value(), mask_);
}

Shape::Shape(QString name, ShapeKind kind) : Item(std::move(name)), kind_(kind) {}

void Shape::setPen(const QColor& color, double width, Qt::PenStyle style)
{
    penColor_ = color;
    penWidth_ = width;
    penStyle_ = style;
}

bool Shape::layout(const Report&, DrawItem& out) const
{
    begin(out, DrawItem::Kind::Shape);
    out.shape = kind_;
    out.penColor = penColor_;
    out.penWidth = penWidth_;
    out.penStyle = penStyle_;
    out.fill = fill_;
    out.radius = radius_;
    return true;
}

Image::Image(QString name, QImage image) : Item(std::move(name)), image_(std::move(image)) {}

bool Image::layout(const Report&, DrawItem& out) const
{
    begin(out, DrawItem::Kind::Image);
    out.image = image_;
    out.stretch = stretch_;
    out.center = center_;
    return true;
}

} // namespace report

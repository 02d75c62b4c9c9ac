#pragma once
// What a band holds: texts (fixed, data-bound, system data, running sums), shapes and images.
// Geometry is in layout units (1/96 inch) relative to the band's top-left corner; items can be
// moved, resized, shown and hidden at any time, before-print hooks included.

#include "db/Money.h"
#include "report/Page.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>

namespace report {

class Band;
class DataSource;
class Report;

class Item
{
public:
    explicit Item(QString name);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    const QString& name() const { return name_; }
    Band* band() const { return band_; }

    const QRectF& geometry() const { return geometry_; }
    double left() const { return geometry_.left(); }
    double top() const { return geometry_.top(); }
    double width() const { return geometry_.width(); }
    double height() const { return geometry_.height(); }
    void setGeometry(const QRectF& geometry) { geometry_ = geometry; }
    void setLeft(double left) { geometry_.moveLeft(left); }
    void setTop(double top) { geometry_.moveTop(top); }
    void setWidth(double width) { geometry_.setWidth(width); }
    void setHeight(double height) { geometry_.setHeight(height); }
    void move(double left, double top) { geometry_.moveTopLeft(QPointF(left, top)); }
    void resize(double width, double height) { geometry_.setSize(QSizeF(width, height)); }

    // A disabled item is not printed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Grows with its band when a wrapped text makes the band taller (rules and frames that span
    // the band's height).
    bool stretchesWithBand() const { return stretchWithBand_; }
    void setStretchWithBand(bool stretch) { stretchWithBand_ = stretch; }

    // Lays the item out for printing; false when it prints nothing. The rectangle is relative to
    // the band.
    virtual bool layout(const Report& report, DrawItem& out) const = 0;

protected:
    // The drawing item's kind, name and rectangle.
    void begin(DrawItem& out, DrawItem::Kind kind) const;

private:
    friend class Band;
    QString name_;
    Band* band_ = nullptr;
    QRectF geometry_;
    bool enabled_ = true;
    bool stretchWithBand_ = false;
};

class TextItem : public Item
{
public:
    explicit TextItem(QString name);

    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    const QColor& fontColor() const { return fontColor_; }
    void setFontColor(const QColor& color) { fontColor_ = color; }
    // Background; an invalid colour (the default) leaves it transparent.
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    const Frame& frame() const { return frame_; }
    void setFrame(const Frame& frame) { frame_ = frame; }

    // Breaks the text into lines within the item's width.
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap) { wordWrap_ = wrap; }
    // Grows downwards, and makes its band grow, when the text needs more lines.
    bool autoStretch() const { return autoStretch_; }
    void setAutoStretch(bool stretch) { autoStretch_ = stretch; }
    // The width follows the text (the left edge stays, or the right edge for a right-aligned
    // item, or the centre for a centred one).
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);

    // The text as the item prints it, before the print hook.
    virtual QString text(const Report& report) const = 0;
    // Called as the item prints: may change the text or keep the item from printing.
    std::function<void(QString& text, bool& print)> onPrint;

    bool layout(const Report& report, DrawItem& out) const override;

    // The width the text takes on one line (its widest line), in layout units.
    double textWidth(const QString& text) const;

protected:
    void fitWidth(const QString& text);
    // Fits an auto-sized item to its text again after a change of font or of sizing.
    virtual void refit() {}

private:
    QFont font_;
    QColor fontColor_ = Qt::black;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    Frame frame_;
    bool wordWrap_ = false;
    bool autoStretch_ = false;
    bool autoSize_ = false;
};

// A fixed text.
class Label : public TextItem
{
public:
    explicit Label(QString name, QString caption = {});
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString text(const Report& report) const override;

protected:
    void refit() override { fitWidth(caption_); }

private:
    QString caption_;
};

// A field of a data source, under a display mask (see FormatValue) or a formatter of its own.
class DataText : public TextItem
{
public:
    DataText(QString name, DataSource* source, QString field);
    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source) { source_ = source; }
    const QString& field() const { return field_; }
    void setField(const QString& field) { field_ = field; }
    const QString& mask() const { return mask_; }
    void setMask(const QString& mask) { mask_ = mask; }
    std::function<QString(const QVariant&)> formatter;
    QString text(const Report& report) const override;

private:
    DataSource* source_;
    QString field_;
    QString mask_;
};

// Data of the run: the page number, the date and time of printing, the report's title.
enum class SysDataKind { PageNumber, Date, Time, DateTime, ReportTitle };

class SysData : public TextItem
{
public:
    SysData(QString name, SysDataKind kind, QString prefix = {});
    SysDataKind kind() const { return kind_; }
    // Printed before the value ("Page : ").
    const QString& prefix() const { return prefix_; }
    void setPrefix(const QString& prefix) { prefix_ = prefix; }
    QString text(const Report& report) const override;

private:
    SysDataKind kind_;
    QString prefix_;
};

// A running sum of a numeric field (texts and nulls add nothing): a row is added each time the
// master band prints; the sum starts again from zero after the item itself has printed (a group
// footer's total), unless told not to.
class SumText : public TextItem
{
public:
    SumText(QString name, const Band& master, QString field);
    const Band& master() const { return *master_; }
    const QString& field() const { return field_; }
    const QString& mask() const { return mask_; }
    void setMask(const QString& mask) { mask_ = mask; }
    bool resetAfterPrint() const { return resetAfterPrint_; }
    void setResetAfterPrint(bool reset) { resetAfterPrint_ = reset; }

    QVariant value() const;
    void add(const QVariant& value);
    void reset();
    QString text(const Report& report) const override;

private:
    const Band* master_;
    QString field_;
    QString mask_;
    bool resetAfterPrint_ = true;
    Money sum_;
};

// Rectangles, rounded rectangles, ellipses and lines: rules, frames and shading.
class Shape : public Item
{
public:
    Shape(QString name, ShapeKind kind);
    ShapeKind kind() const { return kind_; }
    void setKind(ShapeKind kind) { kind_ = kind; }
    void setPen(const QColor& color, double width = 1, Qt::PenStyle style = Qt::SolidLine);
    void setFill(const QColor& fill) { fill_ = fill; }
    void setRadius(double radius) { radius_ = radius; }
    bool layout(const Report& report, DrawItem& out) const override;

private:
    ShapeKind kind_;
    QColor penColor_ = Qt::black;
    double penWidth_ = 1;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    QColor fill_;
    double radius_ = 0;
};

class Image : public Item
{
public:
    Image(QString name, QImage image = {});
    void setImage(const QImage& image) { image_ = image; }
    const QImage& image() const { return image_; }
    // Stretched to the item's rectangle, or drawn at its own size (centred when asked).
    void setStretch(bool stretch) { stretch_ = stretch; }
    void setCenter(bool center) { center_ = center; }
    bool layout(const Report& report, DrawItem& out) const override;

private:
    QImage image_;
    bool stretch_ = false;
    bool center_ = false;
};

} // namespace report

#pragma once
// A band: a horizontal strip of a report printed at a given moment of the run (see Report.h for
// the order). It holds items and may be changed, resized or kept from printing by its hook.

#include "report/Items.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class DataSource;
class Report;

enum class BandKind {
    Title,           // once, at the top of the first page (under the page header), full width
    PageHeader,      // at the top of every page, full width
    ColumnHeader,    // under the page header (and the title) on every page, full width
    GroupHeader,     // when its group's key changes
    Detail,          // once per row of the report's data source
    SubDetailHeader, // before a sub-detail's rows
    SubDetail,       // once per row of its own data source, after each detail row
    SubDetailFooter, // after a sub-detail's rows
    GroupFooter,     // when its group ends
    Summary,         // once, after the last row
    PageFooter,      // at the bottom of every page, full width
};

class Band
{
public:
    Band(Report& report, BandKind kind, QString name, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Report& report() const { return report_; }
    BandKind kind() const { return kind_; }
    const QString& name() const { return name_; }

    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    // The width the band prints in: a column's width for the bands that flow in the columns
    // (group, detail, sub-detail and summary bands), else the width between the margins.
    double width() const;
    // True for the bands that flow down the columns of the page body.
    bool flows() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Background of the whole band; invalid (the default) for none.
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }

    // Items, drawn in their order (the first one at the back).
    template <class T, class... Args>
    T& add(Args&&... args)
    {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *item;
        adopt(std::move(item));
        return ref;
    }
    Label& addLabel(const QString& name, const QString& caption, const QRectF& geometry);
    DataText& addDataText(const QString& name, DataSource* source, const QString& field, const QRectF& geometry);
    SysData& addSysData(const QString& name, SysDataKind kind, const QRectF& geometry, const QString& prefix = {});
    SumText& addSum(const QString& name, const Band& master, const QString& field, const QRectF& geometry);
    Shape& addShape(const QString& name, ShapeKind kind, const QRectF& geometry);
    Image& addImage(const QString& name, const QImage& image, const QRectF& geometry);

    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }
    // The last item of that name (without regard to case), or none.
    Item* findItem(const QString& name) const;
    void sendToBack(Item& item);
    void bringToFront(Item& item);

    // Runs before the band prints, each time; clearing `print` keeps it from printing.
    std::function<void(Band& band, bool& print)> beforePrint;
    std::function<void(Band& band)> afterPrint;

    // Group header: the key whose change starts a new group (a field of the report's data
    // source, or a function of the current row), its footer, and whether it prints again at the
    // top of each page the group runs on to.
    const QString& groupField() const { return groupField_; }
    void setGroupField(const QString& field) { groupField_ = field; }
    const std::function<QVariant()>& groupKey() const { return groupKey_; }
    void setGroupKey(std::function<QVariant()> key) { groupKey_ = std::move(key); }
    bool reprintOnNewPage() const { return reprintOnNewPage_; }
    void setReprintOnNewPage(bool reprint) { reprintOnNewPage_ = reprint; }

    // Group header and sub-detail: the footer band; sub-detail: the header band.
    Band* footer() const { return footer_; }
    Band* header() const { return header_; }

    // Sub-detail: its rows, and whether it prints once (with empty fields) when there are none.
    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source) { source_ = source; }
    bool printIfEmpty() const { return printIfEmpty_; }
    void setPrintIfEmpty(bool print) { printIfEmpty_ = print; }

private:
    friend class Report;
    void adopt(std::unique_ptr<Item> item);

    Report& report_;
    BandKind kind_;
    QString name_;
    double height_;
    bool enabled_ = true;
    QColor color_;
    std::vector<std::unique_ptr<Item>> items_;
    QString groupField_;
    std::function<QVariant()> groupKey_;
    bool reprintOnNewPage_ = false;
    Band* footer_ = nullptr;
    Band* header_ = nullptr;
    DataSource* source_ = nullptr;
    bool printIfEmpty_ = false;
};

} // namespace report

/*
 * Builds a band's item list and answers its layout questions. Adding takes ownership of each item
 * and points it back at the band, and the typed add helpers create an item and then set its
 * geometry. The order of items_ is the drawing order, and it is changed by rotating one element to
 * either end. The width comes from the report, chosen by whether the band flows in columns.
 */
#include "report/Band.h"

#include "report/Report.h"

#include <algorithm>

namespace report {

Band::Band(Report& report, BandKind kind, QString name, double height)
    : report_(report), kind_(kind), name_(std::move(name)), height_(height)
{
}

bool Band::flows() const
{
    switch (kind_) {
    case BandKind::GroupHeader:
    case BandKind::Detail:
    case BandKind::SubDetailHeader:
    case BandKind::SubDetail:
    case BandKind::SubDetailFooter:
    case BandKind::GroupFooter:
    case BandKind::Summary:
        return true;
    case BandKind::Title:
    case BandKind::PageHeader:
    case BandKind::ColumnHeader:
    case BandKind::PageFooter:
        return false;
    }
    // Reached only for a value outside the listed kinds.
    return false;
}

double Band::width() const
{
    return flows() ? report_.columnWidth() : report_.printableWidth();
}

void Band::adopt(std::unique_ptr<Item> item)
{
    // The back pointer is set before the move, since item is empty once moved into the vector.
    item->band_ = this;
    items_.push_back(std::move(item));
}

Label& Band::addLabel(const QString& name, const QString& caption, const QRectF& geometry)
{
    Label& item = add<Label>(name);
    item.setGeometry(geometry);
    item.setCaption(caption);
    return item;
}

DataText& Band::addDataText(const QString& name, DataSource* source, const QString& field, const QRectF& geometry)
{
    DataText& item = add<DataText>(name, source, field);
    item.setGeometry(geometry);
    return item;
}

SysData& Band::addSysData(const QString& name, SysDataKind kind, const QRectF& geometry, const QString& prefix)
{
    SysData& item = add<SysData>(name, kind, prefix);
    item.setGeometry(geometry);
    return item;
}

SumText& Band::addSum(const QString& name, const Band& master, const QString& field, const QRectF& geometry)
{
    SumText& item = add<SumText>(name, master, field);
    item.setGeometry(geometry);
    return item;
}

Shape& Band::addShape(const QString& name, ShapeKind kind, const QRectF& geometry)
{
    Shape& item = add<Shape>(name, kind);
    item.setGeometry(geometry);
    return item;
}

Image& Band::addImage(const QString& name, const QImage& image, const QRectF& geometry)
{
    Image& item = add<Image>(name, image);
    item.setGeometry(geometry);
    return item;
}

Item* Band::findItem(const QString& name) const
{
    // Searches from the back so that, among duplicate names, the most recently added item is
    // returned.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->name().compare(name, Qt::CaseInsensitive) == 0)
            return it->get();
    return nullptr;
}

namespace {

auto position(std::vector<std::unique_ptr<Item>>& items, const Item& item)
{
    return std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == &item; });
}

} // namespace

void Band::sendToBack(Item& item)
{
    const auto it = position(items_, item);
    // Brings the item to the front and shifts the ones before it back by one, keeping their order:
    // [A,B,C] with C gives [C,A,B], so C draws first, under the others. An item not in this band
    // is ignored.
    if (it != items_.end())
        std::rotate(items_.begin(), it, it + 1);
}

void Band::bringToFront(Item& item)
{
    const auto it = position(items_, item);
    // Moves the item to the end, so it draws last and on top: [A,B,C] with A gives [B,C,A].
    if (it != items_.end())
        std::rotate(it, it + 1, items_.end());
}

} // namespace report

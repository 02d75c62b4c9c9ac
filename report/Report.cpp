/*
 * Lays a report out into pages. Report holds the bands, the page setup and the hooks; run hands
 * them to a Run. Run resets the output and walks the master source row by row. On each row it
 * prints footers in reverse order when a group key changes, then the new group headers, then the
 * detail and each sub-detail. Flowing bands fill columns and then pages, while page header, title
 * and column header are placed at a fixed top and the page footer at the bottom. Each finished
 * page goes to the PreparedReport. preview hands the pages to a hook and waits until they are
 * detached.
 */
#include "report/Report.h"

#include "report/UPreview.h"

#include <QEventLoop>

#include <algorithm>

namespace report {

namespace {

// Room left for rounding when a band ends exactly on the body's bottom.
constexpr double Epsilon = 0.01;

// A band laid out but not yet placed. Item rects start at the band's top-left corner, and height
// includes any growth from texts that needed more lines.
struct LaidBand
{
    std::vector<DrawItem> items; // relative to the band
    double height = 0;
};

} // namespace

// One run of a report: walks the data, prints the bands and cuts the pages.
class Report::Run
{
public:
    Run(Report& report, PreparedReport& out) : r_(report), out_(out) {}
    void execute();

private:
    Band* band(BandKind kind) const { return r_.band(kind); }
    QVariant groupKey(const Band& header) const;
    void startPage();
    void finishPage();
    void breakPage(const Band* current);
    double printFixed(Band& band, double y);
    void printFlow(Band& band);
    void printFooters(std::size_t fromLevel);
    void printSubDetail(Band& subDetail);
    bool runHook(Band& band);
    void addToSums(const Band& printed);
    LaidBand lay(const Band& band, double width);
    // After a band has printed: its sums start again, its afterPrint hook runs.
    void printed(Band& band);
    void place(const LaidBand& laid, double x, double y);

    Report& r_;
    PreparedReport& out_;
    Page page_;
    double y_ = 0;
    // Top of the body, below the page's fixed headers; every new column starts back here.
    double columnTop_ = 0;
    // The lowest y a flowing band may reach; it lies above the room kept for the page footer.
    double bodyBottom_ = 0;
    int column_ = 0;
    // An empty column or body accepts a band even when the band overflows, so a band taller than
    // the body cannot cause endless page breaks.
    bool columnEmpty_ = true;
    bool bodyEmpty_ = true;
    // True only while rows are walked. Group headers are therefore reprinted after a break during
    // the data, but not during the summary.
    bool inGroups_ = false;
    std::vector<Band*> groups_;
    // The previous row's group keys, one per group header, in band order.
    std::vector<QVariant> keys_;
    std::vector<SumText*> sums_;
};

QVariant Report::Run::groupKey(const Band& header) const
{
    // A key function takes precedence over the group field. With neither a function nor a source
    // the key is an empty variant, so the group never changes.
    if (header.groupKey())
        return header.groupKey()();
    return r_.source_ ? r_.source_->value(header.groupField()) : QVariant();
}

void Report::Run::execute()
{
    // A hook may throw (a database error): the report is then no longer running.
    struct Running
    {
        bool& flag;
        ~Running() { flag = false; }
    } running{r_.running_};
    r_.running_ = true;
    r_.pageNumber_ = 0;
    r_.printDateTime_ = QDateTime::currentDateTime();
    r_.newPageRequested_ = false;
    out_.reset();
    if (r_.beforePrint)
        r_.beforePrint(r_);
    out_.setTitle(r_.title_);

    // Group headers become levels in band order, so the first one added is the outermost group.
    // Every SumText found is reset for this run.
    for (const auto& b : r_.bands_) {
        if (b->kind() == BandKind::GroupHeader)
            groups_.push_back(b.get());
        for (const auto& item : b->items())
            if (auto* sum = dynamic_cast<SumText*>(item.get())) {
                sum->reset();
                sums_.push_back(sum);
            }
    }

    DataSource* master = r_.source_;
    // Without a master source the body is printed once, as a single row.
    const int rows = master ? master->rowCount() : 1;
    if (master && rows > 0)
        master->moveTo(0);
    startPage();
    inGroups_ = true;
    for (int row = 0; row < rows; ++row) {
        if (master)
            master->moveTo(row);
        std::vector<QVariant> keys;
        for (const Band* header : groups_)
            keys.push_back(groupKey(*header));
        // changed is the outermost level whose key differs. It is 0 on the first row, so every
        // header prints; groups_.size() means that no group changed.
        std::size_t changed = row == 0 ? 0 : groups_.size();
        for (std::size_t level = 0; row > 0 && level < groups_.size(); ++level)
            if (keys[level] != keys_[level]) {
                changed = level;
                break;
            }
        if (row > 0 && changed < groups_.size()) {
            // Footers print with the source on the previous row, so their fields and hooks see the
            // group that is ending.
            if (master)
                master->moveTo(row - 1);
            printFooters(changed);
            if (master)
                master->moveTo(row);
        }
        keys_ = std::move(keys);
        for (std::size_t level = changed; level < groups_.size(); ++level)
            printFlow(*groups_[level]);
        if (Band* detail = band(BandKind::Detail))
            printFlow(*detail);
        for (const auto& b : r_.bands_)
            if (b->kind() == BandKind::SubDetail)
                printSubDetail(*b);
    }
    // At the end every group closes, with the source on the last row.
    if (rows > 0 && !groups_.empty()) {
        if (master)
            master->moveTo(rows - 1);
        printFooters(0);
    }
    inGroups_ = false;
    if (Band* summary = band(BandKind::Summary))
        printFlow(*summary);
    finishPage();
    // running_ is already false when afterPrint runs.
    running.flag = false;
    if (r_.afterPrint)
        r_.afterPrint(r_);
    out_.finish();
}

void Report::Run::startPage()
{
    ++r_.pageNumber_;
    page_ = Page{};
    page_.number = r_.pageNumber_;
    page_.layout = r_.pageLayout();
    page_.size = r_.paperSize();
    const QMarginsF margins = r_.margins();
    y_ = margins.top();
    if (Band* header = band(BandKind::PageHeader))
        y_ += printFixed(*header, y_);
    // The title prints only on page 1, below the page header.
    if (Band* title = band(BandKind::Title); title && r_.pageNumber_ == 1)
        y_ += printFixed(*title, y_);
    if (Band* columnHeader = band(BandKind::ColumnHeader))
        y_ += printFixed(*columnHeader, y_);
    columnTop_ = y_;
    column_ = 0;
    columnEmpty_ = bodyEmpty_ = true;
    const Band* footer = band(BandKind::PageFooter);
    // Room is kept for the footer's designed height. A footer that grows, or that its hook
    // suppresses, does not change this bottom.
    bodyBottom_ = page_.size.height() - margins.bottom() - (footer && footer->isEnabled() ? footer->height() : 0);
}

void Report::Run::finishPage()
{
    if (Band* footer = band(BandKind::PageFooter); footer && footer->isEnabled() && runHook(*footer)) {
        addToSums(*footer);
        const LaidBand laid = lay(*footer, r_.printableWidth());
        // Placed by its laid height above the bottom margin, so a footer that grows extends
        // upward.
        place(laid, r_.margins().left(), page_.size.height() - r_.margins().bottom() - laid.height);
        printed(*footer);
    }
    out_.addPage(std::move(page_));
}

void Report::Run::breakPage(const Band* current)
{
    finishPage();
    startPage();
    if (!inGroups_)
        return;
    for (Band* header : groups_) {
        // Only the headers outside the band that caused the break are reprinted. For a detail band
        // these are all headers that reprint on a new page.
        if (header == current)
            break;
        if (header->reprintOnNewPage())
            printFlow(*header);
    }
}

bool Report::Run::runHook(Band& band)
{
    bool print = true;
    if (band.beforePrint)
        band.beforePrint(band, print);
    return print;
}

double Report::Run::printFixed(Band& band, double y)
{
    if (!band.isEnabled() || !runHook(band))
        return 0;
    addToSums(band);
    const LaidBand laid = lay(band, r_.printableWidth());
    place(laid, r_.margins().left(), y);
    printed(band);
    return laid.height;
}

void Report::Run::printFlow(Band& band)
{
    if (!band.isEnabled())
        return;
    // A hook asks for a new page through newPageRequested_. The request is honoured only when the
    // body already holds a band, so a request at the top of a page does not leave the page blank.
    r_.newPageRequested_ = false;
    const bool print = runHook(band);
    if (r_.newPageRequested_) {
        r_.newPageRequested_ = false;
        if (!bodyEmpty_)
            breakPage(&band);
    }
    if (!print)
        return;
    addToSums(band);
    const double width = r_.columnWidth();
    LaidBand laid = lay(band, width);
    // With y_ at 1000, a 40-high band and bodyBottom_ at 1030, the band moves on; a band ending at
    // 1030.005 still fits because of Epsilon.
    if (!columnEmpty_ && y_ + laid.height > bodyBottom_ + Epsilon) {
        if (column_ + 1 < r_.columns_) {
            ++column_;
            y_ = columnTop_;
            columnEmpty_ = true;
        } else {
            breakPage(&band);
            // Laid out again after the break, so the items are computed with the report's state on
            // the new page.
            laid = lay(band, width);
        }
    }
    // With a column width of 300 and a space of 20, the second column (index 1) starts 320 right
    // of the left margin.
    place(laid, r_.margins().left() + column_ * (width + r_.columnSpace_), y_);
    y_ += laid.height;
    columnEmpty_ = bodyEmpty_ = false;
    printed(band);
}

void Report::Run::printFooters(std::size_t fromLevel)
{
    // The innermost footer comes first: level counts down from the last group to fromLevel,
    // inclusive.
    for (std::size_t level = groups_.size(); level-- > fromLevel;)
        if (Band* footer = groups_[level]->footer())
            printFlow(*footer);
}

void Report::Run::printSubDetail(Band& subDetail)
{
    if (!subDetail.isEnabled())
        return;
    DataSource* source = subDetail.dataSource();
    const int rows = source ? source->rowCount() : 0;
    // An empty sub-detail prints nothing unless printIfEmpty is set; it then prints once, with its
    // source moved to row 0.
    if (rows == 0 && !subDetail.printIfEmpty())
        return;
    if (Band* header = subDetail.header())
        printFlow(*header);
    if (rows == 0) {
        if (source)
            source->moveTo(0);
        printFlow(subDetail);
    }
    for (int row = 0; row < rows; ++row) {
        source->moveTo(row);
        printFlow(subDetail);
    }
    if (Band* footer = subDetail.footer())
        printFlow(*footer);
}

// A running sum takes the row of its master band as that band prints, before the band is laid
// out, so a sum shown in its own master band includes the row it stands on.
void Report::Run::addToSums(const Band& printed)
{
    for (SumText* sum : sums_) {
        if (&sum->master() != &printed)
            continue;
        // Sums in a sub-detail read that band's own source; the sums of every other band read the
        // master source.
        DataSource* source = printed.kind() == BandKind::SubDetail ? printed.dataSource() : r_.source_;
        if (source)
            sum->add(source->value(sum->field()));
    }
}

LaidBand Report::Run::lay(const Band& band, double width)
{
    LaidBand laid;
    laid.height = band.height();
    std::vector<bool> stretches;
    for (const auto& item : band.items()) {
        if (!item->isEnabled())
            continue;
        DrawItem d;
        if (!item->layout(r_, d))
            continue;
        d.band = band.name();
        // A text that needs more lines pushes the band's bottom down by what it grew, so the
        // room under it stays.
        if (d.kind == DrawItem::Kind::Text && d.rect.height() > item->height())
            laid.height = std::max(laid.height, band.height() + d.rect.height() - item->height());
        stretches.push_back(item->stretchesWithBand());
        laid.items.push_back(std::move(d));
    }
    // A band 20 high whose 15-high text was laid out at 45 gets a height of 20+45-15 = 50. Each
    // stretching item then grows by the 30.
    const double growth = laid.height - band.height();
    for (std::size_t i = 0; growth > 0 && i < laid.items.size(); ++i)
        if (stretches[i])
            laid.items[i].rect.setHeight(laid.items[i].rect.height() + growth);
    if (band.color().isValid() && laid.height > 0) {
        DrawItem fill;
        fill.kind = DrawItem::Kind::Shape;
        fill.band = band.name();
        fill.rect = QRectF(0, 0, width, laid.height);
        fill.penWidth = 0;
        fill.fill = band.color();
        // Inserted first so that it is painted under the band's items, spanning the width and the
        // grown height.
        laid.items.insert(laid.items.begin(), std::move(fill));
    }
    return laid;
}

void Report::Run::printed(Band& band)
{
    // Sums that reset after printing start again once the band that shows them has printed.
    for (SumText* sum : sums_)
        if (sum->band() == &band && sum->resetAfterPrint())
            sum->reset();
    if (band.afterPrint)
        band.afterPrint(band);
}

void Report::Run::place(const LaidBand& laid, double x, double y)
{
    // Each item is copied, so the laid band is left untouched.
    for (DrawItem d : laid.items) {
        d.rect.translate(x, y);
        page_.items.push_back(std::move(d));
    }
}

Report::Report() = default;

Report::~Report() = default;

QPageLayout Report::pageLayout() const
{
    return QPageLayout(pageSize_, orientation_, marginsMm_, QPageLayout::Millimeter);
}

QSizeF Report::paperSize() const
{
    const QSizeF mm = pageSize_.size(QPageSize::Millimeter);
    const QSizeF portrait(mmToUnits(mm.width()), mmToUnits(mm.height()));
    // Landscape swaps the portrait width and height.
    return orientation_ == QPageLayout::Portrait ? portrait : portrait.transposed();
}

QMarginsF Report::margins() const
{
    return QMarginsF(mmToUnits(marginsMm_.left()), mmToUnits(marginsMm_.top()), mmToUnits(marginsMm_.right()),
                     mmToUnits(marginsMm_.bottom()));
}

double Report::printableWidth() const
{
    const QMarginsF m = margins();
    return paperSize().width() - m.left() - m.right();
}

void Report::setColumns(int count, double space)
{
    columns_ = std::max(count, 1);
    columnSpace_ = std::max(space, 0.0);
}

double Report::columnWidth() const
{
    // A printable width of 700 with 2 columns and a space of 20 gives (700-20)/2 = 340.
    return (printableWidth() - columnSpace_ * (columns_ - 1)) / columns_;
}

Band& Report::newBand(BandKind kind, const QString& name, double height)
{
    bands_.push_back(std::make_unique<Band>(*this, kind, name, height));
    return *bands_.back();
}

Band& Report::addBand(BandKind kind, const QString& name, double height)
{
    return newBand(kind, name, height);
}

Band& Report::addGroup(const QString& name, double height, const QString& field)
{
    Band& header = newBand(BandKind::GroupHeader, name, height);
    header.setGroupField(field);
    return header;
}

Band& Report::addGroup(const QString& name, double height, std::function<QVariant()> key)
{
    Band& header = newBand(BandKind::GroupHeader, name, height);
    header.setGroupKey(std::move(key));
    return header;
}

Band& Report::addGroupFooter(Band& groupHeader, const QString& name, double height)
{
    Band& footer = newBand(BandKind::GroupFooter, name, height);
    groupHeader.footer_ = &footer;
    return footer;
}

Band& Report::addSubDetail(const QString& name, double height, DataSource& source)
{
    Band& subDetail = newBand(BandKind::SubDetail, name, height);
    subDetail.setDataSource(&source);
    return subDetail;
}

Band& Report::addSubDetailHeader(Band& subDetail, const QString& name, double height)
{
    Band& header = newBand(BandKind::SubDetailHeader, name, height);
    subDetail.header_ = &header;
    return header;
}

Band& Report::addSubDetailFooter(Band& subDetail, const QString& name, double height)
{
    Band& footer = newBand(BandKind::SubDetailFooter, name, height);
    subDetail.footer_ = &footer;
    return footer;
}

Band* Report::band(const QString& name) const
{
    for (const auto& b : bands_)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

Band* Report::band(BandKind kind) const
{
    for (const auto& b : bands_)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

Item* Report::findItem(const QString& name) const
{
    Item* found = nullptr;
    // The scan continues after a match, so with duplicate names the last matching item in band
    // order is returned.
    for (const auto& b : bands_)
        for (const auto& item : b->items())
            if (item->name().compare(name, Qt::CaseInsensitive) == 0)
                found = item.get();
    return found;
}

void Report::run(PreparedReport& out)
{
    Run(*this, out).execute();
}

std::unique_ptr<PreparedReport> Report::prepare()
{
    auto out = std::make_unique<PreparedReport>(title_);
    run(*out);
    return out;
}

void Report::preview()
{
    PreparedReport pages(title_);
    QEventLoop loop;
    QObject::connect(&pages, &PreparedReport::detached, &loop, &QEventLoop::quit);
    (previewHook ? previewHook : TfrmPreview::PreviewHook)(pages);
    run(pages);
    // The loop waits only if the pages were not detached during the run; a detached signal already
    // emitted would never quit the loop.
    if (!pages.isDetached())
        loop.exec();
}

} // namespace report

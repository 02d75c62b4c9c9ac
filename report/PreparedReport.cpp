/*
 * Holds the pages that a report run produces and prints them. The engine calls reset, then addPage
 * for each page, then finish. addPage and finish emit pageAvailable with the current count.
 * PrintPages draws a clamped range of pages on a paged device, scaling layout units to the
 * device's dpi and setting each page's own paper before that page starts.
 */
#include "report/PreparedReport.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace report {

PreparedReport::PreparedReport(QString title, QObject* parent) : QObject(parent), title_(std::move(title)) {}

const Page& PreparedReport::page(int number) const
{
    // at() throws std::out_of_range for any number outside 1..pageCount, including 0.
    return pages_.at(static_cast<std::size_t>(number - 1));
}

void PreparedReport::addPage(Page page)
{
    pages_.push_back(std::move(page));
    Q_EMIT pageAvailable(pageCount());
}

void PreparedReport::finish()
{
    state_ = State::Finished;
    Q_EMIT pageAvailable(pageCount());
}

void PreparedReport::reset()
{
    pages_.clear();
    state_ = State::Preparing;
}

void PreparedReport::detach()
{
    // detached is emitted only once, however often detach is called.
    if (detached_)
        return;
    detached_ = true;
    Q_EMIT detached();
}

void PreparedReport::print(QPagedPaintDevice& device, int first, int last, int copies) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setDocName(title_);
    else if (auto* writer = dynamic_cast<QPdfWriter*>(&device))
        writer->setTitle(title_);
    PrintPages(device, pages_, first, last, copies);
}

namespace {

// The whole sheet is drawn: the page's own items carry the margins.
QPageLayout fullSheet(const Page& page)
{
    QPageLayout layout = page.layout;
    layout.setMode(QPageLayout::FullPageMode);
    // Full-page mode and zero margins put the device's origin at the paper's corner, which matches
    // the layout coordinates.
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    return layout;
}

} // namespace

void PrintPages(QPagedPaintDevice& device, const std::vector<Page>& pages, int first, int last, int copies)
{
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(pages.size()));
    if (first > last || copies < 1)
        return;
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
        // The copies are drawn by the loop below, so the printer is told to make one copy of what
        // it is sent.
        printer->setCopyCount(1);
    }
    const auto pageAt = [&](int number) -> const Page& { return pages[static_cast<std::size_t>(number - 1)]; };
    // The first page's layout is set before begin(), because begin starts the first sheet and
    // newPage is called only for the later pages.
    device.setPageLayout(fullSheet(pageAt(first)));
    // A device that cannot be drawn on (a printer that takes no job, a file that cannot be
    // written) is sent nothing.
    QPainter painter;
    if (!painter.begin(&device))
        return;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number = first; number <= last; ++number) {
            if (!firstSheet) {
                device.setPageLayout(fullSheet(pageAt(number)));
                device.newPage();
            }
            firstSheet = false;
            painter.resetTransform();
            // For example, a 600-dpi device gives a scale of 6.25 device pixels per layout unit.
            const double scale = device.logicalDpiX() / UnitsPerInch;
            painter.scale(scale, scale);
            RenderPage(painter, pageAt(number));
        }
    }
}

} // namespace report

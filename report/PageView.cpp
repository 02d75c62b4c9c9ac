/*
 * Shows one page of a prepared report inside a scroll area. PageView holds the page number, the
 * zoom and the fit-width flag. Every change to these calls relayout, which resizes the inner
 * PageCanvas to the scaled page plus a border, so the scroll bars follow. The canvas reads the
 * view's state on each paint and draws the page through RenderPage, under a transformation from
 * layout units to pixels.
 */
#include "report/PageView.h"

#include "report/PreparedReport.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// The grey border around the page.
constexpr int Border = 12;

class PageCanvas : public QWidget
{
public:
    explicit PageCanvas(const PageView& view) : view_(view) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // At 100% on a 96-dpi screen a layout unit is one pixel; at 150% on a 144-dpi screen it is
    // 1.5*1.5 = 2.25 pixels.
    double scale() const { return view_.zoom() / 100.0 * logicalDpiX() / UnitsPerInch; }

    const Page* page() const
    {
        const PreparedReport* pages = view_.pages();
        const int number = view_.pageNumber();
        return pages && number > 0 ? &pages->page(number) : nullptr;
    }

    void fit()
    {
        const Page* p = page();
        const QSizeF size = p ? p->size * scale() : QSizeF();
        resize(static_cast<int>(std::ceil(size.width())) + 2 * Border,
               static_cast<int>(std::ceil(size.height())) + 2 * Border);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const Page* p = page();
        if (!p)
            return;
        const double s = scale();
        const QRectF sheet(Border, Border, p->size.width() * s, p->size.height() * s);
        // A translucent copy offset by 4 pixels gives the sheet a shadow.
        painter.fillRect(sheet.translated(4, 4), QColor(0, 0, 0, 90));
        painter.fillRect(sheet, Qt::white);
        painter.translate(Border, Border);
        painter.scale(s, s);
        // The clip is set in layout units, so items lying past the paper's edge are not painted
        // over the border.
        painter.setClipRect(QRectF(QPointF(0, 0), p->size));
        RenderPage(painter, *p);
    }

private:
    const PageView& view_;
};

} // namespace

PageView::PageView(QWidget* parent) : QScrollArea(parent)
{
    setWidget(new PageCanvas(*this));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

void PageView::setPages(const PreparedReport* pages)
{
    pages_ = pages;
    page_ = 0;
    refresh();
}

int PageView::pageNumber() const
{
    return page_;
}

void PageView::setPageNumber(int number)
{
    const int count = pages_ ? pages_->pageCount() : 0;
    // With no pages the number is forced to 0, and the canvas then paints only the background.
    page_ = count == 0 ? 0 : std::clamp(number, 1, count);
    relayout();
}

void PageView::setZoom(int percent)
{
    fitWidth_ = false;
    // Kept at 1 or more so that the scale never reaches zero.
    zoom_ = std::max(percent, 1);
    relayout();
}

void PageView::fitPageWidth()
{
    fitWidth_ = true;
    applyFit();
    relayout();
}

void PageView::refresh()
{
    const int count = pages_ ? pages_->pageCount() : 0;
    // A page already shown stays shown as pages arrive, and the view moves from 0 to page 1 as
    // soon as one exists.
    page_ = count == 0 ? 0 : std::clamp(page_, 1, count);
    if (fitWidth_)
        applyFit();
    relayout();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (fitWidth_) {
        applyFit();
        relayout();
    }
}

void PageView::applyFit()
{
    if (!pages_ || page_ == 0)
        return;
    const double pageWidth = pages_->page(page_).size.width() * logicalDpiX() / UnitsPerInch;
    const int room = viewport()->width() - 2 * Border;
    // For example, a 794-unit-wide page on a 96-dpi screen in a 600-pixel viewport leaves room
    // 576, giving a zoom of floor(57600/794) = 72.
    zoom_ = std::max(1, static_cast<int>(std::floor(room * 100.0 / pageWidth)));
}

void PageView::relayout()
{
    static_cast<PageCanvas*>(widget())->fit();
}

} // namespace report

#pragma once
// The print engine object of one run: the prepared pages, the report's title and the state of
// the preparation. The previewer watches it while the pages are being prepared and detaches from
// it when it closes; printers draw its pages, so that what is printed is what was shown.

#include "report/Page.h"

#include <QObject>
#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace report {

class PreparedReport : public QObject
{
    Q_OBJECT

public:
    enum class State { Preparing, Finished };

    explicit PreparedReport(QString title = {}, QObject* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    State state() const { return state_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<Page>& pages() const { return pages_; }
    const Page& page(int number) const; // 1-based

    // The engine's side: a page is ready (pageAvailable follows), then all are.
    void addPage(Page page);
    void finish();
    // Starts again empty, in preparation.
    void reset();

    // The viewer's side: it lets the engine go; detached() tells whoever waits on the preview.
    void detach();
    bool isDetached() const { return detached_; }

    // Draws pages `first` to `last`, `copies` times, as they were laid out, on a printer or a PDF
    // writer; the print job bears the title.
    void print(QPagedPaintDevice& device, int first, int last, int copies) const;

Q_SIGNALS:
    // The number of pages available so far; emitted once more, with every page, when finished.
    void pageAvailable(int count);
    void detached();

private:
    QString title_;
    State state_ = State::Preparing;
    std::vector<Page> pages_;
    bool detached_ = false;
};

// Draws pages `first` to `last` (1-based, clamped to the pages there are) `copies` times, each copy
// whole before the next, on a printer or a PDF writer. Each page takes its own paper and
// orientation; a printer is set to print one copy of what it is sent. Nothing is drawn on a device
// that cannot be painted on.
void PrintPages(QPagedPaintDevice& device, const std::vector<Page>& pages, int first, int last, int copies);

} // namespace report

#pragma once
// The banded report engine.
//
// A Report is a page (paper, orientation, margins, one or more columns) and bands (Band.h) that
// hold items (Items.h): fixed texts, data-bound texts with a display mask, system data (page
// number, date, time), running sums, shapes (rules, frames, shading) and images. Positions and
// sizes are layout units, 1/96 inch (mmToUnits converts); fonts are points ("Arial" is drawn with
// Liberation Sans, "Verdana" with DejaVu Sans).
//
// A run lays the report out into pages of drawing items (Page.h), kept by a PreparedReport:
//   beforePrint(report)                      -- the report's start: open queries, build items
//   first page: page header, title, column header
//   for each row of dataSource() (once when there is none):
//     footers of the groups that end (the data source stands on their last row),
//     headers of the groups that start, the detail band,
//     then each sub-detail over its own source (header, one band per row, footer)
//   the open groups' footers, the summary, the last page footer
//   afterPrint(report)
// Group, detail, sub-detail and summary bands flow down the page body, filling the first column,
// then the next, then a new page (a group header prints again at the top of the new page only
// when set to reprint); the page footer sits at the bottom of every page. A band's
// beforePrint hook runs each time it is about to print: it may change, move, resize, show or hide
// items, change the band's height, keep the band from printing, or call newPage() so that the band
// starts a new page. Texts that wrap and auto-stretch make their band taller; items set to stretch
// with the band follow. Items are found by name (findItem, without regard to case).
// Rows come from a DataSource: MemoryDataSource, QueryDataSource (a db::Query, moved row by row
// so hooks read the printed row from the query) or ModelDataSource (a grid's model as shown).
// PreparedReport holds the pages and prints them on a printer or a PDF writer; PageView shows one
// on screen; TfrmPreview (UPreview.h) is the previewer that preview() opens.
//
// Use:
//   report::Report rpt;                       rpt.setTitle("Listing des articles");
//   report::MemoryDataSource rows({"DESIG", "P_VENTE"});   // or a db::Query (QueryDataSource.h)
//   rpt.setDataSource(&rows);
//   auto& detail = rpt.addBand(report::BandKind::Detail, "DetBand", 20);
//   detail.addDataText("dbDesig", &rows, "DESIG", {0, 2, 300, 16});
//   rpt.addBand(report::BandKind::PageFooter, "pgFooter", 20)
//       .addSysData("SysPgNumber", report::SysDataKind::PageNumber, {300, 2, 100, 16}, "Page : ");
//   rpt.preview();                            // the shared previewer; returns when it closes
//   auto pages = rpt.prepare();               // or lay it out, read the pages, print them

#include "report/Band.h"
#include "report/DataSource.h"
#include "report/PreparedReport.h"

#include <QDateTime>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Report
{
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The title the previewer shows in its caption and a print job bears.
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // The page: A4 portrait with margins of 10 mm unless told otherwise.
    const QPageSize& pageSize() const { return pageSize_; }
    void setPageSize(const QPageSize& size) { pageSize_ = size; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    void setOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    const QMarginsF& marginsMm() const { return marginsMm_; }
    void setMarginsMm(const QMarginsF& margins) { marginsMm_ = margins; }
    QPageLayout pageLayout() const;
    QSizeF paperSize() const;      // layout units, in the page's orientation
    QMarginsF margins() const;     // layout units
    double printableWidth() const; // between the left and right margins
    // The body's columns; the flowing bands are one column wide.
    int columns() const { return columns_; }
    double columnSpace() const { return columnSpace_; }
    void setColumns(int count, double space = 0);
    double columnWidth() const;

    // The rows the detail band prints (not owned); none: the detail prints once.
    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source) { source_ = source; }

    // Title, page header, column header, detail, summary and page footer bands.
    Band& addBand(BandKind kind, const QString& name, double height);
    // Groups nest in the order they are added, the first outermost.
    Band& addGroup(const QString& name, double height, const QString& field);
    Band& addGroup(const QString& name, double height, std::function<QVariant()> key);
    Band& addGroupFooter(Band& groupHeader, const QString& name, double height);
    // Sub-details print after each detail row, in the order they are added.
    Band& addSubDetail(const QString& name, double height, DataSource& source);
    Band& addSubDetailHeader(Band& subDetail, const QString& name, double height);
    Band& addSubDetailFooter(Band& subDetail, const QString& name, double height);

    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    Band* band(const QString& name) const;
    Band* band(BandKind kind) const; // the first of that kind
    // The item of that name among every band's items (the last one met when several match).
    Item* findItem(const QString& name) const;
    template <class T>
    T* find(const QString& name) const
    {
        return dynamic_cast<T*>(findItem(name));
    }

    // Report start and end, once per run.
    std::function<void(Report& report)> beforePrint;
    std::function<void(Report& report)> afterPrint;
    // Shows the pages of a preview; by default the shared previewer (TfrmPreview::PreviewHook).
    // It must let the pages go (PreparedReport::detach) once it no longer shows them.
    std::function<void(PreparedReport& pages)> previewHook;

    // During a run: the page being laid out (1-based) and the moment the run started.
    bool isRunning() const { return running_; }
    int pageNumber() const { return pageNumber_; }
    const QDateTime& printDateTime() const { return printDateTime_; }
    // From a flowing band's beforePrint hook: that band begins a new page (nothing happens while
    // the page's body is still empty).
    void newPage() { newPageRequested_ = true; }

    // One run of the report, its pages going into `out` (emptied first) as they are made.
    void run(PreparedReport& out);
    std::unique_ptr<PreparedReport> prepare();
    // Shows the previewer, lays the pages out while it watches, and returns once it has let
    // them go (when it closes); the application's messages are processed meanwhile. The
    // previewer prints those pages: the report does not run again for a print, so what the
    // opener's window does meanwhile cannot change the paper.
    void preview();

private:
    class Run;
    Band& newBand(BandKind kind, const QString& name, double height);

    QString title_;
    QPageSize pageSize_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF marginsMm_{10, 10, 10, 10};
    int columns_ = 1;
    double columnSpace_ = 0;
    DataSource* source_ = nullptr;
    std::vector<std::unique_ptr<Band>> bands_;

    bool running_ = false;
    int pageNumber_ = 0;
    QDateTime printDateTime_;
    bool newPageRequested_ = false;
};

} // namespace report

#pragma once
// The printable grid list: a report built at run time from a grid on screen. It prints every row
// of the grid's model, in its current order and filter, with the grid's visible columns in their
// order, widths, alignments, fonts and colours, under a title that the operator types.
//
// Callers (the SQL console, the detainee list) use PrintGrid, which asks the title and runs the
// whole preview.

#include "report/ModelDataSource.h"
#include "report/Report.h"

#include <memory>

class QTableView;
class QWidget;

class TfrmRptDyn_List
{
public:
    TfrmRptDyn_List();

    // Asks the title ("Impression", the default text in the box), previews the grid's rows and
    // returns when the previewer closes. A cancelled question keeps the default title.
    static void PrintGrid(QWidget* owner, QTableView* grid, const QString& defaultTitle);

    // The grid (not owned) whose model and columns make the report.
    QTableView* SourceGrid = nullptr;

    report::Report RptDyn_List;
    report::Band* pgHeader;
    report::Label* lStatut;
    report::Label* lTitle;
    report::Label* lPeriode;
    report::Shape* HeaderShape;
    report::Band* DetBand;
    report::Band* pgFooter;
    report::Label* lInfos;
    report::SysData* SysPgNumber;
    report::Band* bdSummary;

    // Left edge of the first column, and the gap between two columns.
    static constexpr int FirstLeft = 12;
    static constexpr int ColumnGap = 10;

private:
    void RptDyn_ListBeforePrint();
    void pgHeaderBeforePrint();
    void BuildLayout();

    std::unique_ptr<report::ModelDataSource> rows_;
    bool layoutBuilt_ = false;
};

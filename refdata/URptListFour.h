#pragma once
// The supplier list report "Listing des Fournisseurs": every supplier in name order, whatever
// the list window shows, with alternate shading counted from the start of each run.

#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

class TfrmRptListFour
{
public:
    explicit TfrmRptListFour(db::Connection& connection);

    report::Report& Report() { return report_; }

private:
    db::Query query_;
    report::QueryDataSource rows_;
    report::Report report_;
    int lineNumber_ = 0;
};

#pragma once
// "Situation par client": a detainee's statement as last built into the work table by this
// session, line by line with its running balance and, with the detail, each order's articles
// under it, what was given back of each on a row of its own.
//
// Caller: create, set Balance and WithDetail and the captions of lDetenu and lblMois,
// RptSitClient.preview() (returns when the previewer closes), free.

#include "db/Money.h"
#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

class TfrmRptSitClient
{
public:
    TfrmRptSitClient();

    Money Balance;
    bool WithDetail = false;

    report::Report RptSitClient;
    report::Label* lStatut;
    report::Label* lDetenu;
    report::Label* lblMois;
    report::Band* bdDetail;
    report::Band* bdSubDetail;

private:
    void RptSitClientBeforePrint();
    void bdDetailBeforePrint();

    db::ReadOnlyQuery qSit;
    db::ReadOnlyQuery qDet;
    report::QueryDataSource lines_{qSit};
    report::QueryDataSource articles_{qDet};
    int lineNumber_ = 0;
};

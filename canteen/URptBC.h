#pragma once
// The printout of one order: the establishment, the order's kind, its month and operation, the
// detainee and his quarter, the lines with their quantity, quantity given back, unit price and
// amount, then the totals and what is left of the balance.
//
// Caller: create on the order's tables with the window's caption as title, set the fields,
// RptBC.preview() (returns when the previewer closes), free.

#include "canteen/OrderLogic.h"
#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <cstdint>

class TfrmRptBC
{
public:
    TfrmRptBC(const cantine::OrderTables& tables, const QString& title);

    std::int32_t IdFact = -1;
    int MM = 0;
    int NoOper = 0;
    Money Balance;   // the detainee's balance in the operation
    QString Quarter; // the quarter's label

    report::Report RptBC;

private:
    void beforePrint();
    void headerBeforePrint();
    void detailBeforePrint();
    void summaryBeforePrint();

    const cantine::OrderTables& tables_;
    db::ReadOnlyQuery qDet;
    report::QueryDataSource lines_{qDet};
    cantine::OrderTotals totals_;
};

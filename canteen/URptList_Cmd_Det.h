#pragma once
// "Listing des commandes par détenu": for one canteen operation and one quarter, every
// detainee's order with its lines and a box where he signs for what he received, two columns to
// a page. The same report lists the detainee orders (FENT_C / FDET_C, the default) and the
// complementary orders (FENT_C_COMP / FDET_C_COMP).
//
// Caller: create, set the tables, MM, NoOper, IdQuart and LibQuart, RptList_Cmd_Det.preview()
// (returns when the previewer closes), free.

#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <cstdint>

class TfrmRptList_Cmd_Det
{
public:
    TfrmRptList_Cmd_Det();

    QString TableEnt = QStringLiteral("FENT_C");
    QString TableDet = QStringLiteral("FDET_C");
    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;
    std::int32_t IdQuart = 0;
    QString LibQuart; // printed as it is

    report::Report RptList_Cmd_Det;
    report::Band* bdTitle;
    report::Band* grpHeader;
    report::Band* QRSubDetail1;
    report::Band* grpFooter;
    report::Band* pgFooter;

private:
    void RptList_Cmd_DetBeforePrint();
    void grpHeaderBeforePrint();
    void QRSubDetail1BeforePrint();
    void grpFooterBeforePrint();
    report::Label& label(const char* name) const;

    db::ReadOnlyQuery qBC;
    db::ReadOnlyQuery qDet;
    report::QueryDataSource orders_{qBC};
    report::QueryDataSource lines_{qDet};
    int lineNumber_ = 0;
};

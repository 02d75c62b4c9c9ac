#pragma once
// The printed form of one supplier order, A4 portrait, in four kinds: "G" the global order form
// (every line, its quantity), "N" the net form (ordered minus given back, lines whose net is not
// 0), "R" the restitution form (what was given back, lines with something given back) and "M"
// the complementary order form (every line). Any other letter is titled like "M" and takes its
// quantities like "R". Lines print in designation order and are numbered by their place among
// all the order's lines, so a line a kind skips leaves a gap; the total is the sum of the
// printed rows' amounts. The supplier comes from the order's snapshot for its operation ("???"
// when there is none).
//
// Caller: create, set IdFact, Kind, TableEnt and TableDet, RptBC_G.preview() (returns when the
// previewer closes), free.

#include "db/Money.h"
#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <QString>

#include <cstdint>

class TfrmRptBC_G
{
public:
    TfrmRptBC_G();

    std::int32_t IdFact = -1;
    QString Kind = QStringLiteral("G");
    QString TableEnt = QStringLiteral("FENT_CG");
    QString TableDet = QStringLiteral("FDET_CG");

    report::Report RptBC_G;
    report::Band* pgHeader;
    report::Band* bdTitle;
    report::Band* DetailBand;
    report::Band* bdSummary;
    report::Label* lEtab;
    report::Label* lTitle1;
    report::Label* lTitle2;
    report::Label* lNoFact;
    report::Label* lMonth;
    report::Label* lNum;
    report::Label* lDate;
    report::Label* lNomFour;
    report::Label* lActivite;
    report::Label* lAdr;
    report::Label* lNo;
    report::Label* lDesig;
    report::Label* lQte;
    report::Label* lPU;
    report::Label* lTotal;
    report::Label* lTotBC;

    // The height of a row for an order of that many lines: a little less from 31 lines on, so
    // that up to 37 lines still fit the first page.
    static int RowHeight(int lineCount);

private:
    void RptBC_GBeforePrint();
    void RptBC_GAfterPrint();
    void bdTitleBeforePrint();
    void DetailBandBeforePrint(bool& print);
    void bdSummaryBeforePrint();
    // Lays the row out for its height and the room the designation's extra lines take.
    void layRow(int height, double extra);

    db::ReadOnlyQuery qEnt;
    db::ReadOnlyQuery qFour;
    db::ReadOnlyQuery qDet;
    report::QueryDataSource lines_{qDet};

    std::int16_t lineCounter_ = 0;
    Money total_;
    std::uint8_t mm_ = 0;
    std::uint8_t noOper_ = 0;
    int rowHeight_ = 22;
};

#pragma once
// "Etat des commandes par Quartier" of one canteen operation: the articles ordered (rows, in
// designation order) by the quarters that have detainee orders in it (columns, up to 18), each
// cell the quantity ordered and kept there, with the row's total. Complementary orders do not
// count.
//
// Caller: create, set MM and NoOper, RptArtByQuart.preview() (returns when the previewer
// closes), free.

#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <array>
#include <cstdint>

class TfrmRptArtByQuart
{
public:
    TfrmRptArtByQuart();

    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;

    static constexpr int MaxColumns = 18;
    // The room of the quarter columns, from its left edge.
    static constexpr int ColumnsWidth = 648;
    static constexpr int ColumnsLeft = 301;

    // The label (or frame) named prefix + number, without regard to case; the last one met when
    // several are; none when there is none.
    report::Label* FindLabel(const QString& prefix, int number) const;
    report::Shape* FindShape(const QString& prefix, int number) const;

    report::Report RptArtByQuart;
    report::Band* pgHeader;
    report::Label* lblStatut;
    report::Label* lblDate;
    report::Label* dbMois;
    report::Label* dbNum;
    report::Band* bdDetail;
    report::Label* lCpt;
    report::Label* lDesig;
    report::Label* dbTotal;
    report::Band* pgFooter;

private:
    void RptArtByQuartBeforePrint();
    void RptArtByQuartAfterPrint();
    void pgHeaderBeforePrint();
    void bdDetailBeforePrint(bool& print);

    db::ReadOnlyQuery qQuart;
    db::ReadOnlyQuery qArt;
    db::ReadOnlyQuery qEnt;
    report::QueryDataSource articles_{qArt};
    std::array<int, MaxColumns> quarters_{};
    std::int16_t columnWidth_ = 0;
    std::int16_t rowCount_ = 0;
};

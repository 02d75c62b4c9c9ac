#pragma once
// "Etat des Dépenses/Soldes" of one canteen operation: quarter by quarter, in label order, each
// detainee who placed an order, with his balance before the operation, his net spending and
// what is left. Each quarter begins on a page of its own; complementary orders do not count.
//
// Caller: create, set MM and NoOper, RptEtat_Solde.preview() (returns when the previewer
// closes), free.

#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <cstdint>

class TfrmRptEtat_Solde
{
public:
    TfrmRptEtat_Solde();

    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;

    report::Report RptEtat_Solde;
    report::Band* QRBand2;
    report::Label* lblStatut;
    report::Label* lMonth;
    report::Label* lNum;
    report::Label* dbQuart;
    report::Band* bdDetail;
    report::Band* bdSubDetail;
    report::Label* lNo;
    report::Label* dbNoEcrou;
    report::Label* dbNom;
    report::Label* dbSolde_Init;
    report::Label* dbTot_Dep;
    report::Label* dbSolde_Final;
    report::Band* pgFooter;

private:
    void RptEtat_SoldeBeforePrint();
    void RptEtat_SoldeAfterPrint();
    void bdDetailBeforePrint();
    void QRBand2BeforePrint();
    void bdSubDetailBeforePrint();

    db::ReadOnlyQuery qQuart;
    db::ReadOnlyQuery qBC;
    report::QueryDataSource quarters_{qQuart};
    report::QueryDataSource orders_{qBC};
    std::int16_t quarterCount_ = 0;
    std::int16_t rowNumber_ = 0;
};

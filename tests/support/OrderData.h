#pragma once
// Year databases with what orders need, for the tests of the order logic and windows, the line
// dialog and the article picker.
//
// OperationDataTest: articles, quarters and detainees with a balance in operation 1 of March
// (opened), and orders of either kind with their lines, each committed.
// OrderDataTest: one order (OrderId) in both header tables to add lines to; its detainee order
// lines are read by `lines`, the query an order window keeps, seen through `orderLines`.

#include "canteen/OrderLines.h"
#include "db/Money.h"
#include "support/YearFolder.h"

#include <memory>

namespace cantine {
struct OrderTables;
}

// What the operator reads when a line he changed was changed meanwhile on another workstation.
inline const QString ChangedMeanwhile = QStringLiteral(
    "Un autre poste modifie les mêmes informations.\rRéessayez dans un instant.\r"
    "Les lignes ont été modifiées entre-temps : elles sont affichées telles qu'elles sont maintenant.");

// An order's header totals as "TOTAL:TOT_R", read after a rollback, so only what was committed
// shows.
QString CommittedTotals(db::Connection& connection, const QString& header, int idFact);

class OperationDataTest : public DataModuleTest
{
protected:
    static constexpr int MM = 3;
    static constexpr int NoOper = 1;

    // A committed article; its key.
    int addArticle(const QString& desig, const QString& price);
    // A quarter with its ceiling (empty: none); its key.
    int addQuarter(const QString& label, const QString& depMax, int noOrd);
    // A detainee with his balance in the operation (empty: no balance row), the operation opened;
    // his key.
    int addDetainee(const QString& noEcrou, const QString& nomAr, const QString& balance);
    // The header of an order of the operation, with the balance written in it; its key.
    int addOrder(const cantine::OrderTables& tables, int idDet, int quarter, const QString& balance);
    void addLineTo(const QString& table, int idFact, int num, int idArt, const QString& qte, const QString& qteR,
                   const QString& price);
    // The order's lines as "NUM:ID_ART:QTE:QTE_R:P_UNIT", read after a rollback, so only what
    // was committed shows.
    QStringList committedLinesOf(const QString& table, int idFact);
    // The order's committed "TOTAL:TOT_R" in that header table.
    QString committedTotalsOf(const QString& header, int idFact);
    // What the accountant's file of the operation of that month charges the detainee; nothing
    // without a record of his.
    Money charged(int idDet, int mm = MM);

    int nextDetainee_ = 1;
};

class OrderDataTest : public OperationDataTest
{
protected:
    static constexpr int OrderId = 7;

    void SetUp() override;
    void TearDown() override;

    void addLine(const QString& table, int num, int idArt, const QString& qte, const QString& qteR, const QString& price)
    {
        addLineTo(table, OrderId, num, idArt, qte, qteR, price);
    }
    QStringList committedLines(const QString& table) { return committedLinesOf(table, OrderId); }

    std::unique_ptr<db::Query> lines;
    std::unique_ptr<OrderLines> orderLines;
};

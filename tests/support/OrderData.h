#pragma once
// A year database with articles and one detainee order to add lines to, for the tests of the
// order line dialog and the article picker. The order's lines are read by `lines`, the query an
// order window keeps, seen through `orderLines`.

#include "canteen/OrderLines.h"
#include "support/YearFolder.h"

#include <memory>

class OrderDataTest : public DataModuleTest
{
protected:
    static constexpr int OrderId = 7;

    void SetUp() override;
    void TearDown() override;

    // A committed article; its key.
    int addArticle(const QString& desig, const QString& price);
    // A line of the order in table ("FDET_C" or "FDET_C_COMP"), committed.
    void addLine(const QString& table, int num, int idArt, const QString& qte, const QString& qteR, const QString& price);
    // The lines of the order as "NUM:ID_ART:QTE:QTE_R:P_UNIT", read after a rollback, so only
    // what was committed shows.
    QStringList committedLines(const QString& table);

    std::unique_ptr<db::Query> lines;
    std::unique_ptr<OrderLines> orderLines;
};

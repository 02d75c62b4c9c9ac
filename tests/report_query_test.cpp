/*
 * Runs a grouped report with a sub-detail over QueryDataSource wrappers of live queries on a test
 * database. The test creates and fills two tables and commits. The report's start hook then opens
 * the master query, and the order header's hook reopens the line query for each order. The
 * expected texts check quarter and order headers, lines, masked order totals and a sum per
 * quarter, Arabic names included.
 */
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace report;

// Orders grouped by quarter from a real database; each order's lines are a second query that the
// group header's hook reopens for the order the master query stands on.
TEST(ReportQuery, GroupsAndSubDetailsOverQueriesOfARealDatabase)
{
    test::TestDatabase database;
    auto connection = database.connect();
    db::Query q(*connection);
    // NOM_AR is declared with the UTF8 character set, and the expected texts check that the Arabic
    // names come back as inserted.
    for (const char* sql : {"CREATE TABLE ENT (ID_FACT INTEGER, QUART VARCHAR(20), NOM_AR VARCHAR(40) CHARACTER SET UTF8, "
                            "TOTAL DECIMAL(15,2))",
                            "CREATE TABLE DET (ID_FACT INTEGER, DESIG VARCHAR(40), QTE DECIMAL(15,2))"}) {
        q.setSql(sql);
        q.execSql();
    }
    connection->commit();
    q.setSql("INSERT INTO ENT VALUES (:ID, :QUART, :NOM, :TOTAL)");
    // Totals are in cents: 1234567 is 12 345.67 and 5 is 0.05.
    const struct { int id; const char* quarter; const char* name; qint64 cents; } orders[] = {
        {1, "NORD", "أحمد", 1234567}, {2, "NORD", "علي", 5}, {3, "SUD", "سعيد", 99999}};
    for (const auto& o : orders) {
        q.setParam("ID", o.id);
        q.setParam("QUART", QString::fromLatin1(o.quarter));
        q.setParam("NOM", QString::fromUtf8(o.name));
        q.setParam("TOTAL", Money::fromCents(o.cents));
        q.execSql();
    }
    q.setSql("INSERT INTO DET VALUES (:ID, :DESIG, :QTE)");
    for (const auto& [id, desig] : {std::pair{1, "CAFE"}, {1, "THE"}, {3, "SUCRE"}}) {
        q.setParam("ID", id);
        q.setParam("DESIG", QString::fromLatin1(desig));
        q.setParam("QTE", Money::fromUnits(2));
        q.execSql();
    }
    connection->commit();

    db::Query qBC(*connection);
    // Sorting by quarter, then by order, keeps each group's rows together, with NORD before SUD.
    qBC.setSql("SELECT ID_FACT, QUART, NOM_AR, TOTAL FROM ENT ORDER BY QUART, ID_FACT");
    db::Query qDet(*connection);
    qDet.setSql("SELECT DESIG, QTE FROM DET WHERE ID_FACT=:ID_FACT ORDER BY DESIG");
    QueryDataSource master(qBC), lines(qDet);

    Report rpt;
    // The master query opens in the report's start hook, before prepare reads its first row.
    rpt.beforePrint = [&](Report&) { qBC.open(); };
    rpt.setDataSource(&master);
    Band& quarter = rpt.addGroup("grpQuart", 20, QStringLiteral("QUART"));
    quarter.addDataText("dbQuart", &master, "QUART", {0, 0, 100, 16});
    Band& order = rpt.addGroup("grpHeader", 20, QStringLiteral("ID_FACT"));
    order.addDataText("dbNom", &master, "NOM_AR", {0, 0, 200, 16});
    order.beforePrint = [&](Band&, bool&) {
        // The order the master stands on selects its lines; order 2 has none, so nothing prints
        // between its name and its total.
        qDet.setParam("ID_FACT", qBC.field("ID_FACT").asInteger());
        qDet.open();
    };
    rpt.addSubDetail("QRSubDetail1", 20, lines).addDataText("dbDesig", &lines, "DESIG", {0, 0, 100, 16});
    Band& orderEnd = rpt.addGroupFooter(order, "grpFooter", 20);
    orderEnd.addDataText("dbTotal", &master, "TOTAL", {0, 0, 100, 16}).setMask("### ### ##0.00");
    // The quarter's sum adds the order footer's TOTAL once per order: NORD gives 12 345.67 + 0.05
    // = 12 345.72, and SUD gives 999.99.
    rpt.addGroupFooter(quarter, "grpQuartEnd", 20).addSum("sumQuart", orderEnd, "TOTAL", {0, 0, 100, 16});
    const auto pages = rpt.prepare();

    EXPECT_EQ(pages->page(1).texts(),
              QStringList({"NORD", "أحمد", "CAFE", "THE", "12 345.67", "علي", "0.05", "12 345.72", "SUD", "سعيد",
                           "SUCRE", "999.99", "999.99"}));
}

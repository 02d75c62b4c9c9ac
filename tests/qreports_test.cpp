// The two operation reports laid out on a real year database: the spending and balance report
// (quarter by quarter, one page each, amounts and their order) and the articles by quarter cross
// table (its columns laid out from the quarters with orders, the kept quantities and the row
// totals), and both opened from the canteen workspace.

#include "canteen/UCantine.h"
#include "canteen/URptArtByQuart.h"
#include "canteen/URptEtat_Solde.h"
#include "support/PreviewCapture.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using Row = QMap<QString, QString>;

// The texts printed in a band, one map per printed band (item name -> text), page after page.
std::vector<std::vector<Row>> bandRows(const report::PreparedReport& pages, const QString& band)
{
    std::vector<std::vector<Row>> result;
    for (const report::Page& page : pages.pages()) {
        std::vector<Row> rows;
        double top = -1;
        for (const report::DrawItem& item : page.items) {
            if (item.band != band || item.kind != report::DrawItem::Kind::Text)
                continue;
            // Every item of a row lies within the row's height.
            if (rows.empty() || item.rect.top() >= top + 18) {
                // A new row starts when a text sits 18 or more below the top of the first text of
                // the current row. For example, items at tops 100 and 110 share a row, and one at
                // 118 opens the next. An item above the current row's top also joins that row, so
                // rows split correctly only when items come from top to bottom.
                rows.emplace_back();
                top = item.rect.top();
            }
            // QMap::insert replaces an earlier item of the same name in the row, so the last text
            // drawn under a name is the one kept.
            rows.back().insert(item.name, item.text);
        }
        // A page without any item of the band still adds an empty list, so result[i] is always
        // page i + 1.
        result.push_back(rows);
    }
    return result;
}

// Writes year rows straight into the database through exec. Each helper splices its arguments into
// the SQL as written, so amounts such as "150.5" reach the database unchanged.
class OperationData : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The spending report prints the status alone as a header text. The articles report joins
        // it with the town, which gives "ETABLISSEMENT DE REEDUCATION DE SéTIF".
        global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
        global::Establishment.ville = QStringLiteral("Sétif");
    }

    void quarter(int id, const QString& label)
    {
        exec(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (%1, '%2', 0)").arg(id).arg(label));
    }
    void detainee(int id, const QString& noEcrou, const QString& nameAr)
    {
        // NOM is always 'NOM'; the spending report's dbNom column shows NOM_AR.
        exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (%1, '%2', 'NOM', '%3')")
                 .arg(id)
                 .arg(noEcrou, nameAr));
    }
    // A header of table ("FENT_C" or "FENT_C_COMP") in month/operation mm/op.
    void order(const QString& table, int idFact, int mm, int op, int idQuart, int idDet, const QString& balance,
               const QString& total, const QString& totR)
    {
        // The report's spending is TOTAL minus TOT_R. For example, 120.40 and 20.40 give a
        // spending of 100.00.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                            "VALUES (%2, %3, %4, %5, %6, %7, %8, %9)")
                 .arg(table)
                 .arg(idFact)
                 .arg(mm)
                 .arg(op)
                 .arg(idQuart)
                 .arg(idDet)
                 .arg(balance, total, totR));
    }
    void article(int id, const QString& desig)
    {
        // Every article is in family 1 at a selling price of 10; only the designation changes
        // between tests.
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, DESIG) VALUES (%1, 1, 10, '%2')").arg(id).arg(desig));
    }
    void line(const QString& table, int idFact, int num, int idArt, const QString& qte, const QString& qteR)
    {
        // The kept quantity is QTE minus QTE_R. For example, 3 and 0.5 give 2.5.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) VALUES (%2, %3, %4, %5, %6, 10)")
                 .arg(table)
                 .arg(idFact)
                 .arg(num)
                 .arg(idArt)
                 .arg(qte, qteR));
    }
};

// ---------------------------------------------------------------- spending and balances

class SpendingReport : public OperationData
{
protected:
    // The form lives on the stack and is destroyed on return; the caller owns only the prepared
    // pages it hands back.
    std::unique_ptr<report::PreparedReport> run(int mm, int op)
    {
        TfrmRptEtat_Solde frm;
        frm.MM = static_cast<std::uint8_t>(mm);
        frm.NoOper = static_cast<std::uint8_t>(op);
        return frm.RptEtat_Solde.prepare();
    }

    // The columns of a row are in printed order; an item missing from the row gives an empty
    // string.
    static QStringList cells(const Row& row)
    {
        QStringList out;
        for (const char* name : {"lNo", "dbNoEcrou", "dbNom", "dbSolde_Init", "dbTot_Dep", "dbSolde_Final"})
            out << row.value(QLatin1String(name));
        return out;
    }
};

TEST_F(SpendingReport, EachQuarterOnItsOwnPagesWithRowsInPrisonerNumberOrder)
{
    quarter(1, QStringLiteral("QUARTIER B"));
    quarter(2, QStringLiteral("QUARTIER A"));
    quarter(3, QStringLiteral("QUARTIER SANS COMMANDE"));
    detainee(1, QStringLiteral("9"), QStringLiteral("محمد"));
    detainee(2, QStringLiteral("10"), QStringLiteral("علي"));
    detainee(3, QStringLiteral("200"), QStringLiteral("عمر"));
    detainee(4, QStringLiteral("300"), QStringLiteral("سعيد"));
    // Quarter A: all given back; spent more than the balance (in thousands).
    order("FENT_C", 1, 2, 1, 2, 1, "150.5", "80", "80");
    // Quarter A's second detainee spends 1250.75 against a balance of 1000, which leaves -250.75.
    order("FENT_C", 2, 2, 1, 2, 2, "1000", "1250.75", "0");
    // Quarter B: a plain order; a complementary order and another operation's do not count.
    order("FENT_C", 3, 2, 1, 1, 3, "500", "120.40", "20.40");
    // Detainee 4 appears in no row. Order 4 is complementary, order 5 is complementary in a third
    // quarter, order 6 belongs to operation 2, and order 7 belongs to month 3.
    order("FENT_C_COMP", 4, 2, 1, 1, 4, "500", "50", "0");
    order("FENT_C_COMP", 5, 2, 1, 3, 4, "500", "50", "0");
    order("FENT_C", 6, 2, 2, 1, 4, "500", "50", "0");
    order("FENT_C", 7, 3, 1, 1, 4, "500", "50", "0");

    const auto pages = run(2, 1);
    ASSERT_EQ(pages->title(), QStringLiteral("Listing des versements"));
    // There is one page each for quarters A and B. Quarter 3 gets no page because its only order
    // is complementary.
    ASSERT_EQ(pages->pageCount(), 2);
    const auto rows = bandRows(*pages, QStringLiteral("bdSubDetail"));
    // Quarter A comes first although its id is 2, so quarters follow their labels. Inside a
    // quarter, ecrou "10" precedes "9", so rows follow the ecrou as text.
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(cells(rows[0][0]), QStringList({"1", "10", "علي", "1 000.00", "1 250.75", "-250.75"}));
    // This detainee gave everything back: 80 minus 80 spends 0.00, so the final balance stays at
    // 150.50.
    EXPECT_EQ(cells(rows[0][1]), QStringList({"2", "9", "محمد", "150.50", "0.00", "150.50"}));
    ASSERT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(cells(rows[1][0]), QStringList({"1", "200", "عمر", "500.00", "100.00", "400.00"}));

    const QStringList page1 = pages->page(1).texts();
    for (const char* text : {"ETABLISSEMENT DE REEDUCATION", "Etat des Dépenses/Soldes", "Mois: ", "FÉVRIER 2026",
                             "Cantine : ", "1", "QUARTIER A", "No", "N° Ecrou", "Nom", "Solde Initial ", "Dépense ",
                             "Solde final ", "Page : 1"})
        EXPECT_TRUE(page1.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(pages->page(1).first("dbQuart")->text, QStringLiteral("QUARTIER A"));
    EXPECT_EQ(pages->page(2).first("dbQuart")->text, QStringLiteral("QUARTIER B"));
    EXPECT_EQ(pages->page(2).first("SysPgNumber")->text, QStringLiteral("Page : 2"));
    // The date and time depend on the clock, so only their presence is checked.
    EXPECT_FALSE(pages->page(2).first("SysDateTime")->text.isEmpty());
}

TEST_F(SpendingReport, ALongQuarterRunsOnUnderItsOwnLabel)
{
    quarter(1, QStringLiteral("A"));
    quarter(2, QStringLiteral("B"));
    for (int i = 1; i <= 60; ++i) {
        // Padding to three digits (E001 to E060) makes text order match numeric order.
        detainee(i, QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("x"));
        order("FENT_C", i, 5, 3, 1, i, "100", "10", "0");
    }
    detainee(100, QStringLiteral("Z"), QStringLiteral("x"));
    order("FENT_C", 100, 5, 3, 2, 100, "100", "10", "0");

    const auto pages = run(5, 3);
    // Sixty rows of quarter A fill two pages, and quarter B starts the third.
    ASSERT_EQ(pages->pageCount(), 3);
    const auto rows = bandRows(*pages, QStringLiteral("bdSubDetail"));
    EXPECT_EQ(rows[0].size() + rows[1].size(), 60u);
    // Row numbers keep counting across quarter A's page break.
    EXPECT_EQ(rows[1].back().value("lNo"), QStringLiteral("60"));
    EXPECT_EQ(rows[1].back().value("dbNoEcrou"), QStringLiteral("E060"));
    // The second page of quarter A repeats its label.
    EXPECT_EQ(pages->page(2).first("dbQuart")->text, QStringLiteral("A"));
    EXPECT_EQ(pages->page(3).first("dbQuart")->text, QStringLiteral("B"));
    ASSERT_EQ(rows[2].size(), 1u);
    // Numbering starts again at 1 for each quarter.
    EXPECT_EQ(rows[2][0].value("lNo"), QStringLiteral("1"));
}

TEST_F(SpendingReport, AnOperationWithoutOrdersPrintsTheHeadersAlone)
{
    quarter(1, QStringLiteral("A"));
    const auto pages = run(4, 1);
    ASSERT_EQ(pages->pageCount(), 1);
    // Without any order, the quarter label prints empty and no detail row appears, yet the column
    // headers still print.
    EXPECT_EQ(pages->page(1).first("dbQuart")->text, QString());
    EXPECT_TRUE(pages->page(1).findText(QStringLiteral("Solde final ")));
    EXPECT_TRUE(pages->page(1).named("lNo").empty());
}

// ---------------------------------------------------------------- articles by quarter

class ArticlesReport : public OperationData
{
protected:
    // The form is kept as a member, so it outlives the prepared pages, and a test can prepare
    // twice with one form.
    std::unique_ptr<report::PreparedReport> run(int mm, int op)
    {
        frm = std::make_unique<TfrmRptArtByQuart>();
        frm->MM = static_cast<std::uint8_t>(mm);
        frm->NoOper = static_cast<std::uint8_t>(op);
        return frm->RptArtByQuart.prepare();
    }

    // Left edge and width of a printed item, from the left edge of the designation box (at 0).
    static std::pair<double, double> box(const report::Page& page, const QString& name)
    {
        // Offsets are measured from the designation frame's left edge. For example, Shp_1 at 301
        // starts 301 to the right of it.
        const double origin = page.first(QStringLiteral("shpDesig"))->rect.left();
        const report::DrawItem* item = page.first(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        // A missing item gives (-1, -1) after a failed expectation, so later comparisons fail
        // instead of dereferencing null.
        return item ? std::pair{item->rect.left() - origin, item->rect.width()} : std::pair{-1.0, -1.0};
    }

    // Orders of the operation 6/1 in `count` quarters (ids 10, 20, ...), one detainee each.
    void quartersWithOrders(int count)
    {
        // Quarter q has id q * 10 and label Q01, Q02, and so on. Its single order has id q and
        // detainee q, and no detainee row is inserted.
        for (int q = 1; q <= count; ++q) {
            quarter(q * 10, QStringLiteral("Q%1").arg(q, 2, 10, QLatin1Char('0')));
            order("FENT_C", q, 6, 1, q * 10, q, "0", "0", "0");
        }
    }

    std::unique_ptr<TfrmRptArtByQuart> frm;
};

TEST_F(ArticlesReport, SevenQuartersKeptQuantitiesAndRowsInDesignationOrder)
{
    quartersWithOrders(7);
    article(1, QStringLiteral("SUCRE"));
    article(2, QStringLiteral("CAFE"));
    article(3, QStringLiteral("BISCUIT"));
    article(4, QStringLiteral("LAIT"));
    article(5, QStringLiteral("THE"));
    // CAFE in quarter 3 only; SUCRE all given back; BISCUIT in two quarters and in a second
    // order of the same quarter; LAIT nowhere in this operation; THE in a complementary order
    // and in another operation only.
    line("FDET_C", 3, 1, 2, "3", "0.5");
    // SUCRE: 4 ordered and 4 given back keep 0, printed as "0" in column 2 rather than "-".
    line("FDET_C", 2, 1, 1, "4", "4");
    line("FDET_C", 1, 1, 3, "2", "0");
    line("FDET_C", 5, 1, 3, "1.25", "0");
    // A second order in quarter 50 adds its BISCUIT quantity of 1 to the 1.25 of order 5, so
    // column 5 shows 2.25.
    order("FENT_C", 50, 6, 1, 50, 50, "0", "0", "0");
    line("FDET_C", 50, 1, 3, "1", "0");
    order("FENT_C_COMP", 60, 6, 1, 10, 1, "0", "0", "0");
    line("FDET_C_COMP", 60, 1, 5, "9", "0");
    order("FENT_C", 61, 6, 2, 10, 1, "0", "0", "0");
    line("FDET_C", 61, 1, 5, "9", "0");

    const auto pages = run(6, 1);
    ASSERT_EQ(pages->title(), QStringLiteral("Listing des produits par Quartier "));
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page& page = pages->page(1);
    // Columns share 648 by integer division: 648 div 7 = 92. The seventh starts at 301 + 6 * 92 =
    // 853.
    EXPECT_EQ(box(page, QStringLiteral("Shp_1")), std::pair(301.0, 92.0));
    EXPECT_EQ(box(page, QStringLiteral("Shp_7")), std::pair(853.0, 92.0));
    // A quarter label sits 1 inside its frame on each side: 853 + 1 and 92 - 2.
    EXPECT_EQ(box(page, QStringLiteral("lQuart_7")), std::pair(854.0, 90.0));
    EXPECT_EQ(page.first("lQuart_3")->text, QStringLiteral("Q03"));
    // Only quarters holding orders of the operation get a column, so seven quarters make no
    // eighth.
    EXPECT_TRUE(page.named("lQuart_8").empty());
    for (const char* text : {"ETABLISSEMENT DE REEDUCATION DE SéTIF", "Etat des commandes par Quartier", "Mois : ",
                             "Juin", "Cantine : ", "N°", "Désignation", "Total", "Page : 1"})
        EXPECT_TRUE(page.texts().contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(page.first("lblDate")->text.startsWith(QStringLiteral("Date : ")));

    const auto rows = bandRows(*pages, QStringLiteral("bdDetail"))[0];
    auto cells = [](const Row& row) {
        QStringList out{row.value("lCpt"), row.value("lDesig")};
        for (int i = 1; i <= 7; ++i)
            out << row.value(QStringLiteral("lQte_%1").arg(i));
        return out << row.value("dbTotal");
    };
    ASSERT_EQ(rows.size(), 3u);
    // BISCUIT: 2 in Q01 plus 2.25 in Q05 totals 4.25. A "-" marks a quarter without any line for
    // the article.
    EXPECT_EQ(cells(rows[0]), QStringList({"1", "BISCUIT", "2", "-", "-", "-", "2.25", "-", "-", "4.25"}));
    EXPECT_EQ(cells(rows[1]), QStringList({"2", "CAFE", "-", "-", "2.5", "-", "-", "-", "-", "2.5"}));
    // LAIT has no line and THE only complementary or other-operation lines, so neither gets a row.
    // The remaining rows follow the designation.
    EXPECT_EQ(cells(rows[2]), QStringList({"3", "SUCRE", "-", "0", "-", "-", "-", "-", "-", "0"}));
}

TEST_F(ArticlesReport, ColumnsFromOneQuarterToMoreThanTheReportHolds)
{
    // One quarter: a single column across the whole room.
    quartersWithOrders(1);
    article(1, QStringLiteral("CAFE"));
    line("FDET_C", 1, 1, 1, "1", "0");
    {
        const auto pages = run(6, 1);
        // A single column takes the full 648 of the room.
        EXPECT_EQ(box(pages->page(1), QStringLiteral("Shp_1")), std::pair(301.0, 648.0));
        EXPECT_EQ(box(pages->page(1), QStringLiteral("shpD_1")), std::pair(301.0, 648.0));
        EXPECT_EQ(box(pages->page(1), QStringLiteral("lQuart_1")), std::pair(302.0, 646.0));
        EXPECT_EQ(box(pages->page(1), QStringLiteral("lQte_1")), std::pair(302.0, 646.0));
    }

    // Nineteen quarters: 18 columns of 648 div 19; the 19th quarter's quantity shows nowhere.
    for (int q = 2; q <= 19; ++q) {
        quarter(q * 10, QStringLiteral("Q%1").arg(q));
        order("FENT_C", q, 6, 1, q * 10, q, "0", "0", "0");
        line("FDET_C", q, 1, 1, QString::number(q), "0");
    }
    const auto pages = run(6, 1);
    const report::Page& page = pages->page(1);
    // With nineteen quarters, 648 div 19 = 34 and only 18 columns exist. Column 18 starts at 301 +
    // 17 * 34 = 879.
    EXPECT_EQ(box(page, QStringLiteral("Shp_18")), std::pair(17 * 34.0 + 301, 34.0));
    EXPECT_TRUE(page.named("lQuart_19").empty());
    const auto rows = bandRows(*pages, QStringLiteral("bdDetail"))[0];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("lQte_18"), QStringLiteral("18"));
    // The total adds only the shown columns: 1 + ... + 18 = 171.
    EXPECT_EQ(rows[0].value("dbTotal"), QString::number(18 * 19 / 2)) << "1 + 2 + ... + 18, without 19";
}

TEST_F(ArticlesReport, AnOperationWithoutOrdersPrintsTheHeaderAlone)
{
    quarter(1, QStringLiteral("A"));
    article(1, QStringLiteral("CAFE"));
    const auto pages = run(6, 1);
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_TRUE(pages->page(1).named("lDesig").empty());
    EXPECT_TRUE(pages->page(1).named("Shp_1").empty());
    EXPECT_TRUE(pages->page(1).findText(QStringLiteral("Total")));
}

TEST_F(ArticlesReport, ARunForgetsTheColumnsOfTheRunBefore)
{
    quartersWithOrders(3);
    article(1, QStringLiteral("CAFE"));
    line("FDET_C", 3, 1, 1, "1", "0");
    frm = std::make_unique<TfrmRptArtByQuart>();
    frm->MM = 6;
    frm->NoOper = 1;
    // The first run lays out three columns.
    EXPECT_EQ(frm->RptArtByQuart.prepare()->page(1).named("Shp_3").size(), 1u);
    // Deleting order 2 leaves quarter 20 without orders, so only two quarters remain.
    exec(QStringLiteral("DELETE FROM FENT_C WHERE ID_FACT = 2"));
    const auto pages = frm->RptArtByQuart.prepare();
    EXPECT_TRUE(pages->page(1).named("Shp_3").empty());
    // Two columns of 648 div 2 = 324 each; the second starts at 301 + 324 = 625. The form's third
    // column from the first run is gone.
    EXPECT_EQ(box(pages->page(1), QStringLiteral("Shp_2")), std::pair(625.0, 324.0));
    // CAFE's line is in quarter 30, now the second column.
    EXPECT_EQ(bandRows(*pages, QStringLiteral("bdDetail"))[0][0].value("lQte_2"), QStringLiteral("1"));
}

TEST_F(ArticlesReport, LabelsAndFramesFoundByNameWithoutRegardToCase)
{
    frm = std::make_unique<TfrmRptArtByQuart>();
    // The name is a prefix followed by the index, matched without regard to case.
    EXPECT_EQ(frm->FindShape(QStringLiteral("shp_"), 1), frm->RptArtByQuart.findItem(QStringLiteral("Shp_1")));
    EXPECT_NE(frm->FindShape(QStringLiteral("SHPD_"), 18), nullptr);
    EXPECT_NE(frm->FindLabel(QStringLiteral("lqte_"), 18), nullptr);
    // The report holds frames and labels up to index 18 only.
    EXPECT_EQ(frm->FindLabel(QStringLiteral("lQte_"), 19), nullptr);
    EXPECT_EQ(frm->FindLabel(QStringLiteral("shp_"), 1), nullptr) << "a frame is no label";
}

// ---------------------------------------------------------------- from the workspace

TEST_F(OperationData, TheWorkspaceOpensBothReportsOnTheSelectedOperation)
{
    // This creates operation 2 of month 9, the node selected below.
    exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (9, 2, 5, 0)"));
    quarter(1, QStringLiteral("QUARTIER A"));
    detainee(1, QStringLiteral("77"), QStringLiteral("x"));
    order("FENT_C", 1, 9, 2, 1, 1, "100", "30", "0");
    article(1, QStringLiteral("CAFE"));
    line("FDET_C", 1, 1, 1, "3", "0");
    DM->CommitWork();

    TfrmCantine cantine;
    cantine.show();
    // The workspace opens on operation {9, 2}; both report commands read their month and operation
    // from this selection.
    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(cantine::OperationCounts::Read(DM->MAIN_DB), {9, 2})));
    PreviewCapture capture;
    // Each report has two commands, with and without the "_1" suffix; all four must be enabled and
    // each one opens a preview.
    for (const char* name : {"mnPrintEtatDepSld_1", "mnPrintCmdByQuart_1", "mnPrintEtatDepSld", "mnPrintCmdByQuart"}) {
        QAction* command = cantine.command(QLatin1String(name));
        ASSERT_TRUE(command->isEnabled()) << name;
        command->trigger();
    }
    ASSERT_EQ(capture.previews.size(), 4u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(capture.previews[i].caption.startsWith(QStringLiteral("Listing des versements")));
        EXPECT_TRUE(capture.previews[i].pages[0].contains(QStringLiteral("SEPTEMBRE 2026")));
        // The final balance is 100 minus 30 spent, which gives 70.00.
        EXPECT_TRUE(capture.previews[i].pages[0].contains(QStringLiteral("70.00")));
    }
    for (std::size_t i : {1u, 3u}) {
        EXPECT_TRUE(capture.previews[i].caption.startsWith(QStringLiteral("Listing des produits par Quartier ")));
        EXPECT_TRUE(capture.previews[i].pages[0].contains(QStringLiteral("CAFE")));
    }

    // With a month node and no operation (-1), the "_1" commands are disabled.
    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(cantine::OperationCounts::Read(DM->MAIN_DB), {9, -1})));
    EXPECT_FALSE(cantine.command(QStringLiteral("mnPrintEtatDepSld_1"))->isEnabled());
    EXPECT_FALSE(cantine.command(QStringLiteral("mnPrintCmdByQuart_1"))->isEnabled());
}

} // namespace

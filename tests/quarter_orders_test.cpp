// The orders of a quarter, two columns to a page, laid out on a real year database: each
// detainee's block (name rule, lines in designation order, an order without lines, the amounts of
// its header in fixed point), the complementary orders, and the workspace's two print entries.

#include "canteen/CantineLogic.h"
#include "canteen/UCantine.h"
#include "canteen/URptList_Cmd_Det.h"
#include "support/PreviewCapture.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class QuarterOrdersTest : public DataModuleTest
{
protected:
    // Month 3 is the one printed as "Mars".
    static constexpr int MM = 3;
    static constexpr int NoOper = 2;
    static constexpr int Quarter = 130; // beyond a signed byte

    // The three article designations sort in the reverse of their ids, so designation order can be
    // told apart from insertion order.
    void SetUp() override
    {
        DataModuleTest::SetUp();
        global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
        exec(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (%1, 'QUARTIER NORD', 0)").arg(Quarter));
        exec(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (7, 'QUARTIER SUD', 0)"));
        exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (%1, %2, 5, 0)").arg(MM).arg(NoOper));
        article(1, QStringLiteral("ZESTE"));
        article(2, QStringLiteral("ABRICOT"));
        article(3, QStringLiteral("MIEL"));
    }

    void detainee(int id, const QString& noEcrou, const QString& nom, const QString& nomAr)
    {
        // The values are pasted into quoted SQL literals, so they must not contain quotes.
        exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (%1, '%2', '%3', '%4')")
                 .arg(id)
                 .arg(noEcrou, nom, nomAr));
    }
    // balance, total and totR are SQL literal text, so "NULL" stores a null amount; the quarter
    // and operation default to the fixture's.
    void order(const QString& table, int idFact, int idDet, const QString& balance, const QString& total,
               const QString& totR, int quarter = Quarter, int noOper = NoOper)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                            "VALUES (%2, %3, %4, %5, %6, %7, %8, %9)")
                 .arg(table)
                 .arg(idFact)
                 .arg(MM)
                 .arg(noOper)
                 .arg(quarter)
                 .arg(idDet)
                 .arg(balance, total, totR));
    }
    void article(int id, const QString& desig)
    {
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, DESIG) VALUES (%1, 1, 1, '%2')").arg(id).arg(desig));
    }
    void line(const QString& table, int idFact, int num, int idArt, const QString& qte, const QString& price)
    {
        InsertLine(DM->MAIN_DB, table, idFact, num, idArt, qte, QStringLiteral("0"), price);
    }

    std::unique_ptr<report::PreparedReport> run(const QString& tableEnt = QStringLiteral("FENT_C"),
                                                const QString& tableDet = QStringLiteral("FDET_C"))
    {
        // Commits the rows the test inserted before the report is prepared from them.
        EXPECT_TRUE(DM->CommitWork());
        TfrmRptList_Cmd_Det frm;
        frm.TableEnt = tableEnt;
        frm.TableDet = tableDet;
        frm.MM = MM;
        frm.NoOper = NoOper;
        frm.IdQuart = Quarter;
        frm.LibQuart = QStringLiteral("QUARTIER NORD");
        return frm.RptList_Cmd_Det.prepare();
    }

    // The texts of the items of that name, in printing order, over all pages.
    static QStringList texts(const report::PreparedReport& pages, const QString& name)
    {
        QStringList out;
        // Items are gathered page by page in printing order, so entries from different names line
        // up by position.
        for (const report::Page& page : pages.pages())
            for (const report::DrawItem* item : page.named(name))
                out << item->text;
        return out;
    }
    // One printed line of an order: number, designation, quantity, unit price, total.
    static QStringList printedLines(const report::PreparedReport& pages)
    {
        QStringList out;
        const QStringList no = texts(pages, "dbNo"), desig = texts(pages, "dbDesig"), qte = texts(pages, "dbQte"),
                          pu = texts(pages, "dbPU"), tot = texts(pages, "dbTot");
        // The other four lists are read at dbNo's positions, so each must hold at least as many
        // items as dbNo.
        for (qsizetype i = 0; i < no.size(); ++i)
            out << QStringList {no[i], desig[i], qte[i], pu[i], tot[i]}.join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(QuarterOrdersTest, EachDetaineesBlockInPrisonerNumberOrder)
{
    detainee(1, "200", "DUPONT JEAN", "جون");
    detainee(2, "100", "   ", "علي");
    // Detainee 3's only order is in quarter 7, so that detainee never appears.
    detainee(3, "050", "AUTRE QUARTIER", "x");
    // Lines numbered against the designation order; 1.50 x 0.99 (1.485) is cut to 1.48, and the
    // order's total is the sum of its lines' amounts.
    order("FENT_C", 10, 1, "1234567890123.45", "21.48", "0.10");
    line("FDET_C", 10, 1, 1, "1.5", "0.99");
    line("FDET_C", 10, 2, 2, "2", "10");
    order("FENT_C", 11, 2, "100", "0", "0");                // no lines
    order("FENT_C", 12, 3, "100", "5", "0", 7);             // another quarter
    order("FENT_C", 13, 1, "100", "5", "0", Quarter, 1);    // another operation
    order("FENT_C_COMP", 14, 1, "100", "5", "0");           // a complementary order

    const auto pages = run();
    ASSERT_EQ(pages->title(), QStringLiteral("Listing des commandes par détenu"));
    ASSERT_EQ(pages->pageCount(), 1);
    const QStringList page = pages->page(1).texts();
    for (const char* text : {"ETABLISSEMENT DE REEDUCATION", "Liste des B.Cs des détenus", "Mois : ", "Mars",
                             "Cantine : ", "2", "Quartier : ", "QUARTIER NORD", "N°", "Désignation", "Qté", "P. Unit.",
                             "Total ", "Solde Initial", "Dépenses", "Restitution", "Reste", "Emargement : ", "Page : 1"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;

    // Blocks follow NO_ECROU as text: "100" comes before "200".
    EXPECT_EQ(texts(*pages, "dbNoEcrou"), QStringList({"100", "200"}));
    EXPECT_EQ(texts(*pages, "dbNoEcrou1"), QStringList({"100", "200"}));
    // A blank Latin name: the Arabic one, larger, in both boxes.
    EXPECT_EQ(texts(*pages, "dbNom_Ar"), QStringList({"علي", "DUPONT JEAN"}));
    EXPECT_EQ(texts(*pages, "dbNom_Ar1"), QStringList({"علي", "DUPONT JEAN"}));
    const auto names = pages->page(1).named("dbNom_Ar");
    // The first block belongs to the detainee with a blank Latin name, whose Arabic name is
    // printed at 14 points; the Latin name is printed at 12, level with the prisoner number.
    EXPECT_EQ(names[0]->font.pointSize(), 14);
    EXPECT_EQ(names[1]->font.pointSize(), 12);
    EXPECT_EQ(names[1]->rect.top(), pages->page(1).named("dbNoEcrou")[1]->rect.top());

    // The order without lines prints one empty line; the other's lines in designation order.
    EXPECT_EQ(printedLines(*pages),
              QStringList({"||||", "1|ABRICOT|2.00|10.00|20.00", "2|ZESTE|1.50|0.99|1.48"}));
    // Remaining balance = initial balance − spending + restitution: 1234567890123.45 − 21.48 +
    // 0.10 = 1234567890102.07, and 100 − 0 + 0 = 100.00 for the order without lines.
    EXPECT_EQ(texts(*pages, "dbSld_Init"), QStringList({"100.00", "1 234 567 890 123.45"}));
    EXPECT_EQ(texts(*pages, "dbTot_Dep"), QStringList({"0.00", "21.48"}));
    EXPECT_EQ(texts(*pages, "dbTot_Rest"), QStringList({"0.00", "0.10"}));
    EXPECT_EQ(texts(*pages, "dbSld_Final"), QStringList({"100.00", "1 234 567 890 102.07"}));
    EXPECT_EQ(texts(*pages, "dbMois1"), QStringList({"Mars", "Mars"}));
}

TEST_F(QuarterOrdersTest, ComplementaryOrdersWithoutARestitutionTotal)
{
    detainee(1, "200", "DUPONT JEAN", "x");
    order("FENT_C_COMP", 20, 1, "80.25", "30.10", "NULL");
    line("FDET_C_COMP", 20, 1, 3, "3", "10.03");
    // This ordinary order is not printed in the complementary run.
    order("FENT_C", 21, 1, "999", "1", "0"); // a detainee order of the same quarter

    const auto pages = run("FENT_C_COMP", "FDET_C_COMP");
    EXPECT_EQ(texts(*pages, "dbNoEcrou"), QStringList({"200"}));
    // The line shows 3 × 10.03 = 30.09, but spending comes from the header's TOTAL: 80.25 − 30.10
    // + 0 (null restitution) = 50.15.
    EXPECT_EQ(printedLines(*pages), QStringList({"1|MIEL|3.00|10.03|30.09"}));
    EXPECT_EQ(texts(*pages, "dbTot_Rest"), QStringList({"0.00"}));
    EXPECT_EQ(texts(*pages, "dbSld_Final"), QStringList({"50.15"}));
}

TEST_F(QuarterOrdersTest, TwoColumnsToAPageAndATitleOnlyWithoutOrders)
{
    // With no orders there is still one page, carrying the title and page number but no block.
    const auto empty = run();
    ASSERT_EQ(empty->pageCount(), 1);
    EXPECT_TRUE(empty->page(1).findText(QStringLiteral("Liste des B.Cs des détenus")));
    EXPECT_TRUE(empty->page(1).findText(QStringLiteral("Page : 1")));
    EXPECT_TRUE(empty->page(1).named("dbNoEcrou").empty());

    for (int i = 1; i <= 10; ++i) {
        // The numbers are zero-padded, E01 to E10, so text order matches numeric order and E10
        // comes last.
        detainee(i, QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), "NOM", "x");
        order("FENT_C", i, i, "100", "10", "0");
        line("FDET_C", i, 1, 3, "1", "10");
    }
    const auto pages = run();
    ASSERT_EQ(pages->pageCount(), 2);
    // The first page holds more than four blocks, placed on both sides of the page's vertical
    // middle.
    const auto blocks = pages->page(1).named("dbNoEcrou");
    ASSERT_GT(blocks.size(), 4u);
    const double middle = pages->page(1).size.width() / 2;
    EXPECT_LT(blocks.front()->rect.left(), middle);
    EXPECT_GT(blocks.back()->rect.left(), middle);
    EXPECT_EQ(texts(*pages, "dbNoEcrou").size(), 10);
    EXPECT_EQ(texts(*pages, "dbNoEcrou").last(), QStringLiteral("E10"));
    EXPECT_TRUE(pages->page(2).findText(QStringLiteral("Page : 2")));
    // The title is printed on page one only, while every page carries its number.
    EXPECT_FALSE(pages->page(2).findText(QStringLiteral("Liste des B.Cs des détenus")));
}

TEST_F(QuarterOrdersTest, TheWorkspacePrintsTheChosenQuartersOrdersOfEitherKind)
{
    detainee(1, "200", "DUPONT JEAN", "x");
    order("FENT_C", 30, 1, "100", "10", "0");
    order("FENT_C_COMP", 31, 1, "100", "7", "0");
    ASSERT_TRUE(DM->CommitWork());

    TfrmCantine cantine;
    cantine.show();
    const cantine::OperationCounts counts = cantine::OperationCounts::Read(DM->MAIN_DB);
    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(counts, {MM, NoOper})));
    PreviewCapture capture;
    // Index -1 leaves no quarter chosen: printing is refused and focus moves to the quarter box.
    cantine.cmbQuart->setCurrentIndex(-1);
    cantine.command("mnPrintBC_Det")->trigger();
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Veuillez sélectionner un quartier SVP !")});
    EXPECT_EQ(cantine.focusWidget(), cantine.cmbQuart);

    cantine.cmbQuart->setCurrentIndex(cantine.cmbQuart->findText(QStringLiteral("QUARTIER NORD")));
    cantine.command("mnPrintBC_Det_1")->trigger();
    cantine.command("mnPrintBC_Det_Comp")->trigger();
    ASSERT_EQ(capture.previews.size(), 2u);
    EXPECT_TRUE(capture.previews[0].caption.startsWith(QStringLiteral("Listing des commandes par détenu")));
    for (const auto& preview : capture.previews) {
        EXPECT_TRUE(preview.pages.at(0).contains(QStringLiteral("QUARTIER NORD")));
        EXPECT_TRUE(preview.pages.at(0).contains(QStringLiteral("DUPONT JEAN")));
    }
    // Each preview ends with initial balance minus its own order's total: 100 − 10 = 90.00 for the
    // ordinary order and 100 − 7 = 93.00 for the complementary one.
    EXPECT_TRUE(capture.previews[0].pages.at(0).contains(QStringLiteral("90.00")));
    EXPECT_TRUE(capture.previews[1].pages.at(0).contains(QStringLiteral("93.00")));

    folder->messages.clear();
    // An operation of -1 selects the month node itself, so no canteen is chosen: printing is
    // refused and no third preview appears.
    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(counts, {MM, -1})));
    cantine.command("mnPrintBC_Det_Comp")->trigger();
    EXPECT_EQ(folder->texts(), QStringList {QStringLiteral("Veuillez sélectionner une cantine SVP !")});
    EXPECT_EQ(capture.previews.size(), 2u);
}

} // namespace

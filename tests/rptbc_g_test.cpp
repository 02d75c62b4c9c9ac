// The supplier order form laid out on a real year database: the four kinds over one order (rows,
// numbering with gaps, quantities and totals), the header (number, discs, date, supplier or
// "???"), a total of cut amounts, and the row height that follows the number of lines.

#include "purchasing/URptBC_G.h"

#include "support/YearFolder.h"

#include <gtest/gtest.h>

namespace {

// The order id shared by both header tables, by every line inserted through line() and by the
// form's IdFact, so each print looks up the same order.
constexpr int IdFact = 40;

// Each test builds one order with order(), its supplier snapshot with snapshot() and its lines
// with line(), then prints through print() and reads the laid-out items back by name.
class OrderForm : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The header test expects lEtab to read statut, a comma, then ville.
        global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
        global::Establishment.ville = QStringLiteral("Sétif");
    }

    // An order of operation (3, 2) numbered 0004 to supplier 61, in both kinds' tables.
    void order(const QString& header = QStringLiteral("FENT_CG"))
    {
        // MT_G and MT_R are 999, far from any expected total, so a form that took its total from
        // the header instead of the printed amounts would fail lTotBC.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NO_FACT, DFACT, MM, NO_OPER, ID_FOUR, ID_FAM, MT_G, MT_R) "
                            "VALUES (%2, '0004', '2026-03-14', 3, 2, 61, 1, 999, 999)")
                 .arg(header)
                 .arg(IdFact));
        ASSERT_TRUE(DM->CommitWork());
    }

    void snapshot()
    {
        // The snapshot matches the order on supplier, month and operation (61, 3, 2); the header
        // test expects ID_WIL 16 to print as ALGER after the address.
        exec(QStringLiteral("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM, ACTIVITE, ADR, ID_WIL) "
                            "VALUES (61, 3, 2, 'EPICERIE CENTRALE', 'VENTE EN GROS', '12 RUE DES ORANGERS', 16)"));
        ASSERT_TRUE(DM->CommitWork());
    }

    void line(const QString& table, int num, const QString& desig, const char* qte, const char* qteR, const char* price)
    {
        // One article per line number, so the first test wipes FART before filling the second
        // detail table with the same ids 101 to 103.
        const int idArt = 100 + num;
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, DESIG) VALUES (%1, 1, 0, '%2')").arg(idArt).arg(desig));
        // qte is the quantity ordered, qteR the quantity given back and price the unit price; the
        // forms print them with two decimals, so "2" shows as 2.00.
        InsertLine(DM->MAIN_DB, table, IdFact, num, idArt, QLatin1String(qte), QLatin1String(qteR), QLatin1String(price));
        ASSERT_TRUE(DM->CommitWork());
    }

    std::unique_ptr<report::PreparedReport> print(const QString& kind, const QString& header = QStringLiteral("FENT_CG"),
                                                  const QString& lines = QStringLiteral("FDET_CG"))
    {
        // A fresh form per print: Kind picks G, N, R or M, and TableEnt and TableDet name the
        // header and detail tables it reads.
        TfrmRptBC_G form;
        form.IdFact = IdFact;
        form.Kind = kind;
        form.TableEnt = header;
        form.TableDet = lines;
        return form.RptBC_G.prepare();
    }

    // The printed rows: "No|Désignation|Quantité|Prix Unitaire|Total".
    static QStringList rows(const report::PreparedReport& pages)
    {
        QStringList found;
        for (const report::Page& page : pages.pages()) {
            const auto numbers = page.named(QStringLiteral("lNo"));
            const auto desigs = page.named(QStringLiteral("lDesig"));
            const auto qtes = page.named(QStringLiteral("lQte"));
            const auto prices = page.named(QStringLiteral("lPU"));
            const auto totals = page.named(QStringLiteral("lTotal"));
            // Items of one name come back in layout order, so the i-th of each list belongs to the
            // same row; the loop trusts the five lists to be equally long.
            for (std::size_t i = 0; i < numbers.size(); ++i)
                found << QStringList{numbers[i]->text, desigs[i]->text, qtes[i]->text, prices[i]->text, totals[i]->text}
                             .join(QLatin1Char('|'));
        }
        return found;
    }

    static QString text(const report::PreparedReport& pages, const QString& item)
    {
        const report::DrawItem* found = pages.page(1).first(item);
        // "<absent>" tells a missing item apart from one printed empty, as lActivite is when there
        // is no snapshot.
        return found ? found->text : QStringLiteral("<absent>");
    }
};

// Lines in designation order ALPHA, BRAVO, CHARLIE, stored in another order; ALPHA was given
// back whole, CHARLIE in part.
TEST_F(OrderForm, TheFourKindsOverOneOrder)
{
    struct Case
    {
        const char* kind;
        const char* header;
        const char* lines;
        const char* title1;
        const char* title2;
        double title1Top;
        QStringList rows;
        const char* total;
    };
    // Rows follow designation order, not stored order (ALPHA, stored as 2, prints as 1). N prints
    // ordered less given back and drops ALPHA at zero, keeping numbers 2 and 3: 1.00 x 0.25 = 0.25
    // and 7.50 + 0.25 = 7.75. R prints the given-back quantities and drops BRAVO: 0.50 x 0.25 =
    // 0.125, cut to 0.12, total 2.12. G cuts 1.50 x 0.25 = 0.375 to 0.37, total 9.87. The
    // restitution title sits 30 units lower than the others.
    const Case cases[] = {
        {"G", "FENT_CG", "FDET_CG", "BON  DE  COMMANDE", "G L O B A L", 117,
         {"1|ALPHA|2.00|1.00|2.00", "2|BRAVO|3.00|2.50|7.50", "3|CHARLIE|1.50|0.25|0.37"}, "9.87"},
        {"N", "FENT_CG", "FDET_CG", "BON  DE  COMMANDE", "N E T", 117,
         {"2|BRAVO|3.00|2.50|7.50", "3|CHARLIE|1.00|0.25|0.25"}, "7.75"},
        {"R", "FENT_CG", "FDET_CG", "BON  DE  RESTITUTION", "", 147,
         {"1|ALPHA|2.00|1.00|2.00", "3|CHARLIE|0.50|0.25|0.12"}, "2.12"},
        {"M", "FENT_C_COMP_G", "FDET_C_COMP_G", "BON  DE  COMMANDE", "COMPLEMENTAIRE", 117,
         {"1|ALPHA|2.00|1.00|2.00", "2|BRAVO|3.00|2.50|7.50", "3|CHARLIE|1.50|0.25|0.37"}, "9.87"},
    };
    snapshot();
    for (const char* header : {"FENT_CG", "FENT_C_COMP_G"})
        order(QLatin1String(header));
    // Both detail tables get the same three lines, so the complementary kind M prints what G
    // prints.
    for (const char* lines : {"FDET_CG", "FDET_C_COMP_G"}) {
        const QString table = QLatin1String(lines);
        exec(QStringLiteral("DELETE FROM FART"));
        line(table, 1, QStringLiteral("CHARLIE"), "1.50", "0.50", "0.25");
        line(table, 2, QStringLiteral("ALPHA"), "2", "2", "1");
        line(table, 3, QStringLiteral("BRAVO"), "3", "0", "2.50");
    }
    // Title positions are checked as offsets from the 10 mm top margin.
    const double top = report::mmToUnits(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto pages = print(QLatin1String(c.kind), QLatin1String(c.header), QLatin1String(c.lines));
        ASSERT_EQ(pages->pageCount(), 1);
        EXPECT_EQ(rows(*pages), c.rows);
        EXPECT_EQ(text(*pages, QStringLiteral("lTitle1")), QLatin1String(c.title1));
        EXPECT_EQ(text(*pages, QStringLiteral("lTitle2")), QLatin1String(c.title2));
        EXPECT_DOUBLE_EQ(pages->page(1).first(QStringLiteral("lTitle1"))->rect.top(), top + c.title1Top);
        EXPECT_EQ(text(*pages, QStringLiteral("lTotBC")), QLatin1String(c.total));
    }
}

// A net amount is what was ordered less what was given back, each cut: 1.02 x 0.50 (0.51) less
// 0.01 x 0.50 (0.005, cut to 0.00) is 0.51, not the cut 1.01 x 0.50 (0.505, cut to 0.50), so
// that the net form shows the net total of the order window and of the lists.
TEST_F(OrderForm, TheNetFormAddsUpToTheOrdersNetTotal)
{
    snapshot();
    order();
    line(QStringLiteral("FDET_CG"), 1, QStringLiteral("DELTA"), "1.02", "0.01", "0.50");
    const auto pages = print(QStringLiteral("N"));
    EXPECT_EQ(rows(*pages), QStringList{QStringLiteral("1|DELTA|1.01|0.50|0.51")});
    EXPECT_EQ(text(*pages, QStringLiteral("lTotBC")), QStringLiteral("0.51"));
}

TEST_F(OrderForm, TheHeaderShowsNumberOperationDateAndTheSnapshotsSupplier)
{
    order();
    snapshot();
    line(QStringLiteral("FDET_CG"), 1, QStringLiteral("DIX"), "1", "0", "0.10");
    line(QStringLiteral("FDET_CG"), 2, QStringLiteral("VINGT"), "1", "0", "0.20");
    line(QStringLiteral("FDET_CG"), 3, QStringLiteral("TRENTE"), "1", "0", "0.30");

    const auto pages = print(QStringLiteral("G"));
    // The number prints with a trailing dash, and month and operation sit in items of their own.
    EXPECT_EQ(text(*pages, QStringLiteral("lNoFact")), QStringLiteral("0004-"));
    EXPECT_EQ(text(*pages, QStringLiteral("lMonth")), QStringLiteral("03"));
    EXPECT_EQ(text(*pages, QStringLiteral("lNum")), QStringLiteral("2"));
    EXPECT_EQ(text(*pages, QStringLiteral("lDate")), QStringLiteral("14/03/2026"));
    EXPECT_EQ(text(*pages, QStringLiteral("lEtab")), QStringLiteral("ETABLISSEMENT DE REEDUCATION, Sétif"));
    EXPECT_EQ(text(*pages, QStringLiteral("lNomFour")), QStringLiteral("EPICERIE CENTRALE"));
    EXPECT_EQ(text(*pages, QStringLiteral("lActivite")), QStringLiteral("VENTE EN GROS"));
    EXPECT_EQ(text(*pages, QStringLiteral("lAdr")), QStringLiteral("12 RUE DES ORANGERS, ALGER"));
    // The total is summed from the printed amounts in Money, never from MT_G.
    EXPECT_EQ(text(*pages, QStringLiteral("lTotBC")), QStringLiteral("0.60"));
    EXPECT_EQ(text(*pages, QStringLiteral("SysPgNumber")), QStringLiteral("Page : 1"));

    exec(QStringLiteral("DELETE FROM FFR_BC"));
    ASSERT_TRUE(DM->CommitWork());
    const auto without = print(QStringLiteral("G"));
    EXPECT_EQ(text(*without, QStringLiteral("lNomFour")), QStringLiteral("???"));
    EXPECT_EQ(text(*without, QStringLiteral("lActivite")), QString());
    EXPECT_EQ(text(*without, QStringLiteral("lAdr")), QString());
    EXPECT_EQ(rows(*without).size(), 3);
}

TEST_F(OrderForm, RowsGetShorterFrom31LinesTo37AndPagesAfterTheFirstStartWithAStrip)
{
    order();
    snapshot();
    const double pageTop = report::mmToUnits(10);
    int lines = 0;
    // Pairs of line count and row height: rows lose one unit at 31, 33, 35 and 37 lines; at 38
    // they return to 22 and the form runs onto a second page.
    const std::pair<int, int> heights[] = {{30, 22}, {31, 21}, {33, 20}, {35, 19}, {37, 18}, {38, 22}};
    for (const auto& [count, height] : heights) {
        SCOPED_TRACE(count);
        // Lines accumulate across the cases, so each case adds only those it lacks.
        while (lines < count) {
            ++lines;
            // Two-digit numbering keeps designation order equal to line order, so "ARTICLE 10"
            // follows "ARTICLE 09".
            line(QStringLiteral("FDET_CG"), lines, QStringLiteral("ARTICLE %1").arg(lines, 2, 10, QLatin1Char('0')), "1", "0",
                 "1");
        }
        const auto pages = print(QStringLiteral("G"));
        ASSERT_EQ(rows(*pages).size(), count);
        const report::Page& first = pages->page(1);
        const auto rules = first.named(QStringLiteral("shpRule0"));
        ASSERT_GE(rules.size(), 2u);
        // The first row's rule is taken as the row's origin. With height 22 the row shape starts
        // 20 units below it and the number 2.5 units below it, centring a 17-unit text.
        const double rowTop = rules[0]->rect.top();
        EXPECT_DOUBLE_EQ(rules[0]->rect.height(), height);
        EXPECT_DOUBLE_EQ(rules[1]->rect.top() - rowTop, height);
        EXPECT_DOUBLE_EQ(first.named(QStringLiteral("shpRow"))[0]->rect.top() - rowTop, height - 2);
        EXPECT_DOUBLE_EQ(first.named(QStringLiteral("lNo"))[0]->rect.top() - rowTop, (height - 17) / 2);
        if (count <= 37) {
            EXPECT_EQ(pages->pageCount(), 1);
        } else {
            ASSERT_EQ(pages->pageCount(), 2);
            // The second page starts its rows 5 units under the top margin and carries no
            // lRepublique heading.
            EXPECT_DOUBLE_EQ(pages->page(2).named(QStringLiteral("shpRule0"))[0]->rect.top(), pageTop + 5);
            EXPECT_EQ(pages->page(2).first(QStringLiteral("lRepublique")), nullptr);
        }
    }
}

} // namespace

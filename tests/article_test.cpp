#include "refdata/Articles.h"
#include "refdata/URptListArt1.h"

#include "support/YearFolder.h"

#include "db/Query.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class ArticleTest : public DataModuleTest
{
protected:
    int addArticle(const QString& desig, int idFam = 61)
    {
        ArticleRecord r;
        r.desig = desig;
        r.idFam = idFam;
        r.um = QStringLiteral("U");
        r.pVente = Money::fromCents(1999);
        EXPECT_EQ(NormaliseArticle(r), ArticleCheck::Ok);
        r.idArt = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
        InsertArticle(DM->MAIN_DB, r);
        return r.idArt;
    }

    QStringList filtered(const QString& filter)
    {
        db::Query q(DM->MAIN_DB);
        SetArticleFilter(q, filter);
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(QStringLiteral("DESIG")).asString();
        return names;
    }
};

TEST_F(ArticleTest, SavedAsUpperCaseAsciiWithAnExactPrice)
{
    ArticleRecord r;
    r.desig = QStringLiteral("  café soluble ");
    r.um = QStringLiteral("boîte");
    r.idFam = 61;
    r.pVente = Money::fromCents(1234567);
    ASSERT_EQ(NormaliseArticle(r), ArticleCheck::Ok);
    r.idArt = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
    InsertArticle(DM->MAIN_DB, r);
    r.pVente = Money::fromCents(139'93);
    r.idFam = 62;
    UpdateArticle(DM->MAIN_DB, r);
    ASSERT_TRUE(DM->CommitWork());

    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT * FROM FART"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const ArticleRecord back = ArticleFromRow(q);
    EXPECT_EQ(back.idArt, 1);
    EXPECT_EQ(back.desig, QStringLiteral("CAFE SOLUBLE"));
    EXPECT_EQ(back.um, QStringLiteral("BOITE"));
    EXPECT_EQ(back.idFam, 62);
    EXPECT_EQ(back.pVente, Money::fromCents(139'93));
}

TEST(ArticleChecks, FamilyIsCheckedBeforeTheDesignation)
{
    struct Case
    {
        int idFam;
        QString desig;
        ArticleCheck expected;
        QString message;
    };
    const Case cases[] = {
        {-1, QString(), ArticleCheck::MissingFamily, QStringLiteral("La famille article est manquante !")},
        {-1, QStringLiteral("LAIT"), ArticleCheck::MissingFamily, QStringLiteral("La famille article est manquante !")},
        {61, QStringLiteral("   "), ArticleCheck::MissingDesignation, QStringLiteral("La désignation article est manquante !")},
        {61, QStringLiteral("LAIT"), ArticleCheck::Ok, QString()},
    };
    for (const Case& c : cases) {
        ArticleRecord r;
        r.idFam = c.idFam;
        r.desig = c.desig;
        const ArticleCheck check = NormaliseArticle(r);
        EXPECT_EQ(check, c.expected) << c.idFam << " " << c.desig.toStdString();
        EXPECT_EQ(ArticleCheckMessage(check), c.message);
    }
}

TEST_F(ArticleTest, DuplicateDesignationCountsOnlyAnotherArticle)
{
    const int lait = addArticle(QStringLiteral("LAIT"));
    addArticle(QStringLiteral("SUCRE"));
    EXPECT_FALSE(DesignationTakenByAnother(DM->MAIN_DB, lait, QStringLiteral("LAIT")));
    EXPECT_TRUE(DesignationTakenByAnother(DM->MAIN_DB, lait, QStringLiteral("SUCRE")));
    EXPECT_TRUE(DesignationTakenByAnother(DM->MAIN_DB, -1, QStringLiteral("LAIT")));
    EXPECT_FALSE(DesignationTakenByAnother(DM->MAIN_DB, -1, QStringLiteral("LAIT ENTIER")));
}

TEST_F(ArticleTest, FilterKeepsDesignationsByTheirBeginning)
{
    for (const char* d : {"COCA COLA", "CAFE", "CONFITURE", "100% JUS", "L'ORANGE", "BISCUIT"})
        addArticle(QString::fromUtf8(d));
    struct Case
    {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"100% JUS", "BISCUIT", "CAFE", "COCA COLA", "CONFITURE", "L'ORANGE"}},
        {"co", {"COCA COLA", "CONFITURE"}},
        {"caf", {"CAFE"}},
        {"café", {"CAFE"}},
        {"100%", {"100% JUS"}},
        {"l'", {"L'ORANGE"}},
        {"%", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST_F(ArticleTest, ListReportNumbersFromOneInTwoColumnsAtEveryRun)
{
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE TEST");
    for (int i = 1; i <= 120; ++i)
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, 61, %1.5, 'U', 'ART %2')")
                 .arg(i)
                 .arg(i, 3, 10, QLatin1Char('0')));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (500, 61, 1234.5, 'U', 'BISCUIT')"));

    TfrmRptListArt1 rpt(DM->MAIN_DB);
    db::Query q(DM->MAIN_DB);
    SetArticleFilter(q, QStringLiteral("art"));
    rpt.SetStatement(q.sql(), {{QStringLiteral("TEXT"), QStringLiteral("art")}, {QStringLiteral("UPPER_TEXT"), QStringLiteral("ART")}});

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto pages = rpt.Report().prepare();
        ASSERT_GE(pages->pageCount(), 2);
        const report::Page& page1 = pages->page(1);
        EXPECT_NE(page1.findText(QStringLiteral("ETABLISSEMENT DE TEST")), nullptr);
        EXPECT_NE(page1.findText(QStringLiteral("LISTING DES ARTICLES")), nullptr);
        EXPECT_EQ(pages->page(2).findText(QStringLiteral("LISTING DES ARTICLES")), nullptr);

        // Every article once, numbered 1, 2, 3 ... across the pages, the filter kept.
        QStringList numbers, desigs;
        for (const report::Page& page : pages->pages()) {
            for (const report::DrawItem* item : page.named(QStringLiteral("lNum")))
                numbers << item->text;
            for (const report::DrawItem* item : page.named(QStringLiteral("QRDBText1")))
                desigs << item->text;
        }
        ASSERT_EQ(numbers.size(), 120);
        for (int i = 0; i < 120; ++i)
            EXPECT_EQ(numbers[i], QString::number(i + 1));
        EXPECT_EQ(desigs.first(), QStringLiteral("ART 001"));
        EXPECT_FALSE(desigs.contains(QStringLiteral("BISCUIT")));

        // The first column fills before the second begins.
        const auto onPage1 = page1.named(QStringLiteral("lNum"));
        const double secondColumn = rpt.Report().margins().left() + rpt.Report().columnWidth();
        std::size_t firstOfSecond = 0;
        while (firstOfSecond < onPage1.size() && onPage1[firstOfSecond]->rect.left() < secondColumn)
            ++firstOfSecond;
        ASSERT_GT(firstOfSecond, 10u);
        ASSERT_LT(firstOfSecond, onPage1.size());
        for (std::size_t i = 1; i < firstOfSecond; ++i)
            EXPECT_GT(onPage1[i]->rect.top(), onPage1[i - 1]->rect.top());
        for (std::size_t i = firstOfSecond; i < onPage1.size(); ++i)
            EXPECT_GE(onPage1[i]->rect.left(), secondColumn);
        EXPECT_EQ(page1.first(QStringLiteral("QRDBText2"))->text, QStringLiteral("1.50"));
    }
}

} // namespace

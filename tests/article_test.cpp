#include "refdata/Articles.h"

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

} // namespace

#include "refdata/Families.h"

#include "support/YearFolder.h"

#include "db/Query.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class FamilyTest : public DataModuleTest
{
};

TEST_F(FamilyTest, FirstFamilyAfterTheSeedGetsKey61AndKeepsItsSupplier)
{
    FamilyRecord r;
    r.libelle = QStringLiteral("  produits laitiers é ");
    r.idFour = 12;
    ASSERT_EQ(NormaliseFamily(r), FamilyCheck::Ok);
    r.idFam = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    EXPECT_EQ(r.idFam, 61);
    InsertFamily(DM->MAIN_DB, r);

    r.libelle = QStringLiteral("laitages");
    r.idFour = -1;
    ASSERT_EQ(NormaliseFamily(r), FamilyCheck::MissingSupplier);
    UpdateFamily(DM->MAIN_DB, r);
    ASSERT_TRUE(DM->CommitWork());

    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT * FROM T_FAM"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const FamilyRecord back = FamilyFromRow(q);
    EXPECT_EQ(back.idFam, 61);
    EXPECT_EQ(back.libelle, QStringLiteral("LAITAGES"));
    EXPECT_EQ(back.idFour, -1);
}

TEST_F(FamilyTest, SaveChecksComeInTheirOrder)
{
    struct Case
    {
        QString libelle;
        int idFour;
        FamilyCheck expected;
    };
    const Case cases[] = {
        {QStringLiteral(" "), -1, FamilyCheck::MissingLabel},
        {QStringLiteral("BOISSONS"), -1, FamilyCheck::MissingSupplier},
        {QStringLiteral("BOISSONS"), 0, FamilyCheck::MissingSupplier},
        {QStringLiteral("BOISSONS"), 61, FamilyCheck::Ok},
    };
    for (const Case& c : cases) {
        FamilyRecord r;
        r.libelle = c.libelle;
        r.idFour = c.idFour;
        EXPECT_EQ(NormaliseFamily(r), c.expected) << c.libelle.toStdString() << " " << c.idFour;
    }
}

TEST_F(FamilyTest, ArticlesAndSupplierOrdersKeepAFamilyInUse)
{
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (61, 'LIBRE', 0)"));
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (62, 'PAR ARTICLE', 0)"));
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (63, 'PAR COMMANDE', 0)"));
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (64, 'PAR COMPLEMENT', 0)"));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, DESIG) VALUES (1, 62, 'LAIT')"));
    exec(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (1, 1, 1, 0, 63)"));
    exec(QStringLiteral("INSERT INTO FENT_C_COMP_G (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (2, 1, 1, 0, 64)"));

    EXPECT_FALSE(FamilyIsUsed(DM->MAIN_DB, 61));
    EXPECT_TRUE(FamilyIsUsed(DM->MAIN_DB, 62));
    EXPECT_TRUE(FamilyIsUsed(DM->MAIN_DB, 63));
    EXPECT_TRUE(FamilyIsUsed(DM->MAIN_DB, 64));

    DeleteFamily(DM->MAIN_DB, 61);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_FAM")).toInt(), 3);
}

} // namespace

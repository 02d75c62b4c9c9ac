/*
 * Builds the supplier-order fixture through the data module. Each helper inserts one row with SQL
 * assembled by QString::arg and commits it at once, so the next steps see it. Keys come from
 * generators: GEN_ID_TABLE for suppliers and families, GEN_ID_ART for articles and GEN_ID_BC for
 * order headers. SetUp runs DataModuleTest::SetUp before inserting anything, because every helper
 * works through DM and its MAIN_DB.
 */
#include "support/SupplierOrderData.h"

#include "db/Query.h"

void SupplierOrderData::SetUp()
{
    DataModuleTest::SetUp();
    s1 = addSupplier(QStringLiteral("EPICERIE CENTRALE"));
    // Only S2 takes ID_WIL 9; S1 keeps the default of 16.
    s2 = addSupplier(QStringLiteral("BOULANGERIE DU PORT"), 9);
    f1 = addFamily(QStringLiteral("ALIMENTATION"), s1);
    f2 = addFamily(QStringLiteral("PAIN"), s2);
    artA = addArticle(f1, QStringLiteral("CAFE MOULU 250G"), QStringLiteral("19.99"));
    artB = addArticle(f1, QStringLiteral("SUCRE EN MORCEAUX"), QStringLiteral("0.25"));
    artC = addArticle(f2, QStringLiteral("BAGUETTE"), QStringLiteral("5.00"));
    // Operations (3, 1) and (3, 2) are inserted before any order names them; each gets NB_CANT 5
    // by default.
    openOperation(3, 1);
    openOperation(3, 2);

    order1 = addOrder(QStringLiteral("FENT_C"), 3, 2);
    addLine(QStringLiteral("FDET_C"), order1, 1, artA, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("19.99"));
    addLine(QStringLiteral("FDET_C"), order1, 2, artC, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("5.00"));
    order2 = addOrder(QStringLiteral("FENT_C"), 3, 2);
    addLine(QStringLiteral("FDET_C"), order2, 1, artA, QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("19.99"));
    // A second line for article A, at a different price (21.50), so one order carries two prices
    // for the same article.
    addLine(QStringLiteral("FDET_C"), order2, 2, artA, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("21.50"));
    // A fractional quantity, 1.50, passed as text like every other amount.
    addLine(QStringLiteral("FDET_C"), order2, 3, artB, QStringLiteral("1.50"), QStringLiteral("0"), QStringLiteral("0.25"));

    // The key is not kept because nothing later refers to this order.
    const int otherOperation = addOrder(QStringLiteral("FENT_C"), 3, 1);
    addLine(QStringLiteral("FDET_C"), otherOperation, 1, artA, QStringLiteral("50"), QStringLiteral("0"),
            QStringLiteral("19.99"));
    const int complementary = addOrder(QStringLiteral("FENT_C_COMP"), 3, 2);
    addLine(QStringLiteral("FDET_C_COMP"), complementary, 1, artA, QStringLiteral("10"), QStringLiteral("2"),
            QStringLiteral("19.99"));
}

int SupplierOrderData::addSupplier(const QString& nom, int idWil)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    // ACTIVITE and ADR are the same fixed texts for every supplier.
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ACTIVITE, ADR, ID_WIL) VALUES (%1, '%2', 'VENTE EN GROS', "
                        "'12 RUE DES ORANGERS', %3)")
             .arg(id)
             .arg(nom)
             .arg(idWil));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

int SupplierOrderData::addFamily(const QString& libelle, int idFour)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (%1, '%2', %3)").arg(id).arg(libelle).arg(idFour));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

int SupplierOrderData::addArticle(int idFam, const QString& desig, const QString& price)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
    // Calling arg(price, desig) fills %3 and %4 in one pass, so a %N inside either text is not
    // substituted again. The price goes in unquoted, as a numeric literal.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, %2, %3, 'U', '%4')")
             .arg(id)
             .arg(idFam)
             .arg(price, desig));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

void SupplierOrderData::openOperation(int mm, int noOper, int nbCant)
{
    exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (%1, %2, %3, 0)")
             .arg(mm)
             .arg(noOper)
             .arg(nbCant));
    EXPECT_TRUE(DM->CommitWork());
}

int SupplierOrderData::addOrder(const QString& headerTable, int mm, int noOper)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
    // %2 is used three times, so the key is also NO_FACT (quoted, as text) and ID_DET. MT_SOLDE
    // starts at 1000, and TOTAL and TOT_R start at 0.
    exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, NO_FACT, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                        "VALUES (%2, %3, %4, '%2', %2, 1000, 0, 0)")
             .arg(headerTable)
             .arg(id)
             .arg(mm)
             .arg(noOper));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

void SupplierOrderData::addLine(const QString& lineTable, int idFact, int num, int idArt, const QString& qte,
                                const QString& qteR, const QString& price)
{
    // The row goes through InsertLine on MAIN_DB, followed by CommitWork as for every other row.
    InsertLine(DM->MAIN_DB, lineTable, idFact, num, idArt, qte, qteR, price);
    EXPECT_TRUE(DM->CommitWork());
}

int SupplierOrderData::committedCount(const QString& countSql)
{
    // Rolling back first discards whatever the test left uncommitted, so the count sees only
    // committed rows; any pending work is lost.
    DM->MAIN_DB.rollback();
    return scalar(countSql).toInt();
}

#include "refdata/Suppliers.h"
#include "refdata/URptListFour.h"

#include "support/YearFolder.h"

#include "db/Query.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class SupplierTest : public DataModuleTest
{
protected:
    int addSupplier(const QString& nom, int idWil = 16)
    {
        SupplierRecord r;
        r.nom = nom;
        r.idWil = idWil;
        EXPECT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
        r.idFour = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
        InsertSupplier(DM->MAIN_DB, r);
        return r.idFour;
    }

    QStringList search(const QString& text)
    {
        db::Query q(DM->MAIN_DB);
        SetSupplierSearch(q, text);
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(QStringLiteral("NOM")).asString();
        return names;
    }
};

TEST_F(SupplierTest, FirstSupplierAfterTheSeedGetsKey61AndIsSavedAsNormalised)
{
    SupplierRecord r;
    r.nom = QStringLiteral("  sarl café d'élite ");
    r.activite = QStringLiteral(" Épicerie ");
    r.adr = QStringLiteral(" 3, rue de l'Église ");
    r.idWil = 16;
    r.tel = QStringLiteral("021 00 00 00");
    ASSERT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
    r.idFour = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    EXPECT_EQ(r.idFour, 61);
    InsertSupplier(DM->MAIN_DB, r);
    ASSERT_TRUE(DM->CommitWork());

    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT * FROM FFR"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const SupplierRecord back = SupplierFromRow(q);
    EXPECT_EQ(back.idFour, 61);
    EXPECT_EQ(back.nom, QStringLiteral("SARL CAFE D'ELITE"));
    EXPECT_EQ(back.activite, QStringLiteral("Epicerie"));
    EXPECT_EQ(back.adr, QStringLiteral("3, rue de l'Eglise"));
    EXPECT_EQ(back.idWil, 16);
    EXPECT_EQ(back.tel, QStringLiteral("021 00 00 00"));
    EXPECT_EQ(back.fax, QString());

    r.nom = QStringLiteral("sarl cafe");
    r.idWil = 9;
    ASSERT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
    UpdateSupplier(DM->MAIN_DB, r);
    q.open();
    EXPECT_EQ(SupplierFromRow(q).nom, QStringLiteral("SARL CAFE"));
    EXPECT_EQ(SupplierFromRow(q).idWil, 9);
}

TEST_F(SupplierTest, SaveChecksComeInTheirOrder)
{
    struct Case
    {
        QString nom;
        int idWil;
        SupplierCheck expected;
    };
    const Case cases[] = {
        {QStringLiteral("   "), -1, SupplierCheck::MissingName},
        {QStringLiteral("DUPONT"), -1, SupplierCheck::MissingWilaya},
        {QStringLiteral("DUPONT"), 0, SupplierCheck::MissingWilaya},
        {QStringLiteral("DUPONT"), 1, SupplierCheck::Ok},
    };
    for (const Case& c : cases) {
        SupplierRecord r;
        r.nom = c.nom;
        r.idWil = c.idWil;
        EXPECT_EQ(NormaliseSupplier(r), c.expected) << c.nom.toStdString() << " " << c.idWil;
    }
    EXPECT_EQ(SupplierCheckMessage(SupplierCheck::MissingName), QStringLiteral("Le nom du fournisseur est manquant !"));
    EXPECT_EQ(SupplierCheckMessage(SupplierCheck::MissingWilaya), QStringLiteral("La wilaya du fournisseur est manquante !"));
}

TEST_F(SupplierTest, SearchFindsNamesByTheirBeginningWhateverTheTextHolds)
{
    for (const char* nom : {"DUPONT ET FILS", "DURAND", "L'ECLAIR", "100% BIO", "100 PLUS", "A_B", "AXB", "École"})
        addSupplier(QString::fromUtf8(nom));

    struct Case
    {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"100 PLUS", "100% BIO", "AXB", "A_B", "DUPONT ET FILS", "DURAND", "ECOLE", "L'ECLAIR"}},
        {"dupont", {"DUPONT ET FILS"}},
        {"du", {"DUPONT ET FILS", "DURAND"}},
        {"L'E", {"L'ECLAIR"}},
        {"l'", {"L'ECLAIR"}},
        {"100%", {"100% BIO"}},
        {"A_", {"A_B"}},
        {"%", {}},
        {"éco", {"ECOLE"}},
        {"zz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(SupplierTest, FamiliesAndSupplierOrdersKeepASupplierInUseButSnapshotsDoNot)
{
    const int free = addSupplier(QStringLiteral("LIBRE"));
    const int byFamily = addSupplier(QStringLiteral("PAR FAMILLE"));
    const int byOrder = addSupplier(QStringLiteral("PAR COMMANDE"));
    const int byComplementary = addSupplier(QStringLiteral("PAR COMPLEMENT"));
    const int bySnapshot = addSupplier(QStringLiteral("PAR COPIE"));
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (70, 'EPICERIE', %1)").arg(byFamily));
    exec(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (1, 1, 1, %1, 70)").arg(byOrder));
    exec(QStringLiteral("INSERT INTO FENT_C_COMP_G (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (2, 1, 1, %1, 70)")
             .arg(byComplementary));
    exec(QStringLiteral("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM) VALUES (%1, 1, 1, 'PAR COPIE')").arg(bySnapshot));

    EXPECT_FALSE(SupplierIsUsed(DM->MAIN_DB, free));
    EXPECT_TRUE(SupplierIsUsed(DM->MAIN_DB, byFamily));
    EXPECT_TRUE(SupplierIsUsed(DM->MAIN_DB, byOrder));
    EXPECT_TRUE(SupplierIsUsed(DM->MAIN_DB, byComplementary));
    EXPECT_FALSE(SupplierIsUsed(DM->MAIN_DB, bySnapshot));

    DeleteSupplier(DM->MAIN_DB, bySnapshot);
    EXPECT_EQ(search(QString()), (QStringList{"LIBRE", "PAR COMMANDE", "PAR COMPLEMENT", "PAR FAMILLE"}));
}

TEST_F(SupplierTest, ListReportShowsEverySupplierShadedFromTheFirstLineAtEveryRun)
{
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE TEST");
    for (int i = 1; i <= 70; ++i)
        addSupplier(QStringLiteral("FOURNISSEUR %1").arg(i, 2, 10, QLatin1Char('0')));
    exec(QStringLiteral("UPDATE FFR SET ADR='%1' WHERE NOM='FOURNISSEUR 02'").arg(QString(90, QLatin1Char('X')).replace(10, 1, QLatin1Char(' '))));

    TfrmRptListFour rpt(DM->MAIN_DB);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto pages = rpt.Report().prepare();
        ASSERT_GE(pages->pageCount(), 2);
        QStringList names;
        QList<QColor> shades;
        for (const report::Page& page : pages->pages()) {
            EXPECT_NE(page.findText(QStringLiteral("Listing des Fournisseurs")), nullptr);
            EXPECT_NE(page.findText(QStringLiteral("Nom/Raison sociale")), nullptr);
            EXPECT_NE(page.findText(QString::number(page.number)), nullptr);
            for (const report::DrawItem* item : page.named(QStringLiteral("QRDBText2")))
                names << item->text;
            for (const report::DrawItem& item : page.items)
                if (item.name.isEmpty() && item.band == QStringLiteral("DetailBand1"))
                    shades << item.fill;
        }
        ASSERT_EQ(names.size(), 70);
        EXPECT_EQ(names.first(), QStringLiteral("FOURNISSEUR 01"));
        EXPECT_EQ(names.last(), QStringLiteral("FOURNISSEUR 70"));
        ASSERT_EQ(shades.size(), 70);
        for (int i = 0; i < shades.size(); ++i)
            EXPECT_EQ(shades[i], i % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE5, 0xE5, 0xE5)) << i;

        // A long address wraps and makes its line taller.
        const report::Page& page1 = pages->page(1);
        const auto addresses = page1.named(QStringLiteral("QRDBText3"));
        ASSERT_GE(addresses.size(), 2u);
        EXPECT_GE(addresses[1]->lines.size(), 2);
    }
}

} // namespace

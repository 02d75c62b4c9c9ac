#include "refdata/ListTableData.h"

#include "support/YearFolder.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

using OneLabelData = DataModuleTest;

TEST(OneLabelTables, OnlyTheKnownTableWithItsOwnColumns)
{
    const OneLabelTable* quart = FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE");
    ASSERT_NE(quart, nullptr);
    EXPECT_EQ(quart->labelLength, 40);
    EXPECT_EQ(FindOneLabelTable("T_USERS", "ID_USER", "NOM"), nullptr);
    EXPECT_EQ(FindOneLabelTable("T_QUART", "ID_QUART", "DEP_MAX"), nullptr);
    EXPECT_EQ(FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE FROM T_USERS --"), nullptr);
    EXPECT_EQ(FindOneLabelTable("t_quart", "id_quart", "libelle"), nullptr);
}

TEST(OneLabelTables, LabelAsWritten)
{
    EXPECT_EQ(OneLabelText(QStringLiteral("  quartier été  ")), QStringLiteral("QUARTIER ETE"));
    const QString long45 = QStringLiteral("ABCDEFGHIJ").repeated(4) + QStringLiteral("KLMNO");
    EXPECT_EQ(OneLabelText(long45), long45.left(40));
}

TEST_F(OneLabelData, InsertWritesKeyAndLabelOnlyAndRenameKeepsTheRest)
{
    const OneLabelTable& t = *FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE");
    InsertOneLabel(DM->MAIN_DB, t, 61, QStringLiteral("NOUVEAU"));
    EXPECT_TRUE(scalar("SELECT DEP_MAX FROM T_QUART WHERE ID_QUART=61").isNull());
    EXPECT_TRUE(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=61").isNull());
    EXPECT_EQ(DM->QuarterSpendingLimit(61), Money());

    exec("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX, NO_ORD) VALUES (62, 'ANCIEN', 1999.99, 4)");
    UpdateOneLabel(DM->MAIN_DB, t, 62, QStringLiteral("RENOMME"));
    EXPECT_EQ(DM->QuarterLabel(62), QStringLiteral("RENOMME"));
    EXPECT_EQ(DM->QuarterSpendingLimit(62), Money::fromCents(199999));
    EXPECT_EQ(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=62").toInt(), 4);
}

} // namespace

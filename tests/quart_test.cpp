#include "refdata/QuartData.h"

#include "support/YearFolder.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class QuarterData : public DataModuleTest
{
protected:
    void addOrder(const char* table, int idFact, int idQuart)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART) VALUES (%2, 1, 1, %3)")
                 .arg(QString::fromLatin1(table)).arg(idFact).arg(idQuart));
    }
};

TEST_F(QuarterData, CeilingRoundTripsExactly)
{
    const Money ceilings[] = {Money::fromCents(1), Money::fromCents(250000), Money::fromCents(13993),
                              Money::fromCents(999999999999999), Money()};
    int id = 100;
    for (const Money ceiling : ceilings) {
        InsertQuarter(DM->MAIN_DB, ++id, Quarter{3, QStringLiteral("QUARTIER A"), ceiling});
        EXPECT_EQ(DM->QuarterSpendingLimit(id), ceiling) << ceiling.format().toStdString();
    }
    UpdateQuarter(DM->MAIN_DB, id, Quarter{7, QStringLiteral("QUARTIER B"), Money::fromCents(-1)});
    EXPECT_EQ(DM->QuarterSpendingLimit(id), Money::fromCents(-1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=%1").arg(id)).toInt(), 7);
    EXPECT_EQ(DM->QuarterLabel(id), QStringLiteral("QUARTIER B"));
}

TEST_F(QuarterData, InUseWhileAnyOrderHeaderNamesIt)
{
    InsertQuarter(DM->MAIN_DB, 61, Quarter{1, QStringLiteral("LIBRE"), Money()});
    InsertQuarter(DM->MAIN_DB, 62, Quarter{2, QStringLiteral("ORDRE"), Money()});
    InsertQuarter(DM->MAIN_DB, 63, Quarter{3, QStringLiteral("COMPLEMENT"), Money()});
    addOrder("FENT_C", 1, 62);
    addOrder("FENT_C_COMP", 2, 63);

    EXPECT_FALSE(QuarterIsUsed(DM->MAIN_DB, 61));
    EXPECT_TRUE(QuarterIsUsed(DM->MAIN_DB, 62));
    EXPECT_TRUE(QuarterIsUsed(DM->MAIN_DB, 63));
}

} // namespace

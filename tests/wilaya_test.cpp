#include "refdata/WilayaData.h"

#include "support/YearFolder.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

using WilayaData = DataModuleTest;

// The seed gives ALGER code 16 and key 16, O R A N code 31 and key 31.
TEST_F(WilayaData, SaveChecksInTheirOrder)
{
    using Field = WilayaRefusal::Field;
    struct Case
    {
        const char* what;
        Wilaya wilaya;
        int currentId;
        const char* message; // nullptr: accepted
        Field field;
    };
    const Case cases[] = {
        {"new wilaya under a free code", {"49", "TIMIMOUN"}, -1, nullptr, Field::Code},
        {"new wilaya under a taken code", {"16", "ALGER EST"}, -1,
         "Le code wilaya existe déjà !\r\rWilaya : 16 - ALGER", Field::Code},
        {"a wilaya saved under its own code", {"16", "ALGER CENTRE"}, 16, nullptr, Field::Code},
        {"a wilaya moved to another's code", {"31", "ALGER"}, 16,
         "Le code wilaya existe déjà !\r\rWilaya : 31 - O R A N", Field::Code},
        {"empty code before the duplicate check", {"", ""}, -1, "Le code wilaya est manquant !",
         Field::Code},
        {"empty label after the duplicate check", {"49", ""}, -1,
         "Le libellé de la wilaya est est manquant !", Field::Label},
        {"taken code wins over an empty label", {"01", ""}, -1,
         "Le code wilaya existe déjà !\r\rWilaya : 01 - ADRAR", Field::Code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = CheckWilaya(DM->MAIN_DB, c.wilaya, c.currentId);
        if (!c.message) {
            EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->field, c.field);
    }
}

TEST_F(WilayaData, OnlyASupplierKeepsAWilaya)
{
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (61, 'EL BARAKA', 9)"));
    exec(QStringLiteral("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM, ID_WIL) VALUES (61, 1, 1, 'X', 10)"));
    exec(QStringLiteral("UPDATE FDOS SET ID_WIL=11"));

    EXPECT_TRUE(WilayaIsUsed(DM->MAIN_DB, 9));
    EXPECT_FALSE(WilayaIsUsed(DM->MAIN_DB, 10));
    EXPECT_FALSE(WilayaIsUsed(DM->MAIN_DB, 11));
}

} // namespace

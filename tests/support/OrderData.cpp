#include "support/OrderData.h"

#include "db/Query.h"

void OrderDataTest::SetUp()
{
    DataModuleTest::SetUp();
    exec(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, NO_FACT, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                        "VALUES (%1, 1, 1, '1', 1, 0, 0, 0)")
             .arg(OrderId));
    ASSERT_TRUE(DM->CommitWork());
    lines = std::make_unique<db::Query>(DM->MAIN_DB);
    lines->setSql(QStringLiteral("SELECT * FROM FDET_C WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
    lines->setParam(QStringLiteral("ID_FACT"), OrderId);
    lines->open();
    orderLines = std::make_unique<OrderLines>(*lines);
}

void OrderDataTest::TearDown()
{
    orderLines.reset();
    lines.reset();
    DataModuleTest::TearDown();
}

int OrderDataTest::addArticle(const QString& desig, const QString& price)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, 61, %2, 'U', '%3')")
             .arg(id)
             .arg(price, desig));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

void OrderDataTest::addLine(const QString& table, int num, int idArt, const QString& qte, const QString& qteR,
                            const QString& price)
{
    exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) VALUES (%2, %3, %4, %5, %6, %7)")
             .arg(table)
             .arg(OrderId)
             .arg(num)
             .arg(idArt)
             .arg(qte, qteR, price));
    EXPECT_TRUE(DM->CommitWork());
}

QStringList OrderDataTest::committedLines(const QString& table)
{
    DM->MAIN_DB.rollback();
    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT NUM, ID_ART, QTE, QTE_R, P_UNIT FROM ") + table
             + QStringLiteral(" WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
    q.setParam(QStringLiteral("ID_FACT"), OrderId);
    q.open();
    QStringList found;
    for (; !q.eof(); q.next())
        found << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(q.field(QStringLiteral("NUM")).asInteger())
                     .arg(q.field(QStringLiteral("ID_ART")).asInteger())
                     .arg(q.field(QStringLiteral("QTE")).asMoney().toPlainString(),
                          q.field(QStringLiteral("QTE_R")).asMoney().toPlainString(),
                          q.field(QStringLiteral("P_UNIT")).asMoney().toPlainString());
    return found;
}

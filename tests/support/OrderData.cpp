/*
 * Fills year databases with order data for the tests. The OperationDataTest helpers insert
 * articles, quarters, detainees, order headers and lines, and follow each with a commit checked by
 * EXPECT_TRUE. Keys come from generators, except detainee keys, which count up from nextDetainee_.
 * The committed readers roll back first, and charged writes the spending file and searches it for
 * the detainee's record. OrderDataTest inserts one order under OrderId in both header tables, then
 * opens the line query that OrderLines is built on.
 */
#include "support/OrderData.h"

#include "canteen/OrderLogic.h"
#include "canteen/SpendingExport.h"
#include "db/Query.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

QString CommittedTotals(db::Connection& connection, const QString& header, int idFact)
{
    // The rollback discards any uncommitted work on this connection, the caller's included, so the
    // select sees only committed rows.
    connection.rollback();
    return Scalar(connection,
        QStringLiteral("SELECT TOTAL || ':' || TOT_R FROM %1 WHERE ID_FACT=%2").arg(header).arg(idFact))
        .toString();
}

int OperationDataTest::addArticle(const QString& desig, const QString& price)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
    // price is spliced in as an SQL literal, so it must be written in SQL number syntax, such as
    // "12.50"; desig goes between quotes.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, 61, %2, 'U', '%3')")
             .arg(id)
             .arg(price, desig));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

int OperationDataTest::addQuarter(const QString& label, const QString& depMax, int noOrd)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    exec(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX, NO_ORD) VALUES (%1, '%2', %3, %4)")
             .arg(id)
             .arg(label, depMax.isEmpty() ? QStringLiteral("NULL") : depMax)
             .arg(noOrd));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

int OperationDataTest::addDetainee(const QString& noEcrou, const QString& nomAr, const QString& balance)
{
    // Detainee keys are 1, 2, 3 in the order of creation, not taken from a generator.
    const int id = nextDetainee_++;
    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (:ID, :NO, :NOM, :AR)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("NO"), noEcrou);
    q.setParam(QStringLiteral("NOM"), QStringLiteral("DETENU ") + noEcrou);
    q.setParam(QStringLiteral("AR"), nomAr);
    q.execSql();
    // With balance "250", the row reads ID_DET=id, MM=3, NO_OPER=1, MT_SOLDE=250.
    if (!balance.isEmpty())
        exec(QStringLiteral("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(MM)
                 .arg(NoOper)
                 .arg(balance));
    // UPDATE OR INSERT keeps a single F_OPER row for the operation however many detainees are
    // added; each call sets NB_CANT to 5 again.
    exec(QStringLiteral("UPDATE OR INSERT INTO F_OPER (MM, NO_OPER, NB_CANT) VALUES (%1, %2, 5) MATCHING (MM, NO_OPER)")
             .arg(MM)
             .arg(NoOper));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

int OperationDataTest::addOrder(const cantine::OrderTables& tables, int idDet, int quarter, const QString& balance)
{
    const int id = DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC"));
    exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                        "VALUES (%2, %3, %4, %5, %6, %7, 0, 0)")
             .arg(tables.header)
             .arg(id)
             .arg(MM)
             .arg(NoOper)
             .arg(quarter)
             .arg(idDet)
             .arg(balance));
    EXPECT_TRUE(DM->CommitWork());
    return id;
}

void OperationDataTest::addLineTo(const QString& table, int idFact, int num, int idArt, const QString& qte,
                                  const QString& qteR, const QString& price)
{
    InsertLine(DM->MAIN_DB, table, idFact, num, idArt, qte, qteR, price);
    EXPECT_TRUE(DM->CommitWork());
}

QStringList OperationDataTest::committedLinesOf(const QString& table, int idFact)
{
    return CommittedLines(DM->MAIN_DB, table, idFact);
}

QString OperationDataTest::committedTotalsOf(const QString& header, int idFact)
{
    return CommittedTotals(DM->MAIN_DB, header, idFact);
}

Money OperationDataTest::charged(int idDet, int mm)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    // The file is written in a temporary folder that is deleted when dir leaves scope. The month
    // is narrowed to a byte, as the file name and the writer take it.
    const QString path = dir.filePath(spending::FileName(static_cast<std::uint8_t>(mm), NoOper));
    spending::Write(DM->MAIN_DB, path, static_cast<std::uint8_t>(mm), NoOper);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray records = file.readAll();
    // Records are scanned in steps of spending::RecordSize, and a trailing partial record is
    // ignored. The detainee key is a little-endian int32 at offset 4, and the amount a
    // little-endian int64 at offset 24, taken as raw Money.
    for (qsizetype at = 0; at + spending::RecordSize <= records.size(); at += spending::RecordSize)
        if (qFromLittleEndian<std::int32_t>(records.constData() + at + 4) == idDet)
            return Money::fromRaw(qFromLittleEndian<std::int64_t>(records.constData() + at + 24));
    // A default Money is returned when no record carries the detainee's key.
    return {};
}

void OrderDataTest::SetUp()
{
    OperationDataTest::SetUp();
    // The same order number in both header tables, so that lines of either kind have an order.
    for (const char* header : {"FENT_C", "FENT_C_COMP"})
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, NO_FACT, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                            "VALUES (%2, 1, 1, '1', 1, 0, 0, 0)")
                 .arg(QString::fromLatin1(header))
                 .arg(OrderId));
    ASSERT_TRUE(DM->CommitWork());
    // The query is opened before OrderLines is built on it.
    lines = std::make_unique<db::Query>(DM->MAIN_DB);
    lines->setSql(QStringLiteral("SELECT * FROM FDET_C WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
    lines->setParam(QStringLiteral("ID_FACT"), OrderId);
    lines->open();
    orderLines = std::make_unique<OrderLines>(*lines);
}

void OrderDataTest::TearDown()
{
    // Destroyed in the reverse order of creation: OrderLines first, then the query it was built
    // on, then the base fixture.
    orderLines.reset();
    lines.reset();
    OperationDataTest::TearDown();
}

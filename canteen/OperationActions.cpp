#include "canteen/OperationActions.h"

#include "db/Query.h"

#include <QString>

#include <optional>

namespace cantine {

namespace {

    const QString OperationOrders
        = QStringLiteral("(SELECT ID_FACT FROM FENT_C WHERE (MM=:MM) AND (NO_OPER=:NO_OPER))");

    void execForOperation(db::Connection& connection, const QString& sql, int mm, int noOper,
        std::optional<std::int32_t> idArt = std::nullopt)
    {
        db::Query q(connection);
        q.setSql(sql);
        q.setParam(QStringLiteral("MM"), mm);
        q.setParam(QStringLiteral("NO_OPER"), noOper);
        if (idArt)
            q.setParam(QStringLiteral("ID_ART"), *idArt);
        q.execSql();
    }

    void lockOperationOrders(db::Connection& connection, int mm, int noOper)
    {
        db::Query q(connection);
        q.setSql(QStringLiteral("SELECT ID_FACT FROM FENT_C WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) WITH LOCK"));
        q.setParam(QStringLiteral("MM"), mm);
        q.setParam(QStringLiteral("NO_OPER"), noOper);
        q.open();
    }

    // A header total as the sum of an amount over the order's lines; 0 without lines.
    QString detaineeOrderSum(const QString& column, const QString& amount)
    {
        return QStringLiteral("UPDATE FENT_C SET ") + column + QStringLiteral("=COALESCE((SELECT SUM(") + amount
            + QStringLiteral(") FROM FDET_C WHERE FENT_C.ID_FACT=FDET_C.ID_FACT), 0) "
                             "WHERE (MM=:MM) AND (NO_OPER=:NO_OPER)");
    }

} // namespace

void UpdatePrices(db::Connection& connection, int mm, int noOper)
{
    lockOperationOrders(connection, mm, noOper);
    execForOperation(connection,
        QStringLiteral("UPDATE FDET_C SET P_UNIT=COALESCE((SELECT P_VENTE FROM FART WHERE FDET_C.ID_ART=FART.ID_ART), "
                       "P_UNIT) WHERE ID_FACT IN ")
            + OperationOrders,
        mm, noOper);
    execForOperation(connection, detaineeOrderSum(QStringLiteral("TOTAL"), QStringLiteral("QTE * P_UNIT")), mm, noOper);
    execForOperation(connection, detaineeOrderSum(QStringLiteral("TOT_R"), QStringLiteral("QTE_R * P_UNIT")), mm, noOper);
}

std::vector<std::int32_t> ReturnArticle(db::Connection& connection, std::int32_t idArt, int mm, int noOper)
{
    lockOperationOrders(connection, mm, noOper);
    execForOperation(connection,
        QStringLiteral("UPDATE FDET_C SET QTE_R=QTE WHERE (ID_ART=:ID_ART) AND (ID_FACT IN ") + OperationOrders
            + QStringLiteral(")"),
        mm, noOper, idArt);
    execForOperation(connection, detaineeOrderSum(QStringLiteral("TOT_R"), QStringLiteral("QTE_R * P_UNIT")), mm, noOper);

    const QString globalOrders = QStringLiteral(
        "(SELECT ID_FACT FROM FENT_CG WHERE (MM=:MM) AND (NO_OPER=:NO_OPER))");
    std::vector<std::int32_t> holders;
    {
        db::Query q(connection);
        q.setSql(QStringLiteral("SELECT DISTINCT ID_FACT FROM FDET_CG WHERE (ID_ART=:ID_ART) AND (ID_FACT IN ")
            + globalOrders + QStringLiteral(")"));
        q.setParam(QStringLiteral("ID_ART"), idArt);
        q.setParam(QStringLiteral("MM"), mm);
        q.setParam(QStringLiteral("NO_OPER"), noOper);
        q.open();
        for (; !q.eof(); q.next())
            holders.push_back(static_cast<std::int32_t>(q.field(QStringLiteral("ID_FACT")).asInteger()));
    }
    execForOperation(connection,
        QStringLiteral("UPDATE FDET_CG SET QTE_R=QTE WHERE (ID_ART=:ID_ART) AND (ID_FACT IN ") + globalOrders
            + QStringLiteral(")"),
        mm, noOper, idArt);
    db::Query total(connection);
    total.setSql(QStringLiteral("UPDATE FENT_CG SET MT_R=(SELECT SUM(QTE_R * P_UNIT) FROM FDET_CG "
                                "WHERE ID_FACT=:ID_FACT) WHERE ID_FACT=:ID_FACT1"));
    for (const std::int32_t idFact : holders) {
        total.setParam(QStringLiteral("ID_FACT"), idFact);
        total.setParam(QStringLiteral("ID_FACT1"), idFact);
        total.execSql();
    }
    return holders;
}

} // namespace cantine

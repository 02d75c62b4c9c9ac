/*
 * Runs changes across a whole operation as set-based statements on one connection. Each public
 * action first locks the operation's detainee order headers. It then runs UPDATEs that pick the
 * operation's orders through a subquery on MM and NO_OPER, and finally rewrites the headers'
 * totals from their lines. execForOperation binds month and operation to every statement run
 * through it. Nothing is committed here, and the locks taken hold until the caller's transaction
 * ends.
 */
#include "canteen/OperationActions.h"

#include "canteen/OrderLogic.h"
#include "core/global.h"
#include "db/Query.h"

#include <QString>

#include <optional>

namespace cantine {

namespace {

    // The keys of the operation's detainee orders as a parenthesised subquery, pasted after IN so
    // that one statement reaches every order of the operation.
    const QString OperationOrders
        = QStringLiteral("(SELECT ID_FACT FROM FENT_C WHERE (MM=:MM) AND (NO_OPER=:NO_OPER))");

    // MM and NO_OPER are bound to every statement run this way; ID_ART is bound only when an
    // article is given, for the ReturnArticle statements that name it.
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

    // The query object dies at the end of this function, but the row locks it took last until the
    // transaction ends, like LockOrder's.
    void lockOperationOrders(db::Connection& connection, int mm, int noOper)
    {
        db::Query q(connection);
        q.setSql(QStringLiteral("SELECT ID_FACT FROM FENT_C WHERE (MM=:MM) AND (NO_OPER=:NO_OPER) WITH LOCK"));
        q.setParam(QStringLiteral("MM"), mm);
        q.setParam(QStringLiteral("NO_OPER"), noOper);
        q.open();
    }

    // Every detainee order of the operation takes its totals from its lines.
    void writeOperationTotals(db::Connection& connection, int mm, int noOper)
    {
        execForOperation(connection,
            WriteOrderTotalsSql(DetaineeOrders().kind, QStringLiteral("(MM=:MM) AND (NO_OPER=:NO_OPER)")), mm, noOper);
    }

} // namespace

void UpdatePrices(db::Connection& connection, int mm, int noOper)
{
    // Locking first makes an order being written on another workstation wait for its commit, so
    // its lines are repriced as committed.
    lockOperationOrders(connection, mm, noOper);
    // COALESCE keeps the line's own P_UNIT when the article has no sale price or no FART row
    // matches, since either gives NULL.
    execForOperation(connection,
        QStringLiteral("UPDATE FDET_C SET P_UNIT=COALESCE((SELECT P_VENTE FROM FART WHERE FDET_C.ID_ART=FART.ID_ART), "
                       "P_UNIT) WHERE ID_FACT IN ")
            + OperationOrders,
        mm, noOper);
    writeOperationTotals(connection, mm, noOper);
}

std::vector<std::int32_t> ReturnArticle(db::Connection& connection, std::int32_t idArt, int mm, int noOper)
{
    lockOperationOrders(connection, mm, noOper);
    execForOperation(connection,
        QStringLiteral("UPDATE FDET_C SET QTE_R=QTE WHERE (ID_ART=:ID_ART) AND (ID_FACT IN ") + OperationOrders
            + QStringLiteral(")"),
        mm, noOper, idArt);
    writeOperationTotals(connection, mm, noOper);

    const QString globalOrders = QStringLiteral(
        "(SELECT ID_FACT FROM FENT_CG WHERE (MM=:MM) AND (NO_OPER=:NO_OPER))");
    // The global orders holding the article are gathered before their lines change; each gets its
    // MT_R recomputed below and the list is returned.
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
    // One statement reused for each holder, with the order's key bound twice: to the subquery's
    // ID_FACT and to the outer ID_FACT1. For example, holders {12, 40} run it twice, setting MT_R
    // of 12 and then of 40 to the sum of their QTE_R amounts.
    db::Query total(connection);
    total.setSql(QStringLiteral("UPDATE FENT_CG SET MT_R=(SELECT SUM(") + LineAmountSql(QStringLiteral("QTE_R"))
        + QStringLiteral(") FROM FDET_CG WHERE ID_FACT=:ID_FACT) WHERE ID_FACT=:ID_FACT1"));
    for (const std::int32_t idFact : holders) {
        total.setParam(QStringLiteral("ID_FACT"), idFact);
        total.setParam(QStringLiteral("ID_FACT1"), idFact);
        total.execSql();
    }
    return holders;
}

} // namespace cantine

/*
 * Writes quarters to T_QUART and tells whether an order names one. The insert and the update bind
 * the same four parameters through BindQuarter.
 */
#include "refdata/QuartData.h"

#include "db/Query.h"
#include "refdata/KeyStatements.h"

namespace refdata {

namespace {

// Shared by the writes and the in-use look-ups, which all name the key :ID_QUART.
const QString KeyParam = QStringLiteral("ID_QUART");

void BindQuarter(db::Query& q, int idQuart, const Quarter& quarter)
{
    q.setParam(KeyParam, idQuart);
    q.setParam(QStringLiteral("NO_ORD"), quarter.noOrd);
    q.setParam(QStringLiteral("LIBELLE"), quarter.libelle);
    q.setParam(QStringLiteral("DEP_MAX"), quarter.depMax);
}

} // namespace

// The second table is read only when FENT_C has no row for the quarter, since || stops at the
// first true.
bool QuarterIsUsed(db::Connection& db, int idQuart)
{
    return FindsRow(db, QStringLiteral("SELECT ID_QUART FROM FENT_C WHERE ID_QUART=:ID_QUART"), KeyParam, idQuart)
        || FindsRow(db, QStringLiteral("SELECT ID_QUART FROM FENT_C_COMP WHERE ID_QUART=:ID_QUART"), KeyParam,
                    idQuart);
}

void InsertQuarter(db::Connection& db, int idQuart, const Quarter& quarter)
{
    db::Query q(db);
    q.setSql(QStringLiteral("INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE, DEP_MAX) "
                            "VALUES (:ID_QUART, :NO_ORD, :LIBELLE, :DEP_MAX)"));
    BindQuarter(q, idQuart, quarter);
    q.execSql();
}

void UpdateQuarter(db::Connection& db, int idQuart, const Quarter& quarter)
{
    db::Query q(db);
    q.setSql(QStringLiteral("UPDATE T_QUART SET NO_ORD=:NO_ORD, LIBELLE=:LIBELLE, DEP_MAX=:DEP_MAX "
                            "WHERE ID_QUART=:ID_QUART"));
    // The key is bound too, but only the WHERE clause uses it, so a quarter's key never changes.
    BindQuarter(q, idQuart, quarter);
    q.execRowUpdate();
}

} // namespace refdata

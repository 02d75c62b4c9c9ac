#include "refdata/QuartData.h"

#include "db/Query.h"
#include "refdata/KeyStatements.h"

namespace refdata {

namespace {

const QString KeyParam = QStringLiteral("ID_QUART");

void WriteQuarter(db::Connection& db, const QString& sql, int idQuart, const Quarter& quarter)
{
    db::Query q(db);
    q.setSql(sql);
    q.setParam(KeyParam, idQuart);
    q.setParam(QStringLiteral("NO_ORD"), quarter.noOrd);
    q.setParam(QStringLiteral("LIBELLE"), quarter.libelle);
    q.setParam(QStringLiteral("DEP_MAX"), quarter.depMax);
    q.execSql();
}

} // namespace

bool QuarterIsUsed(db::Connection& db, int idQuart)
{
    return FindsRow(db, QStringLiteral("SELECT ID_QUART FROM FENT_C WHERE ID_QUART=:ID_QUART"), KeyParam, idQuart)
        || FindsRow(db, QStringLiteral("SELECT ID_QUART FROM FENT_C_COMP WHERE ID_QUART=:ID_QUART"), KeyParam,
                    idQuart);
}

void InsertQuarter(db::Connection& db, int idQuart, const Quarter& quarter)
{
    WriteQuarter(db,
                 QStringLiteral("INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE, DEP_MAX) "
                                "VALUES (:ID_QUART, :NO_ORD, :LIBELLE, :DEP_MAX)"),
                 idQuart, quarter);
}

void UpdateQuarter(db::Connection& db, int idQuart, const Quarter& quarter)
{
    WriteQuarter(db,
                 QStringLiteral("UPDATE T_QUART SET NO_ORD=:NO_ORD, LIBELLE=:LIBELLE, DEP_MAX=:DEP_MAX "
                                "WHERE ID_QUART=:ID_QUART"),
                 idQuart, quarter);
}

} // namespace refdata

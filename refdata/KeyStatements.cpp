/*
 * Runs one statement with a single integer key bound under the caller's parameter name, either as
 * a look-up that counts rows or as a plain execution.
 */
#include "refdata/KeyStatements.h"

#include "db/Query.h"

namespace refdata {

bool FindsRow(db::Connection& db, const QString& sql, const QString& param, int key)
{
    db::Query q(db);
    q.setSql(sql);
    q.setParam(param, key);
    q.open();
    return q.recordCount() > 0;
}

void ExecForKey(db::Connection& db, const QString& sql, const QString& param, int key)
{
    db::Query q(db);
    q.setSql(sql);
    q.setParam(param, key);
    q.execSql();
}

} // namespace refdata

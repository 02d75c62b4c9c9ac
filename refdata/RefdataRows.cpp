/*
 * Runs the callers' constant statements with the key bound as :KEY. Look-ups run one at a time
 * until one finds a row; a delete runs once.
 */
#include "refdata/RefdataRows.h"

#include "db/Query.h"

namespace refdata {

bool AnyRowFound(db::Connection& connection, std::span<const char* const> statements, std::int64_t key)
{
    db::Query q(connection);
    // One query is reused, with its text replaced for each statement; an empty span returns false.
    for (const char* statement : statements) {
        q.setSql(QString::fromLatin1(statement));
        q.setParam(QStringLiteral("KEY"), QVariant(static_cast<qlonglong>(key)));
        q.open();
        if (q.recordCount() > 0)
            return true;
    }
    return false;
}

void DeleteByKey(db::Connection& connection, const char* statement, std::int64_t key)
{
    db::Query q(connection);
    q.setSql(QString::fromLatin1(statement));
    q.setParam(QStringLiteral("KEY"), QVariant(static_cast<qlonglong>(key)));
    q.execSql();
}

} // namespace refdata

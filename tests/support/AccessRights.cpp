/*
 * Writes and commits an access row for the upper-cased menu item under user 7. It then sets the
 * globals so that the program runs as that user, neither supervisor nor admin.
 */
#include "support/AccessRights.h"

#include "core/global.h"
#include "db/Query.h"

void LogInReadOnly(db::Connection& connection, const QString& menuItem)
{
    constexpr int userId = 7;
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                            "OBJECT_TYPE) VALUES (GEN_ID(GEN_ID_SECUR, 1), :ID_USER, :OBJECT_NAME, 1, 0, 0, 0)"));
    q.setParam(QStringLiteral("ID_USER"), userId);
    q.setParam(QStringLiteral("OBJECT_NAME"), menuItem.toUpper());
    q.execSql();
    // The row is committed before the globals change, so any transaction started afterwards sees
    // it.
    connection.commit();
    global::CurrentUserId = userId;
    global::IsSupervisor = false;
    global::IsAdmin = false;
}

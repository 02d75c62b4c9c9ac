#pragma once
// Statements that take one key as their only parameter: in-use checks and deletions.

#include "db/Connection.h"

#include <QString>

namespace refdata {

// True when the select gives at least one row for the key.
bool FindsRow(db::Connection& db, const QString& sql, const QString& param, int key);
// Runs the statement for the key.
void ExecForKey(db::Connection& db, const QString& sql, const QString& param, int key);

} // namespace refdata

#pragma once
// The one-label table editor without a window: which tables it may edit, and its statements.
// Table and column names go into the statements' text, so only the tables known here are edited;
// the callers pass their own constants and nothing typed by an operator.

#include "db/Connection.h"

#include <QString>

namespace refdata {

struct OneLabelTable
{
    QString table;
    QString keyField;
    QString libField;
    int labelLength;                           // the size of the label column
    bool (*isUsed)(db::Connection&, int key);  // rows that others name are not deleted
};

// The known table with exactly these names, or nullptr.
const OneLabelTable* FindOneLabelTable(const QString& table, const QString& keyField,
                                       const QString& libField);

// The label as written: trimmed, cut to 40 characters, upper case with accents folded (ASCII).
QString OneLabelText(const QString& typed);

// Only the key and the label are written; every other column of a new row stays empty.
void InsertOneLabel(db::Connection& db, const OneLabelTable& t, int key, const QString& label);
// Renames the row; nothing else changes. A row deleted meanwhile: db::Error of kind RowGone.
void UpdateOneLabel(db::Connection& db, const OneLabelTable& t, int key, const QString& label);
// The delete by key, with the parameter :KEY.
QString OneLabelDeleteSql(const OneLabelTable& t);

} // namespace refdata

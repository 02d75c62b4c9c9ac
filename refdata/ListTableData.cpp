/*
 * Holds the tables the one-label editor may touch and builds its statements from a found entry's
 * names. Callers look an entry up with FindOneLabelTable, then pass it to the writes or take its
 * delete text.
 */
#include "refdata/ListTableData.h"

#include "core/AsciiText.h"
#include "db/Query.h"
#include "refdata/QuartData.h"

#include <array>

namespace refdata {

namespace {

// T_QUART is the only known table; its in-use test is QuarterIsUsed.
const std::array<OneLabelTable, 1> KnownTables{{
    {QStringLiteral("T_QUART"), QStringLiteral("ID_QUART"), QStringLiteral("LIBELLE"),
     QuarterLabelLength, &QuarterIsUsed},
}};

constexpr int MaxLabelLength = 40;

} // namespace

const OneLabelTable* FindOneLabelTable(const QString& table, const QString& keyField,
                                       const QString& libField)
{
    // All three names must match exactly, case included, so "t_quart" gives nullptr.
    for (const OneLabelTable& t : KnownTables) {
        if (t.table == table && t.keyField == keyField && t.libField == libField)
            return &t;
    }
    return nullptr;
}

QString OneLabelText(const QString& typed)
{
    return AsciiUpper(typed.trimmed(), MaxLabelLength);
}

void InsertOneLabel(db::Connection& db, const OneLabelTable& t, int key, const QString& label)
{
    db::Query q(db);
    // The key and the label are bound as :ID_TABLE and :MyLib; only the table and column names
    // enter the text.
    q.setSql(QStringLiteral("INSERT INTO ") + t.table + QStringLiteral("      (") + t.keyField
             + QStringLiteral(", ") + t.libField + QStringLiteral(") ")
             + QStringLiteral("VALUES(:ID_TABLE, :MyLib)"));
    q.setParam(QStringLiteral("ID_TABLE"), key);
    q.setParam(QStringLiteral("MyLib"), label);
    q.execSql();
}

void UpdateOneLabel(db::Connection& db, const OneLabelTable& t, int key, const QString& label)
{
    db::Query q(db);
    q.setSql(QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.libField
             + QStringLiteral("=:myLib ") + QStringLiteral("WHERE ") + t.keyField
             + QStringLiteral("=:ID_TABLE"));
    q.setParam(QStringLiteral("ID_TABLE"), key);
    q.setParam(QStringLiteral("myLib"), label);
    q.execRowUpdate();
}

QString OneLabelDeleteSql(const OneLabelTable& t)
{
    // The statement is only built here; whoever deletes binds :KEY and runs it.
    return QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + t.keyField + QStringLiteral("=:KEY");
}

} // namespace refdata

/*
 * Each run-time addition to a year is a static value built on its first use. HoldsAddition looks
 * for it in the database's RDB$ system tables: a table by name, a column by table and name, or any
 * active index whose first column is the addition's leading column. MakeAddition runs the
 * addition's statement, or makes an inactive index of the same name active again. YearAdditions
 * gathers the statement table, the name column and the two article indices, in that order. Neither
 * function commits; the caller does.
 */
#include "schema/YearAdditions.h"

#include "db/Query.h"

#include <algorithm>

const YearAddition& StatementTableAddition()
{
    // The label holds what the operator reads: "B.C N° " and an order's number, or a payment's
    // note of up to 60 characters: the schema's 60-character Unicode domain.
    static const YearAddition table{YearAddition::Kind::Table, QStringLiteral("SIT_DET"), {}, {},
                                    QStringLiteral("CREATE GLOBAL TEMPORARY TABLE SIT_DET ( "
                                                   "        ID_FACT   ID_INTEGER, "
                                                   "        NUM       ID_INTEGER, "
                                                   "        DATE_SIT  DATE_1, "
                                                   "        TIME_SIT  TIME_1, "
                                                   "        TYPE_REC  CHAR_1, "
                                                   "        LIBELLE   CHAR_AR_60, "
                                                   "        MT_DB     DEC_15_2 ,"
                                                   "        MT_CR     DEC_15_2, "
                                                   "        MT_SLD    DEC_15_2 "
                                                   "    ) ON COMMIT PRESERVE ROWS")};
    return table;
}

const YearAddition& EstablishmentNameAddition()
{
    static const YearAddition column{YearAddition::Kind::Column, QStringLiteral("FDOS"), QStringLiteral("NOM"), {},
                                     QStringLiteral("ALTER TABLE FDOS ADD NOM CHAR_40")};
    return column;
}

const std::vector<YearAddition>& ArticleIndexAdditions()
{
    static const std::vector<YearAddition> indices{
        {YearAddition::Kind::Index, QStringLiteral("FDET_C"), QStringLiteral("IDX_FDET_C2"), QStringLiteral("ID_ART"),
         QStringLiteral("CREATE INDEX IDX_FDET_C2 ON FDET_C (ID_ART)")},
        {YearAddition::Kind::Index, QStringLiteral("FDET_C_COMP"), QStringLiteral("IDX_FDET_C_COMP1"),
         QStringLiteral("ID_ART"), QStringLiteral("CREATE INDEX IDX_FDET_C_COMP1 ON FDET_C_COMP (ID_ART)")},
    };
    return indices;
}

const std::vector<YearAddition>& YearAdditions()
{
    // The list is built once by the lambda and then kept: the statement table, the establishment's
    // name column, then the article indices.
    static const std::vector<YearAddition> all = [] {
        std::vector<YearAddition> additions{StatementTableAddition(), EstablishmentNameAddition()};
        additions.insert(additions.end(), ArticleIndexAdditions().begin(), ArticleIndexAdditions().end());
        return additions;
    }();
    return all;
}

namespace {

// The indices of the addition's table that begin with its leading column, each with whether it
// is active.
std::vector<std::pair<QString, bool>> indicesLike(db::Connection& connection, const YearAddition& index)
{
    // The segment at position 0 is an index's first column. Joining on it keeps only the indices
    // whose first column is the leading column, whatever columns follow.
    db::Query q(connection);
    // A missing inactive flag is read as 0, so such an index counts as active.
    q.setSql(QStringLiteral("SELECT I.RDB$INDEX_NAME, COALESCE(I.RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES I "
                            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                            "WHERE I.RDB$RELATION_NAME = :TABLE_NAME AND S.RDB$FIELD_NAME = :PART "
                            "AND S.RDB$FIELD_POSITION = 0"));
    q.setParam(QStringLiteral("TABLE_NAME"), index.table);
    q.setParam(QStringLiteral("PART"), index.leadingColumn);
    std::vector<std::pair<QString, bool>> indices;
    for (q.open(); !q.eof(); q.next())
        indices.emplace_back(q.field(0).asString().trimmed(), q.field(1).asInteger() == 0);
    return indices;
}

} // namespace

bool HoldsAddition(db::Connection& connection, const YearAddition& addition)
{
    if (addition.kind == YearAddition::Kind::Index) {
        const auto indices = indicesLike(connection, addition);
        // Any active index of the table that begins with the leading column is enough, whatever
        // its name. If every such index is inactive, or there is none, the index is not held.
        return std::any_of(indices.begin(), indices.end(), [](const auto& index) { return index.second; });
    }
    db::Query q(connection);
    if (addition.kind == YearAddition::Kind::Table) {
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABLE_NAME"));
    } else {
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS "
                                "WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$FIELD_NAME = :PART"));
        // Only the column check binds PART; the table check has no such parameter.
        q.setParam(QStringLiteral("PART"), addition.name);
    }
    q.setParam(QStringLiteral("TABLE_NAME"), addition.table);
    q.open();
    // Finding at least one row means the table or column exists.
    return !q.eof();
}

void MakeAddition(db::Connection& connection, const YearAddition& addition)
{
    db::Query make(connection);
    // By default the addition's own CREATE or ALTER statement runs.
    make.setSql(addition.sql);
    // An index of its name made inactive is made active again, which rebuilds it.
    if (addition.kind == YearAddition::Kind::Index) {
        const auto indices = indicesLike(connection, addition);
        // Only an index of exactly the addition's name that is inactive is reactivated. This
        // avoids creating a second index under a name already in use. An inactive index under
        // another name leaves the CREATE statement to run.
        if (std::find(indices.begin(), indices.end(), std::pair{addition.name, false}) != indices.end())
            make.setSql(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(addition.name));
    }
    // The change is left uncommitted; the caller commits it together with its other work.
    make.execSql();
}

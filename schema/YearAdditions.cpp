#include "schema/YearAdditions.h"

#include "db/Query.h"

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
    static const std::vector<YearAddition> all = [] {
        std::vector<YearAddition> additions{StatementTableAddition(), EstablishmentNameAddition()};
        additions.insert(additions.end(), ArticleIndexAdditions().begin(), ArticleIndexAdditions().end());
        return additions;
    }();
    return all;
}

bool HoldsAddition(db::Connection& connection, const YearAddition& addition)
{
    db::Query q(connection);
    switch (addition.kind) {
    case YearAddition::Kind::Table:
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABLE_NAME"));
        break;
    case YearAddition::Kind::Column:
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS "
                                "WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$FIELD_NAME = :PART"));
        q.setParam(QStringLiteral("PART"), addition.name);
        break;
    case YearAddition::Kind::Index:
        q.setSql(QStringLiteral("SELECT 1 FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S "
                                "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :TABLE_NAME "
                                "AND S.RDB$FIELD_NAME = :PART AND S.RDB$FIELD_POSITION = 0"));
        q.setParam(QStringLiteral("PART"), addition.leadingColumn);
        break;
    }
    q.setParam(QStringLiteral("TABLE_NAME"), addition.table);
    q.open();
    return !q.eof();
}

void MakeAddition(db::Connection& connection, const YearAddition& addition)
{
    db::Query make(connection);
    make.setSql(addition.sql);
    make.execSql();
}

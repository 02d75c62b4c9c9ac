/*
 * Normalises, checks and writes rows of T_FAM. It also gives the family list and record window the
 * in-use look-up and the delete, both with the key bound as :KEY.
 */
#include "refdata/Families.h"

#include "core/AsciiText.h"

#include "db/Query.h"

namespace refdata {

// The label is checked before the supplier, so an empty label with idFour -1 gives MissingLabel. A
// label of spaces only trims to empty and is refused.
FamilyCheck NormaliseFamily(FamilyRecord& record)
{
    record.libelle = AsciiUpper(record.libelle.trimmed());
    if (record.libelle.isEmpty())
        return FamilyCheck::MissingLabel;
    if (record.idFour <= 0)
        return FamilyCheck::MissingSupplier;
    return FamilyCheck::Ok;
}

// FIRST 1 stops at one article, which is all the in-use test needs.
QStringList FamilyInUseSql()
{
    return {QStringLiteral("SELECT FIRST 1 ID_FAM FROM FART WHERE ID_FAM=:KEY")};
}

QString DeleteFamilySql()
{
    return QStringLiteral("DELETE FROM T_FAM WHERE ID_FAM=:KEY");
}

namespace {

void bindFamily(db::Query& q, const FamilyRecord& record)
{
    q.setParam(QStringLiteral("ID_FAM"), record.idFam);
    q.setParam(QStringLiteral("ID_FOUR"), record.idFour);
    q.setParam(QStringLiteral("LIBELLE"), record.libelle);
}

} // namespace

void InsertFamily(db::Connection& connection, const FamilyRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO T_FAM (ID_FAM, ID_FOUR, LIBELLE) VALUES (:ID_FAM, :ID_FOUR, :LIBELLE)"));
    bindFamily(q, record);
    q.execSql();
}

void UpdateFamily(db::Connection& connection, const FamilyRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("UPDATE T_FAM SET LIBELLE=:LIBELLE, ID_FOUR=:ID_FOUR WHERE ID_FAM=:ID_FAM"));
    bindFamily(q, record);
    q.execRowUpdate();
}

} // namespace refdata

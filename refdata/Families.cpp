#include "refdata/Families.h"

#include "refdata/KeyStatements.h"

#include "core/AsciiText.h"

#include "db/Query.h"

#include <algorithm>
#include <iterator>

namespace refdata {

FamilyCheck NormaliseFamily(FamilyRecord& record)
{
    record.libelle = AsciiUpper(record.libelle.trimmed());
    if (record.libelle.isEmpty())
        return FamilyCheck::MissingLabel;
    if (record.idFour <= 0)
        return FamilyCheck::MissingSupplier;
    return FamilyCheck::Ok;
}

bool FamilyIsUsed(db::Connection& connection, std::int32_t idFam)
{
    // The supplier orders were summed per family and keep its key: they count as well.
    static const char* const uses[] = {
        "SELECT FIRST 1 ID_FAM FROM FART WHERE ID_FAM=:KEY",
        "SELECT FIRST 1 ID_FAM FROM FENT_CG WHERE ID_FAM=:KEY",
        "SELECT FIRST 1 ID_FAM FROM FENT_C_COMP_G WHERE ID_FAM=:KEY",
    };
    return std::any_of(std::begin(uses), std::end(uses), [&](const char* sql) {
        return FindsRow(connection, QString::fromLatin1(sql), QStringLiteral("KEY"), idFam);
    });
}

void InsertFamily(db::Connection& connection, const FamilyRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO T_FAM (ID_FAM, ID_FOUR, LIBELLE) VALUES (:ID_FAM, :ID_FOUR, :LIBELLE)"));
    q.setParam(QStringLiteral("ID_FAM"), record.idFam);
    q.setParam(QStringLiteral("ID_FOUR"), record.idFour);
    q.setParam(QStringLiteral("LIBELLE"), record.libelle);
    q.execSql();
}

void UpdateFamily(db::Connection& connection, const FamilyRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("UPDATE T_FAM SET LIBELLE=:LIBELLE, ID_FOUR=:ID_FOUR WHERE ID_FAM=:ID_FAM"));
    q.setParam(QStringLiteral("ID_FAM"), record.idFam);
    q.setParam(QStringLiteral("ID_FOUR"), record.idFour);
    q.setParam(QStringLiteral("LIBELLE"), record.libelle);
    q.execSql();
}

void DeleteFamily(db::Connection& connection, std::int32_t idFam)
{
    ExecForKey(connection, QStringLiteral("DELETE FROM T_FAM WHERE ID_FAM=:KEY"), QStringLiteral("KEY"), idFam);
}

FamilyRecord FamilyFromRow(const db::Query& query)
{
    FamilyRecord r;
    r.idFam = static_cast<std::int32_t>(query.field(QStringLiteral("ID_FAM")).asInteger());
    r.libelle = query.field(QStringLiteral("LIBELLE")).asString();
    const db::Field four = query.field(QStringLiteral("ID_FOUR"));
    r.idFour = four.isNull() ? -1 : static_cast<std::int32_t>(four.asInteger());
    return r;
}

} // namespace refdata

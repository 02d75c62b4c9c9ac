#include "refdata/Suppliers.h"

#include "refdata/KeyStatements.h"

#include "core/AsciiText.h"

#include "db/Query.h"

#include <algorithm>
#include <iterator>

namespace refdata {

SupplierCheck NormaliseSupplier(SupplierRecord& record)
{
    record.nom = AsciiUpper(record.nom.trimmed());
    record.activite = AsciiFold(record.activite.trimmed());
    record.adr = AsciiFold(record.adr.trimmed());
    record.tel = AsciiFold(record.tel);
    record.fax = AsciiFold(record.fax);
    if (record.nom.isEmpty())
        return SupplierCheck::MissingName;
    if (record.idWil <= 0)
        return SupplierCheck::MissingWilaya;
    return SupplierCheck::Ok;
}

QString SupplierCheckMessage(SupplierCheck check)
{
    switch (check) {
    case SupplierCheck::MissingName:
        return QStringLiteral("Le nom du fournisseur est manquant !");
    case SupplierCheck::MissingWilaya:
        return QStringLiteral("La wilaya du fournisseur est manquante !");
    case SupplierCheck::Ok:
        break;
    }
    return {};
}

bool SupplierIsUsed(db::Connection& connection, std::int32_t idFour)
{
    // Supplier orders keep their supplier's key: deleting him would leave them pointing at
    // nobody, so they count as well as the families.
    static const char* const uses[] = {
        "SELECT FIRST 1 ID_FOUR FROM T_FAM WHERE ID_FOUR=:KEY",
        "SELECT FIRST 1 ID_FOUR FROM FENT_CG WHERE ID_FOUR=:KEY",
        "SELECT FIRST 1 ID_FOUR FROM FENT_C_COMP_G WHERE ID_FOUR=:KEY",
    };
    return std::any_of(std::begin(uses), std::end(uses), [&](const char* sql) {
        return FindsRow(connection, QString::fromLatin1(sql), QStringLiteral("KEY"), idFour);
    });
}

namespace {

void bindSupplier(db::Query& q, const SupplierRecord& record)
{
    q.setParam(QStringLiteral("ID_FOUR"), record.idFour);
    q.setParam(QStringLiteral("NOM"), record.nom);
    q.setParam(QStringLiteral("ACTIVITE"), record.activite);
    q.setParam(QStringLiteral("ADR"), record.adr);
    q.setParam(QStringLiteral("ID_WIL"), record.idWil);
    q.setParam(QStringLiteral("TEL"), record.tel);
    q.setParam(QStringLiteral("FAX"), record.fax);
}

} // namespace

void InsertSupplier(db::Connection& connection, const SupplierRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ACTIVITE, ADR, ID_WIL, TEL, FAX) "
                            "VALUES (:ID_FOUR, :NOM, :ACTIVITE, :ADR, :ID_WIL, :TEL, :FAX)"));
    bindSupplier(q, record);
    q.execSql();
}

void UpdateSupplier(db::Connection& connection, const SupplierRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("UPDATE FFR SET NOM=:NOM, ADR=:ADR, ACTIVITE=:ACTIVITE, ID_WIL=:ID_WIL, "
                            "TEL=:TEL, FAX=:FAX WHERE ID_FOUR=:ID_FOUR"));
    bindSupplier(q, record);
    q.execSql();
}

void DeleteSupplier(db::Connection& connection, std::int32_t idFour)
{
    ExecForKey(connection, QStringLiteral("DELETE FROM FFR WHERE ID_FOUR=:KEY"), QStringLiteral("KEY"), idFour);
}

SupplierRecord SupplierFromRow(const db::Query& query)
{
    SupplierRecord r;
    r.idFour = static_cast<std::int32_t>(query.field(QStringLiteral("ID_FOUR")).asInteger());
    r.nom = query.field(QStringLiteral("NOM")).asString();
    r.activite = query.field(QStringLiteral("ACTIVITE")).asString();
    r.adr = query.field(QStringLiteral("ADR")).asString();
    const db::Field wil = query.field(QStringLiteral("ID_WIL"));
    r.idWil = wil.isNull() ? -1 : static_cast<std::int32_t>(wil.asInteger());
    r.tel = query.field(QStringLiteral("TEL")).asString();
    r.fax = query.field(QStringLiteral("FAX")).asString();
    return r;
}

void SetSupplierSearch(db::Query& query, const QString& text)
{
    if (text.isEmpty()) {
        query.setSql(QStringLiteral("SELECT * FROM FFR ORDER BY NOM"));
        return;
    }
    // STARTING WITH has no wildcards: a quote or a "%" in the text is an ordinary character.
    query.setSql(QStringLiteral("SELECT * FROM FFR WHERE (NOM STARTING WITH :TEXT) OR "
                                "(NOM STARTING WITH :UPPER_TEXT) ORDER BY NOM"));
    query.setParam(QStringLiteral("TEXT"), AsciiFold(text));
    query.setParam(QStringLiteral("UPPER_TEXT"), AsciiUpper(text));
}

} // namespace refdata

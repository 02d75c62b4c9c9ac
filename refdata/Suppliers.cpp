/*
 * Normalises, checks and writes rows of FFR. It also supplies the supplier list and record window
 * with the deletion rule and the name search.
 */
#include "refdata/Suppliers.h"

#include "core/AsciiText.h"
#include "db/Query.h"

namespace refdata {

// Only the name is upper-cased; activity and address are trimmed and folded, while telephone and
// fax are folded but not trimmed. The name is checked before the wilaya, so an empty name with
// idWil 0 gives MissingName; " fer et cie " becomes "FER ET CIE".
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
    // Ok has no message and leads to the empty string.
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

QStringList SupplierInUseSql()
{
    // Supplier orders do not count: each keeps its own copy of the supplier (FFR_BC).
    return {QStringLiteral("SELECT FIRST 1 ID_FOUR FROM T_FAM WHERE ID_FOUR=:KEY")};
}

// The in-use statements are those of SupplierInUseSql, so the list and the window refuse the same
// suppliers. One question is asked before the delete.
DeleteRule SupplierDeletion()
{
    return {SupplierInUseSql(), QStringLiteral("Ce fournisseur est déjà utilisé !\rSuppression impossible."),
            {QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")},
            QStringLiteral("DELETE FROM FFR WHERE ID_FOUR=:KEY")};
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
    // ID_FOUR is bound but only the WHERE clause uses it, so the key is never rewritten.
    q.setSql(QStringLiteral("UPDATE FFR SET NOM=:NOM, ADR=:ADR, ACTIVITE=:ACTIVITE, ID_WIL=:ID_WIL, "
                            "TEL=:TEL, FAX=:FAX WHERE ID_FOUR=:ID_FOUR"));
    bindSupplier(q, record);
    q.execRowUpdate();
}

SqlCondition SupplierSearchCondition(const QString& text)
{
    // Unlike the article filter, this passes the same column NOM twice, with no UPPER expression.
    return StartingWithCondition(QStringLiteral("NOM"), QStringLiteral("NOM"), text);
}

} // namespace refdata

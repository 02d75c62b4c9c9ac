/*
 * Holds the wilaya statements: a check before saving, a test of use by suppliers, an insert and an
 * update. Insert and update bind the same three parameters through BindWilaya.
 */
#include "refdata/WilayaData.h"

#include "db/Query.h"
#include "refdata/KeyStatements.h"

namespace refdata {

namespace {

const QString KeyParam = QStringLiteral("ID_WIL");

void BindWilaya(db::Query& q, int idWil, const Wilaya& wilaya)
{
    q.setParam(KeyParam, idWil);
    q.setParam(QStringLiteral("CODE"), wilaya.code);
    q.setParam(QStringLiteral("LIBELLE"), wilaya.libelle);
}

} // namespace

std::optional<WilayaRefusal> CheckWilaya(db::Connection& db, const Wilaya& wilaya, int currentId)
{
    using Field = WilayaRefusal::Field;
    // The checks stop at the first refusal, in this order: empty code, a code held by another
    // wilaya, empty label; a duplicate code is reported before a missing label.
    if (wilaya.code.isEmpty())
        return WilayaRefusal{QStringLiteral("Le code wilaya est manquant !"), Field::Code};

    db::Query q(db);
    // ID_WIL<>:ID_WIL leaves out the record being edited, so keeping its own code is no clash.
    q.setSql(QStringLiteral("SELECT CODE, LIBELLE FROM T_WIL WHERE CODE=:CODE AND ID_WIL<>:ID_WIL"));
    q.setParam(QStringLiteral("CODE"), wilaya.code);
    q.setParam(QStringLiteral("ID_WIL"), currentId);
    q.open();
    if (q.recordCount() > 0) {
        return WilayaRefusal{QStringLiteral("Le code wilaya existe déjà !\r\rWilaya : ")
                                 + q.field(QStringLiteral("CODE")).asString() + QStringLiteral(" - ")
                                 + q.field(QStringLiteral("LIBELLE")).asString(),
                             Field::Code};
    }

    if (wilaya.libelle.isEmpty())
        return WilayaRefusal{QStringLiteral("Le libellé de la wilaya est est manquant !"), Field::Label};
    return std::nullopt;
}

bool WilayaIsUsed(db::Connection& db, int idWil)
{
    // Any supplier row with this ID_WIL makes the wilaya in use.
    return FindsRow(db, QStringLiteral("SELECT ID_WIL FROM FFR WHERE ID_WIL=:ID_WIL"), KeyParam, idWil);
}

void InsertWilaya(db::Connection& db, int idWil, const Wilaya& wilaya)
{
    db::Query q(db);
    q.setSql(QStringLiteral("INSERT INTO T_WIL (ID_WIL, CODE, LIBELLE) VALUES (:ID_WIL, :CODE, :LIBELLE)"));
    BindWilaya(q, idWil, wilaya);
    q.execSql();
}

void UpdateWilaya(db::Connection& db, int idWil, const Wilaya& wilaya)
{
    db::Query q(db);
    q.setSql(QStringLiteral("UPDATE T_WIL SET CODE=:CODE, LIBELLE=:LIBELLE WHERE ID_WIL=:ID_WIL"));
    BindWilaya(q, idWil, wilaya);
    q.execRowUpdate();
}

} // namespace refdata

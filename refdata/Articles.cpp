/*
 * Validates and writes rows of FART. A save passes NormaliseArticle and, when that reports Ok,
 * DesignationTakenByAnother, then InsertArticle or UpdateArticle. The deletion rule and the list
 * filter are handed out for other code to run.
 */
#include "refdata/Articles.h"

#include "core/AsciiText.h"
#include "core/UDM.h"

#include "db/Query.h"

namespace refdata {

// The texts are normalised before any check, so the record comes back changed even when it is
// refused. The family is checked first, so a key of 0 with an empty designation gives
// MissingFamily. Example: desig "  vis 6 " with idFam 3 becomes "VIS 6" and Ok.
ArticleCheck NormaliseArticle(ArticleRecord& record)
{
    record.desig = AsciiUpper(record.desig.trimmed());
    record.um = AsciiUpper(record.um);
    if (record.idFam <= 0)
        return ArticleCheck::MissingFamily;
    if (record.desig.isEmpty())
        return ArticleCheck::MissingDesignation;
    return ArticleCheck::Ok;
}

QString ArticleCheckMessage(ArticleCheck check)
{
    // Ok has no message and falls through to the empty string.
    switch (check) {
    case ArticleCheck::MissingFamily:
        return QStringLiteral("La famille article est manquante !");
    case ArticleCheck::MissingDesignation:
        return QStringLiteral("La désignation article est manquante !");
    case ArticleCheck::Ok:
        break;
    }
    return {};
}

// The article's own key is excluded, so saving an existing article with its designation unchanged
// finds nothing.
bool DesignationTakenByAnother(db::Connection& connection, std::int32_t idArt, const QString& desig)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_ART, DESIG FROM FART WHERE (ID_ART<>:ID_ART) AND (DESIG=:DESIG)"));
    q.setParam(QStringLiteral("ID_ART"), idArt);
    q.setParam(QStringLiteral("DESIG"), desig);
    q.open();
    return q.recordCount() > 0;
}

namespace {

void bindArticle(db::Query& q, const ArticleRecord& record)
{
    q.setParam(QStringLiteral("ID_ART"), record.idArt);
    q.setParam(QStringLiteral("ID_FAM"), record.idFam);
    q.setParam(QStringLiteral("P_VENTE"), record.pVente);
    q.setParam(QStringLiteral("UM"), record.um);
    q.setParam(QStringLiteral("DESIG"), record.desig);
}

} // namespace

void InsertArticle(db::Connection& connection, const ArticleRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, ID_FAM, P_VENTE, UM) "
                            "VALUES (:ID_ART, :DESIG, :ID_FAM, :P_VENTE, :UM)"));
    bindArticle(q, record);
    q.execSql();
}

void UpdateArticle(db::Connection& connection, const ArticleRecord& record)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("UPDATE FART SET DESIG=:DESIG, ID_FAM=:ID_FAM, UM=:UM, P_VENTE=:P_VENTE "
                            "WHERE ID_ART=:ID_ART"));
    bindArticle(q, record);
    q.execRowUpdate();
}

// The in-use statements are left empty; the in-use test is the lambda, which asks the data module
// about the key.
DeleteRule ArticleDeletion()
{
    return {{},
            QStringLiteral("Cet Article est déjà commandé, suppression impossible !"),
            {QStringLiteral("Etes-vous sûr de vouloir supprimer cet article ?"),
             QStringLiteral("Confirmez la suppression définitive de cet article ?")},
            QStringLiteral("DELETE FROM FART WHERE ID_ART=:KEY"),
            [](int key) { return DM->ArticleIsUsed(key); }};
}

SqlCondition ArticleFilterCondition(const QString& filter)
{
    return StartingWithCondition(QStringLiteral("DESIG"), QStringLiteral("UPPER(DESIG)"), filter);
}

} // namespace refdata

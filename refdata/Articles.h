#pragma once
// Articles (table FART) without a window: the type-ahead filter of the list, the checks of a
// save, the duplicate designation look-up and the writes.

#include "db/Money.h"

#include <QString>

#include <cstdint>

namespace db {
class Connection;
class Query;
}

namespace refdata {

namespace fart {
inline constexpr int DesigLength = 60;
inline constexpr int UmLength = 10;
} // namespace fart

struct ArticleRecord
{
    std::int32_t idArt = -1;
    std::int32_t idFam = -1;
    Money pVente;
    QString um;
    QString desig;
};

// The refusals of a save, in the order they are checked.
enum class ArticleCheck { Ok, MissingFamily, MissingDesignation };

// Trims the designation and folds it and the unit to upper-case ASCII, then runs the checks.
ArticleCheck NormaliseArticle(ArticleRecord& record);
QString ArticleCheckMessage(ArticleCheck check);

// Another article (any key but the record's own) already has this designation.
bool DesignationTakenByAnother(db::Connection& connection, std::int32_t idArt, const QString& desig);

void InsertArticle(db::Connection& connection, const ArticleRecord& record);
void UpdateArticle(db::Connection& connection, const ArticleRecord& record);
void DeleteArticle(db::Connection& connection, std::int32_t idArt);

ArticleRecord ArticleFromRow(const db::Query& query);

// The rows of the article list for a type-ahead filter: the articles whose designation begins
// with the text as typed or in upper case. The text is bound, never part of the statement.
void SetArticleFilter(db::Query& query, const QString& filter);

} // namespace refdata

#pragma once
// Articles (table FART) without a window: the type-ahead filter of the list, the checks of a
// save, the duplicate designation look-up and the writes.

#include "core/UListBase.h"
#include "db/Money.h"

#include <QString>

#include <cstdint>

namespace db {
class Connection;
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
// An article deleted meanwhile: db::Error of kind RowGone.
void UpdateArticle(db::Connection& connection, const ArticleRecord& record);
// The in-use rule is the data module's (an order line of any kind names the article); the
// refusal, the two questions and the delete as the list and the record window share them.
DeleteRule ArticleDeletion();

// The type-ahead filter of the article list: the articles whose designation begins with the
// text as typed or in upper case. The text is bound, never part of the statement; an empty text
// finds all.
SqlCondition ArticleFilterCondition(const QString& filter);

} // namespace refdata

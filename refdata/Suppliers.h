#pragma once
// Suppliers (table FFR) without a window: the search, the checks of a save, the writes and the
// in-use rule that the supplier list and the supplier record window share.

#include "core/UListBase.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace db {
class Connection;
}

namespace refdata {

// Column widths of FFR: the editors stop the operator at these lengths.
namespace ffr {
inline constexpr int NomLength = 60;
inline constexpr int ActiviteLength = 60;
inline constexpr int AdrLength = 100;
inline constexpr int TelLength = 40;
inline constexpr int FaxLength = 20;
} // namespace ffr

struct SupplierRecord
{
    std::int32_t idFour = -1;
    QString nom;
    QString activite;
    QString adr;
    std::int32_t idWil = -1;
    QString tel;
    QString fax;
};

// The checks of a save, in the order they run.
enum class SupplierCheck { Ok, MissingName, MissingWilaya };

// Puts the texts in the form they are saved in (name trimmed and in upper case, address and
// activity trimmed, accents folded for the ASCII columns), then runs the checks.
SupplierCheck NormaliseSupplier(SupplierRecord& record);
QString SupplierCheckMessage(SupplierCheck check);

// The in-use look-up, finding a row (the supplier's key bound as :KEY) while a family names the
// supplier; supplier orders and their copies of the supplier do not count.
QStringList SupplierInUseSql();
// The in-use rule, the refusal, the question and the delete, as the list and the record window
// share them.
DeleteRule SupplierDeletion();

void InsertSupplier(db::Connection& connection, const SupplierRecord& record);
// A supplier deleted meanwhile: db::Error of kind RowGone.
void UpdateSupplier(db::Connection& connection, const SupplierRecord& record);

// The search of the supplier list: the suppliers whose name begins with the text as typed or
// in upper case. The text is bound, never part of the statement; an empty text finds all.
SqlCondition SupplierSearchCondition(const QString& text);

} // namespace refdata

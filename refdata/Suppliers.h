#pragma once
// Suppliers (table FFR) without a window: the search, the checks of a save, the writes and the
// in-use rule that the supplier list and the supplier record window share.

#include <QString>

#include <cstdint>

namespace db {
class Connection;
class Query;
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

// A family, or a supplier order of either kind, that names the supplier.
bool SupplierIsUsed(db::Connection& connection, std::int32_t idFour);

void InsertSupplier(db::Connection& connection, const SupplierRecord& record);
void UpdateSupplier(db::Connection& connection, const SupplierRecord& record);
void DeleteSupplier(db::Connection& connection, std::int32_t idFour);

// The current row of a query over FFR.
SupplierRecord SupplierFromRow(const db::Query& query);

// The rows of the supplier list for a search text: the suppliers whose name begins with the
// text as typed or in upper case, in name order; every supplier for an empty text. The text is
// bound, never part of the statement.
void SetSupplierSearch(db::Query& query, const QString& text);

} // namespace refdata

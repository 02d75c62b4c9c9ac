#pragma once
// The wilayas (T_WIL) without a window: the save checks, the rule that keeps a wilaya named by a
// supplier, and the statements.

#include "db/Connection.h"

#include <QString>

#include <optional>

namespace refdata {

// CODE is CHAR(2), LIBELLE VARCHAR(40), both ASCII.
inline constexpr int WilayaCodeLength = 2;
inline constexpr int WilayaLabelLength = 40;

struct Wilaya
{
    QString code;
    QString libelle;
};

// Why a save is refused: the message, and the editor that takes the focus.
struct WilayaRefusal
{
    enum class Field { Code, Label };
    QString message;
    Field field;
};

// The save checks in their order, on the texts as they will be written (trimmed). currentId is the
// wilaya being changed, or -1 for a new one (then every row counts for the duplicate code).
std::optional<WilayaRefusal> CheckWilaya(db::Connection& db, const Wilaya& wilaya, int currentId);

// A wilaya is in use while a supplier names it; the establishment record and the supplier
// snapshots do not count.
bool WilayaIsUsed(db::Connection& db, int idWil);

void InsertWilaya(db::Connection& db, int idWil, const Wilaya& wilaya);
// A wilaya deleted meanwhile: db::Error of kind RowGone.
void UpdateWilaya(db::Connection& db, int idWil, const Wilaya& wilaya);

} // namespace refdata

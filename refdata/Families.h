#pragma once
// Article families (table T_FAM) without a window: the checks of a save, the writes and the
// in-use rule shared by the family list and the family record window.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace db {
class Connection;
}

namespace refdata {

namespace tfam {
inline constexpr int LibelleLength = 40;
} // namespace tfam

struct FamilyRecord
{
    std::int32_t idFam = -1;
    QString libelle;
    // The supplier that receives the family's orders; -1 or 0 when it has none.
    std::int32_t idFour = -1;
};

// The checks of a save, in the order they run. A missing supplier is a question, not a refusal.
enum class FamilyCheck { Ok, MissingLabel, MissingSupplier };

// Trims the label, folds it to upper-case ASCII, then runs the checks.
FamilyCheck NormaliseFamily(FamilyRecord& record);

// The in-use look-up, finding a row (the family's key bound as :KEY) while an article names the
// family; supplier orders do not count.
QStringList FamilyInUseSql();
QString DeleteFamilySql();

void InsertFamily(db::Connection& connection, const FamilyRecord& record);
// A family deleted meanwhile: db::Error of kind RowGone.
void UpdateFamily(db::Connection& connection, const FamilyRecord& record);

} // namespace refdata

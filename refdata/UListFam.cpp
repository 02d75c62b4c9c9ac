/*
 * Builds the settings of the family list and opens the family record window on the chosen key. The
 * query joins each family to its supplier, so the list shows the supplier's name beside the label,
 * ordered by label. The deletion rule holds an in-use test, its message, one confirmation question
 * and the delete statement.
 */
#include "refdata/UListFam.h"

#include "refdata/Families.h"
#include "refdata/UFam.h"

using namespace refdata;

namespace {

ListSettings listFamSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListFam");
    s.caption = QStringLiteral("Listing des Familles");
    s.gridName = QStringLiteral("grdListFam");
    // The LEFT JOIN keeps a family that has no matching supplier; its NOM then comes back null.
    s.select = QStringLiteral("SELECT ID_FAM, LIBELLE, NOM FROM T_FAM A LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR");
    s.order = QStringLiteral("LIBELLE");
    s.keyField = QStringLiteral("ID_FAM");
    s.columns = {ListColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 220),
                 ListColumn(QStringLiteral("NOM"), QStringLiteral("Fournisseur"), 220)};
    s.countSuffix = QStringLiteral(" Familles");
    s.showYear = false;
    s.menuCaption = QStringLiteral("Menu...");
    s.barGradient = true;
    s.openButtonName = QStringLiteral("btnModif");
    s.openHint = QStringLiteral("Détails des informations");
    s.deleteEnabled = DeleteEnabled::WithRightAndRows;
    s.deletion = {FamilyInUseSql(), ElementInUseMessage,
                  {QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")}, DeleteFamilySql()};
    s.firstRowAfterDelete = true;
    return s;
}

} // namespace

TfrmListFam::TfrmListFam(QWidget* parent)
    : TListBase(listFamSettings(), parent)
{
}

void TfrmListFam::openRecord(int key)
{
    // The record window is a local object, so it is gone once exec returns.
    TfrmFam record(this);
    record.IdFam = key;
    record.exec();
}

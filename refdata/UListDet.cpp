/*
 * Lists the detainees by prisoner number, each with a balance for one month and canteen operation
 * chosen in two combos above the grid. DetaineeCondition binds the month and operation into the
 * LEFT JOIN on F_SOLDE and adds a prisoner-number prefix search when the text is numeric.
 * prepareShow fills the operation combo, hides both combos in pick mode and selects MM and NoOper,
 * falling back to the current operation. Choosing from either combo reloads the list on the same
 * row. When the window closes, setOutputs copies the current row into IdDet, NoEcrou, NomAr and
 * MtSolde, or clears them.
 */
#include "refdata/UListDet.h"

#include "core/Action.h"
#include "core/UDM.h"
#include "core/URptDyn_List.h"
#include "core/global.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The list is built on the first call and then kept; index i is month i+1, which prepareShow and
// searchCondition rely on.
const QStringList& MonthItems()
{
    static const QStringList items = {
        QStringLiteral("JANVIER"),   QStringLiteral("FEVRIER"), QStringLiteral("M A R S"),  QStringLiteral("A V R I L"),
        QStringLiteral("M A I"),     QStringLiteral("J U I N"), QStringLiteral("JUILLET"),  QStringLiteral("A O U T"),
        QStringLiteral("SEPTEMBRE"), QStringLiteral("OCTOBRE"), QStringLiteral("NOVEMBRE"), QStringLiteral("DECEMBRE"),
    };
    return items;
}

namespace {

// Puts a caption above a new combo, in a column added to row; the label is handed back through
// label.
QComboBox* labelledCombo(QWidget* parent, QHBoxLayout* row, const QString& comboName, const QString& labelName,
                         const QString& caption, QLabel*& label)
{
    auto* pair = new QVBoxLayout;
    label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(comboName);
    pair->addWidget(label);
    pair->addWidget(combo);
    row->addLayout(pair);
    return combo;
}

} // namespace

SqlCondition DetaineeCondition(const QString& searchText, int mm, int noOper)
{
    SqlCondition condition;
    // MM and NO_OPER are bound on every call, because the join in the select uses them even when
    // there is no search.
    condition.params.insert(QStringLiteral("MM"), mm);
    condition.params.insert(QStringLiteral("NO_OPER"), noOper);
    if (IsNumber(searchText)) {
        condition.sql = QStringLiteral(" WHERE D.NO_ECROU STARTING WITH :SEARCH");
        // The bound search text is trimmed.
        condition.params.insert(QStringLiteral("SEARCH"), searchText.trimmed());
    }
    return condition;
}

ListSettings TfrmListDet::makeSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListDet");
    s.caption = QStringLiteral("Détenus");
    s.gridName = QStringLiteral("grdListDet");
    // The balance of the chosen operation beside each detainee; none when he has no balance
    // there. It is a lookup: its title does not sort.
    s.select = QStringLiteral("SELECT D.ID_DET, D.NO_ECROU, D.NOM_AR, D.NOM, S.MT_SOLDE FROM T_DETENU D "
                              "LEFT JOIN F_SOLDE S ON S.ID_DET=D.ID_DET AND S.MM=:MM AND S.NO_OPER=:NO_OPER");
    s.order = QStringLiteral("NO_ECROU");
    s.keyField = QStringLiteral("ID_DET");
    s.columns = {ListColumn(QStringLiteral("NO_ECROU"), QStringLiteral("No Ecrou"), 90).bold(),
                 ListColumn(QStringLiteral("NOM_AR"), QStringLiteral("Nom en arabe"), 100)
                     .bold()
                     .centred()
                     .family(QStringLiteral("DejaVu Sans")),
                 ListColumn(QStringLiteral("NOM"), QStringLiteral("Nom et Prénoms"), 220),
                 ListColumn(QStringLiteral("MT_SOLDE"), QStringLiteral("Solde "), 100).bold().right().lookup()};
    s.countSuffix = QStringLiteral(" Client(s)");
    s.shading = true;
    s.search = ListSearch::SearchBox;
    s.hasRecordWindow = false;
    s.canDelete = false;
    s.prints = true;
    s.canPick = true;
    return s;
}

TfrmListDet::TfrmListDet(QWidget* parent) : TListBase(makeSettings(), parent)
{
    auto* row = new QHBoxLayout;
    topArea()->addLayout(row);
    cmbMonth_ = labelledCombo(this, row, QStringLiteral("cmbMonth"), QStringLiteral("lMois"), QStringLiteral("Mois"), lMois_);
    cmbMonth_->addItems(MonthItems());
    cmbNum_ = labelledCombo(this, row, QStringLiteral("cmbNum"), QStringLiteral("lCantine"), QStringLiteral("Cantine"), lCantine_);
    createSearchBox(QStringLiteral("Chercher "), row);
    // Only a choice made from the drop-down reads the balances again.
    for (QComboBox* combo : {cmbMonth_, cmbNum_})
        connect(combo, &QComboBox::activated, this, [this] { RunAction([this] { reload(currentKey()); }); });
}

void TfrmListDet::prepareShow()
{
    cmbNum_->clear();
    // The operation combo is refilled on each show with 1 to NbCantDefault, so item n-1 is
    // operation n.
    for (int n = 1; n <= global::NbCantDefault; ++n)
        cmbNum_->addItem(QString::number(n));
    for (QWidget* w : std::initializer_list<QWidget*>{lMois_, lCantine_, cmbMonth_, cmbNum_})
        w->setVisible(!PickMode);
    int mm = MM;
    int noOper = NoOper;
    // MM and NoOper default to 255, so a caller that sets neither gets the current operation
    // through LoadLastOperation.
    if (mm == 0 || mm > 127) {
        DM->LoadLastOperation();
        mm = global::CurrentOperation.mm;
        noOper = global::CurrentOperation.noOper;
    }
    // A value out of range leaves the combo with no choice; for example, mm 13 with twelve months
    // gives index -1.
    cmbMonth_->setCurrentIndex(mm >= 1 && mm <= cmbMonth_->count() ? mm - 1 : -1);
    cmbNum_->setCurrentIndex(noOper >= 1 && noOper <= cmbNum_->count() ? noOper - 1 : -1);
}

SqlCondition TfrmListDet::searchCondition() const
{
    // A combo with no choice (index -1) passes 0.
    return DetaineeCondition(searchBox()->text(), cmbMonth_->currentIndex() + 1, cmbNum_->currentIndex() + 1);
}

void TfrmListDet::setOutputs(bool ok)
{
    // On any close other than OK, or when there is no current row, the outputs are cleared.
    const int row = ok ? currentRow() : -1;
    if (row < 0) {
        IdDet = -1;
        NoEcrou.clear();
        NomAr.clear();
        MtSolde = Money();
        return;
    }
    IdDet = value(row, QStringLiteral("ID_DET")).toInt();
    NoEcrou = value(row, QStringLiteral("NO_ECROU")).toString();
    NomAr = value(row, QStringLiteral("NOM_AR")).toString();
    const QVariant balance = value(row, QStringLiteral("MT_SOLDE"));
    // A detainee with no F_SOLDE row for the operation has a null balance, which is read as
    // Money().
    MtSolde = balance.isNull() ? Money() : balance.value<Money>();
}

void TfrmListDet::adjustColumns()
{
    TListBase::adjustColumns();
    // The Arabic name takes the width the other columns leave, less 50 pixels, at least 100.
    int others = 0;
    // Example: with a window width of 800 and 500 pixels in the other columns, column 1 gets 250;
    // with 700 in the others it is held at 100.
    for (int column = 0; column < grid()->model()->columnCount(); ++column)
        if (column != 1)
            others += grid()->columnWidth(column);
    grid()->setColumnWidth(1, std::max(100, width() - others - 50));
}

void TfrmListDet::print()
{
    // The rows shown (the search applies), with the grid's visible columns.
    TfrmRptDyn_List::PrintGrid(this, grid(), QStringLiteral("Listing des Détenus"));
}

/*
 * Turns a SupplierOrderListKind into the settings of the shared list base, and adds what the
 * settings cannot hold. makeSettings builds the SELECT, the columns and the options. The
 * constructor widens the month column to its longest bold name, taking the extra from the supplier
 * column, binds the family column to families_, and adds the supplier and filter menu entries.
 * prepareShow fills families_ for the family list. openRecord opens the row in the kind's order
 * window and keeps whether it changed something for keyAfterRecord. counted_ holds back the row
 * count until cancelFilter.
 */
#include "purchasing/UListBC_G.h"

#include "core/Action.h"
#include "core/UDM.h"
#include "core/URptDyn_List.h"
#include "core/global.h"
#include "purchasing/UBC_Comp_G.h"
#include "purchasing/UBC_G.h"
#include "refdata/UFour.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// Shows an order in its window, on the window's own tables; true when the window changed
// something.
template <class Window>
bool ShowOrder(QWidget* owner, int key)
{
    // The window lives on the stack and is freed on return; Modified is read once exec() has
    // returned.
    Window window(owner);
    window.IdFact = key;
    window.exec();
    return window.Modified;
}

// As wide as the longest month name in the column's bold, beside the cell's margins and the
// grid's line, so that no name is cut ("Décembre", "Septembre").
int MonthColumnWidth(const QTableView& grid)
{
    QFont bold = grid.font();
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    qreal widest = 0;
    for (const QString& name : global::MonthNames)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    // Worked: a widest bold name of 70.3 pixels and a focus margin of 2 give 71 + 2 × 3 + 1 = 78.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return static_cast<int>(std::ceil(widest)) + 2 * margin + 1;
}

} // namespace

const SupplierOrderListKind& GlobalOrderListKind()
{
    // Family column, all three amounts and the global order window; the supplier column takes the
    // width less 705.
    static const SupplierOrderListKind kind{QStringLiteral("frmListBC_G"), QStringLiteral("Listing des B.C - Global"),
                                            QStringLiteral("FENT_CG"), true, true, false, 705};
    return kind;
}

const SupplierOrderListKind& ComplementaryOrderListKind()
{
    // Its own header table, no family, all three amounts and the complementary window; margin 520.
    static const SupplierOrderListKind kind{QStringLiteral("frmListBC_Comp_G"),
                                            QStringLiteral("Listing des B.C Complémentaires - Global"),
                                            QStringLiteral("FENT_C_COMP_G"), false, true, true, 520};
    return kind;
}

const SupplierOrderListKind& ReturnListKind()
{
    // The global list's header table, but no family and only the given-back amount, opened in the
    // global order window; margin 370.
    static const SupplierOrderListKind kind{QStringLiteral("frmListBR_G"), QStringLiteral("Listing des B.R - Global"),
                                            QStringLiteral("FENT_CG"), false, false, false, 370};
    return kind;
}

ListSettings TSupplierOrderList::makeSettings(const SupplierOrderListKind& kind)
{
    ListSettings s;
    s.name = kind.name;
    s.caption = kind.caption;
    s.gridName = QStringLiteral("grdListBC");
    // The supplier's name is the one of the order's snapshot for its operation.
    s.select = QStringLiteral("SELECT ID_FACT, A.MM, A.NO_OPER, NO_FACT, DFACT,        A.ID_FOUR, MT_G, MT_R, NOM, ")
               + (kind.family ? QStringLiteral("ID_FAM, ") : QString())
               + QStringLiteral("       (MT_G - MT_R) AS MT_N FROM ") + SqlName(kind.headerTable)
               + QStringLiteral(" A LEFT JOIN FFR_BC B ON (A.ID_FOUR=B.ID_FOUR) AND    (A.MM=B.MM) AND    "
                                "(A.NO_OPER=B.NO_OPER)");
    s.order = QStringLiteral("NO_FACT DESC");
    s.keyField = QStringLiteral("ID_FACT");
    // The month column is computed, not selected: MonthNames is indexed by the month number
    // itself, and an MM outside 1 to 12 shows empty.
    s.columns = {
        ListColumn(QStringLiteral("LIB_MONTH"), QStringLiteral("Mois"), 75).bold().computed([](const db::Query& rows, int row) {
            const qint64 mm = rows.value(row, rows.fieldIndex(QStringLiteral("MM"))).toLongLong();
            return QVariant(mm >= 1 && mm <= 12 ? global::MonthNames[static_cast<std::size_t>(mm)] : QString());
        }),
        ListColumn(QStringLiteral("NO_OPER"), QStringLiteral("Cantine"), 50).bold().centred(),
        ListColumn(QStringLiteral("NO_FACT"), QStringLiteral("No B.C"), 55).centred(),
        // Wide enough for a whole date in the screen's font; the supplier gives up those pixels.
        ListColumn(QStringLiteral("DFACT"), QStringLiteral("Date"), 85).centred(),
        ListColumn(QStringLiteral("NOM"), QStringLiteral("Fournisseur"), 150),
    };
    // Declared here only as a lookup; its values come from families_ through the computer the
    // constructor sets, since that needs the list object.
    if (kind.family)
        s.columns.push_back(ListColumn(QStringLiteral("LIB_FAM"), QStringLiteral("Famille"), 185).bold().lookup());
    // With allAmounts the amounts read global, given back, net; without it only the given-back
    // total shows.
    if (kind.allAmounts)
        s.columns.push_back(ListColumn(QStringLiteral("MT_G"), QStringLiteral("Total Global "), 85).right());
    s.columns.push_back(ListColumn(QStringLiteral("MT_R"), QStringLiteral("Total Rendu "), 85).right());
    if (kind.allAmounts)
        s.columns.push_back(ListColumn(QStringLiteral("MT_N"), QStringLiteral("Total Net "), 85).right());
    s.countSuffix = QStringLiteral(" B.Cs");
    s.shading = true;
    s.oddRows = QColor(0xFE, 0xFE, 0xFE);
    s.evenRows = QColor(0xEA, 0xEA, 0xEA);
    s.search = ListSearch::Locate;
    s.filterField = QStringLiteral("NO_FACT");
    s.openEntry = QStringLiteral("Mise à jour Facture");
    s.canDelete = false;
    s.prints = true;
    s.printButton = false;
    s.printEntry = QStringLiteral("&Imprimer");
    s.menuCaption = QStringLiteral("&Menu");
    s.stretchField = QStringLiteral("NOM");
    // The constructor may still grow this when the month column needs more than its designed 75.
    s.stretchMargin = kind.supplierMargin;
    return s;
}

TSupplierOrderList::TSupplierOrderList(const SupplierOrderListKind& kind, QWidget* parent)
    : TListBase(makeSettings(kind), parent), kind_(kind)
{
    createSearchBox(QStringLiteral("Chercher"));
    for (ListColumn& column : settings().columns) {
        if (column.field == QLatin1String("LIB_MONTH")) {
            // The supplier's name gives up what the month column needs beyond its width.
            const int width = std::max(column.width, MonthColumnWidth(*grid()));
            // Worked: a needed width of 80 against the designed 75 adds 5 to the margin and sets
            // 80; a smaller need keeps 75 and the margin unchanged.
            settings().stretchMargin += width - column.width;
            column.width = width;
        } else if (column.field == QLatin1String("LIB_FAM")) {
            // The name comes from families_, filled by prepareShow; a null ID_FAM, or an id not in
            // the map, shows empty.
            column.computed([this](const db::Query& rows, int row) {
                const QVariant idFam = rows.value(row, rows.fieldIndex(QStringLiteral("ID_FAM")));
                return QVariant(idFam.isNull() ? QString() : families_.value(idFam.toLongLong()));
            });
        }
    }
    // Room for the supplier's name beside the other columns.
    resize(settings().stretchMargin + 280, 480);

    // Between the open entry and "Annuler le filtre": the supplier, and a filter there is no
    // use for here.
    QAction* cancel = action(QStringLiteral("actCancelFilter"));
    // Both entries go in before cancel, in this order, so the menu reads Fournisseur, Filtrer,
    // Annuler le filtre.
    auto* supplier = new QAction(QStringLiteral("Fournisseur"), this);
    supplier->setObjectName(QStringLiteral("actSupplier"));
    connect(supplier, &QAction::triggered, this, [this] { RunAction([this] { openSupplier(); }); });
    popupMenu()->insertAction(cancel, supplier);
    auto* filter = new QAction(QStringLiteral("Filtrer"), this);
    filter->setObjectName(QStringLiteral("actFilter"));
    filter->setEnabled(false);
    popupMenu()->insertAction(cancel, filter);
}

void TSupplierOrderList::prepareShow()
{
    // Pending events are handled first; lists without a family column stop here and keep families_
    // empty.
    PumpMessages();
    if (!kind_.family)
        return;
    db::ReadOnlyQuery qFam(DM->MAIN_DB);
    qFam.setSql(QStringLiteral("SELECT * FROM T_FAM"));
    qFam.open();
    // Cleared before refilling, so a repeated call keeps no stale names.
    families_.clear();
    const int id = qFam.fieldIndex(QStringLiteral("ID_FAM"));
    const int label = qFam.fieldIndex(QStringLiteral("LIBELLE"));
    for (int row = 0; row < qFam.recordCount(); ++row)
        families_.insert(qFam.value(row, id).toLongLong(), qFam.value(row, label).toString());
}

void TSupplierOrderList::openRecord(int key)
{
    // The kind's complementary flag picks the window; modified_ then makes keyAfterRecord return
    // the key to go back to, or -1 when nothing changed.
    modified_ = kind_.complementary ? ShowOrder<TfrmBC_Comp_G>(this, key) : ShowOrder<TfrmBC_G>(this, key);
}

void TSupplierOrderList::openSupplier()
{
    TfrmFour record(this);
    // The supplier is the current row's ID_FOUR.
    record.IdFour = value(currentRow(), QStringLiteral("ID_FOUR")).toInt();
    record.exec();
}

void TSupplierOrderList::print()
{
    TfrmRptDyn_List::PrintGrid(this, grid(), kind_.caption);
}

void TSupplierOrderList::updateStatus()
{
    setStatusText(0, global::CurrentLogin);
    // Panels: login, row count, exercise year and an emptied fourth; the count stays blank until
    // counted_ is set.
    setStatusText(1, counted_ ? countText(rowCount()) : QString());
    setStatusText(2, QString::number(global::ExerciseYear));
    setStatusText(3, QString());
}

void TSupplierOrderList::cancelFilter()
{
    WaitCursor wait;
    // counted_ is set before the base reads the rows again and never cleared, so the count shows
    // from now on.
    counted_ = true;
    TListBase::cancelFilter();
    PumpMessages();
}

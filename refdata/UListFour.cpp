/*
 * Sets up the supplier list and adds a hidden search panel, picker outputs and row heights that
 * grow to fit wrapped text. The panel appears on F3 or when a typed key starts a search. Escape
 * first clears a filter, then hides an empty panel. In pick mode, setOutputs copies the current
 * row's key and name into IdFour and NomFour when the list closes with OK. Printing previews a
 * separate report built from its own query.
 */
#include "refdata/UListFour.h"

#include "core/UDM.h"
#include "refdata/Suppliers.h"
#include "refdata/UFour.h"
#include "refdata/URptListFour.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace refdata;

namespace {

ListSettings listFourSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListFour");
    s.caption = QStringLiteral("Fournisseurs");
    s.gridName = QStringLiteral("grdFour");
    s.select = QStringLiteral("SELECT ID_FOUR, NOM, ADR FROM FFR");
    s.order = QStringLiteral("NOM");
    s.keyField = QStringLiteral("ID_FOUR");
    s.columns = {ListColumn(QStringLiteral("NOM"), QStringLiteral("Nom/Raison sociale"), 250),
                 ListColumn(QStringLiteral("ADR"), QStringLiteral("Adresse"), 220)};
    s.countSuffix = QStringLiteral(" Fournis.");
    s.shading = true;
    s.search = ListSearch::SearchBox;
    s.rightsItem = QStringLiteral("mnFournisseur");
    s.deleteEnabled = DeleteEnabled::WithRows;
    s.deletion = SupplierDeletion();
    s.prints = true;
    s.printNeedsRows = true;
    s.canPick = true;
    s.stretchField = QStringLiteral("NOM");
    s.stretchMargin = 250;
    return s;
}

// The least height of a supplier's row, and the room under a wrapped text.
constexpr int MinRowHeight = 19;
constexpr int TextTop = 2;
constexpr int RoomBelow = 3;

} // namespace

TfrmListFour::TfrmListFour(QWidget* parent)
    : TListBase(listFourSettings(), parent)
{
    // The panel is placed in the bottom area and starts hidden, so the grid shows alone until a
    // search begins.
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    createSearchBox(QStringLiteral("Rechercher ...."), new QHBoxLayout(pnlSearch));
    bottomArea()->addWidget(pnlSearch);
    pnlSearch->hide();

    grid()->setWordWrap(true);
    // Heights are only raised as the current row changes, so a row keeps its larger height after
    // the selection leaves it.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmListFour::growCurrentRow);
}

void TfrmListFour::openRecord(int key)
{
    TfrmFour record(this);
    record.IdFour = key;
    record.exec();
}

SqlCondition TfrmListFour::searchCondition() const
{
    return SupplierSearchCondition(searchBox()->text());
}

void TfrmListFour::print()
{
    TfrmRptListFour rpt(DM->MAIN_DB);
    rpt.Report().preview();
}

void TfrmListFour::setOutputs(bool ok)
{
    // A row of -1 stands for no choice: when the list did not close with OK, or is not picking,
    // IdFour becomes -1 and NomFour empty.
    const int row = ok && PickMode ? currentRow() : -1;
    IdFour = row < 0 ? -1 : value(row, QStringLiteral("ID_FOUR")).toInt();
    NomFour = row < 0 ? QString() : value(row, QStringLiteral("NOM")).toString();
}

void TfrmListFour::showSearch()
{
    pnlSearch->show();
    searchBox()->setFocus();
}

bool TfrmListFour::startSearch(const QString& text)
{
    // A key whose first character is a space or a control character (code 0x20 or below) starts no
    // search, and neither does any key while the panel already shows.
    if (pnlSearch->isVisible() || text.front().unicode() <= 0x20)
        return false;
    pnlSearch->show();
    return TListBase::startSearch(text);
}

bool TfrmListFour::escapeFilter()
{
    // A filled box is cleared together with the filter; an empty but visible panel is only hidden,
    // with focus back on the grid. False means nothing was undone here.
    if (!searchBox()->text().isEmpty()) {
        cancelFilter();
        pnlSearch->hide();
        return true;
    }
    if (pnlSearch->isVisible()) {
        pnlSearch->hide();
        grid()->setFocus();
        return true;
    }
    return false;
}

void TfrmListFour::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F3 opens the panel; Shift+F3 and every other key go to the base handler.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        showSearch();
        return;
    }
    TListBase::keyPressEvent(event);
}

void TfrmListFour::growCurrentRow(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    const QTableView& view = *grid();
    int needed = 0;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const QString text = view.model()->index(current.row(), column).data().toString().trimmed();
        // The text is measured 4 pixels narrower than the column and in a rectangle tall enough
        // never to clip it, so the height covers all wrapped lines. If the wrapped text measures
        // 26 pixels, the row needs 26 + 2 + 3 = 31.
        const QRect bounds = view.fontMetrics().boundingRect(QRect(0, 0, view.columnWidth(column) - 4, 100000),
                                                               Qt::TextWordWrap, text);
        needed = std::max(needed, bounds.height() + TextTop + RoomBelow);
    }
    // Short texts still give a row of at least 19 pixels.
    needed = std::max(needed, MinRowHeight);
    if (needed > view.rowHeight(current.row()))
        grid()->setRowHeight(current.row(), needed);
}

/*
 * Restitution voucher window. formShow points the browser's order query at VoucherOrdersSql and
 * displayOrder shows the current order's detainee and lines. updateControls then takes the
 * restituted total, the line count and the line commands' enabling from the lines query qDet.
 * Changing quantities goes through the TfrmGetDet_R grid, after which the lines are read again.
 * Resetting one line writes its returned quantity as zero through WriteReturned, committed on
 * success and rolled back on refusal. A delegate draws in red bold each row whose returned
 * quantity is above half a unit.
 */
#include "canteen/UBR.h"

#include "canteen/Captions.h"
#include "canteen/LinesGrid.h"
#include "canteen/OrderLine.h"
#include "canteen/Restitution.h"
#include "canteen/UGetDet_R.h"
#include "core/Action.h"
#include "core/ToolButton.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace cantine;

namespace {

// A line whose quantity given back is above this stands out.
constexpr Money ReturnedMark = Money::fromRaw(Money::Scale / 2);

// The lines given back in red bold.
class ReturnedDelegate : public QStyledItemDelegate
{
public:
    // The predicate receives the view's row and decides on its own how to reach the data; the
    // delegate keeps it for its whole life.
    ReturnedDelegate(std::function<bool(int row)> returned, QObject* parent)
        : QStyledItemDelegate(parent), returned_(std::move(returned))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the option from the model first, so the red colour and bold font set next
        // replace whatever the model gave.
        QStyledItemDelegate::initStyleOption(option, index);
        if (returned_(index.row())) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->font.setBold(true);
        }
    }

private:
    std::function<bool(int)> returned_;
};

// Each column is a query field, a title and a width in pixels; the window's default line order is
// given separately to the base, by NUM then ID_ART.
std::vector<ListColumn> lineColumns()
{
    return {ListColumn(QStringLiteral("NUM"), QStringLiteral("N°"), 40).centred(),
        ListColumn(QStringLiteral("ID_ART"), QStringLiteral("Code"), 60).centred(),
        ListColumn(QStringLiteral("DESIG"), QStringLiteral("Déignation"), 320),
        ListColumn(QStringLiteral("QTE_R"), QStringLiteral("Qté Restit."), 100).right(),
        ListColumn(QStringLiteral("P_UNIT"), QStringLiteral("Px Unit."), 100).right(),
        ListColumn(QStringLiteral("TOTAL"), QStringLiteral("Total "), 120).right().bold()};
}

} // namespace

// PopMenu must exist before buildLayout, which hands it to buildLinesGrid, and buildCommands runs
// last because it binds buttons and the grid created by the layout.
TfrmBR::TfrmBR(QWidget* parent) : TOrderBrowser(parent, lineColumns(), QStringLiteral("NUM, ID_ART"))
{
    setObjectName(QStringLiteral("frmBR"));
    setWindowTitle(QStringLiteral("Bon de Restitution - Détenu"));
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    buildLayout();
    buildCommands();
    // Every column and caption shows at the first opening.
    resize(860, 560);
    // Gives the total label and the line commands a state before exec; displayOrder recomputes it
    // once formShow has read the orders.
    updateControls();
}

TfrmBR::~TfrmBR() = default;

void TfrmBR::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    // The two line buttons are appended after the base's browsing buttons, before endBar.
    QHBoxLayout* bar = browseBar();
    btnModifLine = BarToolButton(this, QStringLiteral("btnModifLine"), QStringLiteral("Modifier la ligne"),
        QStringLiteral("Modifier la ligne du Bon"));
    btnDelLine = BarToolButton(this, QStringLiteral("btnDelLine"), QStringLiteral("Supprimer la ligne"),
        QStringLiteral("Supprimer une ligne"));
    bar->addWidget(btnModifLine);
    bar->addWidget(btnDelLine);
    endBar(bar);
    layout->addLayout(bar);
    layout->addWidget(RedLine(this, Qt::white));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    addOperationLabels(header, 0);
    lNoEcrou = ValueLabel(this, QStringLiteral("lNoEcrou"), 90);
    lDet = ArabicNameLabel(this, QStringLiteral("lDet"), 240);
    lTotal = AmountLabel(this, QStringLiteral("lTotal"));
    header->addSpacing(12);
    header->addWidget(EngravedLabel(this, QStringLiteral("Détenu")));
    header->addWidget(lNoEcrou);
    header->addWidget(lDet);
    header->addStretch(1);
    header->addWidget(EngravedLabel(this, QStringLiteral("Total")));
    header->addWidget(lTotal);
    layout->addLayout(header);
    layout->addWidget(RedLine(this, Qt::white));

    buildLinesGrid(PopMenu);
    grdBC->horizontalHeader()->setStretchLastSection(true);
    // The view row is turned into a query row through linesGrid_; a row with no query row (-1) is
    // never marked. With the mark at half a unit, QTE_R 1.00 is drawn red bold while 0.50 is not.
    grdBC->setItemDelegate(new ReturnedDelegate(
        [this](int row) {
            const int queryRow = linesGrid_->queryRow(row);
            return queryRow >= 0
                && db::Field(qDet.value(queryRow, qDet.fieldIndex(QStringLiteral("QTE_R")))).asMoney() > ReturnedMark;
        },
        grdBC));
    layout->addWidget(grdBC, 1);

    buildStatusBar();
    layout->addWidget(stBar);
}

void TfrmBR::buildCommands()
{
    // Modifying has no shortcut; resetting a line is also reachable with Ctrl+Delete. Buttons,
    // popup entries and the grid's double click all run these same two actions.
    QAction* modify = command(
        QStringLiteral("mnModifLine"), QStringLiteral("Modifier la ligne"), {}, [this] { changeLines(); });
    QAction* reset = command(QStringLiteral("mnDelLine"), QStringLiteral("Supprimer une &ligne"),
        QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { resetLine(); });
    for (QAction* action : {modify, reset})
        PopMenu->addAction(action);
    bindButton(btnModifLine, modify);
    bindButton(btnDelLine, reset);
    connect(grdBC, &QTableView::doubleClicked, modify, &QAction::trigger);
    connectBrowsing(PopMenu);
}

// Order matters: the operation is shown, the order query gets its SQL, the orders are opened, and
// only then is the current order displayed.
void TfrmBR::formShow()
{
    showOperation();
    qEnt.setSql(VoucherOrdersSql());
    openOrders();
    displayOrder();
}

// With no order, IdFact becomes -1 and qDet is closed, so updateControls finds no lines: total 0,
// count 0, line commands disabled. Otherwise IdFact comes from the current order record and its
// lines are read.
void TfrmBR::displayOrder()
{
    WaitCursor wait;
    if (qEnt.recordCount() == 0) {
        IdFact = -1;
        lDet->clear();
        lNoEcrou->clear();
        qDet.close();
        linesGrid_->clear();
    } else {
        IdFact = static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_FACT")).asInteger());
        lDet->setText(qEnt.field(QStringLiteral("NOM_AR")).asString());
        lNoEcrou->setText(qEnt.field(QStringLiteral("NO_ECROU")).asString());
        openLines();
    }
    updateControls();
}

// The lines of the order on screen, their count and their restituted total.
void TfrmBR::openLines()
{
    // The lines are read in the grid's current sort order, for the order in IdFact.
    qDet.setSql(VoucherLinesSql(sort_.tail()));
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
    linesGrid_->showRows();
}

void TfrmBR::updateControls()
{
    // Lines count only when an order is shown, its lines query is open and it has at least one
    // row; otherwise the total is zero and both line commands are off.
    const bool lines = IdFact >= 0 && qDet.isOpen() && qDet.recordCount() > 0;
    totR_ = lines ? VoucherTotal(qDet) : Money();
    lTotal->setText(totR_.format().trimmed());
    showLineCount(lines ? qDet.recordCount() : 0);
    menuEntry(QStringLiteral("mnModifLine"))->setEnabled(lines);
    menuEntry(QStringLiteral("mnDelLine"))->setEnabled(lines);
}

// The current line number is kept so that, once the lines are read again, the grid stands back on
// that same line.
void TfrmBR::changeLines()
{
    const int num = linesGrid_->currentLine();
    {
        // The grid dialog is destroyed at the end of this block, before the voucher reads the
        // lines again.
        TfrmGetDet_R grid(this);
        grid.IdFact = IdFact;
        grid.lNom->setText(lDet->text());
        grid.lNoEcrou->setText(lNoEcrou->text());
        grid.exec();
    }
    // The grid wrote what it wrote (lines and total together); the voucher shows it.
    openLines();
    updateControls();
    standOnLine(num);
}

// The current row is read into a ReturnRow, and WriteReturned is asked to set its returned
// quantity to zero. A refusal rolls back and shows the line dialog's message, leaving the grid
// untouched; success commits and shows the lines again.
void TfrmBR::resetLine()
{
    const int row = currentLineRow();
    // With no current line there is nothing to reset.
    if (row < 0)
        return;
    const auto field = [this, row](const char* name) {
        return db::Field(qDet.value(row, qDet.fieldIndex(QString::fromLatin1(name))));
    };
    ReturnRow read;
    read.num = static_cast<std::int32_t>(field("NUM").asInteger());
    read.idArt = static_cast<std::int32_t>(field("ID_ART").asInteger());
    read.unitPrice = field("P_UNIT").asMoney();
    read.ordered = field("QTE").asMoney();
    read.returned = field("QTE_R").asMoney();
    // Used both after the commit and when the lines changed meanwhile: the lines are re-read,
    // totals recomputed, and the grid put back on the line number read.
    const auto showLines = [this, &read] {
        openLines();
        updateControls();
        standOnLine(read.num);
    };
    {
        WaitCursor wait;
        try {
            // One line only, with Money() as its new returned quantity, that is zero.
            if (const LineRefusal refusal = WriteReturned(DM->MAIN_DB, IdFact, {ReturnedQuantity {read, Money()}});
                refusal != LineRefusal::None) {
                // The rollback drops anything the call wrote before refusing, so nothing of the
                // reset stays in the database.
                DM->MAIN_DB.rollback();
                ShowInfo(LineRefusalMessage(refusal));
                return;
            }
        } catch (const LineChangedMeanwhile&) {
            // Refused: the lines as they are now.
            showLines();
            // The exception still goes to the caller, but the grid already shows the current
            // lines.
            throw;
        }
        // Committed while the wait cursor is still up; the re-read happens after the block.
        DM->CommitWork();
    }
    showLines();
}

// The orders query is closed whichever way the window is closed, before the dialog finishes.
void TfrmBR::done(int result)
{
    closeOrders();
    QDialog::done(result);
}

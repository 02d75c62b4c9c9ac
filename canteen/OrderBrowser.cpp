/*
 * Builds the pieces both order windows lay out around their own header and wires their signals to
 * the window's actions. These pieces are the bar's browsing and closing buttons, the operation
 * labels, the lines' grid and the status bar. qEnt holds the operation's orders and qDet the lines
 * of the one on screen. Prior and next move qEnt and leave displayOrder to show the result, while
 * a title click reorders sort_ and rereads the lines through openLines. Prior, next, sorting and
 * the first showing each run inside RunAction.
 */
#include "canteen/OrderBrowser.h"

#include "canteen/Captions.h"
#include "canteen/LinesGrid.h"
#include "canteen/OrderLogic.h"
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
#include <QTableView>
#include <QToolButton>

namespace {

// Index in panels_ of the line-count panel: the fourth, after login, year and date, in the order
// LinesStatusBar fills it.
constexpr int LineCountPanel = 3;

} // namespace

// linesGrid_ stays empty until buildLinesGrid, so every method that reaches it needs that call
// first.
TOrderBrowser::TOrderBrowser(QWidget* parent, std::vector<ListColumn> columns, const QString& linesOrder)
    : QDialog(parent), qEnt(DM->MAIN_DB), qDet(DM->MAIN_DB), columns_(std::move(columns)), sort_(linesOrder)
{
}

// Defined here, where LinesGrid is complete, because the unique_ptr's deleter needs the full type.
TOrderBrowser::~TOrderBrowser() = default;

QAction* TOrderBrowser::menuEntry(const QString& name) const
{
    // Only actions parented directly on the dialog are searched; an unknown name gives nullptr.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QString TOrderBrowser::statusText(int panel) const
{
    // An index outside the panels built, or any index before buildStatusBar, gives an empty
    // string.
    return panel >= 0 && panel < static_cast<int>(panels_.size()) ? panels_[static_cast<std::size_t>(panel)]->text()
                                                                   : QString();
}

void TOrderBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later showings, after a hide, do nothing. shown_ is set before formShow, so a show raised
    // during it does not run it again.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

QHBoxLayout* TOrderBrowser::browseBar()
{
    auto* bar = new QHBoxLayout;
    btnPrior = BarToolButton(
        this, QStringLiteral("btnPrior"), QStringLiteral("<< Précédent"), QStringLiteral("B.C précédent"));
    btnNext
        = BarToolButton(this, QStringLiteral("btnNext"), QStringLiteral("Suivant >>"), QStringLiteral("B.C suivant"));
    bar->addWidget(btnPrior);
    bar->addWidget(btnNext);
    return bar;
}

void TOrderBrowser::endBar(QHBoxLayout* bar)
{
    btnMenu = BarToolButton(this, QStringLiteral("btnMenu"), QStringLiteral("&Menu..."), QStringLiteral("Menu"));
    btnClose
        = BarToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    bar->addWidget(btnMenu);
    // The stretch takes the free width, leaving Fermer at the far right.
    bar->addStretch(1);
    bar->addWidget(btnClose);
}

void TOrderBrowser::addOperationLabels(QHBoxLayout* row, int spacing)
{
    lMonth = ValueLabel(this, QStringLiteral("lMonth"), 110);
    lNum = ValueLabel(this, QStringLiteral("lNum"), 50);
    row->addWidget(EngravedLabel(this, QStringLiteral("Mois")));
    row->addWidget(lMonth);
    row->addSpacing(spacing);
    row->addWidget(EngravedLabel(this, QStringLiteral("Cantine")));
    row->addWidget(lNum);
}

void TOrderBrowser::buildLinesGrid(QMenu* popup)
{
    linesGrid_ = std::make_unique<LinesGrid>(this, qDet, columns_);
    grdBC = linesGrid_->view();
    connect(grdBC->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { sortLines(column); });
    connect(grdBC, &QWidget::customContextMenuRequested, this,
        [this, popup](const QPoint& pos) { popup->popup(grdBC->viewport()->mapToGlobal(pos)); });
}

void TOrderBrowser::buildStatusBar()
{
    stBar = LinesStatusBar(this, panels_);
}

void TOrderBrowser::connectBrowsing(QMenu* popup)
{
    popup->addSeparator();
    QAction* close
        = command(QStringLiteral("Fermer1"), QStringLiteral("&Fermer"), QKeySequence(Qt::CTRL | Qt::Key_F4), nullptr);
    popup->addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(btnPrior, &QToolButton::clicked, this, [this] { RunAction([this] { prior(); }); });
    connect(btnNext, &QToolButton::clicked, this, [this] { RunAction([this] { next(); }); });
    connect(btnMenu, &QToolButton::clicked, this, [this, popup] {
        // The point under the button's bottom-left corner is kept in global::MenuPoint and the
        // popup opens there.
        global::MenuPoint = btnMenu->mapToGlobal(btnMenu->rect().bottomLeft());
        popup->popup(global::MenuPoint);
    });
}

QAction* TOrderBrowser::command(
    const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run)
{
    return WindowCommand(this, name, text, key, std::move(run));
}

void TOrderBrowser::bindButton(QToolButton* button, QAction* action)
{
    // Clicking triggers the action, and later enabled changes reach the button; the current state
    // is copied at once because enabledChanged reports only changes.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    button->setEnabled(action->isEnabled());
}

void TOrderBrowser::showOperation()
{
    RestoreFormPosition(this);
    lMonth->setText(MonthName(MM));
    lNum->setText(QString::number(NoOper));
    DM->LoadLastOperation();
}

void TOrderBrowser::openOrders()
{
    qEnt.setParam(QStringLiteral("MM"), MM);
    qEnt.setParam(QStringLiteral("NO_OPER"), NoOper);
    qEnt.open();
    // With qEnt open, StandOnOrder places it on IdFact.
    cantine::StandOnOrder(qEnt, IdFact);
}

void TOrderBrowser::showLineCount(int count)
{
    // Needs buildStatusBar first, since panels_ is indexed without a bounds test.
    panels_[LineCountPanel]->setText(QString::number(count) + QStringLiteral(" Articles"));
}

int TOrderBrowser::currentLineRow() const
{
    return linesGrid_->currentRow();
}

void TOrderBrowser::standOnLine(int num)
{
    linesGrid_->standOnLine(num);
}

void TOrderBrowser::closeOrders()
{
    SaveFormPosition(this);
    // Position and grid layout are saved first; then both queries close and the grid is cleared so
    // that it shows no rows.
    linesGrid_->saveLayout();
    qEnt.close();
    qDet.close();
    linesGrid_->clear();
}

void TOrderBrowser::prior()
{
    // On the first order nothing moves and displayOrder is not called.
    if (qEnt.recNo() > 0) {
        qEnt.prior();
        displayOrder();
    }
}

void TOrderBrowser::next()
{
    // Stops on the last order: with 5 orders and recNo 4, the test 4 + 1 < 5 fails, so nothing
    // moves.
    if (qEnt.recNo() + 1 < qEnt.recordCount()) {
        qEnt.next();
        displayOrder();
    }
}

void TOrderBrowser::sortLines(int column)
{
    // With no order on screen (IdFact -1) a title click is ignored. Otherwise sortBy changes
    // sort_, rereads the lines through openLines and returns to the line it stood on.
    if (IdFact >= 0)
        RunAction([this, column] { linesGrid_->sortBy(column, sort_, [this] { openLines(); }); });
}

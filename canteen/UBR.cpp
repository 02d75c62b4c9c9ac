#include "canteen/UBR.h"

#include "canteen/Captions.h"
#include "canteen/LinesGrid.h"
#include "canteen/OrderLine.h"
#include "canteen/OrderLogic.h"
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

constexpr int PanelCount = 4;
// A line whose quantity given back is above this stands out.
constexpr Money ReturnedMark = Money::fromRaw(Money::Scale / 2);

// The lines given back in red bold.
class ReturnedDelegate : public QStyledItemDelegate
{
public:
    ReturnedDelegate(std::function<bool(int row)> returned, QObject* parent)
        : QStyledItemDelegate(parent), returned_(std::move(returned))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (returned_(index.row())) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->font.setBold(true);
        }
    }

private:
    std::function<bool(int)> returned_;
};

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

TfrmBR::TfrmBR(QWidget* parent)
    : QDialog(parent),
      qEnt(DM->MAIN_DB),
      qDet(DM->MAIN_DB),
      columns_(lineColumns()),
      sort_(QStringLiteral("NUM, ID_ART"))
{
    setObjectName(QStringLiteral("frmBR"));
    setWindowTitle(QStringLiteral("Bon de Restitution - Détenu"));
    buildLayout();
    buildCommands();
    // Every column and caption shows at the first opening.
    resize(860, 560);
    updateControls();
}

TfrmBR::~TfrmBR() = default;

void TfrmBR::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    btnPrior = BarToolButton(
        this, QStringLiteral("btnPrior"), QStringLiteral("<< Précédent"), QStringLiteral("B.C précédent"));
    btnNext
        = BarToolButton(this, QStringLiteral("btnNext"), QStringLiteral("Suivant >>"), QStringLiteral("B.C suivant"));
    btnModifLine = BarToolButton(this, QStringLiteral("btnModifLine"), QStringLiteral("Modifier la ligne"),
        QStringLiteral("Modifier la ligne du Bon"));
    btnDelLine = BarToolButton(this, QStringLiteral("btnDelLine"), QStringLiteral("Supprimer la ligne"),
        QStringLiteral("Supprimer une ligne"));
    btnMenu = BarToolButton(this, QStringLiteral("btnMenu"), QStringLiteral("&Menu..."), QStringLiteral("Menu"));
    btnClose
        = BarToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    for (QToolButton* b : {btnPrior, btnNext, btnModifLine, btnDelLine, btnMenu})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(btnClose);
    layout->addLayout(bar);
    layout->addWidget(RedLine(this, Qt::white));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    lMonth = ValueLabel(this, QStringLiteral("lMonth"), 110);
    lNum = ValueLabel(this, QStringLiteral("lNum"), 50);
    lNoEcrou = ValueLabel(this, QStringLiteral("lNoEcrou"), 90);
    lDet = ArabicNameLabel(this, QStringLiteral("lDet"), 240);
    lTotal = AmountLabel(this, QStringLiteral("lTotal"));
    header->addWidget(EngravedLabel(this, QStringLiteral("Mois")));
    header->addWidget(lMonth);
    header->addWidget(EngravedLabel(this, QStringLiteral("Cantine")));
    header->addWidget(lNum);
    header->addSpacing(12);
    header->addWidget(EngravedLabel(this, QStringLiteral("Détenu")));
    header->addWidget(lNoEcrou);
    header->addWidget(lDet);
    header->addStretch(1);
    header->addWidget(EngravedLabel(this, QStringLiteral("Total")));
    header->addWidget(lTotal);
    layout->addLayout(header);
    layout->addWidget(RedLine(this, Qt::white));

    linesGrid_ = std::make_unique<LinesGrid>(this, qDet, columns_);
    grdBC = linesGrid_->view();
    grdBC->horizontalHeader()->setStretchLastSection(true);
    grdBC->setItemDelegate(new ReturnedDelegate(
        [this](int row) {
            const int queryRow = linesGrid_->queryRow(row);
            return queryRow >= 0
                && db::Field(qDet.value(queryRow, qDet.fieldIndex(QStringLiteral("QTE_R")))).asMoney() > ReturnedMark;
        },
        grdBC));
    connect(grdBC->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { sortLines(column); });
    connect(grdBC, &QTableView::doubleClicked, this, [this] { menuEntry(QStringLiteral("mnModifLine"))->trigger(); });
    connect(grdBC, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopMenu->popup(grdBC->viewport()->mapToGlobal(pos)); });
    layout->addWidget(grdBC, 1);

    stBar = LinesStatusBar(this, panels_);
    layout->addWidget(stBar);
}

QAction* TfrmBR::command(const QString& name, const QString& text, const QKeySequence& key, void (TfrmBR::*run)())
{
    QAction* action
        = WindowCommand(this, name, text, key, run ? std::function<void()>([this, run] { (this->*run)(); }) : nullptr);
    PopMenu->addAction(action);
    return action;
}

void TfrmBR::buildCommands()
{
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    const auto bind = [](QToolButton* button, QAction* action) {
        QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    };
    bind(btnModifLine,
        command(QStringLiteral("mnModifLine"), QStringLiteral("Modifier la ligne"), {}, &TfrmBR::changeLines));
    bind(btnDelLine,
        command(QStringLiteral("mnDelLine"), QStringLiteral("Supprimer une &ligne"),
            QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmBR::resetLine));
    PopMenu->addSeparator();
    QAction* close
        = command(QStringLiteral("Fermer1"), QStringLiteral("&Fermer"), QKeySequence(Qt::CTRL | Qt::Key_F4), nullptr);
    connect(close, &QAction::triggered, this, &TfrmBR::reject);
    connect(btnClose, &QToolButton::clicked, this, &TfrmBR::reject);
    connect(btnPrior, &QToolButton::clicked, this, [this] { RunAction([this] { prior(); }); });
    connect(btnNext, &QToolButton::clicked, this, [this] { RunAction([this] { next(); }); });
    connect(btnMenu, &QToolButton::clicked, this, [this] {
        global::MenuPoint = btnMenu->mapToGlobal(btnMenu->rect().bottomLeft());
        PopMenu->popup(global::MenuPoint);
    });
}

QAction* TfrmBR::menuEntry(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QString TfrmBR::statusText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

void TfrmBR::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TfrmBR::formShow()
{
    RestoreFormPosition(this);
    lMonth->setText(MonthName(MM));
    lNum->setText(QString::number(NoOper));
    DM->LoadLastOperation();
    qEnt.setSql(VoucherOrdersSql());
    openOrders();
    displayOrder();
}

// The operation's orders, standing on IdFact (the last when it is not among them).
void TfrmBR::openOrders()
{
    qEnt.setParam(QStringLiteral("MM"), MM);
    qEnt.setParam(QStringLiteral("NO_OPER"), NoOper);
    qEnt.open();
    StandOnOrder(qEnt, IdFact);
}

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
    qDet.setSql(VoucherLinesSql(sort_.tail()));
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
    linesGrid_->showRows();
}

void TfrmBR::updateControls()
{
    const bool lines = IdFact >= 0 && qDet.isOpen() && qDet.recordCount() > 0;
    totR_ = lines ? VoucherTotal(qDet) : Money();
    lTotal->setText(totR_.format().trimmed());
    panels_[3]->setText(QString::number(lines ? qDet.recordCount() : 0) + QStringLiteral(" Articles"));
    menuEntry(QStringLiteral("mnModifLine"))->setEnabled(lines);
    menuEntry(QStringLiteral("mnDelLine"))->setEnabled(lines);
    btnModifLine->setEnabled(lines);
    btnDelLine->setEnabled(lines);
}

void TfrmBR::prior()
{
    if (qEnt.recNo() > 0) {
        qEnt.prior();
        displayOrder();
    }
}

void TfrmBR::next()
{
    if (qEnt.recNo() + 1 < qEnt.recordCount()) {
        qEnt.next();
        displayOrder();
    }
}

void TfrmBR::changeLines()
{
    const int num = linesGrid_->currentLine();
    {
        TfrmGetDet_R grid(this);
        grid.IdFact = IdFact;
        grid.lNom->setText(lDet->text());
        grid.lNoEcrou->setText(lNoEcrou->text());
        grid.exec();
    }
    // The grid wrote what it wrote (lines and total together); the voucher shows it.
    openLines();
    updateControls();
    linesGrid_->standOnLine(num);
}

void TfrmBR::resetLine()
{
    const int row = linesGrid_->currentRow();
    if (row < 0)
        return;
    const auto field = [this, row](const char* name) {
        return static_cast<std::int32_t>(qDet.value(row, qDet.fieldIndex(QString::fromLatin1(name))).toInt());
    };
    const int num = field("NUM");
    {
        WaitCursor wait;
        if (!WriteReturned(DM->MAIN_DB, IdFact, {ReturnedQuantity {num, field("ID_ART"), Money()}})) {
            DM->MAIN_DB.rollback();
            ShowInfo(LineRefusalMessage(LineRefusal::NoOrder));
            return;
        }
        DM->CommitWork();
    }
    openLines();
    updateControls();
    linesGrid_->standOnLine(num);
}

void TfrmBR::sortLines(int column)
{
    if (IdFact >= 0)
        RunAction([this, column] { linesGrid_->sortBy(column, sort_, [this] { openLines(); }); });
}

void TfrmBR::done(int result)
{
    SaveFormPosition(this);
    linesGrid_->saveLayout();
    qEnt.close();
    qDet.close();
    linesGrid_->clear();
    QDialog::done(result);
}

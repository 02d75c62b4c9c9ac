/*
 * Runs the order window for detainee orders and for complementary orders, one class whose two
 * kinds differ only in their tables and in the Look chosen at construction. The constructor builds
 * the widgets, then the commands that bind menu entries, shortcuts and bar buttons, and
 * updateControls enables them from the mode ('B' browsing, 'I' inserting, 'E' editing) and from
 * what qEnt and qDet hold. displayOrder reads the current header from qEnt, opens its lines into
 * qDet and shows the amounts. Every write ends in a commit or a rollback on DM->MAIN_DB before the
 * lines or orders are read again.
 */
#include "canteen/UBC.h"

#include "canteen/CantineLogic.h"
#include "canteen/Captions.h"
#include "canteen/LinesGrid.h"
#include "canteen/OrderLine.h"
#include "canteen/OrderLines.h"
#include "canteen/UAddArt.h"
#include "canteen/UBR.h"
#include "canteen/UFindFact.h"
#include "canteen/UQte.h"
#include "canteen/URptBC.h"
#include "core/Action.h"
#include "core/ComboKeys.h"
#include "core/ToolButton.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/URecordBase.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "refdata/ListTableData.h"
#include "refdata/UListArticle.h"
#include "refdata/UListDet.h"
#include "refdata/UListTable.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace cantine;

// What the two order windows show differently.
struct TfrmBC::Look {
    // Object name given to the window.
    QString name;
    // Window title, also passed to the report as its caption.
    QString caption;
    // Tooltip of the New button.
    QString newHint;
    // Tooltip of the Delete button and text of its menu entry.
    QString deleteHint;
    // Tooltip of the Find button and text of its menu entry.
    QString findHint;
    // Title of the search dialog.
    QString findCaption;
    bool netTotal;         // "Total Net" is shown, and New resets every amount
    bool restitutionEntry; // "Bon de Restitution" in the menu
    bool printButton;      // "&Imprimer" in the lines' bar
    QColor accent;         // the far colour of the two lines framing the amounts
};

namespace {

// The quantity given back in red; the line awaiting its deletion on red.
class LinesDelegate : public QStyledItemDelegate {
public:
    // pending receives a grid row and says whether that row is the one awaiting deletion;
    // returnedColumn is the index of the column painted red.
    LinesDelegate(std::function<bool(int row)> pending, int returnedColumn, QObject* parent)
        : QStyledItemDelegate(parent), pending_(std::move(pending)), returnedColumn_(returnedColumn)
    {
    }

protected:
    // The pending row wins over the returned column, so every cell of that row, the returned
    // quantity included, shows white on red.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The selection state is cleared so the highlight colour does not hide the red background
        // of the current row.
        if (pending_(index.row())) {
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = QColor(Qt::red);
            option->palette.setColor(QPalette::Text, Qt::white);
        } else if (index.column() == returnedColumn_) {
            option->palette.setColor(QPalette::Text, Qt::red);
            // HighlightedText is set too, so the returned quantity stays red on the selected row.
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

private:
    // Called once for each painted cell, so it has to stay cheap.
    std::function<bool(int)> pending_;
    int returnedColumn_;
};

// The order of these columns fixes the indexes ReturnedColumn and DesignationColumn below; moving
// one column means changing those constants.
std::vector<ListColumn> lineColumns()
{
    return {ListColumn(QStringLiteral("NUM"), QStringLiteral("N°"), 40).centred(),
        ListColumn(QStringLiteral("ID_ART"), QStringLiteral("Code"), 60).centred(),
        ListColumn(QStringLiteral("DESIG"), QStringLiteral("Désignation"), 260),
        ListColumn(QStringLiteral("QTE"), QStringLiteral("Quantité"), 90).right(),
        ListColumn(QStringLiteral("QTE_R"), QStringLiteral("Qté Restit."), 90).right(),
        ListColumn(QStringLiteral("P_UNIT"), QStringLiteral("Px Unit."), 90).right(),
        ListColumn(QStringLiteral("TOTAL"), QStringLiteral("Total "), 110).right().bold()};
}
// Index of QTE_R in lineColumns.
constexpr int ReturnedColumn = 4;
// Index of DESIG in lineColumns, the column that takes the remaining width in adjustColumns.
constexpr int DesignationColumn = 2;

} // namespace

// A window built without a kind shows detainee orders.
TfrmBC::TfrmBC(QWidget* parent) : TfrmBC(OrderWindowKind::Detainee, parent)
{
}

// The kind is looked up twice because the base class needs the lines' sort order before tables_ is
// set.
TfrmBC::TfrmBC(OrderWindowKind kind, QWidget* parent)
    : TOrderBrowser(parent, lineColumns(),
        (kind == OrderWindowKind::Detainee ? DetaineeOrders() : ComplementaryOrders()).linesOrder),
      tables_(kind == OrderWindowKind::Detainee ? DetaineeOrders() : ComplementaryOrders()),
      look_(LookOf(kind))
{
    SetLocaleFormats();
    setObjectName(look_.name);
    setWindowTitle(look_.caption);
    // lines_ writes lines on behalf of the line dialogs and signals refreshed after each write.
    lines_ = std::make_unique<OrderLines>(qDet);
    // A line written from the line dialog shows here at once, with the order's new totals.
    connect(lines_.get(), &OrderLines::refreshed, this, [this] {
        Modified = true;
        rowsRead();
        showLines();
    });
    // Created before buildLayout, because buildLinesGrid takes this menu as the grid's context
    // menu, and before buildCommands, which fills it.
    PopMnFact = new QMenu(this);
    PopMnFact->setObjectName(QStringLiteral("PopMnFact"));
    // The layout comes first: buildCommands binds the buttons made there, and updateControls needs
    // the menu entries made in buildCommands.
    buildLayout();
    buildCommands();
    // Every column and caption shows at the first opening.
    resize(980, 640);
    updateControls();
}

TfrmBC::~TfrmBC() = default;

// Both looks are function statics, so the reference returned stays valid for the life of the
// program. Field order is name, caption, three hints, search title, then netTotal,
// restitutionEntry, printButton and the accent.
const TfrmBC::Look& TfrmBC::LookOf(OrderWindowKind kind)
{
    // Detainee orders show Total Net and the restitution entry, have no print button and a black
    // accent.
    static const Look detainee {QStringLiteral("frmBC"), QStringLiteral("Bon de Commande - Détenu"),
        QStringLiteral("Nouveau B.C"), QStringLiteral("Supprimer le B.C"), QStringLiteral("Chercher un B.C"),
        QStringLiteral("Chercher un B.C ..."), true, true, false, QColor(Qt::black)};
    // Complementary orders hide Total Net and the restitution entry, have a print button and a
    // pale yellow accent.
    static const Look complementary {QStringLiteral("frmBC_Comp"), QStringLiteral("B.C complémentaire - Détenu"),
        QStringLiteral("Nouveau B.C Complémentaire"), QStringLiteral("Supprimer le B.C Complémentaire"),
        QStringLiteral("Chercher un B.C Complémentaire"), QStringLiteral("Chercher un B.C complémentaire ..."), false,
        false, true, QColor(254, 248, 203)};
    return kind == OrderWindowKind::Detainee ? detainee : complementary;
}

// Builds top to bottom: order bar, header panel, amounts, line bar, lines grid, status bar, with
// ruled lines between the parts.
void TfrmBC::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    QHBoxLayout* bar = browseBar();
    btnNew = BarToolButton(this, QStringLiteral("btnNew"), QStringLiteral("Nouveau"), look_.newHint);
    btnEdit = BarToolButton(
        this, QStringLiteral("btnEdit"), QStringLiteral("Modifier"), QStringLiteral("Modifier les informations"));
    btnDelFact = BarToolButton(this, QStringLiteral("btnDelFact"), QStringLiteral("Supprimer"), look_.deleteHint);
    btnSave = BarToolButton(
        this, QStringLiteral("btnSave"), QStringLiteral("Valider"), QStringLiteral("Valider les informations"));
    btnCancel = BarToolButton(
        this, QStringLiteral("btnCancel"), QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"));
    btnFind = BarToolButton(this, QStringLiteral("btnFind"), QStringLiteral("Chercher"), look_.findHint);
    btnArticle = BarToolButton(this, QStringLiteral("btnArticle"), QStringLiteral("Articles"),
        QStringLiteral("Afficher l'écran des articles"));
    btnEditBR = BarToolButton(this, QStringLiteral("btnEditBR"), QStringLiteral("Restitution"),
        QStringLiteral("Mise à jour des Bons de restitution"));
    for (QToolButton* b : {btnNew, btnEdit, btnDelFact, btnSave, btnCancel, btnFind, btnArticle, btnEditBR})
        bar->addWidget(b);
    endBar(bar);
    layout->addLayout(bar);
    layout->addWidget(RedLine(this, Qt::white));

    // pnlFact holds the quarter and the detainee; updateControls enables it only while editing and
    // colours its background.
    pnlFact = new QWidget(this);
    pnlFact->setObjectName(QStringLiteral("pnlFact"));
    pnlFact->setAutoFillBackground(true);
    auto* header = new QGridLayout(pnlFact);
    header->setContentsMargins(6, 4, 6, 4);
    auto* operation = new QHBoxLayout;
    addOperationLabels(operation, 12);
    operation->addStretch(1);
    header->addLayout(operation, 0, 0, 1, 3);

    // Rows 1 and 2 of the header grid pair a caption in column 0 with its editors in column 1,
    // which takes the spare width.
    header->addWidget(EngravedLabel(pnlFact, QStringLiteral("Quartier : ")), 1, 0);
    auto* quarter = new QHBoxLayout;
    cmbQuart = new QComboBox(pnlFact);
    cmbQuart->setObjectName(QStringLiteral("cmbQuart"));
    cmbQuart->setMinimumWidth(220);
    btnQuart = BarToolButton(pnlFact, QStringLiteral("btnQuart"), QStringLiteral("Quartiers..."),
        QStringLiteral("Mise à jour des quartiers"));
    quarter->addWidget(cmbQuart);
    quarter->addWidget(btnQuart);
    quarter->addStretch(1);
    header->addLayout(quarter, 1, 1);

    header->addWidget(EngravedLabel(pnlFact, QStringLiteral("Détenu : ")), 2, 0);
    ShpDet = new QFrame(pnlFact);
    ShpDet->setObjectName(QStringLiteral("ShpDet"));
    ShpDet->setFrameShape(QFrame::Box);
    ShpDet->setAutoFillBackground(true);
    auto* detainee = new QHBoxLayout(ShpDet);
    detainee->setContentsMargins(4, 2, 4, 2);
    edCdDet = new QLineEdit(ShpDet);
    edCdDet->setObjectName(QStringLiteral("edCdDet"));
    // Read-only: the detainee is chosen only through pickDetainee, which fills this field.
    edCdDet->setReadOnly(true);
    edCdDet->setMaximumWidth(80);
    btnFindDet = BarToolButton(
        ShpDet, QStringLiteral("btnFindDet"), QStringLiteral("Détenu..."), QStringLiteral("Sélectionner un détenu"));
    lNoEcrou = ValueLabel(ShpDet, QStringLiteral("lNoEcrou"), 90);
    lNomDet = ArabicNameLabel(ShpDet, QStringLiteral("lNomDet"), 260);
    for (QWidget* w : std::initializer_list<QWidget*> {edCdDet, btnFindDet, lNoEcrou, lNomDet})
        detainee->addWidget(w);
    detainee->addStretch(1);
    header->addWidget(ShpDet, 2, 1);
    header->setColumnStretch(1, 1);
    layout->addWidget(pnlFact);
    layout->addWidget(RedLine(this, Qt::white));

    layout->addWidget(RedLine(this, look_.accent));
    auto* amounts = new QGridLayout;
    // Each call appends one column to the amounts grid, its caption in row 0 and its value in row
    // 1.
    const auto addAmount = [&](QLabel*& label, const QString& name, const QString& caption) {
        const int column = amounts->columnCount();
        label = AmountLabel(this, name);
        amounts->addWidget(EngravedLabel(this, caption), 0, column);
        amounts->addWidget(label, 1, column);
    };
    addAmount(lSoldeInit, QStringLiteral("lSoldeInit"), QStringLiteral("Solde Initial"));
    addAmount(lTotal, QStringLiteral("lTotal"), QStringLiteral("Total du Bon"));
    addAmount(lTot_R, QStringLiteral("lTot_R"), QStringLiteral("Total Restit."));
    // lTot_N is only created for the detainee window; showTotals tests it before writing to it.
    if (look_.netTotal) {
        addAmount(lTot_N, QStringLiteral("lTot_N"), QStringLiteral("Total Net"));
        // Puts a white line in row 2 under the Total Net column just added.
        amounts->addWidget(RedLine(this, Qt::white), 2, amounts->columnCount() - 1);
    }
    addAmount(lSolde, QStringLiteral("lSolde"), QStringLiteral("Reste"));
    layout->addLayout(amounts);
    layout->addWidget(RedLine(this, look_.accent));

    auto* lineBar = new QHBoxLayout;
    btnAddLine = BarToolButton(
        this, QStringLiteral("btnAddLine"), QStringLiteral("Insérer"), QStringLiteral("insérer une nouvelle ligne "));
    btnModifLine = BarToolButton(this, QStringLiteral("btnModifLine"), QStringLiteral("Modifier la ligne"),
        QStringLiteral("Modifier la ligne du Bon"));
    btnDelLine = BarToolButton(this, QStringLiteral("btnDelLine"), QStringLiteral("Supprimer la ligne"),
        QStringLiteral("Supprimer une ligne"));
    btnDecal_Up = BarToolButton(this, QStringLiteral("btnDecal_Up"), QStringLiteral("Monter"),
        QStringLiteral("Décaler l'a ligne vers le haut"));
    btnDecal_Down = BarToolButton(this, QStringLiteral("btnDecal_Down"), QStringLiteral("Descendre"),
        QStringLiteral("Décaler l'a ligne vers le bas"));
    for (QToolButton* b : {btnAddLine, btnModifLine, btnDelLine, btnDecal_Up, btnDecal_Down})
        lineBar->addWidget(b);
    // btnPrint is only created for the complementary window; buildCommands binds it only when it
    // exists.
    if (look_.printButton) {
        btnPrint = BarToolButton(this, QStringLiteral("btnPrint"), QStringLiteral("&Imprimer"),
            QStringLiteral("Imprimer la facture ou le bon de livraison"));
        lineBar->addWidget(btnPrint);
    }
    lineBar->addStretch(1);
    layout->addLayout(lineBar);
    layout->addWidget(RedLine(this, Qt::white));

    buildLinesGrid(PopMnFact);
    // The predicate compares line numbers, not row indexes: pendingDelete_ holds the NUM of the
    // line and lineAt gives the NUM shown at a row, so the red row follows the line whatever the
    // sort.
    grdBC->setItemDelegate(new LinesDelegate(
        [this](int row) { return pendingDelete_ && linesGrid_->lineAt(row) == *pendingDelete_; },
        ReturnedColumn, grdBC));
    layout->addWidget(grdBC, 1);

    buildStatusBar();
    layout->addWidget(stBar);
    layout->addWidget(RedLine(this, Qt::white));
}

// Wraps a member function for the base class; a null run gives an action with no handler from
// here, for the commands that connect their own.
QAction* TfrmBC::command(const QString& name, const QString& text, const QKeySequence& key, void (TfrmBC::*run)())
{
    return TOrderBrowser::command(
        name, text, key, run ? std::function<void()>([this, run] { (this->*run)(); }) : nullptr);
}

void TfrmBC::buildCommands()
{
    // Every command made through entry also goes into the grid's context menu; those made with
    // command alone only carry their shortcut.
    const auto entry
        = [this](const QString& name, const QString& text, const QKeySequence& key, void (TfrmBC::*run)()) {
              QAction* action = command(name, text, key, run);
              PopMnFact->addAction(action);
              return action;
          };
    QAction* mnNew = entry(QStringLiteral("mnNew"), QStringLiteral("Nou&veau B.C"), {}, &TfrmBC::newOrder);
    // New has two shortcuts, F7 and Ctrl+N, which entry cannot set.
    mnNew->setShortcuts({QKeySequence(Qt::Key_F7), QKeySequence(Qt::CTRL | Qt::Key_N)});
    bindButton(btnNew, mnNew);
    bindButton(btnEdit, entry(QStringLiteral("mnEdit"), QStringLiteral("Modifier le B.C"), {}, &TfrmBC::editHeader));
    bindButton(btnDelFact, entry(QStringLiteral("mnDelFact"), look_.deleteHint, {}, &TfrmBC::deleteOrder));
    QAction* mnSave = entry(QStringLiteral("mnSave"), QStringLiteral("Enregistrer"), {}, nullptr);
    mnSave->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::CTRL | Qt::Key_S)});
    // Save has no handler of its own, so its triggers are tested against its enabled state here
    // before save runs.
    connect(mnSave, &QAction::triggered, this, [this, mnSave] {
        if (mnSave->isEnabled())
            save();
    });
    bindButton(btnSave, mnSave);
    bindButton(
        btnCancel, entry(QStringLiteral("mnCancel"), QStringLiteral("Annuler"), Qt::Key_F9, &TfrmBC::cancelEdit));
    bindButton(btnFind, entry(QStringLiteral("mnFind"), look_.findHint, {}, &TfrmBC::findOrder));
    PopMnFact->addSeparator();
    bindButton(btnAddLine,
        entry(QStringLiteral("mnAddLine"), QStringLiteral("Ajouter un article"), Qt::Key_Insert, &TfrmBC::addLines));
    QAction* modify = entry(QStringLiteral("mnModifLine"), QStringLiteral("Modifier la ligne"), {}, &TfrmBC::changeLine);
    bindButton(btnModifLine, modify);
    // A double click on a line runs the same command as the Modify Line button.
    connect(grdBC, &QTableView::doubleClicked, modify, &QAction::trigger);
    bindButton(btnDelLine,
        entry(QStringLiteral("mnDelLine"), QStringLiteral("Supprimer une &ligne"),
            QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmBC::deleteLine));
    QAction* up = entry(QStringLiteral("mnDecal_Up"), QStringLiteral("Décaler la ligne vers le haut"),
        QKeySequence(Qt::CTRL | Qt::Key_Up), nullptr);
    // Moving runs inside RunAction, which handles the database error that moveLine rethrows.
    connect(up, &QAction::triggered, this, [this, up] {
        if (up->isEnabled())
            RunAction([this] { moveLine(true); });
    });
    bindButton(btnDecal_Up, up);
    QAction* down = entry(QStringLiteral("mnDecal_Down"), QStringLiteral("Décaler la ligne vers le bas"),
        QKeySequence(Qt::CTRL | Qt::Key_Down), nullptr);
    connect(down, &QAction::triggered, this, [this, down] {
        if (down->isEnabled())
            RunAction([this] { moveLine(false); });
    });
    bindButton(btnDecal_Down, down);
    PopMnFact->addSeparator();
    QAction* mnQuart = entry(QStringLiteral("mnQuart"), QStringLiteral("Quartiers"), {}, &TfrmBC::editQuarters);
    // The quarters button is wired through clicked, so it triggers the menu entry rather than
    // being bound to it.
    connect(btnQuart, &QToolButton::clicked, mnQuart, &QAction::trigger);
    entry(QStringLiteral("mnArticles"), QStringLiteral("&Articles"), QKeySequence(Qt::CTRL | Qt::Key_A),
        &TfrmBC::showArticles);
    // The Articles button opens the list on the current line's article (showArticle), while the
    // menu entry and Ctrl+A open it with nothing chosen (showArticles).
    connect(btnArticle, &QToolButton::clicked, this, [this] { RunAction([this] { showArticle(); }); });
    // Complementary orders have no restitution voucher: there the entry is hidden and the button
    // does nothing, so it stays disabled.
    QAction* mnBR = entry(QStringLiteral("mnBR"), QStringLiteral("Bon de Restitution"), {},
        look_.restitutionEntry ? &TfrmBC::editRestitution : nullptr);
    mnBR->setVisible(look_.restitutionEntry);
    if (look_.restitutionEntry)
        bindButton(btnEditBR, mnBR);
    else
        btnEditBR->setEnabled(false);
    // The print entry exists in both windows, since updateControls looks it up by name; only the
    // complementary window has a button for it.
    QAction* mnPrint = entry(QStringLiteral("mnPrint"), QStringLiteral("&Imprimer"), {}, &TfrmBC::print);
    if (btnPrint)
        bindButton(btnPrint, mnPrint);
    connectBrowsing(PopMnFact);

    // F3 picks a detainee; the button is wired through clicked, so the action's enabled state is
    // copied to it by hand on the next line.
    QAction* findDet = command(QStringLiteral("actFindDet"), {}, Qt::Key_F3, &TfrmBC::pickDetainee);
    connect(btnFindDet, &QToolButton::clicked, findDet, &QAction::trigger);
    connect(findDet, &QAction::enabledChanged, btnFindDet, &QToolButton::setEnabled);
    connect(
        command(QStringLiteral("actCalculator"), {}, Qt::Key_F5, nullptr), &QAction::triggered, this, RunCalculator);
    connect(
        command(QStringLiteral("actCalendar"), {}, Qt::Key_F6, nullptr), &QAction::triggered, this, ShowDeskCalendar);
}

// The queries get their SQL before anything is opened; the quarters are filled before
// displayOrder, which selects the order's quarter in that combo.
void TfrmBC::formShow()
{
    showOperation();
    qEnt.setSql(OrdersSql(tables_));
    qDet.setSql(LinesSql(tables_, sort_.tail()));
    fillQuarters();
    openOrders();
    displayOrder();
}

// The selected quarter is captured before the combo is refilled and chosen again afterwards, so
// editing the quarter list keeps the choice shown.
void TfrmBC::fillQuarters()
{
    const int key = quarterKey();
    FillKeyedCombo(*cmbQuart, QuartersSql(tables_), QStringLiteral("ID_QUART"), QStringLiteral("LIBELLE"));
    SelectKey(*cmbQuart, key);
}

int TfrmBC::quarterKey() const
{
    return SelectedKey(*cmbQuart);
}

// The SQL is set again because the sort may have changed since the last opening; the lines are
// those of the order IdFact.
void TfrmBC::openLines()
{
    qDet.setSql(LinesSql(tables_, sort_.tail()));
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
    rowsRead();
}

// Records the line count, shows the rows and fits the designation column; the totals and controls
// are left to showLines.
void TfrmBC::rowsRead()
{
    lineCount_ = qDet.recordCount();
    linesGrid_->showRows();
    adjustColumns();
}

// Callers read the rows first, through openLines or rowsRead, so the totals and count describe the
// lines now in qDet.
void TfrmBC::showLines()
{
    showTotals();
    showLineCount(lineCount_);
    updateControls();
}

// Shows the current order of qEnt. With no order at all, both ids become -1, the balance zero and
// the detainee fields empty; qDet stays closed, so the totals come to zero.
void TfrmBC::displayOrder()
{
    WaitCursor wait;
    lineCount_ = 0;
    qDet.close();
    linesGrid_->clear();
    if (qEnt.recordCount() == 0) {
        IdFact = -1;
        IdDet = -1;
        balance_ = Money();
        SelectKey(*cmbQuart, -1);
        edCdDet->clear();
        lNomDet->clear();
        lNoEcrou->clear();
    } else {
        IdFact = static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_FACT")).asInteger());
        IdDet = static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_DET")).asInteger());
        // The quarter comes from the header, and its spending limit is read below from whichever
        // quarter ends up selected.
        SelectKey(*cmbQuart, static_cast<int>(qEnt.field(QStringLiteral("ID_QUART")).asInteger()));
        edCdDet->setText(QString::number(IdDet));
        const DetaineeText detainee = ReadDetainee(DM->MAIN_DB, IdDet);
        lNomDet->setText(detainee.nomAr);
        lNoEcrou->setText(detainee.noEcrou);
        // The balance is read live: the header's own copy is not used.
        balance_ = DetaineeBalance(DM->MAIN_DB, IdDet, MM, NoOper);
        openLines();
    }
    // The ceiling of the quarter shown is kept globally for the line dialogs, including when no
    // order is shown and the quarter is cleared.
    global::CurrentSpendingLimit = DM->QuarterSpendingLimit(quarterKey());
    showTotals();
    showLineCount(lineCount_);
    // Every display ends in browsing mode, which also refreshes the controls.
    setMode(QLatin1Char('B'));
}

// The totals of the lines shown, and the amount labels.
void TfrmBC::showTotals()
{
    // After the sum the cursor is put back on the first line when there is one.
    totals_ = SumLines(qDet);
    if (qDet.isOpen() && qDet.recordCount() > 0)
        qDet.first();
    const auto show = [](QLabel* label, Money value) { label->setText(value.format().trimmed()); };
    show(lSoldeInit, balance_);
    show(lTotal, totals_.total);
    show(lTot_R, totals_.returned);
    if (lTot_N)
        show(lTot_N, totals_.total - totals_.returned);
    // Reste is the balance plus what was given back minus the order's total: a balance of 500.00,
    // a total of 120.00 and 20.00 returned show Total Net 100.00 and Reste 400.00.
    show(lSolde, balance_ + totals_.returned - totals_.total);
}

// 'B' browses, 'I' inserts a new header, 'E' edits the header shown.
void TfrmBC::setMode(QChar mode)
{
    mode_ = mode;
    updateControls();
}

void TfrmBC::updateControls()
{
    // Any mode but 'B' counts as editing the header.
    const bool editing = mode_ != QLatin1Char('B');
    const bool order = qEnt.isOpen() && qEnt.recordCount() > 0;
    const bool lines = qDet.isOpen() && qDet.recordCount() > 0;
    const auto enable = [this](const char* name, bool on) { menuEntry(QString::fromLatin1(name))->setEnabled(on); };
    enable("mnNew", !editing);
    enable("mnEdit", !editing && order);
    enable("mnDelFact", !editing && order);
    enable("mnSave", editing);
    enable("mnCancel", editing);
    enable("mnFind", !editing);
    // Line commands need an existing order and browsing mode, so lines cannot be changed while a
    // header is unsaved.
    const bool browsingOrder = !editing && order;
    enable("mnAddLine", browsingOrder);
    enable("mnModifLine", browsingOrder && lines);
    enable("mnDelLine", browsingOrder && lines);
    enable("mnBR", look_.restitutionEntry && browsingOrder && lines);
    // Moving needs at least two lines.
    enable("mnDecal_Up", browsingOrder && lines && lineCount_ > 1);
    enable("mnDecal_Down", browsingOrder && lines && lineCount_ > 1);
    enable("mnPrint", browsingOrder);
    enable("actFindDet", editing);
    // The header editors and the detainee button are live only while editing, and their background
    // shows which state holds.
    pnlFact->setEnabled(editing);
    btnQuart->setEnabled(editing);
    ColorEditors(pnlFact, editing);
    ColorEditors(ShpDet, editing);
    for (QWidget* w : {pnlFact, static_cast<QWidget*>(ShpDet)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, editing ? global::EditColor : global::ReadOnlyColor);
        w->setPalette(palette);
    }
}

// Starts an unsaved order: IdFact is -1 until save takes a new id from the generator.
void TfrmBC::newOrder()
{
    qDet.close();
    linesGrid_->clear();
    lineCount_ = 0;
    showLineCount(lineCount_);
    setMode(QLatin1Char('I'));
    IdFact = -1;
    edCdDet->clear();
    lNomDet->clear();
    lNoEcrou->clear();
    totals_ = {};
    // The quarter shown before stays, with its ceiling. The complementary window keeps the other
    // amounts of the order shown before until the next display.
    lTotal->setText(QStringLiteral("0.00"));
    if (look_.netTotal)
        for (QLabel* label : {lSoldeInit, lTot_R, lTot_N, lSolde})
            label->setText(QStringLiteral("0.00"));
    // The detainee picker opens at once; if it is cancelled the window stays in insert mode with
    // no detainee chosen.
    pickDetainee();
}

void TfrmBC::editHeader()
{
    setMode(QLatin1Char('E'));
    cmbQuart->setFocus();
}

// Dropping the edit just shows the current order of qEnt again, in browsing mode.
void TfrmBC::cancelEdit()
{
    displayOrder();
}

// A number typed in the detainee field preselects that detainee in the list; anything else passes
// -1.
void TfrmBC::pickDetainee()
{
    TfrmListDet picker(this);
    picker.MM = static_cast<std::uint8_t>(MM);
    picker.NoOper = static_cast<std::uint8_t>(NoOper);
    const QString typed = edCdDet->text().trimmed();
    picker.IdDet = IsNumber(typed) ? typed.toInt() : -1;
    picker.PickMode = true;
    // On cancel the detainee, the labels and the balance stay as they were.
    if (picker.exec() != QDialog::Accepted)
        return;
    IdDet = picker.IdDet;
    edCdDet->setText(QString::number(IdDet));
    lNomDet->setText(picker.NomAr);
    lNoEcrou->setText(picker.NoEcrou);
    // The balance comes from the picker's row, not from a separate read.
    balance_ = picker.MtSolde;
}

// Returns true only when the header was written and committed. On any refusal or failure the
// window stays in its mode with the entries kept.
bool TfrmBC::save()
{
    edCdDet->setText(edCdDet->text().trimmed());
    HeaderInput in;
    in.balance = balance_;
    in.total = totals_.total;
    in.mm = MM;
    in.noOper = NoOper;
    in.quarter = quarterKey();
    // The ceiling of the quarter the order is saved in, which may not be the one it was shown in.
    if (!RunAction([&in] { in.ceiling = DM->QuarterSpendingLimit(in.quarter); }))
        return false;
    in.detainee = edCdDet->text();
    // Shows the refusal's message and puts the focus on the field at fault: the detainee field for
    // a missing detainee or a second order, the quarter otherwise.
    const auto refuse = [this](HeaderCheck check) {
        ShowInfo(HeaderCheckMessage(check, balance_));
        (check == HeaderCheck::Detainee || check == HeaderCheck::Duplicate ? static_cast<QWidget*>(edCdDet) : cmbQuart)
            ->setFocus();
    };
    HeaderCheck check = CheckHeader(tables_, in, false);
    // A balance too low for the order is only a warning: after Yes the header is checked again
    // with the low balance accepted, which may still refuse it for another reason.
    if (check == HeaderCheck::LowBalance) {
        if (ShowMessageBox(HeaderCheckMessage(check, balance_), MsgKind::Confirmation, mbYes | mbNo) != mrYes) {
            cmbQuart->setFocus();
            return false;
        }
        check = CheckHeader(tables_, in, true);
    }
    if (check != HeaderCheck::Passed) {
        refuse(check);
        return false;
    }

    bool saved = false;
    bool gone = false;
    {
        WaitCursor wait;
        PumpMessages();
        SetLocaleFormats();
        RunAction([&] {
            const bool inserting = mode_ == QLatin1Char('I');
            HeaderRecord header;
            // Only a new order takes a number from GEN_ID_BC; an edit keeps IdFact.
            header.idFact = inserting ? DM->NextGeneratorValue(QStringLiteral("GEN_ID_BC")) : IdFact;
            header.idDet = IdDet;
            header.mm = MM;
            header.noOper = NoOper;
            header.quarter = in.quarter;
            header.balance = balance_;
            header.ceiling = in.ceiling;
            // The test of a second order and the write are one unit under the detainee's lock.
            HeaderCheck written = HeaderCheck::Passed;
            try {
                written = WriteHeader(DM->MAIN_DB, tables_, mode_, header);
            } catch (const db::Error& e) {
                // A header row deleted elsewhere is noted before the error goes on to RunAction,
                // which deals with it.
                gone = e.kind() == db::ErrorKind::RowGone;
                throw;
            }
            // A refusal found at write time undoes the transaction and is shown like the checks
            // above.
            if (written != HeaderCheck::Passed) {
                DM->MAIN_DB.rollback();
                refuse(written);
                return;
            }
            // A commit that fails leaves saved false, so the header stays on screen.
            if (!DM->CommitWork())
                return;
            // IdFact takes the new number before saveTotal, which writes the totals of that order.
            IdFact = header.idFact;
            saved = true;
        });
    }
    // An order that another workstation deleted meanwhile is no longer shown: the orders as they
    // are now.
    if (gone) {
        RunAction([this] {
            openOrders();
            displayOrder();
        });
        return false;
    }
    // A header that was not written stays on screen in its mode, to be saved again or cancelled.
    if (!saved)
        return false;
    // The header's totals are written again from its lines, then the orders are reread and shown
    // in browsing mode.
    RunAction([this] {
        WaitCursor wait;
        saveTotal();
        Pause(500);
        openOrders();
        displayOrder();
    });
    Modified = true;
    return true;
}

void TfrmBC::deleteOrder()
{
    // Two confirmations in turn; a No to either leaves the order untouched.
    if (ShowMessageBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce B.C ?"), MsgKind::Warning, mbYes | mbNo)
            != mrYes
        || ShowMessageBox(
               QStringLiteral("Confirmer la suppression définitive de ce B.C ?"), MsgKind::Confirmation, mbYes | mbNo)
            != mrYes)
        return;
    // The row is kept so that, after rereading, the same position is shown, or the new last order
    // when the last one was deleted: row 4 with four orders left moves to min(4, 3) = 3.
    const int row = qEnt.recNo();
    {
        WaitCursor wait;
        DeleteOrder(DM->MAIN_DB, tables_, static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_FACT")).asInteger()));
        // If the commit fails, nothing is reread and the order stays shown.
        if (!DM->CommitWork())
            return;
    }
    Modified = true;
    qEnt.open();
    if (qEnt.recordCount() > 0)
        qEnt.moveTo(std::min(row, qEnt.recordCount() - 1));
    displayOrder();
}

void TfrmBC::findOrder()
{
    TfrmFindFact dialog(this);
    dialog.setWindowTitle(look_.findCaption);
    // The search starts on the current month and number; a value outside the combo's entries
    // leaves it with no choice.
    dialog.cmbMonth->setCurrentIndex(MM >= 1 && MM <= dialog.cmbMonth->count() ? MM - 1 : -1);
    dialog.cmbNum->setCurrentIndex(NoOper >= 1 && NoOper <= dialog.cmbNum->count() ? NoOper - 1 : -1);
    dialog.edNoEcrou->clear();
    const bool ok = dialog.exec() == QDialog::Accepted;
    const int month = dialog.cmbMonth->currentIndex() + 1;
    const int number = dialog.cmbNum->currentIndex() + 1;
    const QString noEcrou = dialog.edNoEcrou->text().trimmed();
    // A cancelled dialog, or a prisoner number that is not numeric, ends the search without a
    // message.
    if (!ok || !IsNumber(noEcrou))
        return;
    // The same message is given for an unknown prisoner number and for a prisoner with no order in
    // that month and number.
    const QString notFound = QStringLiteral("N° d'écrou introuvable !");
    const std::optional<std::int32_t> detainee = DetaineeOfPrisonerNumber(DM->MAIN_DB, noEcrou);
    if (!detainee) {
        ShowInfo(notFound);
        return;
    }
    const int row = FindOrderRow(qEnt, month, number, *detainee);
    if (row < 0) {
        ShowInfo(notFound);
        return;
    }
    qEnt.moveTo(row);
    displayOrder();
}

// The quarter list is edited in the generic one-label table window; the combo is refilled
// afterwards in every case, keeping the quarter chosen.
void TfrmBC::editQuarters()
{
    if (const refdata::OneLabelTable* table = refdata::FindOneLabelTable(
            QStringLiteral("T_QUART"), QStringLiteral("ID_QUART"), QStringLiteral("LIBELLE"))) {
        TfrmListTable list(*table, QStringLiteral("Quartiers"), QStringLiteral("mnQuart"), this);
        list.PickMode = false;
        list.exec();
    }
    fillQuarters();
}

// The list opens on the article of the current line when there is one.
void TfrmBC::showArticle()
{
    TfrmListArticle list(this);
    list.PickMode = false;
    const int row = currentLineRow();
    if (row >= 0)
        list.IdArt = qDet.value(row, qDet.fieldIndex(QStringLiteral("ID_ART"))).toInt();
    list.exec();
}

void TfrmBC::showArticles()
{
    TfrmListArticle list(this);
    list.exec();
}

// The report shows the order IdFact with the balance and quarter as they appear on screen.
void TfrmBC::print()
{
    TfrmRptBC report(tables_, look_.caption);
    report.IdFact = IdFact;
    report.MM = MM;
    report.NoOper = NoOper;
    report.Balance = balance_;
    report.Quarter = cmbQuart->currentText();
    report.RptBC.preview();
}

// Lines written from the picker go through lines_, whose refreshed signal shows them here; nothing
// is reread after the dialog.
void TfrmBC::addLines()
{
    TfrmAddArt picker(this);
    picker.Kind = tables_.kind;
    picker.IdFact = IdFact;
    picker.TableDet = tables_.lines;
    picker.Lines = lines_.get();
    picker.OrderTotal = totals_.total;
    picker.Balance = balance_;
    picker.exec();
}

// Edits the quantity of the current line, then rereads the lines and puts the cursor back on the
// same NUM.
void TfrmBC::changeLine()
{
    const int row = currentLineRow();
    if (row < 0)
        return;
    // Reads a field of the chosen row in qDet by its column name.
    const auto field = [this, row](const char* name) {
        return db::Field(qDet.value(row, qDet.fieldIndex(QString::fromLatin1(name))));
    };
    const int num = static_cast<int>(field("NUM").asInteger());
    {
        TfrmQte dialog(this);
        dialog.Mode = QLatin1Char('E');
        dialog.Kind = tables_.kind;
        dialog.TableDet = tables_.lines;
        dialog.Lines = lines_.get();
        // OldQte keeps the quantity before the edit alongside the one being changed.
        dialog.OldQte = dialog.Qte = field("QTE").asMoney();
        dialog.QteR = field("QTE_R").asMoney();
        dialog.PUnit = field("P_UNIT").asMoney();
        dialog.IdFact = static_cast<std::int32_t>(field("ID_FACT").asInteger());
        dialog.IdArt = static_cast<std::int32_t>(field("ID_ART").asInteger());
        dialog.Num = num;
        dialog.OrderTotal = totals_.total;
        dialog.Balance = balance_;
        dialog.lDesig->setText(field("ID_ART").asString() + QStringLiteral(" - ") + field("DESIG").asString());
        dialog.exec();
    }
    openLines();
    standOnLine(num);
}

void TfrmBC::deleteLine()
{
    // num is the NUM of the current line; -1 means no line is current.
    const int num = linesGrid_->currentLine();
    if (num < 0)
        return;
    // The line shows white on red while the question is open, and is drawn normally again before
    // anything is written.
    pendingDelete_ = num;
    grdBC->viewport()->update();
    const bool confirmed = ShowMessageBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"),
                               MsgKind::Confirmation, mbYes | mbNo)
        == mrYes;
    pendingDelete_.reset();
    grdBC->viewport()->update();
    if (!confirmed)
        return;
    bool deleted = false;
    {
        WaitCursor wait;
        // The line and the order's totals go together.
        if (!cantine::DeleteLine(DM->MAIN_DB, tables_, IdFact, num)) {
            DM->MAIN_DB.rollback();
            ShowInfo(LineRefusalMessage(LineRefusal::NoOrder));
            return;
        }
        deleted = DM->CommitWork();
    }
    if (!deleted)
        return;
    Modified = true;
    openLines();
    showLines();
}

// Swaps the current line with its neighbour, within the lineCount_ lines, and commits.
void TfrmBC::moveLine(bool up)
{
    const int num = linesGrid_->currentLine();
    if (num < 0)
        return;
    WaitCursor wait;
    bool moved = false;
    try {
        moved = MoveLine(DM->MAIN_DB, tables_, IdFact, num, lineCount_, up ? MoveDirection::Up : MoveDirection::Down)
            && DM->CommitWork();
    } catch (const db::Error&) {
        // Nothing of the move stays; the lines are shown as they are before the error is.
        DM->MAIN_DB.rollback();
        openLines();
        standOnLine(num);
        throw;
    }
    openLines();
    standOnLine(moved ? (up ? num - 1 : num + 1) : num);
}

// The voucher writes what was given back with the order's TOT_R; here the lines and totals are
// only shown again.
void TfrmBC::editRestitution()
{
    {
        TfrmBR voucher(this);
        voucher.MM = MM;
        voucher.NoOper = NoOper;
        voucher.IdFact = IdFact;
        voucher.exec();
    }
    // The current line is noted before rereading, so the cursor returns to it.
    const int num = linesGrid_->currentLine();
    openLines();
    showLines();
    standOnLine(num);
}

// The header's totals from the order's lines, summed afresh under the order's lock.
void TfrmBC::saveTotal()
{
    RunAction([this] {
        WaitCursor wait;
        // If the order cannot be locked, the transaction is undone and no totals are written; the
        // lines are reread all the same.
        if (!LockOrder(DM->MAIN_DB, tables_.kind, IdFact)) {
            DM->MAIN_DB.rollback();
            return;
        }
        WriteOrderTotals(DM->MAIN_DB, tables_.kind, IdFact);
        DM->CommitWork();
    });
    Modified = true;
    openLines();
    showLines();
}

// The designation column takes what the other columns leave, less 48 pixels, and never less than
// 100: at the first width of 980 with the other columns at 480 it gets 452.
void TfrmBC::adjustColumns()
{
    int others = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (static_cast<int>(i) != DesignationColumn)
            others += grdBC->columnWidth(static_cast<int>(i));
    grdBC->setColumnWidth(DesignationColumn, std::max(100, width() - others - 48));
}

void TfrmBC::resizeEvent(QResizeEvent* event)
{
    // The columns are fitted again at each resize, after the base class has handled the event.
    QDialog::resizeEvent(event);
    adjustColumns();
}

void TfrmBC::keyPressEvent(QKeyEvent* event)
{
    // Escape alone cancels a header being edited; while browsing it closes the window through
    // reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (menuEntry(QStringLiteral("mnCancel"))->isEnabled())
            RunAction([this] { cancelEdit(); });
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Browsing closes at once. While editing the user is asked: Yes saves and the window stays open,
// No closes without saving, and any other answer changes nothing.
void TfrmBC::reject()
{
    if (mode_ == QLatin1Char('B')) {
        done(QDialog::Rejected);
        return;
    }
    switch (AskToSaveChanges()) {
    case mrYes:
        save();
        return;
    case mrNo:
        done(QDialog::Rejected);
        return;
    default:
        return;
    }
}

// Every close ends here: the orders are closed and the last order shown is stored under
// PARAM/ID_BC, -1 when none was.
void TfrmBC::done(int result)
{
    closeOrders();
    platform::IniFile settings(WorkspaceSettingsPath());
    settings.WriteInteger(QStringLiteral("PARAM"), QStringLiteral("ID_BC"), IdFact);
    QDialog::done(result);
}

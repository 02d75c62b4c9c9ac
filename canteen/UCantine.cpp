/*
 * Main canteen window: a tree of months and their operations on the left, and four tabbed order
 * lists on the right, filled by OrderLists for the selected node and quarter. Choosing a node runs
 * applySelection, which re-reads which operations are opened, recolours the tree, enables every
 * command through its Enabling rule, then refreshes or clears the lists. Commands are
 * table-driven: Commands() lists each action with its menu, rule and member, buildMenus creates a
 * named QAction for each, and runCommand runs the member under RunAction only when the action is
 * enabled. Each Grid ties a query, its columns, a QueryModel, a GridModel and a view. The month,
 * operation, quarter and tree index are written to the workspace settings on close and restored by
 * formShow.
 */
#include "canteen/UCantine.h"

#include "canteen/Captions.h"
#include "canteen/OperationActions.h"
#include "canteen/OrderLogic.h"
#include "canteen/UAddArt.h"
#include "canteen/UBC.h"
#include "canteen/UBC_Comp.h"
#include "canteen/UBR.h"
#include "canteen/UExp_GrefCompta.h"
#include "canteen/UImp_Solde.h"
#include "canteen/URptArtByQuart.h"
#include "canteen/URptEtat_Solde.h"
#include "canteen/URptList_Cmd_Det.h"
#include "canteen/USitDetenu.h"
#include "core/Action.h"
#include "core/ComboKeys.h"
#include "core/ListViewModel.h"
#include "core/ToolButton.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/global.h"
#include "db/QueryModel.h"
#include "purchasing/UBC_Comp_G.h"
#include "purchasing/UBC_G.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>

namespace cantine {

// A grid's columns over a query model, with the text colours of some columns and the columns
// computed per row (the month's name, the family's label).
class GridModel : public ListViewModel
{
public:
    using Compute = std::function<QString(int queryRow)>;

    // Colours and computed texts are sized to the columns, so a view column indexes them directly;
    // an invalid colour or an empty function means no override for that column.
    GridModel(db::QueryModel& source, const std::vector<ListColumn>& columns, QObject* parent)
        : ListViewModel(source, columns, parent), colours_(columns.size()), computed_(columns.size())
    {
    }

    // The column must be below the column count given to the constructor; nothing checks it.
    void setTextColour(std::size_t column, const QColor& colour) { colours_[column] = colour; }
    void setComputed(std::size_t column, Compute compute) { computed_[column] = std::move(compute); }

    // Overrides apply only to rows backed by a query row. Foreground is answered by the column's
    // colour and display by its function, which gets the query row; every other role or column
    // falls through to ListViewModel. Example: a detainee grid with colour Red on column 3 shows
    // its expenses in red.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = queryRow(index);
        if (row >= 0) {
            const auto column = static_cast<std::size_t>(index.column());
            if (role == Qt::ForegroundRole && colours_[column].isValid())
                return colours_[column];
            if (role == Qt::DisplayRole && computed_[column])
                return computed_[column](row);
        }
        return ListViewModel::data(index, role);
    }

private:
    std::vector<QColor> colours_;
    std::vector<Compute> computed_;
};

// The quarter box: opening its list clears the choice, closing it takes what was chosen.
class QuarterBox : public PickAgainComboBox
{
public:
    using PickAgainComboBox::PickAgainComboBox;

    // Called once each time a list that was opened is closed.
    std::function<void()> listClosed;

    // The chosen quarter's key; -1 when none is chosen.
    int key() const { return currentIndex() < 0 ? -1 : currentData().toInt(); }

    // The flag records that the list was really opened, so hidePopup can tell a user's close from
    // any other call.
    void showPopup() override
    {
        listOpen_ = true;
        PickAgainComboBox::showPopup();
    }

    // QComboBox's own hidePopup is called directly, skipping PickAgainComboBox's. The flag is
    // cleared before the callback, so a nested hide cannot fire listClosed twice.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (listOpen_) {
            listOpen_ = false;
            if (listClosed)
                listClosed();
        }
    }

private:
    bool listOpen_ = false;
};

} // namespace cantine

using cantine::Enabling;
using cantine::TreeNode;

namespace {

// Tree colours: navy or grey for opened or closed months, red or silver for operations; red and
// green also colour the detainee grid's expense and restitution columns.
const QColor Navy(0, 0, 128);
const QColor Grey(128, 128, 128);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
const QColor Green(0, 128, 0);

// Status panels: 0 the login, 1 the exercise year, 2 and 3 the counts and totals of detainee and
// complementary orders, 4 cleared at each selection.
constexpr int PanelCount = 5;
// Tree items keep their month and operation number under these roles; month items hold -1 as
// operation.
constexpr int MonthRole = Qt::UserRole;
constexpr int OperationRole = Qt::UserRole + 1;

const QString ChooseOperation = QStringLiteral("Veuillez choisir une cantine SVP !");
const QString SelectOperation = QStringLiteral("Veuillez sélectionner une cantine SVP !");
const QString Working = QStringLiteral("Traitement en cours ... Patientez.");

// Where a command goes: the popup menu, the print sub-menu inside it, or the print button's own
// menu.
enum class MenuPlace { PopMenu, PrintSubMenu, PrintMenu };

// An amount column is 100 pixels wide and right-aligned.
ListColumn amount(const char* field, const QString& title)
{
    return ListColumn(QString::fromLatin1(field), title, 100).right();
}

// With the net column, the columns are 0 NO_ECROU, 1 NOM_AR, 2 MT_SOLDE, 3 TOTAL, 4 TOT_R, 5
// TOT_NET, 6 NEW_SOLDE; without it NEW_SOLDE moves to 5. The colours set on columns 3 and 4 rely
// on this order.
std::vector<ListColumn> detaineeColumns(bool withNet)
{
    std::vector<ListColumn> columns = {
        ListColumn(QStringLiteral("NO_ECROU"), QStringLiteral("N° Ecrou"), 80),
        // The name in Arabic needs a font with Arabic glyphs.
        ListColumn(QStringLiteral("NOM_AR"), QStringLiteral("Nom et prénoms"), 200).family(QStringLiteral("DejaVu Sans")),
        amount("MT_SOLDE", QStringLiteral("Solde Initial ")),
        amount("TOTAL", QStringLiteral("Dépenses")),
        amount("TOT_R", QStringLiteral("Restitution")),
    };
    if (withNet)
        columns.push_back(amount("TOT_NET", QStringLiteral("Total Net")));
    columns.push_back(amount("NEW_SOLDE", QStringLiteral("Solde restant ")).bold());
    return columns;
}

// With the family, LIB_FAM is column 3 and the date comes before the order number; without it they
// swap. Column 0 is always the computed month.
std::vector<ListColumn> supplierOrderColumns(bool withFamily)
{
    std::vector<ListColumn> columns = {
        ListColumn(QStringLiteral("LIB_MONTH"), QStringLiteral("Mois"), 80).lookup(),
        ListColumn(QStringLiteral("NO_OPER"), QStringLiteral("Cant."), 45).centred(),
        ListColumn(QStringLiteral("NOM"), QStringLiteral("Fournisseur"), 200),
    };
    if (withFamily)
        columns.push_back(ListColumn(QStringLiteral("LIB_FAM"), QStringLiteral("Famille"), 140).lookup());
    columns.push_back(amount("MT_G", QStringLiteral("Total Global ")));
    columns.push_back(amount("MT_R", QStringLiteral("Total Rendu ")));
    columns.push_back(amount("MT_N", QStringLiteral("Total Net ")));
    if (withFamily) {
        columns.push_back(ListColumn(QStringLiteral("DFACT"), QStringLiteral("Date"), 80));
        columns.push_back(ListColumn(QStringLiteral("NO_FACT"), QStringLiteral("No B.C"), 60));
    } else {
        columns.push_back(ListColumn(QStringLiteral("NO_FACT"), QStringLiteral("No B.C"), 60));
        columns.push_back(ListColumn(QStringLiteral("DFACT"), QStringLiteral("Date"), 80));
    }
    return columns;
}

// A month item gives noOper -1, an operation item its number from 1.
TreeNode nodeOf(const QTreeWidgetItem* item)
{
    return TreeNode{item->data(0, MonthRole).toInt(), item->data(0, OperationRole).toInt()};
}

} // namespace

// Held through unique_ptr in grids_, so its address never moves: the GridModel keeps a reference
// to columns, and lambdas keep a pointer to the Grid.
struct TfrmCantine::Grid
{
    Grid(db::ReadOnlyQuery& q, std::vector<ListColumn> cols) : query(q), columns(std::move(cols)) {}

    db::ReadOnlyQuery& query;
    std::vector<ListColumn> columns; // stays in place: the model refers to it
    QTableView* view = nullptr;
    db::QueryModel* source = nullptr;
    cantine::GridModel* model = nullptr;
    ListSort* sort = nullptr; // null: its titles do not sort
    // Set only on sortable grids; sortBy calls it after changing the sort so the query is read
    // again in the new order.
    std::function<void()> reopen;
};

// A command of the popup menus: where it stands, when it may be given, and what it does.
struct TfrmCantine::CommandEntry
{
    QString name;
    QString caption;
    MenuPlace place;
    // Checked by cantine::IsEnabled in updateCommands, and again in runCommand through the
    // action's enabled state.
    Enabling rule;
    void (TfrmCantine::*run)();
    bool separatorBefore = false;
};

// Built once into a static vector that never changes afterwards, so the references to entries
// captured by the menu actions stay valid. Names must be unique, since each action is later found
// by its name.
const std::vector<TfrmCantine::CommandEntry>& TfrmCantine::Commands()
{
    static const std::vector<CommandEntry> commands = [] {
        std::vector<CommandEntry> all = {
            {QStringLiteral("mnEditBC"), QStringLiteral("Bons de commandes détenus"), MenuPlace::PopMenu,
             Enabling::OpenedOperation, &TfrmCantine::editDetaineeOrders},
            {QStringLiteral("mnEditBC_C"), QStringLiteral("Bons de commandes complémentaires détenus"),
             MenuPlace::PopMenu, Enabling::OpenedOperation, &TfrmCantine::editComplementaryOrders},
            {QStringLiteral("mnBC_G"), QStringLiteral("Bon de commande Global"), MenuPlace::PopMenu, Enabling::Always,
             &TfrmCantine::openGlobalOrder},
            {QStringLiteral("mnBC_Comp_G"), QStringLiteral("Bons de commandes complémentaires - Global"),
             MenuPlace::PopMenu, Enabling::Always, &TfrmCantine::openComplementaryGlobalOrder},
            {QStringLiteral("mnEditBR"), QStringLiteral("Bons de restitution"), MenuPlace::PopMenu,
             Enabling::OpenedOperationOrders, &TfrmCantine::editRestitutions, true},
            {QStringLiteral("mnUpdatePrices"), QStringLiteral("Mettre à jour les prix"), MenuPlace::PopMenu,
             Enabling::CurrentOperation, &TfrmCantine::updatePrices},
            {QStringLiteral("mnRestArt"), QStringLiteral("Restituer un article"), MenuPlace::PopMenu, Enabling::Always,
             &TfrmCantine::returnArticle},
            {QStringLiteral("mnSitDet"), QStringLiteral("Situation de Détenus"), MenuPlace::PopMenu,
             Enabling::OpenedSelection, &TfrmCantine::showStatement, true},
            {QStringLiteral("mnImpSolde"), QStringLiteral("Importer les soldes des détenus"), MenuPlace::PopMenu,
             Enabling::OperationNode, &TfrmCantine::importBalances},
            {QStringLiteral("mnExporToGrefCom"), QStringLiteral("Exporter pour le greffier comptable"),
             MenuPlace::PopMenu, Enabling::OpenedOperation, &TfrmCantine::exportSpending},
        };
        // Each report is offered twice: in the print sub-menu of the popup menu, under the
        // report's rule, and in the print button's menu, always (the button carries the rule).
        struct PrintEntry
        {
            const char* name;
            QString caption;
            Enabling rule;
            void (TfrmCantine::*run)();
        };
        // Reports with their rule in the popup's print sub-menu; their copies in the print
        // button's menu use Always instead.
        const PrintEntry prints[] = {
            {"mnPrintBC_Det", QStringLiteral("B.C des détenus"), Enabling::OpenedOperation,
             &TfrmCantine::printDetaineeOrders},
            {"mnPrintBC_Det_Comp", QStringLiteral("B.C Complémentaires des détenus"), Enabling::Always,
             &TfrmCantine::printComplementaryOrders},
            {"mnPrintCmdByQuart", QStringLiteral("Etat des commandes par quartier"), Enabling::OpenedOperation,
             &TfrmCantine::printArticlesByQuarter},
            {"mnPrintEtatDepSld", QStringLiteral("Etat des dépenses/soldes"), Enabling::OpenedOperation,
             &TfrmCantine::printSpendingBalances},
        };
        for (const PrintEntry& entry : prints) {
            const QString name = QString::fromLatin1(entry.name);
            // The popup copy takes the suffix _1 so both actions have distinct object names:
            // mnPrintBC_Det_1 follows OpenedOperation in the sub-menu, while mnPrintBC_Det is
            // always enabled in the button's menu.
            all.push_back({name + QStringLiteral("_1"), entry.caption, MenuPlace::PrintSubMenu, entry.rule, entry.run});
            all.push_back({name, entry.caption, MenuPlace::PrintMenu, Enabling::Always, entry.run});
        }
        return all;
    }();
    return commands;
}

// The cantine resource holds the picture shown in the version panel. lists_ must exist before
// buildLayout, because addGrid binds the grids to its queries.
TfrmCantine::TfrmCantine(QWidget* parent) : QDialog(parent)
{
    Q_INIT_RESOURCE(cantine);
    setObjectName(QStringLiteral("frmCantine"));
    setWindowTitle(QStringLiteral("Listing des B.C des Détenus"));
    resize(1024, 680);
    lists_ = std::make_unique<cantine::OrderLists>(*DM);
    buildLayout();
    buildMenus();
    updateCommands();
}

// The views and models are children of the window, and Qt would delete them only in the base
// destructor, after grids_ and lists_ are gone.
TfrmCantine::~TfrmCantine()
{
    // The grids and their models refer to the columns and the queries held here: they go first.
    for (const auto& grid : grids_) {
        delete grid->view;
        delete grid->model;
        delete grid->source;
    }
}

void TfrmCantine::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);

    myTV = new QTreeWidget(splitter);
    myTV->setObjectName(QStringLiteral("myTV"));
    myTV->setHeaderHidden(true);
    myTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    myTV->setContextMenuPolicy(Qt::CustomContextMenu);
    myTV->setMinimumWidth(150);
    // Every change of the current tree item goes through treeSelectionChanged unless the tree's
    // signals are blocked.
    connect(myTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { treeSelectionChanged(item); });
    connect(myTV, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click selects the node under the mouse before the menu shows.
        if (QTreeWidgetItem* item = myTV->itemAt(pos))
            myTV->setCurrentItem(item);
        popupMenuAt(myTV->viewport()->mapToGlobal(pos));
    });

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 0, 0, 0);
    // The lists side takes all extra width when the window grows; the tree starts at 200 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 820});

    auto* top = new QHBoxLayout;
    auto* lMonthCaption = EngravedLabel(right, QStringLiteral("Mois"));
    lMonth = ValueLabel(right, QStringLiteral("lMonth"), 90);
    auto* lNumCaption = EngravedLabel(right, QStringLiteral("Cantine"));
    lNum = ValueLabel(right, QStringLiteral("lNum"), 60);
    auto* lQuart = EngravedLabel(right, QStringLiteral("Quartier"));
    // quarterBox_ and cmbQuart are the same object: the first typed for key() and listClosed, the
    // second as a plain combo box.
    quarterBox_ = new cantine::QuarterBox(right);
    cmbQuart = quarterBox_;
    cmbQuart->setObjectName(QStringLiteral("cmbQuart"));
    cmbQuart->setMinimumWidth(150);
    // A choice made in the opened list reaches quarterChosen when the list closes.
    quarterBox_->listClosed = [this] { quarterChosen(); };
    // activated also fires after a choice from the list; by then quarterChosen has already stored
    // the key, the comparison finds them equal, and the lists are not read twice.
    connect(cmbQuart, &QComboBox::activated, this, [this] {
        // A choice made with the keyboard, without the list open.
        if (quarterBox_->key() != selection_.quarter)
            quarterChosen();
    });
    auto* lSearch = EngravedLabel(right, QStringLiteral("Chercher"));
    edSearchBC = new QLineEdit(right);
    edSearchBC->setObjectName(QStringLiteral("edSearchBC"));
    edSearchBC->setMinimumWidth(80);
    edSearchBC->setMaximumWidth(110);
    // The search runs at each keystroke.
    connect(edSearchBC, &QLineEdit::textChanged, this, &TfrmCantine::searchChanged);
    auto* lTotal = EngravedLabel(right, QStringLiteral("Total"));
    lTot_BC_Det = ValueLabel(right, QStringLiteral("lTot_BC_Det"), 110);
    lTot_BC_Det->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lExer = ValueLabel(right, QStringLiteral("lExer"), 50);
    for (QWidget* w : std::initializer_list<QWidget*>{lMonthCaption, lMonth, lNumCaption, lNum, lQuart, cmbQuart,
                                                      lSearch, edSearchBC, lTotal, lTot_BC_Det})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(lExer);
    rightLayout->addLayout(top);
    rightLayout->addWidget(RedLine(right, Qt::white));
    // The quarter and search controls are enabled only when the selected node is opened.
    openedOnly_ = {lQuart, cmbQuart, lSearch, edSearchBC};

    pCtrl_BC = new QTabWidget(right);
    pCtrl_BC->setObjectName(QStringLiteral("pCtrl_BC"));
    pCtrl_BC->setUsesScrollButtons(false);
    pCtrl_BC->setElideMode(Qt::ElideNone);
    rightLayout->addWidget(pCtrl_BC, 1);

    QVBoxLayout* pgBCLayout = addPage(pgBC, QStringLiteral("pgBC"), QStringLiteral("Bon de commandes - Détenus"));
    // The detainee grid is added first, so it is grids_.front(): the number search and gridOf's
    // fallback rely on that.
    Grid& detainee =
        addGrid(pgBC, grdListBC_Det, QStringLiteral("grdListBC_Det"), lists_->detainee, detaineeColumns(true));
    detainee.sort = &lists_->detaineeSort;
    detainee.reopen = [this] { lists_->reopenDetainee(); };
    // Column 3 is the expenses, column 4 the restitution, as laid out by detaineeColumns(true).
    detainee.model->setTextColour(3, Red);
    detainee.model->setTextColour(4, Green);
    pgBCLayout->addWidget(grdListBC_Det, 3);
    auto* hint = new QLabel(QStringLiteral("Sélectionner un quartier pour afficher les soldes négatifs ou les totaux "
                                           "dépassant le crédit max"),
                            pgBC);
    hint->setObjectName(QStringLiteral("pnlInfos"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setFrameShape(QFrame::StyledPanel);
    pnlInfos = hint;
    pgBCLayout->addWidget(pnlInfos, 1);
    // The over-limit grid and the hint share the page's lower part; showLists shows exactly one of
    // them, depending on overLimitListed.
    Grid& overLimit = addGrid(pgBC, grdListBC_Det_Neg, QStringLiteral("grdListBC_Det_Neg"), lists_->overLimit,
                              detaineeColumns(false));
    overLimit.sort = &lists_->overLimitSort;
    overLimit.reopen = [this] { lists_->reopenOverLimit(); };
    {
        QPalette palette = grdListBC_Det_Neg->palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Red);
        palette.setColor(QPalette::Highlight, Grey);
        palette.setColor(QPalette::HighlightedText, Qt::white);
        grdListBC_Det_Neg->setPalette(palette);
        grdListBC_Det_Neg->setAlternatingRowColors(false);
    }
    // Hidden until a refresh lists over-limit orders.
    grdListBC_Det_Neg->hide();
    pgBCLayout->addWidget(grdListBC_Det_Neg, 1);

    // Builds the month column's text for a given query, which is held by reference and lives in
    // lists_. Example: MM 3 shows MonthName(3).
    const auto monthOf = [](const db::Query& q) {
        return [&q](int row) {
            const int mm = q.value(row, q.fieldIndex(QStringLiteral("MM"))).toInt();
            return MonthName(mm);
        };
    };

    QVBoxLayout* pgBC_GLayout = addPage(pgBC_G, QStringLiteral("pgBC_G"), QStringLiteral("Bon de commandes - Global"));
    Grid& globalGrid = addGrid(pgBC_G, grdListBC_G, QStringLiteral("grdListBC_G"), lists_->globalOrders,
                               supplierOrderColumns(true));
    globalGrid.model->setComputed(0, monthOf(lists_->globalOrders));
    // Column 3 of the global grid is LIB_FAM, filled from the ID_FAM of the row with the family
    // labels read at formShow.
    globalGrid.model->setComputed(3, [this](int row) {
        const db::Query& q = lists_->globalOrders;
        return families_.value(q.value(row, q.fieldIndex(QStringLiteral("ID_FAM"))).toInt());
    });
    pgBC_GLayout->addWidget(grdListBC_G);

    QVBoxLayout* pgBC_CompLayout =
        addPage(pgBC_Comp, QStringLiteral("pgBC_Comp"), QStringLiteral("B.C Complémentaires - Détenus"));
    Grid& complementary =
        addGrid(pgBC_Comp, grdListBC_Det_Comp, QStringLiteral("grdListBC_Det_Comp"), lists_->complementary,
                detaineeColumns(false));
    complementary.sort = &lists_->complementarySort;
    complementary.reopen = [this] { lists_->reopenComplementary(); };
    pgBC_CompLayout->addWidget(grdListBC_Det_Comp);

    QVBoxLayout* pgBC_Comp_GLayout =
        addPage(pgBC_Comp_G, QStringLiteral("pgBC_Comp_G"), QStringLiteral("B.C Complémentaires - Global"));
    Grid& complementaryGlobal = addGrid(pgBC_Comp_G, grdListBC_Comp_G, QStringLiteral("grdListBC_Comp_G"),
                                        lists_->complementaryGlobal, supplierOrderColumns(false));
    complementaryGlobal.model->setComputed(0, monthOf(lists_->complementaryGlobal));
    pgBC_Comp_GLayout->addWidget(grdListBC_Comp_G);
    // Connected after every tab is added, so adding the tabs does not run pageChanged.
    connect(pCtrl_BC, &QTabWidget::currentChanged, this, &TfrmCantine::pageChanged);

    // The title, picture and version panel stands in place of the tabs while no opened node is
    // selected.
    auto* about = new QFrame(right);
    about->setObjectName(QStringLiteral("pnlVersion"));
    about->setFrameShape(QFrame::StyledPanel);
    pnlVersion = about;
    auto* versionLayout = new QVBoxLayout(pnlVersion);
    auto* title = new QLabel(global::ApplicationTitle, pnlVersion);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(16);
    title->setFont(titleFont);
    auto* picture = new QLabel(pnlVersion);
    picture->setPixmap(QPixmap(QStringLiteral(":/canteen/cantine.jpg")));
    auto* version = new QLabel(pnlVersion);
    version->setObjectName(QStringLiteral("lVersion"));
    for (QLabel* label : {title, picture, version})
        label->setAlignment(Qt::AlignCenter);
    versionLayout->addWidget(title);
    versionLayout->addWidget(NewLine(pnlVersion, QColor(0, 128, 192), SysColor::BtnFace()));
    versionLayout->addWidget(picture);
    versionLayout->addWidget(NewLine(pnlVersion, Qt::white, QColor(0, 128, 192), true));
    versionLayout->addWidget(version);
    rightLayout->addWidget(pnlVersion, 1, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    btnEditBC = BarToolButton(this, QStringLiteral("btnEditBC"), QStringLiteral("Ouvrir"),
                           QStringLiteral("Mise à jour des Bons de commandes détenus"));
    // The edit button runs editOrder, which triggers the command of the page shown.
    connect(btnEditBC, &QToolButton::clicked, this, [this] { RunAction([this] { editOrder(); }); });
    btnEditBR = BarToolButton(this, QStringLiteral("btnEditBR"), QStringLiteral("Restitution"),
                           QStringLiteral("Mise à jour des Bons de restitution"));
    btnImpSolde = BarToolButton(this, QStringLiteral("btnImpSolde"), QStringLiteral("Importer"),
                             QStringLiteral("Importer les soldes des détenus"));
    btnPrint = BarToolButton(this, QStringLiteral("btnPrint"), QStringLiteral("Imprimer"),
                          QStringLiteral("Imprimer des documents"));
    btnMenu = BarToolButton(this, QStringLiteral("btnMenu"), QStringLiteral("&Menu"), QStringLiteral("Menu"));
    btnClose = BarToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    for (QToolButton* b : {btnEditBC, btnEditBR, btnImpSolde, btnPrint, btnMenu})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addWidget(RedLine(this, Qt::white));
    layout->addLayout(buttons);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // The first two panels hold short texts (login, year) and are narrower.
    for (int i = 0; i < PanelCount; ++i) {
        auto* panel = new QLabel(stBar);
        panel->setMinimumWidth(i < 2 ? 70 : 160);
        stBar->addWidget(panel);
        panels_.push_back(panel);
    }
    layout->addWidget(stBar);
}

// The page is created without a parent and taken over by the tab widget in addTab.
QVBoxLayout* TfrmCantine::addPage(QWidget*& page, const QString& name, const QString& caption)
{
    page = new QWidget;
    page->setObjectName(name);
    pCtrl_BC->addTab(page, caption);
    return new QVBoxLayout(page);
}

TfrmCantine::Grid& TfrmCantine::addGrid(QWidget* page, QTableView*& view, const QString& name,
                                        db::ReadOnlyQuery& query, std::vector<ListColumn> columns)
{
    // The Grid is placed in grids_ only at the end, but its heap address is final from here on, so
    // the pointers taken below stay valid.
    auto grid = std::make_unique<Grid>(query, std::move(columns));
    grid->source = new db::QueryModel(query, this);
    // The model keeps a reference to grid->columns, not a copy.
    grid->model = new cantine::GridModel(*grid->source, grid->columns, this);

    view = new QTableView(page);
    grid->view = view;
    view->setObjectName(name);
    view->setModel(grid->model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Odd record numbers (counting from 1) on near-white, even ones on light grey.
    QPalette palette = view->palette();
    // Alternating rows: near-white base, light grey alternate.
    palette.setColor(QPalette::Base, QColor(0xFE, 0xFE, 0xFE));
    palette.setColor(QPalette::AlternateBase, QColor(0xEA, 0xEA, 0xEA));
    view->setPalette(palette);
    view->setAlternatingRowColors(true);
    // The minimum width is the sum of the columns plus frame and scrollbar; for the detainee grid
    // with net that is 80 + 200 + 5 × 100 = 780 pixels, plus both.
    int columnsWidth = 0;
    for (std::size_t i = 0; i < grid->columns.size(); ++i) {
        const ListColumn& column = grid->columns[i];
        view->setColumnWidth(static_cast<int>(i), column.width);
        columnsWidth += column.width;
        // The name (or the supplier) takes the width the other columns leave.
        if (column.field == QStringLiteral("NOM_AR") || column.field == QStringLiteral("NOM"))
            view->horizontalHeader()->setSectionResizeMode(static_cast<int>(i), QHeaderView::Stretch);
    }
    // Never narrower than its columns: the name keeps at least its own width.
    view->setMinimumWidth(columnsWidth + 2 * view->frameWidth()
                          + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view));
    // The raw pointer stays valid because the Grid stays owned by grids_ until the window is
    // destroyed.
    Grid* g = grid.get();
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, g](int column) { sortBy(*g, column); });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { popupMenuAt(view->viewport()->mapToGlobal(pos)); });
    grids_.push_back(std::move(grid));
    return *grids_.back();
}

// Menu order follows Commands(). The print sub-menu is inserted into PopMenu, behind a separator,
// just before its first entry is added, so it comes after the popup entries listed before it.
void TfrmCantine::buildMenus()
{
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMnPrint = new QMenu(this);
    PopMnPrint->setObjectName(QStringLiteral("PopMnPrint"));
    auto* printSubMenu = new QMenu(QStringLiteral("&Imprimer"), PopMenu);
    printSubMenu->setObjectName(QStringLiteral("mnPrint"));

    for (const CommandEntry& entry : Commands()) {
        QMenu* menu = entry.place == MenuPlace::PopMenu        ? PopMenu
                      : entry.place == MenuPlace::PrintSubMenu ? printSubMenu
                                                               : PopMnPrint;
        // The sub-menu is empty only before its first action, so it is inserted once.
        if (entry.place == MenuPlace::PrintSubMenu && printSubMenu->isEmpty()) {
            PopMenu->addSeparator();
            mnPrint_ = PopMenu->addMenu(printSubMenu);
            mnPrint_->setObjectName(QStringLiteral("mnPrint"));
        }
        if (entry.separatorBefore)
            menu->addSeparator();
        auto* action = new QAction(entry.caption, this);
        action->setObjectName(entry.name);
        menu->addAction(action);
        // entry refers into the static command table, which lives as long as the program.
        connect(action, &QAction::triggered, this, [this, &entry] { runCommand(entry); });
    }
    // Fermer is outside the command table: always enabled and never checked by runCommand.
    PopMenu->addSeparator();
    auto* close = new QAction(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("mnClose"));
    PopMenu->addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // The two buttons follow their actions' enabled state, and clicking one triggers its action,
    // so runCommand's check applies to them too.
    connect(command(QStringLiteral("mnEditBR")), &QAction::enabledChanged, btnEditBR, &QToolButton::setEnabled);
    connect(btnEditBR, &QToolButton::clicked, command(QStringLiteral("mnEditBR")), &QAction::trigger);
    connect(command(QStringLiteral("mnImpSolde")), &QAction::enabledChanged, btnImpSolde, &QToolButton::setEnabled);
    connect(btnImpSolde, &QToolButton::clicked, command(QStringLiteral("mnImpSolde")), &QAction::trigger);
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        PopMnPrint->popup(btnPrint->mapToGlobal(btnPrint->rect().bottomLeft()));
    });
    connect(btnMenu, &QToolButton::clicked, this, [this] {
        global::MenuPoint = btnMenu->mapToGlobal(btnMenu->rect().bottomLeft());
        PopMenu->popup(global::MenuPoint);
    });

    // A double click on a detainee order does what the Ouvrir button does, and only while that
    // button is enabled.
    connect(grdListBC_Det, &QTableView::doubleClicked, this, [this] {
        if (btnEditBC->isEnabled())
            btnEditBC->click();
    });
    // The over-limit list opens the order window directly, without going through the command
    // table.
    connect(grdListBC_Det_Neg, &QTableView::doubleClicked, this, [this] { RunAction([this] { editOverLimitOrder(); }); });
    connect(grdListBC_Det_Comp, &QTableView::doubleClicked, command(QStringLiteral("mnEditBC_C")), &QAction::trigger);
    connect(grdListBC_G, &QTableView::doubleClicked, command(QStringLiteral("mnBC_G")), &QAction::trigger);
}

// Only the window's direct children are searched; each table entry has such an action, and an
// unknown name gives null.
QAction* TfrmCantine::command(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// A panel number outside 0..PanelCount-1 gives an empty text.
QString TfrmCantine::statusText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

void TfrmCantine::popupMenuAt(const QPoint& globalPos)
{
    PopMenu->popup(globalPos);
}

// formShow runs only at the first show; later shows of the same window skip it.
void TfrmCantine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

// The steps follow an order: the last operation is loaded, operation counts and family labels are
// read, the quarters are filled before the saved quarter is set, and the tree is built before the
// saved node is selected.
void TfrmCantine::formShow()
{
    using namespace global;
    RestoreFormPosition(this);
    findChild<QLabel*>(QStringLiteral("lVersion"))->setText(VersionText);
    lExer->setText(QString::number(ExerciseYear));
    DM->LoadLastOperation();
    pCtrl_BC->setCurrentWidget(pgBC);

    counts_ = cantine::OperationCounts::Read(DM->MAIN_DB);
    families_ = cantine::ReadFamilyLabels(DM->MAIN_DB);
    fillQuarters();
    buildTree();

    const cantine::WorkspaceSettings settings = cantine::ReadWorkspaceSettings(cantine::WorkspaceSettingsPath());
    {
        // Restoring the saved quarter must not act as a user's choice.
        const QSignalBlocker blocker(cmbQuart);
        cmbQuart->setCurrentIndex(cmbQuart->findData(settings.quart));
    }
    // A quarter that no longer exists filters nothing: the box and the lists agree.
    selection_ = cantine::Selection{settings.mm, settings.oper, quarterBox_->key()};
    // selectNode fails when the saved index matches no item, -1 included; the window then applies
    // an empty selection, so nothing counts as opened and the lists are cleared.
    if (!selectNode(settings.node)) {
        node_.reset();
        applySelection();
    }

    panels_[0]->setText(CurrentLogin);
    panels_[1]->setText(QString::number(ExerciseYear));
}

// The quarter box's items read again; the quarter chosen stays chosen while it exists.
void TfrmCantine::fillQuarters()
{
    // Refilling the box sends no selection signals; the quarter chosen before is put back at the
    // end, or none when it no longer exists, since findData then gives -1.
    const QSignalBlocker blocker(cmbQuart);
    const int chosen = quarterBox_->key();
    cmbQuart->clear();
    // The box keeps room for the longest name, "QUARTIER HOMMES" at the least, also when the
    // window is narrow.
    int longest = cmbQuart->fontMetrics().horizontalAdvance(QStringLiteral("QUARTIER HOMMES"));
    for (const cantine::QuarterItem& quarter : cantine::ReadQuarters(DM->MAIN_DB)) {
        cmbQuart->addItem(quarter.label, quarter.id);
        longest = std::max(longest, cmbQuart->fontMetrics().horizontalAdvance(quarter.label));
    }
    QStyleOptionComboBox option;
    option.initFrom(cmbQuart);
    // The style adds the frame and the arrow to the longest text's width; the box never goes below
    // 150 pixels.
    const QSize box = cmbQuart->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                          QSize(longest, cmbQuart->fontMetrics().height()), cmbQuart);
    cmbQuart->setMinimumWidth(std::max(150, box.width()));
    cmbQuart->setCurrentIndex(cmbQuart->findData(chosen));
}

// Months 1 to MonthCount are rebuilt with counts_.of(mm) operations each, named Cantine 1, Cantine
// 2 and so on. The tree's signals are blocked, so clearing it does not change the selection.
void TfrmCantine::buildTree()
{
    WaitCursor wait;
    const QSignalBlocker blocker(myTV);
    myTV->setUpdatesEnabled(false);
    myTV->clear();
    for (int mm = 1; mm <= cantine::MonthCount; ++mm) {
        // Month names are looked up by month number, starting at 1.
        auto* month = new QTreeWidgetItem(myTV, {global::MonthNames[static_cast<std::size_t>(mm)]});
        month->setData(0, MonthRole, mm);
        month->setData(0, OperationRole, -1);
        for (int n = 1; n <= counts_.of(mm); ++n) {
            auto* operation = new QTreeWidgetItem(month, {QStringLiteral("Cantine ") + QString::number(n)});
            operation->setData(0, MonthRole, mm);
            operation->setData(0, OperationRole, n);
        }
    }
    // Read here too, because colourTree needs the opened state of each month and operation.
    openedOperations_ = cantine::OpenedOperations::Read(DM->MAIN_DB);
    colourTree();
    myTV->setUpdatesEnabled(true);
}

void TfrmCantine::colourTree()
{
    QFont monthFont = myTV->font();
    monthFont.setBold(true);
    monthFont.setPointSize(12);
    for (int m = 0; m < myTV->topLevelItemCount(); ++m) {
        QTreeWidgetItem* month = myTV->topLevelItem(m);
        const TreeNode node = nodeOf(month);
        month->setFont(0, monthFont);
        // Navy for a month counted as opened, grey otherwise; operations red when opened, silver
        // otherwise.
        month->setForeground(0, openedOperations_.monthOpened(node.mm) ? Navy : Grey);
        for (int o = 0; o < month->childCount(); ++o) {
            QTreeWidgetItem* operation = month->child(o);
            const bool opened = openedOperations_.operationOpened(node.mm, nodeOf(operation).noOper);
            operation->setForeground(0, opened ? Red : Silver);
        }
    }
}

// NodeAt turns a flat tree index into a month and operation; months and operations count from 1,
// items from 0. Example: month 3, operation 2 gives the second child of the third top-level item.
// An index outside the tree gives null.
QTreeWidgetItem* TfrmCantine::itemAt(int index) const
{
    const std::optional<TreeNode> node = cantine::NodeAt(counts_, index);
    if (!node)
        return nullptr;
    QTreeWidgetItem* month = myTV->topLevelItem(node->mm - 1);
    if (!month || node->isMonth())
        return month;
    return month->child(node->noOper - 1);
}

// The current item is set with signals blocked and the selection applied once here, so the
// selection is not applied twice.
bool TfrmCantine::selectNode(int index)
{
    QTreeWidgetItem* item = itemAt(index);
    if (!item)
        return false;
    {
        const QSignalBlocker blocker(myTV);
        myTV->setCurrentItem(item);
    }
    item->setExpanded(true);
    if (item->parent())
        item->parent()->setExpanded(true);
    node_ = nodeOf(item);
    applySelection();
    return true;
}

// No current item empties node_, so applySelection finds nothing opened and clears the lists.
void TfrmCantine::treeSelectionChanged(QTreeWidgetItem* item)
{
    if (item)
        node_ = nodeOf(item);
    else
        node_.reset();
    RunAction([this] { applySelection(); });
}

// Without a node, selection_ keeps its last month and operation; only the labels, the opened state
// and the lists follow the empty node.
void TfrmCantine::applySelection()
{
    if (node_) {
        selection_.mm = node_->mm;
        selection_.noOper = node_->noOper;
        lNum->setText(node_->isMonth() ? QStringLiteral("Toutes") : QString::number(node_->noOper));
        lMonth->setText(global::MonthNames[static_cast<std::size_t>(node_->mm)]);
    }
    // The total and the global spending limit are reset here and set again once the lists are
    // read.
    lTot_BC_Det->setText(QStringLiteral("0.00"));
    global::CurrentSpendingLimit = Money::fromUnits(2500);
    panels_[4]->clear();

    // Read at every selection: another workstation may have opened an operation meanwhile.
    openedOperations_ = cantine::OpenedOperations::Read(DM->MAIN_DB);
    // The tree is recoloured from the fresh opened state.
    colourTree();
    // A month node counts as opened when its month is, an operation node when that operation is.
    opened_ = node_ && (node_->isMonth() ? openedOperations_.monthOpened(node_->mm)
                                         : openedOperations_.operationOpened(node_->mm, node_->noOper));
    // Done after opened_ is set, since the enabling rules read it.
    updateCommands();
    for (QWidget* w : openedOnly_)
        w->setEnabled(opened_);
    pCtrl_BC->setVisible(opened_);
    pnlVersion->setVisible(!opened_);
    if (opened_)
        refreshLists();
    else
        clearLists();
}

// Reading failed: the lists are cleared so the grids show no rows, and the error goes on to the
// caller. The wait cursor is gone before the rows are shown.
void TfrmCantine::refreshLists()
{
    {
        WaitCursor wait;
        try {
            lists_->refresh(selection_);
        } catch (const db::Error&) {
            clearLists(); // no rows rather than rows of a closed query
            throw;
        }
    }
    showLists();
}

// Every grid is shown again from its first row, the over-limit grid or the hint is shown, and the
// total follows the page.
void TfrmCantine::showLists()
{
    for (const auto& grid : grids_)
        showRows(*grid);
    pnlInfos->setVisible(!lists_->overLimitListed());
    grdListBC_Det_Neg->setVisible(lists_->overLimitListed());
    // The detainee page shows the detainee total; every other page shows the complementary total.
    lTot_BC_Det->setText(pCtrl_BC->currentWidget() == pgBC ? lists_->detaineeTotal().format()
                                                            : lists_->complementaryTotal().format());
    panels_[2]->setText(
        cantine::CountAndTotal(lists_->detainee.recordCount(), QStringLiteral(" B.Cs - "), lists_->detaineeTotal()));
    panels_[3]->setText(cantine::CountAndTotal(lists_->complementary.recordCount(), QStringLiteral(" B.Cs comp. - "),
                                               lists_->complementaryTotal()));
}

// The model's fields are bound to the query as now opened before the view is refreshed; the first
// row, when any, becomes current.
void TfrmCantine::showRows(Grid& grid)
{
    grid.model->bindFields(grid.query);
    grid.source->refresh();
    if (grid.model->rowCount() > 0)
        grid.view->setCurrentIndex(grid.model->index(0, 0));
}

// The queries are closed first, then each model is refreshed, so the views show no rows.
void TfrmCantine::clearLists()
{
    lists_->close();
    for (const auto& grid : grids_)
        grid->source->refresh();
    pnlInfos->show();
    grdListBC_Det_Neg->hide();
    panels_[2]->clear();
    panels_[3]->clear();
}

// Each command's action is enabled by its rule on the current state. The print menu, the print
// button and the edit button follow OpenedOperation, while the restitution and import buttons
// follow their actions.
void TfrmCantine::updateCommands()
{
    cantine::SelectionState state;
    state.node = node_;
    state.opened = opened_;
    state.isCurrentOperation = node_ && cantine::IsCurrentOperation(*node_);
    state.detaineePage = pCtrl_BC->currentWidget() == pgBC;

    for (const CommandEntry& entry : Commands())
        command(entry.name)->setEnabled(cantine::IsEnabled(entry.rule, state));
    const bool openedOperation = cantine::IsEnabled(Enabling::OpenedOperation, state);
    if (mnPrint_)
        mnPrint_->setEnabled(openedOperation);
    btnPrint->setEnabled(openedOperation);
    // The edit button opens the order window of the page shown.
    btnEditBC->setEnabled(openedOperation);
    btnEditBR->setEnabled(command(QStringLiteral("mnEditBR"))->isEnabled());
    btnImpSolde->setEnabled(command(QStringLiteral("mnImpSolde"))->isEnabled());
}

// The commands follow the tab order: detainee, global, complementary, complementary global.
// Without a current tab (-1), the first is used.
QString TfrmCantine::pageCommand() const
{
    static const std::array<QString, 4> commands = {QStringLiteral("mnEditBC"), QStringLiteral("mnBC_G"),
                                                    QStringLiteral("mnEditBC_C"), QStringLiteral("mnBC_Comp_G")};
    return commands[static_cast<std::size_t>(std::max(pCtrl_BC->currentIndex(), 0))];
}

// The edit button's tooltip follows the page; the total changes only on the two detainee-order
// pages, and the global pages keep the last one shown.
void TfrmCantine::pageChanged()
{
    static const std::array<QString, 4> hints = {
        QStringLiteral("Mise à jour des Bons de commandes détenus"), QStringLiteral("Mise à jour des Bons de commande - Global"),
        QStringLiteral("Mise à jour des B.C complémentaires"), QStringLiteral("Mise à jour des B.C complémentaires - Global")};
    const int page = std::max(pCtrl_BC->currentIndex(), 0);
    btnEditBC->setToolTip(hints[static_cast<std::size_t>(page)]);
    if (opened_) {
        if (pCtrl_BC->currentWidget() == pgBC)
            lTot_BC_Det->setText(lists_->detaineeTotal().format());
        else if (pCtrl_BC->currentWidget() == pgBC_Comp)
            lTot_BC_Det->setText(lists_->complementaryTotal().format());
    }
    updateCommands();
}

// The quarter is stored even without a node, so the next selection uses it. With a node, month and
// operation are taken again from it, and the lists are read only when it is opened.
void TfrmCantine::quarterChosen()
{
    selection_.quarter = quarterBox_->key();
    if (!node_)
        return;
    RunAction([this] {
        selection_.mm = node_->mm;
        selection_.noOper = node_->noOper;
        if (opened_)
            refreshLists();
    });
}

// The box is read-only while the detainee grid moves and gets the focus back afterwards. Example:
// typing 12 stands on the first order whose NO_ECROU starts with 12; no match leaves the grid
// where it was.
void TfrmCantine::searchChanged(const QString& text)
{
    edSearchBC->setReadOnly(true);
    const int row = cantine::FirstRowStartingWith(lists_->detainee, QStringLiteral("NO_ECROU"), text);
    if (row >= 0)
        standOnRow(*grids_.front(), row);
    edSearchBC->setReadOnly(false);
    edSearchBC->setFocus();
}

// A query row not shown in the model (-1) leaves the grid unchanged.
void TfrmCantine::standOnRow(Grid& grid, int queryRow)
{
    const int modelRow = grid.source->modelRow(queryRow);
    if (modelRow < 0)
        return;
    const QModelIndex index = grid.model->index(modelRow, 0);
    grid.view->setCurrentIndex(index);
    grid.view->scrollTo(index);
}

// Only sortable grids with an open query and a valid column react. The clicked column's field
// updates the sort, the query is reopened, and the rows are shown from the first.
void TfrmCantine::sortBy(Grid& grid, int column)
{
    if (!grid.sort || !grid.query.isOpen() || column < 0 || column >= static_cast<int>(grid.columns.size()))
        return;
    RunAction([&] {
        WaitCursor wait;
        grid.sort->click(cantine::SortKey(grid.columns[static_cast<std::size_t>(column)].field));
        grid.reopen();
        showRows(grid);
    });
}

void TfrmCantine::runCommand(const CommandEntry& entry)
{
    // A disabled command may still be triggered (a double click, a key): it does nothing.
    if (!command(entry.name)->isEnabled())
        return;
    RunAction([this, &entry] { (this->*entry.run)(); });
}

// True only for an operation node; a month or no node shows the message and puts the focus on the
// tree.
bool TfrmCantine::operationChosen(const QString& refusal)
{
    if (node_ && !node_->isMonth())
        return true;
    ShowInfo(refusal);
    myTV->setFocus();
    return false;
}

// Example: on the global page, the edit button triggers mnBC_G; a disabled command is then ignored
// by runCommand.
void TfrmCantine::editOrder()
{
    if (!operationChosen(ChooseOperation))
        return;
    command(pageCommand())->trigger();
}

// A view not found in grids_ gives the detainee grid.
TfrmCantine::Grid& TfrmCantine::gridOf(const QTableView* view)
{
    for (const auto& grid : grids_)
        if (grid->view == view)
            return *grid;
    return *grids_.front();
}

// No row, or a row without a query row, gives -1.
int TfrmCantine::orderIdAt(const Grid& grid, int modelRow) const
{
    const int row = modelRow < 0 ? -1 : grid.source->queryRow(modelRow);
    return row < 0 ? -1 : grid.query.value(row, grid.query.fieldIndex(QStringLiteral("ID_FACT"))).toInt();
}

// Every row whose ID_FACT matches becomes current in turn, so the last match wins.
void TfrmCantine::standOnOrder(Grid& grid, int idFact)
{
    for (int row = 0; row < grid.model->rowCount(); ++row)
        if (orderIdAt(grid, row) == idFact)
            grid.view->setCurrentIndex(grid.model->index(row, 0));
}

// The window opens on the grid's current order, with month and operation narrowed to 8 bits. Only
// when it reports a change are the lists read again; each grid listed then stands on the IdFact
// the window was left with.
template <class Window>
void TfrmCantine::openOrderWindow(Grid& grid, std::initializer_list<Grid*> following)
{
    Window window(this);
    window.IdFact = orderIdAt(grid, grid.view->currentIndex().row());
    window.MM = static_cast<std::int8_t>(selection_.mm);
    window.NoOper = static_cast<std::int8_t>(selection_.noOper);
    window.exec();
    if (!window.Modified)
        return;
    refreshLists();
    for (Grid* g : following)
        standOnOrder(*g, window.IdFact);
}

// The order window can edit the quarters, so the box is read again even when no order changed.
void TfrmCantine::editDetaineeOrders()
{
    Grid& detainee = gridOf(grdListBC_Det);
    openOrderWindow<TfrmBC>(detainee, {&detainee});
    fillQuarters();
}

void TfrmCantine::editOverLimitOrder()
{
    if (!operationChosen(ChooseOperation))
        return;
    Grid& overLimit = gridOf(grdListBC_Det_Neg);
    // Both the over-limit grid and the detainee grid are put back on the order edited.
    openOrderWindow<TfrmBC>(overLimit, {&overLimit, &gridOf(grdListBC_Det)});
    fillQuarters();
}

void TfrmCantine::editComplementaryOrders()
{
    // An operation number below 1 means a whole month: complementary orders need one operation.
    if (selection_.noOper < 1) {
        ShowInfo(ChooseOperation);
        myTV->setFocus();
        return;
    }
    Grid& complementary = gridOf(grdListBC_Det_Comp);
    openOrderWindow<TfrmBC_Comp>(complementary, {&complementary});
}

// The voucher reports no change, so the lists are always read again afterwards, on the order it
// was opened on.
void TfrmCantine::editRestitutions()
{
    if (lists_->detainee.recordCount() == 0) {
        ShowInfo(QStringLiteral("Aucun bon de commande à restituer !"));
        return;
    }
    Grid& detainee = gridOf(grdListBC_Det);
    const int idFact = orderIdAt(detainee, detainee.view->currentIndex().row());
    {
        TfrmBR voucher(this);
        voucher.MM = static_cast<std::int8_t>(selection_.mm);
        voucher.NoOper = static_cast<std::int8_t>(selection_.noOper);
        voucher.IdFact = idFact;
        voucher.exec();
    }
    refreshStandingOn(idFact);
}

// Nothing is read while no opened node is selected.
void TfrmCantine::refreshStandingOn(int idFact)
{
    if (!opened_)
        return;
    refreshLists();
    standOnOrder(gridOf(grdListBC_Det), idFact);
}

// The current order is noted first so that the refresh can stand back on it. The progress window
// lasts for the block, and PumpMessages lets it paint before the prices are updated and committed.
void TfrmCantine::updatePrices()
{
    Grid& detainee = gridOf(grdListBC_Det);
    const int idFact = orderIdAt(detainee, detainee.view->currentIndex().row());
    WaitCursor wait;
    {
        const auto progress = TfrmInfos::ShowProgress(Working, -1);
        PumpMessages();
        cantine::UpdatePrices(DM->MAIN_DB, selection_.mm, selection_.noOper);
        DM->CommitWork();
    }
    refreshStandingOn(idFact);
    Pause(1000);
}

// The article picker opens without any order, lines, total or balance; cancelling it gives nothing
// back.
void TfrmCantine::returnArticle()
{
    // A whole month has no operation to give the article back in.
    if (!operationChosen(ChooseOperation))
        return;
    std::int32_t idArt = 0;
    QString desig;
    {
        TfrmAddArt picker(this);
        picker.Kind = QLatin1Char('X');
        picker.IdFact = -1;
        picker.Lines = nullptr;
        picker.TableDet.clear();
        picker.OrderTotal = Money();
        picker.Balance = Money();
        if (picker.exec() != QDialog::Accepted)
            return;
        idArt = picker.IdArt;
        desig = picker.Desig;
    }
    // The confirmation shows the article's code and designation; any answer but yes stops here.
    if (ShowMessageBox(QStringLiteral("Confirmer la restitution de l'article suivant : \r\r") + QString::number(idArt)
                + QStringLiteral(" - ") + desig,
            MsgKind::Confirmation, mbYes | mbNo)
        != mrYes)
        return;
    Grid& detainee = gridOf(grdListBC_Det);
    const int idFact = orderIdAt(detainee, detainee.view->currentIndex().row());
    WaitCursor wait;
    {
        const auto progress = TfrmInfos::ShowProgress(Working, -1);
        PumpMessages();
        cantine::ReturnArticle(DM->MAIN_DB, idArt, selection_.mm, selection_.noOper);
        // Nothing was given back: no success to tell.
        if (!DM->CommitWork())
            return;
        refreshStandingOn(idFact);
        Pause(1000);
    }
    ShowInfo(QStringLiteral("La restitution a été réalisée avec succés."));
}

// The node is copied before the import window opens, because reloadAfterImport rebuilds the tree
// and resets the selection.
void TfrmCantine::importBalances()
{
    if (!operationChosen(SelectOperation))
        return;
    const TreeNode imported = *node_;
    {
        TfrmImp_Solde window(this);
        window.MM = static_cast<std::uint8_t>(imported.mm);
        window.NoOper = static_cast<std::uint8_t>(imported.noOper);
        window.exec();
    }
    reloadAfterImport(imported);
}

void TfrmCantine::openGlobalOrder()
{
    TfrmBC_G window(this);
    openSupplierOrder(window, grdListBC_G, &cantine::OrderLists::reopenGlobal);
}

void TfrmCantine::openComplementaryGlobalOrder()
{
    TfrmBC_Comp_G window(this);
    openSupplierOrder(window, grdListBC_Comp_G, &cantine::OrderLists::reopenComplementaryGlobal);
}

// The supplier order window opens on the list's current order; the list is read again afterwards
// and, when the window changed anything, put back on that order.
void TfrmCantine::openSupplierOrder(TSupplierOrderWindow& window, QTableView* view, void (cantine::OrderLists::*reopen)())
{
    // The key is taken before the window opens, so the list can be put back on that order
    // afterwards.
    Grid& grid = gridOf(view);
    const int key = orderIdAt(grid, view->currentIndex().row());
    window.IdFact = key;
    window.exec();
    // With no opened node the lists stay closed and are not read again.
    if (!opened_)
        return;
    (lists_.get()->*reopen)();
    showRows(grid);
    // The loop runs only when the window reports a change.
    for (int row = 0; window.Modified && row < grid.query.recordCount(); ++row)
        if (grid.query.value(row, grid.query.fieldIndex(QStringLiteral("ID_FACT"))).toInt() == key)
            standOnRow(grid, row);
}

void TfrmCantine::exportSpending()
{
    TfrmExp_GrefCompta window(this);
    window.MM = static_cast<std::uint8_t>(selection_.mm);
    window.NoOper = static_cast<std::uint8_t>(selection_.noOper);
    window.exec();
}

void TfrmCantine::showStatement()
{
    // The detainee of the order the list stands on, on the complementary orders' page or else
    // the detainee orders'.
    Grid& grid = gridOf(pCtrl_BC->currentWidget() == pgBC ? grdListBC_Det : grdListBC_Det_Comp);
    const QModelIndex current = grid.view->currentIndex();
    const int row = current.isValid() ? grid.source->queryRow(current.row()) : -1;
    TfrmSitDetenu window(this);
    // With no current row, the statement window keeps its own default detainee.
    if (row >= 0)
        window.IdDet = grid.query.value(row, grid.query.fieldIndex(QStringLiteral("ID_DET"))).toInt();
    window.exec();
}

// Needs an operation and a chosen quarter whose key is above 0; tables select the detainee or the
// complementary order tables for the report.
void TfrmCantine::printQuarterOrders(const cantine::OrderTables& tables)
{
    if (!operationChosen(SelectOperation))
        return;
    if (quarterBox_->currentText().isEmpty() || quarterBox_->key() <= 0) {
        ShowInfo(QStringLiteral("Veuillez sélectionner un quartier SVP !"));
        cmbQuart->setFocus();
        return;
    }
    TfrmRptList_Cmd_Det frm;
    frm.TableEnt = tables.header;
    frm.TableDet = tables.lines;
    frm.MM = static_cast<std::uint8_t>(selection_.mm);
    frm.NoOper = static_cast<std::uint8_t>(selection_.noOper);
    frm.IdQuart = quarterBox_->key();
    frm.LibQuart = quarterBox_->currentText();
    frm.RptList_Cmd_Det.preview();
}

void TfrmCantine::printDetaineeOrders()
{
    printQuarterOrders(cantine::DetaineeOrders());
}

void TfrmCantine::printComplementaryOrders()
{
    printQuarterOrders(cantine::ComplementaryOrders());
}

void TfrmCantine::printArticlesByQuarter()
{
    TfrmRptArtByQuart frm;
    frm.MM = static_cast<std::uint8_t>(selection_.mm);
    frm.NoOper = static_cast<std::uint8_t>(selection_.noOper);
    frm.RptArtByQuart.preview();
}

void TfrmCantine::printSpendingBalances()
{
    TfrmRptEtat_Solde frm;
    frm.MM = static_cast<std::uint8_t>(selection_.mm);
    frm.NoOper = static_cast<std::uint8_t>(selection_.noOper);
    frm.RptEtat_Solde.preview();
}

// Counts are read again because the import can change the operations a month has; the tree is
// rebuilt, and the imported operation is selected again, or its month when that operation no
// longer shows.
void TfrmCantine::reloadAfterImport(const TreeNode& imported)
{
    DM->LoadLastOperation();
    counts_ = cantine::OperationCounts::Read(DM->MAIN_DB);
    buildTree();
    // The operation just imported is selected again; when its month no longer shows it (it was
    // not imported, and another workstation gave the month fewer operations), the month is.
    int index = cantine::NodeIndex(counts_, imported);
    if (index < 0)
        index = cantine::NodeIndex(counts_, TreeNode{imported.mm, -1});
    // When neither index exists, nothing is selected.
    selectNode(index);
}

// The position is saved, the queries closed and the grids emptied before the dialog finishes. The
// month, operation, quarter and tree index, -1 with no node, are written for formShow to restore
// next time.
void TfrmCantine::done(int result)
{
    SaveFormPosition(this);
    lists_->close();
    for (const auto& grid : grids_)
        grid->source->refresh();
    cantine::WriteWorkspaceSettings(
        cantine::WorkspaceSettingsPath(),
        cantine::WorkspaceSettings{selection_.mm, selection_.noOper, selection_.quarter,
                                   node_ ? cantine::NodeIndex(counts_, *node_) : -1});
    QDialog::done(result);
}

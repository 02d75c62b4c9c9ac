#pragma once
// "Listing des B.C des Détenus": the operator's desk for the canteen operations of the year.
// The tree on the left lists the months and their operations, drawn by whether their balances
// were imported; the pages on the right list the selected month's or operation's detainee
// orders (with the orders over their limit), supplier orders, complementary orders and
// complementary supplier orders, filtered by quarter, with a search by prisoner number and the
// totals. The commands open the windows of the operation.
//
// Caller: create, exec(), free. The last choices are kept in the application folder's
// settings file for the next opening.

#include "canteen/CantineLogic.h"
#include "core/UListBase.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TSupplierOrderWindow;

namespace cantine {
class GridModel;
struct OrderTables;
class QuarterBox;
}

class TfrmCantine : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCantine(QWidget* parent = nullptr);
    ~TfrmCantine() override;

    QTreeWidget* myTV = nullptr;
    QTabWidget* pCtrl_BC = nullptr;
    QWidget* pgBC = nullptr;
    QWidget* pgBC_G = nullptr;
    QWidget* pgBC_Comp = nullptr;
    QWidget* pgBC_Comp_G = nullptr;
    QComboBox* cmbQuart = nullptr;
    QLineEdit* edSearchBC = nullptr;
    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QLabel* lTot_BC_Det = nullptr;
    QLabel* lExer = nullptr;
    QWidget* pnlInfos = nullptr;
    QWidget* pnlVersion = nullptr;
    QStatusBar* stBar = nullptr;
    QTableView* grdListBC_Det = nullptr;
    QTableView* grdListBC_Det_Neg = nullptr;
    QTableView* grdListBC_G = nullptr;
    QTableView* grdListBC_Det_Comp = nullptr;
    QTableView* grdListBC_Comp_G = nullptr;
    QToolButton* btnEditBC = nullptr;
    QToolButton* btnEditBR = nullptr;
    QToolButton* btnImpSolde = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnMenu = nullptr;
    QToolButton* btnClose = nullptr;
    QMenu* PopMenu = nullptr;
    QMenu* PopMnPrint = nullptr;

    const cantine::Selection& selection() const { return selection_; }
    // The selected tree node; none when nothing is selected.
    const std::optional<cantine::TreeNode>& selectedNode() const { return node_; }
    // Whether the selected month or operation is opened (its lists are shown).
    bool selectionOpened() const { return opened_; }
    const cantine::OrderLists& lists() const { return *lists_; }
    QString statusText(int panel) const;
    // A command of the popup menus by its name ("mnImpSolde").
    QAction* command(const QString& name) const;

    // Selects the tree node at that index (months and operations in display order) and
    // applies it; false when the tree has no such node.
    bool selectNode(int index);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Grid;
    struct CommandEntry;
    static const std::vector<CommandEntry>& Commands();

    void buildLayout();
    void buildMenus();
    // A page of the page control and the layout of its contents.
    QVBoxLayout* addPage(QWidget*& page, const QString& name, const QString& caption);
    Grid& addGrid(QWidget* page, QTableView*& view, const QString& name, db::ReadOnlyQuery& query,
                  std::vector<ListColumn> columns);
    void formShow();
    void buildTree();
    void colourTree();
    QTreeWidgetItem* itemAt(int index) const;
    void treeSelectionChanged(QTreeWidgetItem* item);
    void applySelection();
    void refreshLists();
    void showLists();
    // The grid shows its query's rows again, from the first.
    void showRows(Grid& grid);
    void clearLists();
    void updateCommands();
    // The command of the edit button on the page shown.
    QString pageCommand() const;
    void pageChanged();
    void quarterChosen();
    void searchChanged(const QString& text);
    void sortBy(Grid& grid, int column);
    void standOnRow(Grid& grid, int queryRow);
    void runCommand(const CommandEntry& entry);
    // True when the tree stands on one operation; else the operator is told so, with that
    // text, and the tree takes the focus.
    bool operationChosen(const QString& refusal);
    void editOrder();
    void editDetaineeOrders();
    void editOverLimitOrder();
    void editComplementaryOrders();
    // Opens the order window of that kind on the grid's current order; when it changed
    // anything, the lists are read again and the grids stand on the order it closed on.
    template <class Window>
    void openOrderWindow(Grid& grid, std::initializer_list<Grid*> following);
    // The order's key in a grid's row; -1 for no row.
    int orderIdAt(const Grid& grid, int modelRow) const;
    // The grid stands on the order of that key when it lists it.
    void standOnOrder(Grid& grid, int idFact);
    Grid& gridOf(const QTableView* view);
    void fillQuarters();
    void editRestitutions();
    // The lists read again (when they are shown), the detainee orders standing on that order.
    void refreshStandingOn(int idFact);
    void updatePrices();
    void returnArticle();
    void importBalances();
    void openGlobalOrder();
    void openComplementaryGlobalOrder();
    void openSupplierOrder(TSupplierOrderWindow& window, QTableView* view, void (cantine::OrderLists::*reopen)());
    void exportSpending();
    void showStatement();
    void printQuarterOrders(const cantine::OrderTables& tables);
    void printDetaineeOrders();
    void printComplementaryOrders();
    void printArticlesByQuarter();
    void printSpendingBalances();
    void reloadAfterImport(const cantine::TreeNode& imported);
    void popupMenuAt(const QPoint& globalPos);

    std::unique_ptr<cantine::OrderLists> lists_;
    std::vector<std::unique_ptr<Grid>> grids_;
    cantine::QuarterBox* quarterBox_ = nullptr;
    cantine::OperationCounts counts_;
    cantine::OpenedOperations openedOperations_;
    QHash<int, QString> families_;
    cantine::Selection selection_;
    std::optional<cantine::TreeNode> node_;
    bool opened_ = false;
    bool shown_ = false;
    std::vector<QLabel*> panels_;
    std::vector<QWidget*> openedOnly_; // enabled while the selection is opened
    QAction* mnPrint_ = nullptr;       // the "&Imprimer" sub-menu of PopMenu
};

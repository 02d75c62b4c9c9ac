#pragma once
// "Bon de Commande - Détenu": the detainee orders of one canteen operation, one per detainee.
// The window browses the operation's orders, creates one for a detainee picked from the
// detainee list with his quarter, changes or deletes its header, finds an order by prisoner
// number, and adds, changes, deletes and moves its lines (through the article picker and the
// line dialog), rewriting the header's totals after each change of its lines. Every check of
// the window uses the detainee's balance in the operation, read live, and his quarter's ceiling.
//
// The complementary order window (UBC_Comp.h) is this window on the complementary orders; what
// differs is data chosen by the kind of window.
//
// Caller: create, set IdFact (the order to show first), MM and NoOper, exec(), read Modified,
// free. On close the order shown is written to "PARAM"/"ID_BC" of the application folder's
// settings file.

#include "canteen/OrderLogic.h"
#include "core/ListSort.h"
#include "core/UListBase.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class LinesGrid;
class OrderLines;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;

enum class OrderWindowKind { Detainee, Complementary };

class TfrmBC : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBC(QWidget* parent = nullptr);
    ~TfrmBC() override;

    std::int32_t IdFact = -1; // in: the order to show first; then the order on screen (-1: none)
    std::int8_t MM = 0;
    std::int8_t NoOper = 0;
    bool Modified = false; // out: a header or its totals were written, or an order deleted
    std::int32_t IdDet = -1;

    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelFact = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnArticle = nullptr;
    QToolButton* btnEditBR = nullptr;
    QToolButton* btnMenu = nullptr;
    QToolButton* btnClose = nullptr;
    QWidget* pnlFact = nullptr;
    QFrame* ShpDet = nullptr;
    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QComboBox* cmbQuart = nullptr;
    QLineEdit* edCdDet = nullptr;
    QLabel* lNoEcrou = nullptr;
    QLabel* lNomDet = nullptr;
    QToolButton* btnFindDet = nullptr;
    QToolButton* btnQuart = nullptr;
    QLabel* lSoldeInit = nullptr;
    QLabel* lTotal = nullptr;
    QLabel* lTot_R = nullptr;
    QLabel* lTot_N = nullptr; // none in the complementary window
    QLabel* lSolde = nullptr;
    QToolButton* btnAddLine = nullptr;
    QToolButton* btnModifLine = nullptr;
    QToolButton* btnDelLine = nullptr;
    QToolButton* btnDecal_Up = nullptr;
    QToolButton* btnDecal_Down = nullptr;
    QToolButton* btnPrint = nullptr; // the complementary window's only
    QTableView* grdBC = nullptr;
    QStatusBar* stBar = nullptr;
    QMenu* PopMnFact = nullptr;

    // "B" browse, "I" a new order being entered, "E" its header being changed.
    QChar EditMode() const { return mode_; }
    Money Balance() const { return balance_; }
    Money Total() const { return totals_.total; }
    Money TotR() const { return totals_.returned; }
    int LineCount() const { return lineCount_; }
    const db::Query& lines() const { return qDet; }
    // A popup menu entry by its name ("mnSave").
    QAction* menuEntry(const QString& name) const;
    QString statusText(int panel) const;

    void reject() override;
    void done(int result) override;

protected:
    TfrmBC(OrderWindowKind kind, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Look;
    static const Look& LookOf(OrderWindowKind kind);
    void buildLayout();
    void buildCommands();
    QAction* command(const QString& name, const QString& text, const QKeySequence& key, void (TfrmBC::*run)());
    void bindButton(QToolButton* button, QAction* action);

    void formShow();
    void fillQuarters();
    int quarterKey() const;
    void openOrders();
    void openLines();
    void displayOrder();
    void showTotals();
    void setMode(QChar mode);
    void updateControls();

    void prior();
    void next();
    void newOrder();
    void editHeader();
    void cancelEdit();
    void pickDetainee();
    bool save();
    void deleteOrder();
    void findOrder();
    void editQuarters();
    void showArticle();
    void showArticles();
    void print();
    void addLines();
    void changeLine();
    void deleteLine();
    void moveLine(bool up);
    void editRestitution();
    void saveTotal();
    int currentLineRow() const;
    void standOnLine(int num);
    void sortLines(int column);
    void adjustColumns();

    const cantine::OrderTables& tables_;
    const Look& look_;
    db::Query qEnt;
    db::Query qDet;
    std::unique_ptr<OrderLines> lines_;
    std::vector<ListColumn> columns_;
    std::unique_ptr<LinesGrid> linesGrid_; // reads qDet and columns_: declared after them
    ListSort sort_;
    QChar mode_ = QLatin1Char('B');
    Money balance_;
    cantine::OrderTotals totals_;
    int lineCount_ = 0;
    int pendingDelete_ = -100;
    bool shown_ = false;
    std::vector<QLabel*> panels_;
};

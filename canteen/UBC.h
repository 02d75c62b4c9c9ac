#pragma once
// "Bon de Commande - Détenu": the detainee orders of one canteen operation, one per detainee.
// The window browses the operation's orders, creates one for a detainee picked from the
// detainee list with his quarter, changes or deletes its header, finds an order by prisoner
// number, and adds, changes, deletes and moves its lines (through the article picker and the
// line dialog), each written with the header's totals. Every check of the window uses the
// detainee's balance in the operation, read live, and the ceiling of his quarter.
//
// The complementary order window (UBC_Comp.h) is this window on the complementary orders; what
// differs is data chosen by the kind of window.
//
// Caller: create, set IdFact (the order to show first), MM and NoOper, exec(), read Modified,
// free. On close the order shown is written to "PARAM"/"ID_BC" of the application folder's
// settings file.

#include "canteen/OrderBrowser.h"
#include "canteen/OrderLogic.h"
#include "db/Money.h"

#include <cstdint>
#include <memory>
#include <optional>

class OrderLines;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;

enum class OrderWindowKind { Detainee, Complementary };

class TfrmBC : public TOrderBrowser
{
    Q_OBJECT
public:
    explicit TfrmBC(QWidget* parent = nullptr);
    ~TfrmBC() override;

    bool Modified = false; // out: a header or its totals were written, or an order deleted
    std::int32_t IdDet = -1;

    QToolButton* btnNew = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelFact = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnArticle = nullptr;
    QToolButton* btnEditBR = nullptr;
    QWidget* pnlFact = nullptr;
    QFrame* ShpDet = nullptr;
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
    QMenu* PopMnFact = nullptr;

    // "B" browse, "I" a new order being entered, "E" its header being changed.
    QChar EditMode() const { return mode_; }
    Money Balance() const { return balance_; }
    Money Total() const { return totals_.total; }
    Money TotR() const { return totals_.returned; }
    int LineCount() const { return lineCount_; }

    void reject() override;
    void done(int result) override;

protected:
    TfrmBC(OrderWindowKind kind, QWidget* parent);

    void formShow() override;
    void displayOrder() override;
    void openLines() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Look;
    static const Look& LookOf(OrderWindowKind kind);
    void buildLayout();
    void buildCommands();
    // A command running a member of the window.
    QAction* command(const QString& name, const QString& text, const QKeySequence& key, void (TfrmBC::*run)());

    void fillQuarters();
    int quarterKey() const;
    // The lines just read: the grid shows them.
    void rowsRead();
    // The count and the order's totals of the lines read, and the controls that follow them.
    void showLines();
    void showTotals();
    void setMode(QChar mode);
    void updateControls();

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
    void adjustColumns();

    const cantine::OrderTables& tables_;
    const Look& look_;
    std::unique_ptr<OrderLines> lines_;
    QChar mode_ = QLatin1Char('B');
    Money balance_;
    cantine::OrderTotals totals_;
    int lineCount_ = 0;
    std::optional<int> pendingDelete_; // the line shown on red while its deletion is asked
};

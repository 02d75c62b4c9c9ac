#pragma once
// "Bon de Restitution - Détenu": what was given back of the detainee orders of one operation.
// The window browses the operation's orders in prisoner-number order and shows, for the order on
// screen, its lines with the quantity given back of each and the restituted total. "Modifier la
// ligne" opens the grid where the quantities are typed; "Supprimer une ligne" gives the current
// line's quantity back to 0. Each change writes the lines and the order's TOT_R as one unit.
//
// Caller: create, set MM, NoOper and IdFact (the order shown first), exec(), free; then read
// the orders again, since their TOT_R may have changed.

#include "core/ListSort.h"
#include "core/UListBase.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class LinesGrid;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;

class TfrmBR : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBR(QWidget* parent = nullptr);
    ~TfrmBR() override;

    std::int8_t MM = 0;
    std::int8_t NoOper = 0;
    std::int32_t IdFact = -1; // in: the order shown first; then the order on screen (-1: none)

    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnModifLine = nullptr;
    QToolButton* btnDelLine = nullptr;
    QToolButton* btnMenu = nullptr;
    QToolButton* btnClose = nullptr;
    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QLabel* lNoEcrou = nullptr;
    QLabel* lDet = nullptr;
    QLabel* lTotal = nullptr;
    QTableView* grdBC = nullptr;
    QStatusBar* stBar = nullptr;
    QMenu* PopMenu = nullptr;

    // The restituted total of the order on screen, summed from its lines.
    Money TotR() const { return totR_; }
    const db::Query& lines() const { return qDet; }
    // A popup menu entry by its name ("mnModifLine").
    QAction* menuEntry(const QString& name) const;
    QString statusText(int panel) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildCommands();
    QAction* command(const QString& name, const QString& text, const QKeySequence& key, void (TfrmBR::*run)());
    void formShow();
    void openOrders();
    void displayOrder();
    void openLines();
    void updateControls();
    void prior();
    void next();
    void changeLines();
    void resetLine();
    void sortLines(int column);

    db::Query qEnt;
    db::Query qDet;
    std::vector<ListColumn> columns_;
    std::unique_ptr<LinesGrid> linesGrid_; // reads qDet and columns_: declared after them
    ListSort sort_;
    Money totR_;
    bool shown_ = false;
    std::vector<QLabel*> panels_;
};

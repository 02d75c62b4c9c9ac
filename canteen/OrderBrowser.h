#pragma once
// What the detainee order window (UBC.h) and the restitution voucher (UBR.h) share: both browse
// the orders of one canteen operation in prisoner-number order and show the lines of the order on
// screen in the grid "grdBC". Built and run here: the bar's browsing buttons, "&Menu..." and
// "Fermer", the month and operation labels, the lines' grid with its sorting titles, the status
// bar, the popup-menu commands and the move to the previous or next order. Each window builds its
// own header and commands around them and says how an order is displayed.

#include "core/ListSort.h"
#include "core/UListBase.h"
#include "db/Query.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LinesGrid;
class QAction;
class QHBoxLayout;
class QKeySequence;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;

class TOrderBrowser : public QDialog
{
    Q_OBJECT
public:
    ~TOrderBrowser() override;

    std::int32_t IdFact = -1; // in: the order shown first; then the order on screen (-1: none)
    std::int8_t MM = 0;
    std::int8_t NoOper = 0;

    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnMenu = nullptr;
    QToolButton* btnClose = nullptr;
    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QTableView* grdBC = nullptr;
    QStatusBar* stBar = nullptr;

    const db::Query& lines() const { return qDet; }
    // A command of the window by its name ("mnModifLine").
    QAction* menuEntry(const QString& name) const;
    QString statusText(int panel) const;

protected:
    // The grid's columns and the lines' order before any click on a title.
    TOrderBrowser(QWidget* parent, std::vector<ListColumn> columns, const QString& linesOrder);

    // At the first showing, as one operator action.
    virtual void formShow() = 0;
    // The order the orders stand on is shown.
    virtual void displayOrder() = 0;
    // The lines of the order on screen are read again, in the grid's order.
    virtual void openLines() = 0;

    void showEvent(QShowEvent* event) override;

    // The bar: the browsing buttons, then the window's own (added by the caller), then
    // endBar() adds "&Menu..." and, at the far right, "Fermer".
    QHBoxLayout* browseBar();
    void endBar(QHBoxLayout* bar);
    // "Mois" and "Cantine" with the labels of the operation, added to that row.
    void addOperationLabels(QHBoxLayout* row, int spacing);
    // The grid of the lines over qDet: its titles sort, a right click opens the window's popup.
    void buildLinesGrid(QMenu* popup);
    // The status bar: login, year, today's date and the line count.
    void buildStatusBar();
    // Prior, next and the menu button (which opens popup under it); Esc and "Fermer" close.
    void connectBrowsing(QMenu* popup);

    // A command of the window, its key working anywhere in it.
    QAction* command(const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run);
    // The button runs the command and follows its availability.
    void bindButton(QToolButton* button, QAction* action);

    // The operation's labels; the newest operation with balances is read again.
    void showOperation();
    // The operation's orders (its statement set on qEnt), standing on IdFact (the last when it is
    // not among them).
    void openOrders();
    void showLineCount(int count);
    // The query row of the current line, and back on the line of that number after a change.
    int currentLineRow() const;
    void standOnLine(int num);
    // The place, the grid's layout kept; the queries closed.
    void closeOrders();

    db::Query qEnt;
    db::Query qDet;
    std::vector<ListColumn> columns_;
    std::unique_ptr<LinesGrid> linesGrid_; // reads qDet and columns_: declared after them
    ListSort sort_;

private:
    void prior();
    void next();
    void sortLines(int column);

    std::vector<QLabel*> panels_;
    bool shown_ = false;
};

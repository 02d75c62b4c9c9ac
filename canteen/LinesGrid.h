#pragma once
// What the order windows and the restitution voucher share around an order's lines: the grid
// "grdBC" over the window's query of the lines (one layout per user for all of them), the
// status bar, and the commands of their menus.

#include "core/ListSort.h"
#include "core/UListBase.h"

#include <QString>

#include <functional>
#include <vector>

class ListViewModel;
class QAction;
class QKeySequence;
class QLabel;
class QStatusBar;
class QTableView;
class QWidget;

namespace db {
class Query;
class QueryModel;
} // namespace db

// A read-only grid of the lines, whole rows selected, its columns as the window gives them.
// The window keeps the query and the columns; the grid reads them while it lives.
class LinesGrid
{
public:
    LinesGrid(QWidget* parent, db::Query& lines, const std::vector<ListColumn>& columns);
    // The view goes before the models it shows.
    ~LinesGrid();
    LinesGrid(const LinesGrid&) = delete;
    LinesGrid& operator=(const LinesGrid&) = delete;

    QTableView* view() const { return view_; }
    // The query row shown on a row of the grid; -1 for none.
    int queryRow(int gridRow) const;
    // The query was opened again: the grid shows its rows, standing on the first.
    void showRows();
    // The query was closed: the grid shows no rows.
    void clear();
    // The query row of the current line; -1 for none.
    int currentRow() const;
    // Stands on the line of that number when there is one.
    void standOnLine(int num);
    // The current line's number; -1 for none.
    int currentLine() const;
    // The number of the line shown on a row of the grid; -1 for none.
    int lineAt(int gridRow) const;
    // A click on a column title: the lines ordered by it, read again by reopen, and the grid back
    // on the line it stood on.
    void sortBy(int column, ListSort& sort, const std::function<void()>& reopen);
    // The user's layout of the grid, saved.
    void saveLayout();

private:
    int lineOf(int queryRow) const;

    db::Query& lines_;
    const std::vector<ListColumn>& columns_;
    db::QueryModel* source_ = nullptr;
    ListViewModel* model_ = nullptr;
    QTableView* view_ = nullptr;
};

// The status bar of these windows: the login, the year, today's date and a panel left for the
// line count; the panels are given in order.
QStatusBar* LinesStatusBar(QWidget* parent, std::vector<QLabel*>& panels);

// A command of the window, its key working anywhere in it. When it runs it is one operator
// action; a disabled command that is still reached (a double click) does nothing.
QAction* WindowCommand(
    QWidget* window, const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run);

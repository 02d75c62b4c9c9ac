/*
 * Shows a db::Query's rows in a table view through a QueryModel and a ListViewModel of the given
 * columns, and maps grid rows back to query rows through the QueryModel. Lines are identified by
 * the query's NUM field, so a sort can keep the operator on the same line: sortBy notes the
 * current line, reopens the query and stands on it again. Helpers build the windows' status bar
 * and commands that run through RunAction.
 */
#include "canteen/LinesGrid.h"

#include "core/Action.h"
#include "core/ListViewModel.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/Query.h"
#include "db/QueryModel.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

LinesGrid::LinesGrid(QWidget* parent, db::Query& lines, const std::vector<ListColumn>& columns)
    : lines_(lines), columns_(columns)
{
    // Source model, column model and view are built in that order; each wraps the one before.
    source_ = new db::QueryModel(lines, parent);
    model_ = new ListViewModel(*source_, columns, parent);
    view_ = new QTableView(parent);
    view_->setObjectName(QStringLiteral("grdBC"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (std::size_t i = 0; i < columns.size(); ++i)
        view_->setColumnWidth(static_cast<int>(i), columns[i].width);
}

LinesGrid::~LinesGrid()
{
    // The view goes first, then the model it shows, then the model under it.
    delete view_;
    delete model_;
    delete source_;
}

int LinesGrid::queryRow(int gridRow) const
{
    return source_->queryRow(gridRow);
}

void LinesGrid::showRows()
{
    // Fields are bound again before the refresh, since a reopened query may have a new SQL; the
    // first row becomes current when there is one.
    model_->bindFields(lines_);
    source_->refresh();
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, 0));
}

void LinesGrid::clear()
{
    source_->refresh();
}

int LinesGrid::currentRow() const
{
    const QModelIndex index = view_->currentIndex();
    // -1 when the view has no current row.
    return index.isValid() ? source_->queryRow(index.row()) : -1;
}

int LinesGrid::currentLine() const
{
    return lineOf(currentRow());
}

int LinesGrid::lineAt(int gridRow) const
{
    return lineOf(queryRow(gridRow));
}

int LinesGrid::lineOf(int queryRow) const
{
    // -1 for a negative query row, which is how currentLine reports no selection.
    return queryRow >= 0 ? lines_.value(queryRow, lines_.fieldIndex(QStringLiteral("NUM"))).toInt() : -1;
}

void LinesGrid::standOnLine(int num)
{
    const int field = lines_.fieldIndex(QStringLiteral("NUM"));
    // Stands on the first row with that NUM; the current row stays unchanged when no row has it,
    // or when that row is not in the grid (modelRow below 0).
    for (int row = 0; field >= 0 && row < lines_.recordCount(); ++row) {
        if (lines_.value(row, field).toInt() == num) {
            const int gridRow = source_->modelRow(row);
            if (gridRow >= 0)
                view_->setCurrentIndex(model_->index(gridRow, 0));
            return;
        }
    }
}

void LinesGrid::sortBy(int column, ListSort& sort, const std::function<void()>& reopen)
{
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    // Taken before the reopen, which replaces the rows.
    const int num = currentLine();
    sort.click(columns_[static_cast<std::size_t>(column)].field);
    reopen();
    standOnLine(num);
}

void LinesGrid::saveLayout()
{
    QStringList fields;
    for (const ListColumn& column : columns_)
        fields << column.field;
    // Saved for the current login, with the column fields in their defined order.
    RunAction([this, &fields] { DM->SaveGridLayout(global::CurrentLogin, GridLayoutOf(*view_, fields)); });
}

QStatusBar* LinesStatusBar(QWidget* parent, std::vector<QLabel*>& panels)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("stBar"));
    bar->setSizeGripEnabled(false);
    // Login, exercise year, today's date and an empty panel for the caller; the empty one is
    // wider. Each panel is also appended to the caller's vector.
    const QString texts[] = {global::CurrentLogin, QString::number(global::ExerciseYear),
        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), QString()};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setMinimumWidth(i < 3 ? 90 : 140);
        bar->addWidget(panel);
        panels.push_back(panel);
    }
    return bar;
}

QAction* WindowCommand(
    QWidget* window, const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run)
{
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    // An empty key leaves the command without a shortcut, and an empty run gives it no handler.
    if (!key.isEmpty())
        action->setShortcut(key);
    window->addAction(action);
    if (run)
        QObject::connect(action, &QAction::triggered, window, [action, run = std::move(run)] {
            // The command runs only while it is enabled, and through RunAction.
            if (action->isEnabled())
                RunAction(run);
        });
    return action;
}

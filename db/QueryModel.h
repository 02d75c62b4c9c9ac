#pragma once
// A table model over the rows a query keeps, for the grids of the list windows: one column per
// field, amounts shown "### ### ##0.00" and dates "dd/MM/yyyy". The model keeps the sort state
// of the column titles (a first click sorts ascending, a click on the same column again switches
// the direction) so that a window can rebuild its ORDER BY, open the query again and refresh();
// sort() orders the kept rows in memory instead. A filter hides rows without another query.

#include "db/Query.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>
#include <vector>

namespace db {

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QueryModel(const Query& query, QObject* parent = nullptr);

    // Reads the query's rows again (after it was opened again), with the filter and, after a
    // sort() in memory, that order.
    void refresh();

    void setHeaderTitle(int column, const QString& title);

    // A click on a column title: ascending on a new column, the other direction on the same.
    void clickColumn(int column);
    int sortColumn() const { return sortColumn_; } // -1 before the first click
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // The state as an ORDER BY item ("NOM DESC"); empty without a column or when the field's
    // name is not made of [A-Z0-9_] only.
    QString orderBy() const;
    // Orders the kept rows in memory and keeps that state.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows only the rows the predicate accepts (given the query and the row's index in it).
    using RowFilter = std::function<bool(const Query& query, int row)>;
    void setFilter(RowFilter filter);
    // Shows only the rows whose column's value as plain text starts with the prefix (case
    // ignored): an amount is matched as its plain number, "1234" finding 1 234.50.
    void setPrefixFilter(int column, const QString& prefix);
    void clearFilter();
    bool isFiltered() const { return static_cast<bool>(filter_); }

    // The row of the query shown at a row of the model, and back (-1 when it is hidden).
    int queryRow(int modelRow) const;
    int modelRow(int queryRow) const;

    // What a grid cell shows for a value.
    static QString displayText(const QVariant& value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuildRows();

    const Query& query_;
    std::vector<int> rows_; // query rows in the order shown
    QHash<int, QString> titles_;
    RowFilter filter_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool sortedInMemory_ = false;
};

} // namespace db

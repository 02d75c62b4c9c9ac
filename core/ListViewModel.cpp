/*
 * Adapts a db::QueryModel to the configured grid columns: source resets and layout changes are
 * re-emitted as its own, bindFields maps each column to a query field index, and data takes style
 * roles from the column settings and text from a column's compute function or from the source cell
 * at the mapped field. No cell shows anything until bindFields has bound a query.
 */
#include "core/ListViewModel.h"

#include "db/QueryModel.h"

#include <QFont>

ListViewModel::ListViewModel(db::QueryModel& source, const std::vector<ListColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(columns), fields_(columns.size(), -1)
{
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, &ListViewModel::beginResetModel);
    connect(&source_, &QAbstractItemModel::modelReset, this, &ListViewModel::endResetModel);
    connect(&source_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { Q_EMIT layoutAboutToBeChanged(); });
    connect(&source_, &QAbstractItemModel::layoutChanged, this, [this] { Q_EMIT layoutChanged(); });
}

void ListViewModel::bindFields(const db::Query& query)
{
    query_ = &query;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        fields_[i] = query.fieldIndex(columns_[i].field);
}

int ListViewModel::fieldIndex(int column) const
{
    return column >= 0 && column < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(column)] : -1;
}

int ListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : source_.rowCount();
}

int ListViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int ListViewModel::queryRow(const QModelIndex& index) const
{
    // Indices past this model's columns are rejected too, since its columns and the source's
    // differ.
    if (!query_ || !index.isValid() || index.column() >= columnCount())
        return -1;
    // source_.queryRow maps the view row to the query's record; a row at or past recordCount means
    // the query shrank before the model reset.
    const int row = source_.queryRow(index.row());
    return row < query_->recordCount() ? row : -1;
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const
{
    const int row = queryRow(index);
    if (row < 0)
        return {};
    const ListColumn& column = columns_[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::TextAlignmentRole:
        return static_cast<int>(column.align | Qt::AlignVCenter);
    case Qt::FontRole:
        // A font is returned only when the column asks for bold or a family; otherwise the view's
        // default font applies.
        if (column.isBold || !column.fontFamily.isEmpty()) {
            QFont font;
            font.setBold(column.isBold);
            if (!column.fontFamily.isEmpty())
                font.setFamilies({column.fontFamily});
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    default:
        break;
    }
    // A computed column answers only the display role, with its text computed from the query row;
    // its other roles give nothing.
    if (column.compute)
        return role == Qt::DisplayRole ? column.compute(*query_, row) : QVariant();
    const int field = fieldIndex(index.column());
    if (field < 0)
        return {};
    return source_.data(source_.index(index.row(), field), role);
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(column.titleAlign | Qt::AlignVCenter);
    return {};
}

/*
 * Presents a Query's kept rows as a table model through rows_, a list of query row indices in
 * display order that rebuildRows() fills from the filter and, once sort() has been called, a
 * stable in-memory sort on one column. refresh() and setFilter() rebuild that list inside a model
 * reset; sort() does it inside a layout change. clickColumn() only records the column and
 * direction, which orderBy() turns into text. data() and headerData() map each model row back to
 * the query through rows_ and read cells with query_.value(row, column). The model holds only a
 * reference to the query, so the query must outlive it.
 */
#include "db/QueryModel.h"

#include "db/Values.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

namespace {

bool isNumber(const QVariant& v)
{
    // Int, LongLong and Double count as numbers, and so does a Money value; this decides right
    // alignment in data() and the numeric branch of compareValues().
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return isMoney(v);
    }
}

// Nulls first, then by value: amounts exactly, numbers, dates, texts as the locale orders them.
int compareValues(const QVariant& a, const QVariant& b)
{
    // With a null on either side the result is the difference of the two "not null" flags: null
    // against a value gives 0 - 1 = -1, a value against null gives 1, and two nulls give 0.
    if (a.isNull() || b.isNull())
        return (a.isNull() ? 0 : 1) - (b.isNull() ? 0 : 1);
    // Two amounts compare by Money's own ordering, never through double, so no precision is lost.
    if (isMoney(a) && isMoney(b)) {
        const auto order = a.value<Money>() <=> b.value<Money>();
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // When either side is a string, both sides compare as plain text, so a mixed pair such as an
    // integer and a string orders by text.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(plainText(a), plainText(b));
    // A mixed pair of numbers, such as an amount and a qint64, compares as doubles.
    if (isNumber(a) && isNumber(b)) {
        const double x = isMoney(a) ? a.value<Money>().toDouble() : a.toDouble();
        const double y = isMoney(b) ? b.value<Money>().toDouble() : b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Remaining types, such as dates, times and timestamps, go to QVariant::compare; an unordered
    // result counts as equal.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    return order == QPartialOrdering::Greater ? 1 : 0;
}

} // namespace

QueryModel::QueryModel(const Query& query, QObject* parent) : QAbstractTableModel(parent), query_(query)
{
    rebuildRows();
}

void QueryModel::refresh()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void QueryModel::rebuildRows()
{
    rows_.clear();
    // A closed query gives an empty model.
    const int count = query_.isOpen() ? query_.recordCount() : 0;
    for (int row = 0; row < count; ++row) {
        // The filter receives the row's index in the query, not in the model.
        if (!filter_ || filter_(query_, row))
            rows_.push_back(row);
    }
    // The column is checked against the current field count, so a stale column after the query was
    // opened again leaves the rows in query order. clickColumn() also moves sortColumn_, so after
    // a sort() a later refresh orders by the clicked column.
    if (sortedInMemory_ && sortColumn_ >= 0 && sortColumn_ < query_.fieldCount()) {
        const int column = sortColumn_;
        const bool descending = sortOrder_ == Qt::DescendingOrder;
        // stable_sort keeps equal values in query order, and descending flips the comparison
        // instead of reversing the list, so ties stay in query order in both directions.
        std::stable_sort(rows_.begin(), rows_.end(), [&](int a, int b) {
            const int order = compareValues(query_.value(a, column), query_.value(b, column));
            return descending ? order > 0 : order < 0;
        });
    }
}

void QueryModel::setHeaderTitle(int column, const QString& title)
{
    // A second title for the same column replaces the first.
    titles_.insert(column, title);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void QueryModel::clickColumn(int column)
{
    // Only the state changes here; no rows move until the window opens the query again and calls
    // refresh(), or calls sort(). Clicks on one column go ascending, descending, ascending.
    if (column == sortColumn_) {
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    }
}

QString QueryModel::orderBy() const
{
    // Only names made of upper-case letters, digits and _ go into the ORDER BY text; any other
    // name gives an empty result, so nothing else is ever pasted into SQL.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z0-9_]+$"));
    if (sortColumn_ < 0 || sortColumn_ >= query_.fieldCount())
        return {};
    const QString name = query_.fieldName(sortColumn_);
    if (!plainName.match(name).hasMatch())
        return {};
    return sortOrder_ == Qt::DescendingOrder ? name + QStringLiteral(" DESC") : name;
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    // From now on every rebuild, including refresh(), keeps the rows ordered in memory.
    sortedInMemory_ = true;
    // The row count does not change, so a layout change is enough; views keep their persistent
    // indexes.
    Q_EMIT layoutAboutToBeChanged();
    rebuildRows();
    Q_EMIT layoutChanged();
}

void QueryModel::setFilter(RowFilter filter)
{
    filter_ = std::move(filter);
    refresh();
}

void QueryModel::setPrefixFilter(int column, const QString& prefix)
{
    setFilter([column, prefix](const Query& query, int row) {
        // plainText() makes an amount match as its plain number.
        return plainText(query.value(row, column)).startsWith(prefix, Qt::CaseInsensitive);
    });
}

void QueryModel::clearFilter()
{
    setFilter(nullptr);
}

int QueryModel::queryRow(int modelRow) const
{
    // A row outside the shown rows gives -1.
    if (modelRow < 0 || modelRow >= static_cast<int>(rows_.size()))
        return -1;
    return rows_[static_cast<std::size_t>(modelRow)];
}

int QueryModel::modelRow(int queryRow) const
{
    // A linear search over the shown rows; a row the filter hides gives -1.
    const auto found = std::find(rows_.begin(), rows_.end(), queryRow);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

QString QueryModel::displayText(const QVariant& value)
{
    if (isMoney(value))
        return value.value<Money>().format();
    return plainText(value);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_.isOpen() ? 0 : query_.fieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The query may have been opened again with fewer rows before refresh() was called.
    const int row = queryRow(index.row());
    if (row >= query_.recordCount())
        return {};
    const QVariant& value = query_.value(row, index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        // Numbers and amounts align right, everything else left.
        return static_cast<int>(isNumber(value) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A title set with setHeaderTitle() wins over the field name.
    const auto title = titles_.constFind(section);
    if (title != titles_.constEnd())
        return title.value();
    return section >= 0 && section < columnCount() ? QVariant(query_.fieldName(section)) : QVariant();
}

} // namespace db

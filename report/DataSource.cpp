/*
 * Keeps rows in memory as value lists matched to field names by column position, with a
 * current-row index that moveTo sets and value reads.
 */
#include "report/DataSource.h"

namespace report {

MemoryDataSource::MemoryDataSource(QStringList fields) : fields_(std::move(fields)) {}

void MemoryDataSource::setFields(const QStringList& fields)
{
    fields_ = fields;
    // The rows are dropped with the old fields, since their columns would no longer match.
    clear();
}

void MemoryDataSource::addRow(QVariantList values)
{
    rows_.push_back(std::move(values));
}

void MemoryDataSource::clear()
{
    rows_.clear();
    current_ = -1;
}

int MemoryDataSource::rowCount() const
{
    return static_cast<int>(rows_.size());
}

void MemoryDataSource::moveTo(int row)
{
    // A row outside 0..rowCount-1 leaves no current row, so value then returns null.
    current_ = row >= 0 && row < rowCount() ? row : -1;
}

QVariant MemoryDataSource::value(const QString& field) const
{
    if (current_ < 0)
        return {};
    const QVariantList& row = rows_[static_cast<std::size_t>(current_)];
    // A row shorter than the field list gives null for its missing columns, and the first matching
    // name wins.
    for (qsizetype column = 0; column < fields_.size() && column < row.size(); ++column)
        if (fields_[column].compare(field, Qt::CaseInsensitive) == 0)
            return row[column];
    return {};
}

} // namespace report

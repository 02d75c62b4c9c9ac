/*
 * Reads the current row of an item model, naming each column by its number. moveTo leaves no row
 * selected when the row is out of range, and value then returns an empty variant.
 */
#include "report/ModelDataSource.h"

#include <QAbstractItemModel>

namespace report {

int ModelDataSource::rowCount() const
{
    return model_ ? model_->rowCount() : 0;
}

void ModelDataSource::moveTo(int row)
{
    current_ = row >= 0 && row < rowCount() ? row : -1;
}

QVariant ModelDataSource::value(const QString& field) const
{
    bool isColumn = false;
    const int column = field.toInt(&isColumn);
    if (current_ < 0 || !isColumn || column < 0 || column >= model_->columnCount())
        return {};
    return model_->data(model_->index(current_, column), Qt::DisplayRole);
}

} // namespace report

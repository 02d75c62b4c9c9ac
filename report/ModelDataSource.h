#pragma once
// A grid's rows as the grid shows them: the rows of an item model in its current order and
// filter. The fields are the model's columns, named by their number ("0", "1", ...), and a
// field's value is the cell's display text, so the grid's own formats print.

#include "report/DataSource.h"

class QAbstractItemModel;

namespace report {

class ModelDataSource : public DataSource
{
public:
    explicit ModelDataSource(const QAbstractItemModel* model = nullptr) : model_(model) {}
    void setModel(const QAbstractItemModel* model)
    {
        model_ = model;
        current_ = -1;
    }
    static QString fieldOfColumn(int column) { return QString::number(column); }

    int rowCount() const override;
    void moveTo(int row) override;
    QVariant value(const QString& field) const override;

private:
    const QAbstractItemModel* model_;
    int current_ = -1;
};

} // namespace report

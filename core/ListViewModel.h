#pragma once
// What a list window's grid shows of its query model: the columns of the window's settings in
// their order, with their titles, alignment, bold type and background; rows and cell texts come
// from the query model unchanged, but for the computed columns, which compute their text from
// the row.

#include "core/UListBase.h"

#include <QAbstractTableModel>

#include <vector>

class ListViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ListViewModel(db::QueryModel& source, const std::vector<ListColumn>& columns, QObject* parent);

    // Finds each column's field in the query; to be called when the query's fields may have
    // changed (the model resets with its source).
    void bindFields(const db::Query& query);
    // The query's field index behind a grid column; -1 when the field is absent.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The row of the bound query behind a cell; -1 when the index is no cell of this model, or
    // when its row has left the query (opened again with fewer rows, the model not yet reset).
    int queryRow(const QModelIndex& index) const;

private:
    db::QueryModel& source_;
    const std::vector<ListColumn>& columns_;
    std::vector<int> fields_;
    const db::Query* query_ = nullptr;
};

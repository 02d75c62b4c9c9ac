#pragma once
// The line dataset of an order window as the line dialog and the article picker see it: the
// window's own query of the order's lines (it must have ID_ART), not owned. The dialog reads it
// again after a write; the window's grid follows through refreshed().

#include "db/Query.h"

#include <QObject>

class OrderLines : public QObject
{
    Q_OBJECT
public:
    explicit OrderLines(db::Query& query, QObject* parent = nullptr);

    db::Query& Rows() const { return query_; }
    // Runs the query again with its parameters as they are.
    void Refresh();
    // An article already in the order.
    bool ContainsArticle(int idArt) const;

Q_SIGNALS:
    void refreshed();

private:
    db::Query& query_;
};

#pragma once
// A report's rows from a db::Query: the engine moves the query itself, so hooks that read the
// query's fields see the row being printed. Reopening the query in a hook is seen at once.

#include "report/DataSource.h"

namespace db {
class Query;
}

namespace report {

class QueryDataSource : public DataSource
{
public:
    explicit QueryDataSource(db::Query& query) : query_(query) {}
    db::Query& query() const { return query_; }

    int rowCount() const override;
    void moveTo(int row) override;
    QVariant value(const QString& field) const override;

private:
    db::Query& query_;
};

} // namespace report

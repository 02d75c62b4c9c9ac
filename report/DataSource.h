#pragma once
// Where a report's rows come from. The engine walks a source row by row with moveTo(); the
// before-print hooks read the same current row (through the source, or through the query or
// model behind it, which the adapters keep on the same row).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace report {

class DataSource
{
public:
    virtual ~DataSource() = default;
    // Read when the source is walked, so a hook may reopen the query behind it just before.
    virtual int rowCount() const = 0;
    virtual void moveTo(int row) = 0;
    // A field of the current row by name (without regard to case); null when there is no such
    // field or no current row.
    virtual QVariant value(const QString& field) const = 0;
};

// Rows held in memory: for reports built from computed data, and for tests.
class MemoryDataSource : public DataSource
{
public:
    explicit MemoryDataSource(QStringList fields = {});
    void setFields(const QStringList& fields);
    void addRow(QVariantList values);
    void clear();

    int rowCount() const override;
    void moveTo(int row) override;
    QVariant value(const QString& field) const override;
    int currentRow() const { return current_; }

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int current_ = -1;
};

} // namespace report

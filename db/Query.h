#pragma once
// A statement on a connection, with :NAME parameters set by name. A select's rows are fetched
// and kept, so a window can move among them; fields are read by name on the current row.

#include "db/Connection.h"
#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

// One value of the current row. Money columns (scaled integers) arrive as Money in the
// QVariant; integers as qint64; texts as QString; dates, times and timestamps as Qt types.
class Field
{
public:
    explicit Field(QVariant value = {}) : value_(std::move(value)) {}
    bool isNull() const { return value_.isNull(); }
    const QVariant& value() const { return value_; }
    QString asString() const;   // null gives ""
    qint64 asInteger() const;   // null gives 0
    Money asMoney() const;      // null gives 0
    double asDouble() const;    // null gives 0
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;

private:
    QVariant value_;
};

class Query
{
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replaces the statement (and forgets the parameter values and rows).
    void setSql(const QString& sql);
    const QString& sql() const;
    QStringList paramNames() const;

    // A parameter's value; a null QVariant binds NULL. Money binds exactly.
    void setParam(const QString& name, const QVariant& value);
    void setParam(const QString& name, Money value);
    void setParamNull(const QString& name);

    // Runs a statement that returns rows, fetches them all and stands on the first.
    void open();
    // Runs a statement without a result set; gives the rows affected.
    int execSql();
    // Runs an UPDATE of a record that must still be there (by its key): when it changed no row,
    // because another connection deleted the record meanwhile, throws Error of kind RowGone.
    void execRowUpdate();
    // Forgets the rows (the statement stays prepared for the next run).
    void close();
    bool isOpen() const;

    int recordCount() const;
    int recNo() const; // 0-based position of the current row; -1 when there is none
    bool eof() const;  // past the last row (or no rows)
    bool bof() const;
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // -1 when absent (names without regard to case)
    Field field(const QString& name) const;    // throws db::Error when the name is absent
    Field field(int index) const;
    const QVariant& value(int row, int column) const;

private:
    friend class ScriptRunner; // runs each statement of a script as written, without parameters
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A query whose transaction only reads (the lists that never write through it).
class ReadOnlyQuery : public Query
{
public:
    using Query::Query;
};

// Runs a script of statements: split on the terminator (";" unless SET TERM changes it),
// comments skipped, ":" never a parameter marker. Stops at the first failing statement.
class ScriptRunner
{
public:
    explicit ScriptRunner(Connection& connection);
    void run(const QString& script);
    static QStringList split(const QString& script);

private:
    Connection& connection_;
};

} // namespace db

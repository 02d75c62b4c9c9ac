#pragma once
// What the program makes in a year while it runs, besides what the schema script makes: the
// statement work table, the first time a statement is built there, and, in a year made before
// them, the order lines' indices by article and the establishment's name. The session makes
// each one from here when the year lacks it, and the restore makes every one of them in the year
// it compares a backup with: a backup of a year in use holds nothing that this year lacks, by
// construction, whatever the program comes to make at run time.

#include <QString>

#include <vector>

namespace db {
class Connection;
}

struct YearAddition
{
    enum class Kind { Table, Column, Index };
    Kind kind;
    // The table it makes, or to which it adds.
    QString table;
    // The column or the index it adds; empty for a table.
    QString name;
    // An index's first column: any index of the table that begins with it serves as well.
    QString leadingColumn;
    // The statement that makes it.
    QString sql;
};

// The statement work table, a global temporary table: its rows belong to the connection that
// wrote them and last until it closes, so that every session builds its own statement there.
const YearAddition& StatementTableAddition();
// FDOS.NOM, the establishment's name.
const YearAddition& EstablishmentNameAddition();
// The order lines' indices by article, of the detainee orders and of the complementary ones; a
// new year is given them as it is made.
const std::vector<YearAddition>& ArticleIndexAdditions();
// All of them.
const std::vector<YearAddition>& YearAdditions();

// Whether the year open on connection holds it. An inactive index serves nothing: it is not held.
bool HoldsAddition(db::Connection& connection, const YearAddition& addition);
// Makes it, or makes the index of its name active again; not committed.
void MakeAddition(db::Connection& connection, const YearAddition& addition);

// A year made by earlier versions holds one statement table per login, "SIT_DET_" + login, made
// with the columns of the schema's SIT_DET_MANAGER and no key, with its creator's rights on it:
// such a table is the program's too.
inline const QString LoginStatementTablePrefix = QStringLiteral("SIT_DET_");
inline const QString LoginStatementTableModel = QStringLiteral("SIT_DET_MANAGER");

#pragma once
// How a list or record window deletes its row: a row nobody may delete refused as a forbidden
// write, an in-use check that refuses without asking, then one question (confirmation) or two
// (warning, then confirmation), then the delete by key and the commit.

#include <QString>
#include <QStringList>

#include <functional>

// The refusal shared by the reference tables whose rows others name.
inline const QString ElementInUseMessage =
    QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.");

struct DeleteRule
{
    QStringList inUseSql; // each with the parameter :KEY; a row found means the row is in use
    QString inUseMessage;
    QStringList questions;
    QString deleteSql; // with the parameter :KEY
    std::function<bool(int key)> inUse = nullptr; // a check of the subject's own, asked before inUseSql
    // A row that no operator may delete, whatever his rights: DenyWrite before anything else.
    std::function<bool(int key)> forbidden = nullptr;
    // The rows that belong to the deleted one, each deleted before it in the same commit, with
    // the parameter :KEY.
    QStringList dependentDeleteSql = {};

    bool isUsed(int key) const;
    // After the caller's write-right check. True when the row was deleted and committed; a
    // database error is thrown.
    bool run(int key) const;
};

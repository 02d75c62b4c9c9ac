/*
 * Deletes a row by key: isUsed tries the subject's own check, then each in-use select in turn,
 * stopping at the first hit; run refuses forbidden rows, reports use without asking, asks each
 * question, then deletes the dependents and the row before committing.
 */
#include "core/DeleteRule.h"

#include "core/Action.h"
#include "core/UDM.h"
#include "core/global.h"

bool DeleteRule::isUsed(int key) const
{
    if (inUse && inUse(key))
        return true;
    db::Query check(DM->MAIN_DB);
    for (const QString& sql : inUseSql) {
        check.setSql(sql);
        check.setParam(QStringLiteral("KEY"), key);
        check.open();
        if (check.recordCount() > 0)
            return true;
    }
    return false;
}

bool DeleteRule::run(int key) const
{
    if (forbidden && forbidden(key))
        DenyWrite();
    bool used = false;
    {
        WaitCursor wait;
        used = isUsed(key);
    }
    if (used) {
        ShowInfo(inUseMessage);
        return false;
    }
    for (int i = 0; i < questions.size(); ++i) {
        // Only the last question confirms; earlier ones warn, so two questions give a warning and
        // then a confirmation.
        const MsgKind kind = i + 1 < questions.size() ? MsgKind::Warning : MsgKind::Confirmation;
        if (ShowMessageBox(questions[i], kind, mbYes | mbNo) != mrYes)
            return false;
    }
    {
        WaitCursor wait;
        db::Query del(DM->MAIN_DB);
        for (const QString& sql : dependentDeleteSql + QStringList{deleteSql}) {
            del.setSql(sql);
            del.setParam(QStringLiteral("KEY"), key);
            del.execSql();
        }
    }
    return DM->CommitWork();
}

#include "core/Action.h"

#include "core/UDM.h"
#include "core/global.h"

#include <QApplication>

bool RunAction(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const AbortAction&) {
        return false;
    } catch (const db::Error& e) {
        if (DM)
            DM->AbandonWork(e);
        else
            ShowMessageBox(DatabaseErrorMessage(e), MsgKind::Error, mbOK);
        return false;
    }
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

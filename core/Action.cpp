#include "core/Action.h"

#include "core/UDM.h"
#include "core/global.h"

#include <QApplication>

namespace {

void abandon(const db::Error& error)
{
    if (DM)
        DM->AbandonWork(error);
    else
        ShowMessageBox(DatabaseErrorMessage(error), MsgKind::Error, mbOK);
}

} // namespace

bool RunAction(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const AbortAction&) {
        return false;
    } catch (const db::Error& e) {
        abandon(e);
        return false;
    } catch (const MoneyOverflow& e) {
        // A total too large to hold ends the action as a failed statement does: its text is
        // already the operator's message.
        abandon(db::Error(e.what()));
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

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
        if (DM) {
            try {
                DM->MAIN_DB.rollback();
            } catch (const db::Error&) {
                // The connection is lost: the server's first text is the one to show.
            }
        }
        ShowMessageBox(e.text(), MsgKind::Error, mbOK);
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

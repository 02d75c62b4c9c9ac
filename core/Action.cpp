#include "core/Action.h"

#include "core/UDM.h"
#include "core/URecordBase.h"
#include "core/global.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <vector>

namespace {

// How many times the operator was told of a lost connection; each running action (nested
// ones included) remembers the count at its start.
int lossTellings = 0;
std::vector<int> actionStarts;

bool closingPosted = false;
std::function<void()> connectionLostHandler;

bool mainConnectionUsable()
{
    return DM && DM->MAIN_DB.connected();
}

void closeWindowsOverLostConnection();

// After the event that failed is over: a window that fails while it is being shown closes once
// its own loop runs.
void postClosing()
{
    if (closingPosted)
        return;
    closingPosted = true;
    QTimer::singleShot(0, qApp, closeWindowsOverLostConnection);
}

// A window that stays for now: the closing goes on when it has closed.
void resumeAfter(QDialog* dialog)
{
    QObject::connect(dialog, &QDialog::finished, qApp, postClosing, Qt::SingleShotConnection);
}

bool holdsTypedValues(const QDialog* dialog)
{
    const auto* record = qobject_cast<const TRecordBase*>(dialog);
    return record && record->EditMode() != QLatin1Char('B');
}

void closeWindowsOverLostConnection()
{
    closingPosted = false;
    if (mainConnectionUsable()) // connected again meanwhile
        return;
    global::DbConnected = false;
    while (QWidget* front = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(front);
        if (!dialog) {
            // A previewer, modal over the window it belongs to, holds nothing typed.
            front->close();
            if (front->isVisible())
                return;
            continue;
        }
        if (qobject_cast<QMessageBox*>(dialog) || holdsTypedValues(dialog)) {
            resumeAfter(dialog);
            return;
        }
        // Through the window's own close, which asks what it asks before closing.
        dialog->reject();
        if (dialog->isVisible()) {
            resumeAfter(dialog);
            return;
        }
    }
    if (connectionLostHandler)
        connectionLostHandler();
}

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
    actionStarts.push_back(lossTellings);
    bool failed = false;
    const auto end = qScopeGuard([&failed] {
        const bool told = actionStarts.back() != lossTellings;
        actionStarts.pop_back();
        if (told || (failed && DM && !mainConnectionUsable()))
            postClosing();
    });
    try {
        action();
        return true;
    } catch (const AbortAction&) {
        return false;
    } catch (const db::Error& e) {
        failed = true;
        abandon(e);
        return false;
    } catch (const MoneyOverflow& e) {
        // A total too large to hold ends the action as a failed statement does: its text is
        // already the operator's message.
        abandon(db::Error(e.what()));
        return false;
    }
}

void TellConnectionLost(const QString& message)
{
    if (!actionStarts.empty() && actionStarts.back() != lossTellings)
        return;
    ++lossTellings;
    ShowMessageBox(message, MsgKind::Error, mbOK);
}

void SetConnectionLostHandler(std::function<void()> handler)
{
    connectionLostHandler = std::move(handler);
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

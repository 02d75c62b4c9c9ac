#pragma once
// One operator action (a button, a key, a menu entry) run as one unit. DenyWrite's AbortAction
// stops it silently; a database error, or an amount or total beyond what Money holds
// (MoneyOverflow), rolls back everything the action wrote on the main connection and shows the
// error as the data module words it (TDM::AbandonWork). No exception leaves the event handler
// that calls this.
//
// When the main connection is lost (or was never made), windows must not go on showing what
// they read as if it were the database's: once an action has failed for that reason and the
// operator has been told, the open windows close, from the top, and the connection-lost handler
// runs (the main window then shows itself as without a connection). A record window holding
// what the operator typed ("I" or "E") stays open, and the windows under it, until he closes
// it: its close question still comes, and what he typed stays before his eyes until then.

#include <functional>

class QString;

// True when the action ran to its end.
bool RunAction(const std::function<void()>& action);

// Shows what the operator reads when the connection is lost, once per action: whatever fails
// after it in the same action (a window reading its rows again after a window it opened)
// fails for the same reason and says nothing more. An action begun after it tells it again.
void TellConnectionLost(const QString& message);

// What follows once every window over a lost connection has closed.
void SetConnectionLostHandler(std::function<void()> handler);

// The hourglass while statements run; the normal cursor comes back however the block ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

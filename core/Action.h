#pragma once
// One operator action (a button, a key, a menu entry) run as one unit. DenyWrite's AbortAction
// stops it silently; a database error, or an amount or total beyond what Money holds
// (MoneyOverflow), rolls back everything the action wrote on the main connection and shows the
// error as the data module words it (TDM::AbandonWork). No exception leaves the event handler
// that calls this.

#include <functional>

// True when the action ran to its end.
bool RunAction(const std::function<void()>& action);

// The hourglass while statements run; the normal cursor comes back however the block ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

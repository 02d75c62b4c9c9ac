#pragma once
// The program ends on SIGTERM (a session that logs out, a kill): every event loop is left, that
// of a modal window included, as the main window's close does not ask anything then, and main
// returns once the engine is shut down (db::EndClient), on the main thread, after the windows
// and their connections. The handler stays the only one: the Firebird client puts in its own at
// the first attachment, which would unload the engine on a thread of the client while the
// program ends, and every attachment puts this one back (db::fb::TermSignalKept).
//
// Whatever question or dialog is open then is answered as cancelled (No, Cancel, rejected): the
// program ends without writing what the operator had not confirmed.
//
// The signal only wakes the event loop: an action under way (a statement, a pass of its own
// message pumping) runs to its own end, commit or rollback, before the loops are left.

// Puts in the program's SIGTERM handler; once. From the next pass of an event loop on, a SIGTERM
// ends the application (ApplicationTerminated) and leaves every running loop.
void EndOnTermSignal();
// True once a SIGTERM has ended the application.
bool TermSignalReceived();

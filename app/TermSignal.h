#pragma once
// The program ends on the signals that ask a program to end: SIGTERM (a session that logs out, a
// machine that stops, a kill), SIGINT (Ctrl-C in the terminal that started it) and SIGHUP (that
// terminal closed). Each does the same: every event loop is left, that of a modal window
// included, as the main window's close does not ask anything then, and main returns with
// status 0 once the engine is shut down (db::EndClient), on the main thread, after the windows
// and their connections. The handler stays the only one: the Firebird client puts in its own for
// SIGTERM and SIGINT at the first attachment, which would unload the engine on a thread of the
// client while the program ends, and every attachment puts this one back
// (db::fb::TermSignalKept). SIGINT or SIGHUP ignored when the program started (nohup, a shell's
// background job) stays ignored; SIGTERM never is. SIGQUIT keeps its own meaning: the process
// ends at once, with a core.
//
// Whatever question or dialog is open then is answered as cancelled (No, Cancel, rejected): the
// program ends without writing what the operator had not confirmed.
//
// The signal only wakes the event loop: an action under way (a statement, a backup or a restore
// with its gbak, a pass of its own message pumping) runs to its own end, commit or rollback,
// before the loops are left. Only its waits for what another process may still hold end once the
// signal is taken in: for gbak once its shell has ended, for a year held.

// Puts in the program's handler of those signals; once. From the next pass of an event loop on,
// any of them ends the application (ApplicationTerminated) and leaves every running loop.
void EndOnTermSignal();
// True once one of those signals has ended the application.
bool TermSignalReceived();

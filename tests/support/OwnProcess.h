#pragma once
// A test whose body needs a process of its own: the process's first attachment, a program that
// is killed. The test program runs itself again with that one test, and a value in the
// environment that tells the test it is that run and what to do:
//
//   TEST(Suite, Body)            // skipped, or as it is, in the test program's own run
//   {
//       const QString value = OwnProcessValue();  // empty but in the process of its own
//       ...
//   }
//   const ProcessEnd end = RunInOwnProcess("Suite.Body", "15");

#include <QString>

struct ProcessEnd
{
    // Ended by a signal (then code is its number), else by its own exit (code is its status).
    bool bySignal = false;
    int code = -1;
    // What it wrote, for the failure's message.
    QString output;
};

// The value given to RunInOwnProcess; empty in the test program's own run.
QString OwnProcessValue();

// Runs the test named "Suite.Name" alone in a new run of this test program, with value, and
// waits for its end (a minute at most).
ProcessEnd RunInOwnProcess(const QString& test, const QString& value);

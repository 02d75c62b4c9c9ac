// The program's end on SIGTERM, SIGINT (Ctrl-C) or SIGHUP (its terminal closed) is its own: the
// Firebird client's handlers, put in at the first attachment, never run, the client shuts
// nothing down on a signal, and the engine ends when the program says so, unloaded by the time
// that call returns. A program of its own, in which each signal is tried in a process of its
// own: the first attachment of a process and the engine's end are each once per process.

#include "app/TermSignal.h"
#include "core/global.h"
#include "db/Connection.h"
#include "support/OwnProcess.h"
#include "support/YearFolder.h"

#include <QTest>

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

namespace {

void (*handlerOf(int signal))(int)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

bool engineLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libEngine12") != std::string::npos)
            return true;
    return false;
}

// The signal that this process tries: SIGTERM in the test program's own run, else the one its
// run of its own was given.
int signalTried()
{
    const QString given = OwnProcessValue();
    return given.isEmpty() ? SIGTERM : given.toInt();
}

// As the program starts: its handler first, then the year's database, made and attached.
TEST(EngineEnd, OnlyTheProgramTakesTheSignalAndTheEngineEndsWhenTheProgramEnds)
{
    const int signal = signalTried();
    SCOPED_TRACE(::strsignal(signal));
    EndOnTermSignal();
    void (*const ours)(int) = handlerOf(SIGTERM);
    YearFolder folder;
    auto dm = std::make_unique<TDM>();
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    for (const int ending : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(handlerOf(ending), ours) << ::strsignal(ending) << ": the client's handler took the program's place";
    EXPECT_EQ(handlerOf(SIGQUIT), SIG_DFL) << "SIGQUIT ends the program at once, with a core";
    EXPECT_TRUE(engineLoaded());

    std::raise(signal);
    EXPECT_TRUE(QTest::qWaitFor([] { return TermSignalReceived(); }));
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(ApplicationExitStatus(), 0);
    // Time for a thread of the client to shut the engine down, were it told to.
    QTest::qWait(500);
    EXPECT_NO_THROW(Scalar(dm->MAIN_DB, "SELECT COUNT(*) FROM RDB$DATABASE")) << "the signal shut the engine down";

    // What the client's handler asks for when a signal comes while an attachment is made.
    EXPECT_NE(fb_shutdown(0, fb_shutrsn_signal), 0) << "the shutdown was made";
    EXPECT_NO_THROW(Scalar(dm->MAIN_DB, "SELECT COUNT(*) FROM RDB$DATABASE")) << "the client's shutdown was not refused";
    EXPECT_TRUE(engineLoaded());

    dm.reset();
    db::EndClient();
    EXPECT_FALSE(engineLoaded()) << "the engine is still being unloaded after the end";
    EXPECT_THROW(ConnectWithProgramAccount(QString::fromLatin1(db::EmbeddedProtocol), folder.pathOf(2026)), db::Error);
}

// Ctrl-C and a closed terminal end the program as SIGTERM does, each in a process of its own:
// every check above passes, and the process ends by itself with status 0.
TEST(EngineEnd, CtrlCAndAClosedTerminalEndTheProgramAsSigtermDoes)
{
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        const ProcessEnd end =
            RunInOwnProcess("EngineEnd.OnlyTheProgramTakesTheSignalAndTheEngineEndsWhenTheProgramEnds",
                            QString::number(signal));
        EXPECT_FALSE(end.bySignal) << "killed by signal " << end.code << "\n" << end.output.toStdString();
        EXPECT_EQ(end.code, 0) << end.output.toStdString();
    }
}

// Started under nohup or as a shell's background job, the program runs on through the terminal's
// Ctrl-C and its close, as whoever started it asked; SIGTERM, which a machine that stops sends,
// still ends it in order, with status 0. The run of its own inherits the ignored signals, and is
// sent each of them.
TEST(EngineEnd, SignalsOfTheTerminalIgnoredAtTheStartStayIgnoredButNotSigterm)
{
    if (OwnProcessValue().isEmpty()) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction saved[3] = {};
        const int ignored[] = {SIGTERM, SIGINT, SIGHUP};
        for (int i = 0; i < 3; ++i)
            ::sigaction(ignored[i], &ignore, &saved[i]);
        const ProcessEnd end =
            RunInOwnProcess("EngineEnd.SignalsOfTheTerminalIgnoredAtTheStartStayIgnoredButNotSigterm", "ignored");
        for (int i = 0; i < 3; ++i)
            ::sigaction(ignored[i], &saved[i], nullptr);
        EXPECT_FALSE(end.bySignal) << "killed by signal " << end.code << "\n" << end.output.toStdString();
        EXPECT_EQ(end.code, 0) << end.output.toStdString();
        return;
    }
    ASSERT_EQ(handlerOf(SIGTERM), SIG_IGN) << "the run of its own did not inherit the ignored signals";
    EndOnTermSignal();
    for (const int ignored : {SIGINT, SIGHUP}) {
        std::raise(ignored);
        QTest::qWait(100);
        EXPECT_FALSE(TermSignalReceived()) << ::strsignal(ignored) << " ended the program";
    }

    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([] { return TermSignalReceived(); }));
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(ApplicationExitStatus(), 0);
}

} // namespace

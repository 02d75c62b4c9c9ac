// The program's end on SIGTERM is its own: the Firebird client's handler, put in at the first
// attachment, never runs, the client shuts nothing down on a signal, and the engine ends when
// the program says so, unloaded by the time that call returns. A program of its own: the first
// attachment of the process and the engine's end are each once per process.

#include "app/TermSignal.h"
#include "core/global.h"
#include "db/Connection.h"
#include "support/YearFolder.h"

#include <QTest>

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

void (*termHandler())(int)
{
    struct sigaction action = {};
    ::sigaction(SIGTERM, nullptr, &action);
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

// As the program starts: its handler first, then the year's database, made and attached.
TEST(EngineEnd, OnlyTheProgramTakesSigtermAndTheEngineEndsWhenTheProgramEnds)
{
    EndOnTermSignal();
    void (*const ours)(int) = termHandler();
    YearFolder folder;
    auto dm = std::make_unique<TDM>();
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    EXPECT_EQ(termHandler(), ours) << "the client's handler took the program's place";
    EXPECT_TRUE(engineLoaded());

    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([] { return TermSignalReceived(); }));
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

} // namespace

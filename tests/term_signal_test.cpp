// The program ends on SIGTERM whatever window is open, and its end commits nothing that no action
// committed.

#include "app/TermSignal.h"
#include "core/global.h"
#include "support/YearFolder.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class TermSignal : public DataModuleTest
{
};

TEST_F(TermSignal, LeavesAModalWindowAndTheEndRollsBackWhatNoActionCommitted)
{
    EndOnTermSignal();
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (1, 'EPICERIE', 0)");
    ASSERT_TRUE(dm->CommitWork());
    // Written by an action that has not committed it yet.
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (2, 'HYGIENE', 0)");

    QDialog window;
    bool stuck = false;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &window, [&] {
        stuck = true;
        window.reject();
    });
    window.exec();
    EXPECT_FALSE(stuck) << "the modal window's loop went on after the signal";
    EXPECT_TRUE(TermSignalReceived());
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_TRUE(dm->MAIN_DB.connected()) << "the signal itself touches no connection";

    dm->RollBack();
    dm->CloseDatabase();
    ASSERT_TRUE(dm->OpenDatabase());
    EXPECT_EQ(scalar("SELECT LIST(ID_FAM) FROM T_FAM").toString(), "1");
}

} // namespace

#include "core/UDM.h"
#include "core/global.h"
#include "support/YearFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Two programs on one server database see each other's logged-in users.
TEST(Server, UserLoggedInElsewhereIsConnectedUntilThatConnectionCloses)
{
    YearFolder folder(test::Engine::Server);
    TDM here;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    auto elsewhere = std::make_unique<TDM>();
    ASSERT_TRUE(global::DbConnected);

    elsewhere->MarkUserConnected(7);
    EXPECT_TRUE(here.IsUserConnected(7));
    EXPECT_FALSE(here.IsUserConnected(8));
    EXPECT_FALSE(elsewhere->IsUserConnected(7)); // its own session does not count

    here.MarkUserConnected(8);
    EXPECT_TRUE(elsewhere->IsUserConnected(8));

    elsewhere.reset();
    EXPECT_FALSE(here.IsUserConnected(7));
}

// Ends the program: the last test of this program.
TEST(Server, MissingServerDatabaseIsNeverCreated)
{
    YearFolder folder(test::Engine::Server);
    global::ServerAddress = "127.0.0.1";
    global::DbPath = "127.0.0.1:" + folder.pathOf(2026);

    TDM dm;
    EXPECT_FALSE(global::DbConnected);
    EXPECT_FALSE(QFileInfo::exists(folder.pathOf(2026)));
    ASSERT_EQ(folder.messages.size(), 1u);
    EXPECT_EQ(folder.messages[0].kind, MsgKind::Information);
    EXPECT_TRUE(folder.messages[0].text.endsWith("\rImpossible de se connecter à la base de données !"));
    EXPECT_GT(folder.messages[0].text.size(), 60) << "the server's own text comes first";
    EXPECT_TRUE(ApplicationTerminated());
}

} // namespace

#include "core/UDM.h"
#include "core/global.h"
#include "support/YearFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// Workstations starting at the same moment all write the establishment's title: none of them
// is left without a connection because another one is writing it.
TEST(Server, AStartNeverFailsBecauseAnotherWorkstationWritesTheTitle)
{
    YearFolder folder(test::Engine::Server);
    const QString title = global::EstablishmentTitle;
    {
        TDM first;
        ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    }
    const auto other = ConnectWithProgramAccount(QString::fromLatin1(db::RemoteProtocol), global::DbPath);
    const auto writeTitle = [&other](const QString& text) {
        db::Query update(*other);
        update.setSql("UPDATE FDOS SET STATUT=:STATUT");
        update.setParam("STATUT", text);
        update.execSql();
    };

    // The other start holds the row, not committed yet, with the same title: nothing to write,
    // nothing to wait for (the wait for a row would last the lock timeout, then fail).
    writeTitle(title);
    QElapsedTimer waited;
    waited.start();
    {
        TDM second;
        EXPECT_TRUE(global::DbConnected);
    }
    EXPECT_LT(waited.elapsed(), 5000);
    other->rollback();

    // A title to write, which the other start writes first: the wait ends in a conflict, and the
    // start goes on with the title the other one wrote.
    writeTitle("ANCIEN TITRE");
    other->commit();
    writeTitle(title);
    std::jthread commitLater([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->commit();
    });
    {
        TDM third;
        EXPECT_TRUE(global::DbConnected);
        EXPECT_EQ(Scalar(third.MAIN_DB, "SELECT STATUT FROM FDOS").toString(), title);
    }
    commitLater.join();
    EXPECT_EQ(folder.texts(), QStringList());
}

// Ends the program: the last test of this program. A database that cannot be reached is never
// created: not on a server, nor in a local data folder that cannot be made.
TEST(Server, AnOpeningThatCannotConnectCreatesNothingAndEndsTheProgram)
{
    for (const bool onServer : {false, true}) {
        SCOPED_TRACE(onServer ? "missing server database" : "data folder that cannot be made");
        YearFolder folder(onServer ? test::Engine::Server : test::Engine::Embedded);
        QStringList expected;
        if (onServer) {
            global::ServerAddress = "127.0.0.1";
            global::DbPath = "127.0.0.1:" + folder.pathOf(2026);
        } else {
            QFile blocker(global::AppDir + "Travail");
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            global::DbDataDir = global::AppDir + "Travail/Data/";
            global::DbPath = global::DbDataDir + global::DbFileName;
            expected << "Impossible de créer le dossier : " + global::DbDataDir + "\r";
        }

        TDM dm;
        EXPECT_FALSE(global::DbConnected);
        EXPECT_FALSE(QFileInfo::exists(folder.pathOf(2026)));
        EXPECT_FALSE(QFileInfo::exists(global::DbPath));
        ASSERT_EQ(folder.messages.size(), expected.size() + 1) << folder.texts().join('\n').toStdString();
        if (!onServer) {
            EXPECT_EQ(folder.messages[0].kind, MsgKind::Error);
        }
        EXPECT_EQ(folder.texts().mid(0, expected.size()), expected);
        const ShownMessage& failure = folder.messages.back();
        EXPECT_EQ(failure.kind, MsgKind::Information);
        EXPECT_TRUE(failure.text.endsWith("\rImpossible de se connecter à la base de données !"));
        EXPECT_GT(failure.text.size(), 60) << "the server's own text comes first";
        EXPECT_TRUE(ApplicationTerminated());
    }
}

} // namespace

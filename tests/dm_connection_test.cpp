// The data module when the connection fails under an action, and when two workstations change
// the same rows: on an embedded file and on the local server.

#include "core/UDM.h"
#include "core/global.h"
#include "support/DatabaseFaults.h"
#include "support/YearFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString LostText = QStringLiteral(
    "La connexion à la base de données est perdue !\rReconnectez-vous par Fichier > Connexion ou redémarrez le programme.\r");

class Connection : public ::testing::TestWithParam<test::Engine>
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<YearFolder>(GetParam());
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(global::DbConnected) << folder->texts().join('\n').toStdString();
        folder->messages.clear();
    }

    void TearDown() override
    {
        dm.reset();
        folder.reset();
    }

    // Runs a statement as an action does: a failure ends the action through the data module.
    void action(const QString& sql)
    {
        try {
            Exec(dm->MAIN_DB, sql);
            ADD_FAILURE() << "the statement went through: " << sql.toStdString();
        } catch (const db::Error& e) {
            dm->AbandonWork(e);
        }
    }

    int families() { return Scalar(dm->MAIN_DB, "SELECT COUNT(*) FROM T_FAM").toInt(); }

    // A connection of another workstation to the same database.
    std::unique_ptr<db::Connection> elsewhere() { return ConnectWithProgramAccount(dm->MAIN_DB.protocol(), dm->MAIN_DB.database()); }

    std::unique_ptr<YearFolder> folder;
    std::unique_ptr<TDM> dm;
};

// The database goes away in the middle of an action: its rollback cannot be made. Neither the
// next save nor the close may commit what the action had written, and the operator is told
// how to get the connection back.
TEST_P(Connection, AnActionWhoseRollbackFailsLosesTheConnectionAndCommitsNothing)
{
    Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    test::shutDown(dm->MAIN_DB.protocol(), dm->MAIN_DB.database());
    action("INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (6, 'B')");
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(folder->messages[0].text.startsWith(LostText)) << folder->messages[0].text.toStdString();
    EXPECT_TRUE(folder->messages[0].text.contains("shutdown")) << "the server's text below";
    EXPECT_TRUE(dm->MAIN_DB.lost());

    EXPECT_FALSE(dm->CommitWork());
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_TRUE(folder->messages[1].text.startsWith("Les informations n'ont pas été enregistrées !\r" + LostText))
        << folder->messages[1].text.toStdString();
    dm->CloseDatabase();

    // Fichier > Connexion opens the database again.
    test::bringOnline(dm->MAIN_DB.protocol(), dm->MAIN_DB.database());
    ASSERT_TRUE(dm->OpenDatabase()) << folder->texts().join('\n').toStdString();
    EXPECT_FALSE(dm->MAIN_DB.lost());
    EXPECT_EQ(families(), 0);
    Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (7, 'C')");
    EXPECT_TRUE(dm->CommitWork());
    EXPECT_EQ(families(), 1);
}

// The commit went through and only the next transaction could not start: the operator is told
// that the connection is lost, not that his work was not saved.
TEST_P(Connection, ACommitFollowedByALostConnectionIsASuccess)
{
    test::addStartRefusal(dm->MAIN_DB);
    Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    test::refuseNextStarts(dm->MAIN_DB);

    EXPECT_TRUE(dm->CommitWork());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_TRUE(folder->messages[0].text.startsWith(LostText)) << folder->messages[0].text.toStdString();
    EXPECT_TRUE(folder->messages[0].text.contains(test::StartRefusedText));
    EXPECT_FALSE(folder->messages[0].text.contains("enregistrées"));
    EXPECT_EQ(Scalar(*elsewhere(), "SELECT COUNT(*) FROM T_FAM").toInt(), 1);
}

// A row that another workstation is changing: after a bounded wait the action ends with nothing
// written, and the operator reads why in French above the server's text.
TEST_P(Connection, ARowChangedOnAnotherWorkstationEndsTheActionWithNothingWritten)
{
    Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    dm->MAIN_DB.setLockTimeout(2);
    ASSERT_TRUE(dm->CommitWork());
    auto other = elsewhere();
    Exec(*other, "UPDATE T_FAM SET LIBELLE = 'AILLEURS' WHERE ID_FAM = 5");

    Exec(dm->MAIN_DB, "INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (6, 'B')");
    action("UPDATE T_FAM SET LIBELLE = 'ICI' WHERE ID_FAM = 5");
    ASSERT_EQ(folder->messages.size(), 1u);
    const QString text = folder->messages[0].text;
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(text.startsWith("Un autre poste modifie les mêmes informations.\rRéessayez dans un instant.\r"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("update conflicts with concurrent update")) << text.toStdString();
    EXPECT_FALSE(dm->MAIN_DB.lost());

    other->commit();
    EXPECT_EQ(families(), 1);
    EXPECT_EQ(Scalar(dm->MAIN_DB, "SELECT LIBELLE FROM T_FAM WHERE ID_FAM = 5").toString(), "AILLEURS");
}

INSTANTIATE_TEST_SUITE_P(Engines, Connection, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

} // namespace

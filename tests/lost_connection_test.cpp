// Windows over a connection that goes away while the program is in use (the database shut down
// under it, as "gfix -shut full -force 0" does): the operator is told in French how to get the
// connection back, with the server's text below; no window goes on showing what it read as the
// database's; the main window offers "Connexion", which opens the database again.

#include "canteen/UImp_Solde.h"
#include "core/Action.h"
#include "refdata/QuartData.h"
#include "refdata/UQuart.h"
#include "report/PreparedReport.h"
#include "report/UPreview.h"
#include "support/BalanceFileBuilder.h"
#include "support/DatabaseFaults.h"
#include "support/Installation.h"
#include "support/TcpRelay.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>


namespace {

const QString LostText = QStringLiteral(
    "La connexion à la base de données est perdue !\rReconnectez-vous par Fichier > Connexion ou redémarrez le programme.\r");
const QString CloseQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à cet élément ?");

// Whatever was posted meanwhile (the closing of the windows) has run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class LostConnection : public DataModuleTest, public ::testing::WithParamInterface<test::Engine>
{
protected:
    LostConnection() { engine = GetParam(); }

    void SetUp() override
    {
        DataModuleTest::SetUp();
        refdata::InsertQuarter(DM->MAIN_DB, 61, refdata::Quarter{1, QStringLiteral("NORD"), Money::fromUnits(100)});
        ASSERT_TRUE(DM->CommitWork());
        SetConnectionLostHandler([this] { ++handled; });
    }

    void TearDown() override
    {
        SetConnectionLostHandler({});
        if (down)
            test::bringOnline(DM->MAIN_DB.protocol(), DM->MAIN_DB.database());
        DataModuleTest::TearDown();
    }

    void shutDown()
    {
        test::shutDown(DM->MAIN_DB.protocol(), DM->MAIN_DB.database());
        down = true;
    }

    void expectLossTold(const ShownMessage& message)
    {
        EXPECT_EQ(message.kind, MsgKind::Error);
        EXPECT_TRUE(message.text.startsWith(LostText)) << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(QLatin1String("shutdown"))) << "the server's text below";
    }

    // A list as the main window opens it: modal.
    static void showModal(QDialog& window)
    {
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
    }

    int handled = 0;
    bool down = false;
};

TEST_P(LostConnection, WindowsTellTheLossAndCloseInsteadOfShowingNothingAsTheData)
{
    TfrmListQuart list;
    showModal(list);
    ASSERT_EQ(list.rowCount(), 1);

    shutDown();
    // A click on a column title reads the rows again.
    Q_EMIT list.grid()->horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(folder->messages.size(), 1u) << folder->texts().join('\n').toStdString();
    expectLossTold(folder->messages[0]);
    EXPECT_TRUE(DM->MAIN_DB.lost());
    settle();
    EXPECT_FALSE(list.isVisible()) << "an empty list shown as if the quarters were gone";
    EXPECT_FALSE(global::DbConnected);
    EXPECT_EQ(handled, 1);

    // A record window opened over the lost connection offers nothing and closes.
    TfrmQuart record;
    record.IdQuart = 61;
    showModal(record);
    for (const char* command : {"actAdd", "actEdit", "actDelete", "actPost", "actCancel"})
        EXPECT_FALSE(record.action(QString::fromLatin1(command))->isEnabled()) << command;
    ASSERT_EQ(folder->messages.size(), 2u) << "told again for a window opened afterwards";
    expectLossTold(folder->messages[1]);
    settle();
    EXPECT_FALSE(record.isVisible());

    // Connected again, the same list shows the quarter.
    test::bringOnline(DM->MAIN_DB.protocol(), DM->MAIN_DB.database());
    down = false;
    ASSERT_TRUE(DM->OpenDatabase()) << folder->texts().join('\n').toStdString();
    EXPECT_TRUE(global::DbConnected);
    TfrmListQuart again;
    showModal(again);
    EXPECT_EQ(again.rowCount(), 1);
    settle();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(folder->messages.size(), 2u);
}

// A previewer is modal over the window it was printed from: the loss closes it with that window.
TEST_P(LostConnection, APreviewerOverAWindowClosesWithIt)
{
    TfrmListQuart list;
    showModal(list);
    report::PreparedReport pages(QStringLiteral("Quartiers"));
    TfrmPreview::PreviewHook(pages);
    QPointer<QWidget> preview = QApplication::activeModalWidget();
    ASSERT_TRUE(qobject_cast<TfrmPreview*>(preview.data()));

    shutDown();
    Q_EMIT list.grid()->horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(folder->messages.size(), 1u) << folder->texts().join('\n').toStdString();
    settle();
    EXPECT_TRUE(!preview || !preview->isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(handled, 1);
}

// The connection goes while the operator changes a quarter: he is told once, what he typed stays
// before his eyes, and his close still asks the question; then the list under it closes too,
// without telling the loss a second time.
TEST_P(LostConnection, ARecordWindowKeepsWhatWasTypedUntilItsCloseQuestion)
{
    TfrmListQuart list;
    showModal(list);
    bool worked = false;
    QTimer::singleShot(0, [&] {
        auto* record = qobject_cast<TfrmQuart*>(QApplication::activeModalWidget());
        if (!record)
            return;
        worked = true;
        record->editRecord();
        record->edLib->setText(QStringLiteral("NORD EST"));
        shutDown();
        EXPECT_FALSE(record->saveRecord());
        ASSERT_EQ(folder->messages.size(), 1u) << folder->texts().join('\n').toStdString();
        expectLossTold(folder->messages[0]);
        settle();
        EXPECT_TRUE(record->isVisible());
        EXPECT_EQ(record->EditMode(), QLatin1Char('E'));
        EXPECT_EQ(record->edLib->text(), QStringLiteral("NORD EST"));
        EXPECT_TRUE(list.isVisible()) << "closed under the record window";

        folder->answer = mrNo;
        record->reject();
        EXPECT_FALSE(record->isVisible());
    });
    QTest::keyClick(list.grid(), Qt::Key_Return);
    ASSERT_TRUE(worked);
    settle();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(folder->texts(), (QStringList{folder->messages[0].text, CloseQuestion}));
    EXPECT_EQ(handled, 1);

    test::bringOnline(DM->MAIN_DB.protocol(), DM->MAIN_DB.database());
    down = false;
    ASSERT_TRUE(DM->OpenDatabase());
    EXPECT_EQ(DM->QuarterLabel(61), QStringLiteral("NORD")) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Engines, LostConnection, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

// A server that falls silent in the middle of a balance import, as a server machine that is
// lost or a network cut that nothing reports: the client's socket stays open and no answer
// comes. The import ends within the bound with the loss told, as when the server says it went;
// the program never waits for ever.
TEST(LostServer, AnImportOnASilentServerEndsWithTheLossToldInsteadOfAFrozenProgram)
{
    YearFolder folder(test::Engine::Server);
    {
        TDM creation;
        ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    }
    // The bound shortened from a minute, so that the test does not wait that long.
    db::SetResponseTimeout(std::chrono::seconds(2));
    const auto defaultBound = qScopeGuard([] { db::SetResponseTimeout(db::DefaultResponseTimeout); });
    test::TcpRelay relay;
    global::ServerAddress = QStringLiteral("127.0.0.1");
    global::DbPath = relay.database(folder.pathOf(2026));
    TDM dm;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    DM = &dm;
    const auto noDm = qScopeGuard([] { DM = nullptr; });

    BalanceFileBuilder file;
    file.header(3, 2, 5);
    for (int id = 1; id <= 2000; ++id)
        file.detainee(id, QByteArray::number(1000 + id), "DETENU", "", 10000);
    const QString path = global::DataDir + QStringLiteral("soldes.dat");
    ASSERT_TRUE(file.save(path));
    TfrmImp_Solde window;
    window.MM = 3;
    window.NoOper = 2;
    window.show();
    window.chooseFile(path);
    folder.answer = mrYes;
    folder.messages.clear();

    relay.silenceAfter(64 * 1024);
    QElapsedTimer waited;
    waited.start();
    {
        const test::FreezeGuard guard(std::chrono::seconds(30), "the import waits for a silent server");
        EXPECT_FALSE(window.applyImport());
    }
    EXPECT_TRUE(relay.silent()) << "the server fell silent during the import";
    EXPECT_GE(waited.elapsed(), 2000);
    EXPECT_LT(waited.elapsed(), 15000);
    ASSERT_EQ(folder.messages.size(), 2u) << folder.texts().join('\n').toStdString();
    EXPECT_EQ(folder.messages[1].kind, MsgKind::Error);
    EXPECT_TRUE(folder.messages[1].text.startsWith(LostText)) << folder.messages[1].text.toStdString();
    EXPECT_TRUE(dm.MAIN_DB.lost());
}

// The whole way an operator goes: a list open from the menu when the database goes, the main
// window then as without a connection, and "Connexion" with the login again.
TEST(LostConnectionMainWindow, OffersConnexionOnceTheWindowsHaveClosedAndConnectsAgain)
{
    Installation installation;
    installation.start();
    TfrmMain& main = *installation.main;
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    main.show();
    ASSERT_TRUE(main.MenuItem(QStringLiteral("mnQuart"))->isVisible());
    const QString protocol = DM->MAIN_DB.protocol();
    const QString database = DM->MAIN_DB.database();

    bool listShown = false;
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<TfrmListQuart*>(QApplication::activeModalWidget());
        if (!list)
            return;
        listShown = true;
        test::shutDown(protocol, database);
        Q_EMIT list->grid()->horizontalHeader()->sectionClicked(1);
    });
    main.MenuItem(QStringLiteral("mnQuart"))->trigger();
    ASSERT_TRUE(listShown);
    settle();
    ASSERT_EQ(installation.messages.size(), 1u) << installation.texts().join('\n').toStdString();
    EXPECT_TRUE(installation.messages[0].text.startsWith(LostText)) << installation.messages[0].text.toStdString();
    for (const char* item : {"mnFichier", "mnConnexion", "mnClose", "mnAPropos"})
        EXPECT_TRUE(main.MenuItem(QString::fromLatin1(item))->isVisible()) << item;
    for (const char* item : {"mnQuart", "mnListArt", "mnConnection", "mnSQL"})
        EXPECT_FALSE(main.MenuItem(QString::fromLatin1(item))->isVisible()) << item;
    EXPECT_TRUE(main.btnConnect->isVisibleTo(&main));
    EXPECT_FALSE(main.btnArticle->isVisibleTo(&main));

    test::bringOnline(protocol, database);
    WhenConnectShows([](TfrmConnect& dialog) {
        QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    });
    bool loggedIn = false;
    WhenLoginShows([&loggedIn](TfrmPassWord& d) {
        loggedIn = true;
        TypeLogin(d, "MANAGER", "");
    });
    main.MenuItem(QStringLiteral("mnConnexion"))->trigger();
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(DM->MAIN_DB.connected());
    EXPECT_TRUE(global::DbConnected);
    EXPECT_TRUE(main.MenuItem(QStringLiteral("mnQuart"))->isVisible());
    EXPECT_FALSE(main.MenuItem(QStringLiteral("mnConnexion"))->isVisible());
    EXPECT_EQ(DM->QuarterLabel(1), QStringLiteral("????")) << "the database answers again";
}

} // namespace

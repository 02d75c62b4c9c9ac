// The main window: its menus and tool buttons with and without a connection and for each kind
// of operator, what follows a login, its keys, its background and its commands.

#include "app/UMain.h"
#include "canteen/USitDetenu.h"
#include "controls/Label3D.h"
#include "core/MainMenu.h"
#include "core/USQL.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "purchasing/UListBC_G.h"
#include "support/Installation.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Names = std::set<QString>;

Names visibleItems(const QList<QAction*>& actions)
{
    Names names;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        names.insert(a->objectName());
        if (a->menu())
            names.merge(visibleItems(a->menu()->actions()));
    }
    return names;
}

Names allItems(const std::vector<MainMenuItem>& items)
{
    Names names;
    for (const MainMenuItem& item : items) {
        names.insert(item.name);
        names.merge(allItems(item.items));
    }
    return names;
}

Names without(Names names, const Names& removed)
{
    for (const QString& name : removed)
        names.erase(name);
    return names;
}

Names visibleButtons(const TfrmMain& main)
{
    Names names;
    for (const QToolButton* b : main.pnlButton->findChildren<QToolButton*>())
        if (b->isVisibleTo(&main))
            names.insert(b->objectName());
    return names;
}

void activate(QWidget& window)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(MainWindow, MenusAndToolButtonsForEachOperator)
{
    const Names all = allItems(MainMenuItems());
    const Names allButtons = {"btnCantine", "btnListBC_G", "btnListBC_Comp_G", "btnDetenu", "btnArticle",
                              "btnFournisseur", "btnConnect", "btnPrint", "btnFermer"};
    struct Case
    {
        const char* name;
        const char* code;
        const char* password;
        Names items;
        Names buttons;
        int sqlKeyOpens;
    };
    const Case cases[] = {
        {"the supervisor", "MANAGER", "M", without(all, {"mnConnexion", "mnBC_G_R"}),
         without(allButtons, {"btnConnect"}), 1},
        {"an administrator", "BOSS", "B", without(all, {"mnConnexion", "mnBC_G_R", "mnSQL", "mnSuperPW"}),
         without(allButtons, {"btnConnect"}), 0},
        {"a simple user after them", "ALI", "A1", without(all, {"mnConnexion", "mnBC_G_R", "mnSQL", "mnSuperPW"}),
         without(allButtons, {"btnConnect"}), 0},
    };
    Installation installation;
    installation.start();
    for (const char* values : {"50, 'ALI', 'A1', 0, 0, 'DUPONT', 'ALI', 1", "51, 'BOSS', 'B', 0, 0, 'KACI', 'OMAR', 0",
                               "52, 'MANAGER', 'M', 0, 0, 'ADMIN', 'ADMIN', 0"})
        installation.exec("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                          "VALUES (" + QString::fromLatin1(values) + ")");
    TfrmMain& main = *installation.main;
    int sqlOpened = 0;
    // The console opens modally: each one that shows is counted and closed.
    QTimer consoleWatch;
    QObject::connect(&consoleWatch, &QTimer::timeout, [&sqlOpened] {
        if (auto* console = qobject_cast<TfrmSql*>(QApplication::activeModalWidget())) {
            ++sqlOpened;
            console->reject();
        }
    });
    consoleWatch.start(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhenLoginShows([&c](TfrmPassWord& d) { TypeLogin(d, c.code, c.password); });
        // The first login comes with the window's first showing, the others as after a
        // reconnection.
        if (main.isVisible())
            ASSERT_TRUE(main.StartSession());
        else
            main.show();
        activate(main);
        EXPECT_EQ(visibleItems(main.menuBar()->actions()), c.items);
        EXPECT_EQ(visibleButtons(main), c.buttons);
        EXPECT_EQ(main.pnlUser->text(), c.code);
        sqlOpened = 0;
        QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(sqlOpened, c.sqlKeyOpens);
        // The command itself, as a menu item left visible would run it.
        sqlOpened = 0;
        main.MenuItem("mnSQL")->trigger();
        EXPECT_EQ(sqlOpened, c.sqlKeyOpens);
    }
    EXPECT_EQ(main.windowTitle(), "Gestion de la cantine - " + global::VersionText);
    EXPECT_EQ(main.pnlPath->text(), global::DbPath);
    EXPECT_EQ(main.pnlYear->text(), QString::number(global::ExerciseYear));
    EXPECT_EQ(main.lExer1->text(), QString::number(global::ExerciseYear));
    EXPECT_EQ(main.pnlDate->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(installation.messages.empty()) << installation.texts().join('\n').toStdString();
}

TEST(MainWindow, WithoutAConnectionOnlyFileQuitAndAboutStay)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    main.show();
    EXPECT_EQ(visibleItems(main.menuBar()->actions()), (Names{"mnFichier", "mnConnexion", "mnClose", "mnAPropos"}));
    EXPECT_EQ(visibleButtons(main), (Names{"btnCantine", "btnConnect", "btnFermer"}));
    EXPECT_TRUE(installation.messages.empty()) << "no login without a database";
}

TEST(MainWindow, StartSessionLoadsThePictureAndTheEstablishmentAndAddsTheMissingColumnOnce)
{
    Installation installation;
    ASSERT_TRUE(WriteFileBytes(installation.settings,
                               "[INSTALL]\nTITRE=ETABLISSEMENT DE BLIDA\nVILLE=BLIDA\n[PARAMS]\nIMAGE=absent.jpg\n"));
    installation.start();
    installation.exec("ALTER TABLE FDOS DROP NOM");
    installation.exec("UPDATE FDOS SET ACTIVITE = 'ALIMENTATION GENERALE', RC = 'RC 09/00-123', TEL = '025 41 00 00', "
                      "WEB = 'www.example.dz', VILLE = 'AILLEURS'");
    const auto nomColumns = [&installation] {
        db::Query q(installation.dm->MAIN_DB);
        q.setSql("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FDOS' AND RDB$FIELD_NAME = 'NOM'");
        q.open();
        return q.field(0).asInteger();
    };
    TfrmMain& main = *installation.main;

    bool loginAfterWarning = false;
    WhenLoginShows([&](TfrmPassWord& d) {
        loginAfterWarning = installation.texts() == QStringList{"Format d'image incorrect !"};
        TypeLogin(d, "MANAGER", "");
    });
    main.show();
    EXPECT_TRUE(loginAfterWarning);
    EXPECT_EQ(installation.messages.at(0).kind, MsgKind::Warning);
    EXPECT_EQ(nomColumns(), 1);
    EXPECT_EQ(global::Establishment.statut, "ETABLISSEMENT DE BLIDA");
    EXPECT_EQ(global::Establishment.activite, "ALIMENTATION GENERALE");
    EXPECT_EQ(global::Establishment.rc, "RC 09/00-123");
    EXPECT_EQ(global::Establishment.tel, "025 41 00 00");
    EXPECT_EQ(global::Establishment.web, "www.example.dz");
    EXPECT_EQ(global::Establishment.ville, "BLIDA") << "the town is the installation's";

    // A picture that loads is tiled from the top-left corner.
    QImage tile(10, 8, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(200, 0, 0));
    ASSERT_TRUE(tile.save(global::DataDir + "tile.png"));
    platform::IniFile(installation.settings).WriteString("PARAMS", "IMAGE", "tile.png");
    installation.messages.clear();
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    ASSERT_TRUE(main.StartSession());
    EXPECT_TRUE(installation.messages.empty()) << installation.texts().join('\n').toStdString();
    EXPECT_EQ(nomColumns(), 1);
    const QImage shown = main.lPelmora->parentWidget()->grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(10, 0), QPoint(0, 8), QPoint(30, 16)})
        EXPECT_EQ(shown.pixel(at), qRgb(200, 0, 0)) << at.x() << "," << at.y();
    EXPECT_EQ(shown.pixel(5, 4), qRgb(255, 255, 255));
}

TEST(MainWindow, EscAsksBeforeClosing)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    main.show();
    activate(main);
    SetMessageResponder([&installation](const ShownMessage& m) {
        installation.messages.push_back(m);
        return m.text == "Quitter l'application ?" ? installation.answer : mrNo;
    });

    installation.answer = mrNo;
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(installation.texts(), QStringList{"Quitter l'application ?"});
    EXPECT_EQ(installation.messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(installation.messages[0].buttons, unsigned(mbYes | mbNo));

    installation.answer = mrYes;
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(QFile::exists(installation.settings)) << "the close sequence ran";
}

TEST(MainWindow, LabelsStayCentredAtTheMinimumSize)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    main.showNormal();
    main.resize(main.minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(main.minimumSize(), QSize(502, 300));
    EXPECT_EQ(main.size(), QSize(502, 300));
    const QWidget* client = main.lPelmora->parentWidget();
    for (const TLabel3D* label : {main.lPelmora, main.lExer1})
        EXPECT_LE(std::abs(label->x() * 2 + label->width() - client->width()), 1) << label->text().toStdString();
    EXPECT_EQ(main.lPelmora->y(), (client->height() - main.lPelmora->height()) / 2 - 50);
    EXPECT_EQ(main.lExer1->y(), main.lPelmora->y() + 140);
}

TEST(MainWindow, ToolBarAndBottomBandAreGreyInTheMiddle)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    main.showNormal();
    QApplication::processEvents();
    // Read in the stretch before the buttons of the right edge.
    const int x = main.btnPrint->x() - 3;
    const auto grey = [x](QWidget* w, int y) { return qGray(w->grab().toImage().pixel(x, y)); };
    QWidget* bar = main.pnlButton;
    EXPECT_GE(grey(bar, 0), 245);
    EXPECT_NEAR(grey(bar, bar->height() / 2), 128, 8);
    EXPECT_GE(grey(bar, bar->height() - 1), 245);
    QWidget* bottom = main.findChild<QWidget*>(QStringLiteral("pnlBottom"));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->height(), 12);
    EXPECT_EQ(bottom->width(), bar->width());
    EXPECT_NEAR(grey(bottom, 0), 192, 8);
    EXPECT_NEAR(grey(bottom, 6), 128, 8);
    for (const QToolButton* b : {main.btnCantine, main.btnFermer})
        EXPECT_EQ(bar->childAt(b->geometry().center()), b) << b->objectName().toStdString();
}

// Screen readers, and tests, find the tool buttons by name: each is named by its hint.
TEST(MainWindow, EachToolButtonIsNamedByItsHint)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    const QList<QToolButton*> buttons = main.pnlButton->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 9);
    for (QToolButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->toolTip());
    }
}

TEST(MainWindow, ACommandEnablesItsItemAndButtonAndKeepsItsErrorsToItself)
{
    Installation installation;
    global::DbConnected = false;
    TfrmMain main(installation.program);
    // Every item has its window now; one that offers nothing stands for an item without one.
    QAction* item = main.MenuItem("mnParam");
    ASSERT_TRUE(item);
    item->setEnabled(false);

    main.SetCommand("mnParam", [] { throw db::Error("lock conflict on no wait transaction"); });
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(installation.texts(), QStringList{"lock conflict on no wait transaction"});

    // A tool button that stands for an item follows it.
    QAction* lists = main.MenuItem("mnBC_G");
    EXPECT_TRUE(lists->isEnabled());
    lists->setEnabled(false);
    EXPECT_FALSE(main.btnListBC_G->isEnabled());
}

TEST(MainWindow, TheSupplierOrderListsAndTheDetaineeStatementOpenFromTheirItemsAndButtons)
{
    Installation installation;
    installation.start();
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    TfrmMain& main = *installation.main;
    main.show();
    QStringList opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        QWidget* shown = QApplication::activeModalWidget();
        if (qobject_cast<TSupplierOrderList*>(shown) || qobject_cast<TfrmSitDetenu*>(shown)) {
            opened << QString::fromLatin1(shown->metaObject()->className());
            static_cast<QDialog*>(shown)->reject();
        }
    });
    watch.start(10);
    main.MenuItem("mnBC_G")->trigger();
    main.btnListBC_G->click();
    main.MenuItem("mnBC_Comp_G")->trigger();
    main.btnListBC_Comp_G->click();
    // The restitution list has an item of its own, which the menu never shows.
    EXPECT_FALSE(main.MenuItem("mnBC_G_R")->isVisible());
    main.MenuItem("mnBC_G_R")->trigger();
    main.MenuItem("mnSitClient")->trigger();
    EXPECT_EQ(opened, QStringList({"TfrmListBC_G", "TfrmListBC_G", "TfrmListBC_Comp_G", "TfrmListBC_Comp_G", "TfrmListBR_G",
                                   "TfrmSitDetenu"}));
    EXPECT_TRUE(installation.messages.empty()) << installation.texts().join('\n').toStdString();
}

TEST(MainWindow, TheCalculatorIsTheFirstFoundOnThePath)
{
    Installation installation;
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    qputenv("PATH", bin.path().toUtf8());
    RunCalculator();
    EXPECT_EQ(installation.texts(), QStringList{"Le fichier : 'Calc.exe' est introuvable."});

    const QString marker = bin.path() + "/started";
    const QString script = bin.path() + "/xcalc";
    ASSERT_TRUE(WriteFileBytes(script, "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    installation.messages.clear();
    RunCalculator();
    qputenv("PATH", path);
    EXPECT_TRUE(installation.messages.empty());
    EXPECT_TRUE(QTest::qWaitFor([&marker] { return QFile::exists(marker); }, 5000));
}

} // namespace

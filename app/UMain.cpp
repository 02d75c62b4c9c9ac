/*
 * Builds the main window of the canteen program and runs its session: the constructor lays out the
 * menus from MainMenuItems, the tool bar over a tiled client area and the status bar, binds keys
 * and commands by object name, then FormCreate reads the settings and works out where the year's
 * database lives. The first show runs FormShow, which calls UpdateConnectionState, which calls
 * StartSession, which calls RunLogin. A refused login or connection ends the application. Closing
 * goes through FormClose, which writes the settings, closes the database and may offer a backup.
 * The window and its commands share the global namespace's settings and the data module DM.
 */
#include "app/UMain.h"

#include "canteen/UCantine.h"
#include "canteen/USitDetenu.h"
#include "controls/Gradient.h"
#include "controls/Label3D.h"
#include "core/Action.h"
#include "core/AppSettings.h"
#include "core/Establishment.h"
#include "core/MainMenu.h"
#include "core/StatusPanel.h"
#include "core/UAbout.h"
#include "core/UAutoSave.h"
#include "core/UCalendar.h"
#include "core/UChangePassWord.h"
#include "core/UChangeYear.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UPassWord.h"
#include "core/USQL.h"
#include "core/USaveRestore.h"
#include "core/UUsers.h"
#include "core/global.h"
#include "db/Query.h"
#include "platform/IniFile.h"
#include "platform/Network.h"
#include "platform/PrivateFiles.h"
#include "purchasing/UListBC_G.h"
#include "refdata/UFour.h"
#include "refdata/UListArticle.h"
#include "refdata/UListDet.h"
#include "refdata/UListFam.h"
#include "refdata/UListFour.h"
#include "refdata/UQuart.h"
#include "refdata/UWilaya.h"
#include "schema/YearAdditions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

// The client area: the picture tiled from the top-left corner, the title and the year centred.
class TClientArea : public QWidget
{
public:
    // picture is kept by reference, not copied: it must outlive the area, and a new picture
    // assigned to the referenced pixmap shows at the next repaint.
    TClientArea(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture)
    {
        lPelmora = raisedLabel(QStringLiteral("Pelmora"), 60);
        lExer1 = raisedLabel(QString(), 40);
        // The vertical caption takes global::ApplicationTitle as it stands when the window is
        // built, so StartPelmora sets that title before it creates the main window.
        lVertical = VerticalCaption(this, global::ApplicationTitle, 20);
        lVertical->setObjectName(QStringLiteral("lVertical"));
    }

    // The title centred horizontally, 50 pixels above the middle; the year 140 pixels below
    // the title's top; the vertical caption centred along the right edge.
    void placeLabels()
    {
        // Example: a 1000 by 700 area with a 400 by 90 title puts the title at x 300, y 255; the
        // year then sits at y 395.
        lPelmora->move((width() - lPelmora->width()) / 2, (height() - lPelmora->height()) / 2 - 50);
        lExer1->move((width() - lExer1->width()) / 2, lPelmora->y() + 140);
        lVertical->move(width() - lVertical->width() - 8, (height() - lVertical->height()) / 2);
    }

    // Public so that TfrmMain can keep its own pointers to the title and the year; the area owns
    // the labels as its children.
    TLabel3D* lPelmora = nullptr;
    TLabel3D* lExer1 = nullptr;
    TLabel3D* lVertical = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without a picture nothing is drawn, which also keeps the divisions below from dividing
        // by a zero height or width.
        if (picture_.isNull())
            return;
        QPainter painter(this);
        // One tile more than fits, so that a partial tile covers the remaining strip: a
        // 700-pixel-high area with a 256-pixel picture gets 700/256+1 = 3 rows, 768 pixels in all.
        const int rows = height() / picture_.height() + 1;
        const int columns = width() / picture_.width() + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                painter.drawPixmap(c * picture_.width(), r * picture_.height(), picture_);
    }

    // The labels are placed again at each resize, so the title stays centred after the window is
    // maximised.
    void resizeEvent(QResizeEvent*) override { placeLabels(); }

private:
    // Grey letters raised over the picture; each label sizes itself to its caption.
    TLabel3D* raisedLabel(const QString& text, int pointSize)
    {
        auto* label = new TLabel3D(text, this);
        label->setFont(QFont(QStringLiteral("Arial"), pointSize, QFont::Bold));
        label->SetFontColor(QColor(128, 128, 128));
        label->SetTextStyle(TLabel3D::tsRaised);
        label->SetTransparent(true);
        return label;
    }

    // A reference to the window's Image1; it keeps no pixmap of its own.
    const QPixmap& picture_;
};

namespace {

// Items that are offered but do nothing.
const QStringList NoActionItems = {QStringLiteral("mnParam"), QStringLiteral("mnSuperPW")};

// Walks the menu tree recursively. A submenu's menu and its menuAction both carry the item's name,
// so that MenuItem and findChild find either by that name.
void addMenuItems(QMenu* menu, const std::vector<MainMenuItem>& items)
{
    for (const MainMenuItem& item : items) {
        if (item.separatorBefore)
            menu->addSeparator();
        if (item.items.empty()) {
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(item.name);
            // A leaf starts disabled unless it is listed in NoActionItems; SetCommand enables it
            // later only when a command is bound to that name, so an item with no command stays
            // greyed.
            action->setEnabled(NoActionItems.contains(item.name));
        } else {
            QMenu* sub = menu->addMenu(item.caption);
            sub->setObjectName(item.name);
            sub->menuAction()->setObjectName(item.name);
            addMenuItems(sub, item.items);
        }
    }
}

// The names of the items that the menu holds but never shows.
QStringList hiddenItems(const std::vector<MainMenuItem>& items)
{
    // Recursive: the result holds every hidden name, however deep the item sits, in one flat list
    // that UpdateConnectionState checks each item against.
    QStringList names;
    for (const MainMenuItem& item : items) {
        if (item.hidden)
            names << item.name;
        names << hiddenItems(item.items);
    }
    return names;
}

// Every item of the menu bar, on all levels.
void forEachMenuItem(const QList<QAction*>& actions, const std::function<void(QAction*)>& visit)
{
    for (QAction* action : actions) {
        // Separators carry no name and are never shown or hidden as items.
        if (action->isSeparator())
            continue;
        // A submenu's own entry is visited before its children, so hiding it hides the whole
        // branch even when its children are left visible.
        visit(action);
        if (action->menu())
            forEachMenuItem(action->menu()->actions(), visit);
    }
}

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The build steps run in this order because buildToolBar links buttons to menu actions that
// buildMenus has made, and connectCommands enables those actions, which passes the enabled state
// on to the linked buttons.
TfrmMain::TfrmMain(const QString& programFile, QWidget* parent) : QMainWindow(parent)
{
    Q_INIT_RESOURCE(UMain);
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(502, 300);
    Image1 = QPixmap(QStringLiteral(":/pictures/background.jpg"));
    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildKeys();
    connectCommands();
    // Once the windows over a lost connection have closed, only what works without one is
    // offered, "Connexion" first.
    SetConnectionLostHandler([window = QPointer<TfrmMain>(this)] {
        if (window)
            window->UpdateConnectionState();
    });
    // FormCreate runs last, after every widget it writes to (pnlRunMode) exists.
    FormCreate(programFile);
}

void TfrmMain::buildMenus()
{
    for (const MainMenuItem& top : MainMenuItems()) {
        // A top item without children is an action placed directly in the menu bar, not a menu.
        if (top.items.empty()) {
            QAction* action = menuBar()->addAction(top.caption);
            action->setObjectName(top.name);
            action->setEnabled(NoActionItems.contains(top.name));
            continue;
        }
        QMenu* menu = menuBar()->addMenu(top.caption);
        menu->setObjectName(top.name);
        menu->menuAction()->setObjectName(top.name);
        addMenuItems(menu, top.items);
    }
    // The calendar action is a child of the window, not of the menu bar: SetCommand finds it by
    // its name, but MenuItem, which searches only the menu bar, does not.
    actCalendar = new QAction(this);
    actCalendar->setObjectName(QStringLiteral("actCalendar"));
    actCalendar->setEnabled(false);
}

void TfrmMain::buildToolBar()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlButton = new QWidget(central);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    // Grey in the middle fading to white at the top and the bottom, beneath the buttons.
    NewReversedBand(pnlButton, Qt::white, QColor(128, 128, 128))->SetAlign(alClient);
    auto* row = new QHBoxLayout(pnlButton);
    row->setContentsMargins(4, 2, 4, 2);
    const auto button = [this, row](const char* name, const char* hint, const char* icon) {
        auto* b = new QToolButton(pnlButton);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        // This must run after setToolTip, since it copies the hint that has just been set.
        b->setAccessibleName(b->toolTip()); // screen readers know it by its hint
        b->setIcon(QIcon(QStringLiteral(":/pictures/btn_") + QString::fromLatin1(icon) + QStringLiteral(".png")));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    btnCantine = button("btnCantine", "Gestion de la cantine", "cantine");
    btnListBC_G = button("btnListBC_G", "Listing des B.Cs - global", "bcg");
    btnListBC_Comp_G = button("btnListBC_Comp_G", "Listing des B.Cs complémentaires - global",
                              "bccomp");
    btnDetenu = button("btnDetenu", "Saisie et mise à jour des détenus", "detenu");
    btnArticle = button("btnArticle", "Saisie et mise à jour des articles", "article");
    btnFournisseur = button("btnFournisseur", "Saisie et mise à jour des fournisseurs", "fournisseur");
    btnConnect = button("btnConnect", "Connexion à une base de données", "connect");
    btnConnect->setText(QStringLiteral("Connexion"));
    btnConnect->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addStretch();
    btnPrint = button("btnPrint", "Imprimer des documents", "print");
    btnFermer = button("btnFermer", "Quitter l'application", "fermer");

    // A tool button that stands for a menu item runs it and is enabled with it.
    const std::pair<QToolButton*, const char*> links[] = {
        {btnCantine, "mnCantine"}, {btnListBC_G, "mnBC_G"}, {btnListBC_Comp_G, "mnBC_Comp_G"},
        {btnDetenu, "mnListDetenu"}, {btnArticle, "mnListArt"}, {btnConnect, "mnConnexion"},
        {btnFermer, "mnClose"},
    };
    // The button copies the action's current state at once, then follows every later change, so
    // showing or enabling the item through SetCommand also updates its button.
    for (const auto& [b, item] : links) {
        QAction* action = MenuItem(QString::fromLatin1(item));
        b->setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, b, &QWidget::setEnabled);
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
    }
    // btnFournisseur is linked to no menu item. SetCommand enables it again later, when its own
    // command is bound under its name.
    btnFournisseur->setEnabled(false);

    // Image1 is passed by reference, so the area must not outlive the window that owns the pixmap.
    clientArea_ = new TClientArea(Image1, central);
    lPelmora = clientArea_->lPelmora;
    lExer1 = clientArea_->lExer1;

    // The grey band is 12 pixels high at the bottom; the client area takes all the remaining
    // height (stretch 1).
    TGradient* bottom = NewReversedBand(central, QColor(192, 192, 192), QColor(128, 128, 128));
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(12);

    column->addWidget(pnlButton);
    column->addWidget(clientArea_, 1);
    column->addWidget(bottom);
    setCentralWidget(central);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* stBar = statusBar();
    stBar->setObjectName(QStringLiteral("stBar"));
    // Each panel is added to the status bar from left to right in the order it is made, with a
    // fixed width in pixels.
    const auto panel = [stBar](const char* name, int width, Qt::Alignment alignment) {
        auto* p = new TStatusPanel(width, alignment, stBar);
        p->setObjectName(QString::fromLatin1(name));
        stBar->addWidget(p);
        return p;
    };
    pnlDate = panel("pnlDate", 100, Qt::AlignHCenter);
    pnlYear = panel("pnlYear", 50, Qt::AlignHCenter);
    pnlVersion = panel("pnlVersion", 120, Qt::AlignHCenter);
    pnlUser = panel("pnlUser", 70, Qt::AlignHCenter);
    pnlRunMode = panel("pnlRunMode", 40, Qt::AlignLeft);
    pnlPath = panel("pnlPath", 500, Qt::AlignLeft);
}

// The window's keys come before its controls; a modal window (the login) holds them back.
void TfrmMain::buildKeys()
{
    // WindowShortcut: a key works only while this window is active, so a modal dialog that is open
    // takes the key.
    const auto key = [this](const QKeySequence& sequence, const std::function<void()>& handler) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(Qt::Key_Escape, [this] {
        // The window closes only on Yes; close() then still goes through closeEvent and FormClose.
        if (ShowMessageBox(QStringLiteral("Quitter l'application ?"), MsgKind::Confirmation, mbYes | mbNo) == mrYes)
            close();
    });
    key(Qt::Key_F5, RunCalculator);
    // The key triggers the action instead of calling ShowDeskCalendar itself, so it does nothing
    // while actCalendar is disabled, that is, before its command is bound.
    key(Qt::Key_F6, [this] { actCalendar->trigger(); });
    // Consumed: F10 does not reach the menu bar.
    key(Qt::Key_F8, [] {});
    key(Qt::Key_F10, [] {});
    // The shortcut triggers the action even when its menu item is hidden; the command itself
    // checks the supervisor flag.
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { MenuItem(QStringLiteral("mnSQL"))->trigger(); });
}

void TfrmMain::connectCommands()
{
    // Each command is bound by object name. The windows are made on the stack and run modally, so
    // each is destroyed before the command returns.
    SetCommand(QStringLiteral("mnClose"), [this] { close(); });
    SetCommand(QStringLiteral("mnCantine"), [this] {
        TfrmCantine window(this);
        window.exec();
    });
    SetCommand(QStringLiteral("mnSitClient"), [this] {
        TfrmSitDetenu window(this);
        window.exec();
    });
    SetCommand(QStringLiteral("Activerlesindex1"), [] { DM->ReactivateIndexes(); });
    SetCommand(QStringLiteral("Configurationdelimprimante1"), [this] {
        QPrintDialog dialog(&SystemPrinter(), this);
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        dialog.exec();
    });
    SetCommand(QStringLiteral("mnListArt"), [this] {
        TfrmListArticle list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnFamille"), [this] {
        TfrmListFam list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnFournisseur"), [this] {
        TfrmFour record(this);
        // -1 opens the record window with no existing supplier, that is, for a new one.
        record.IdFour = -1;
        record.exec();
    });
    SetCommand(QStringLiteral("btnFournisseur"), [this] {
        TfrmListFour list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnQuart"), [this] {
        TfrmListQuart frm(this);
        // Opened for editing, not for picking a district.
        frm.PickMode = false;
        frm.exec();
    });
    SetCommand(QStringLiteral("mnListWilayas"), [this] {
        TfrmListWilaya frm(this);
        frm.exec();
    });
    SetCommand(QStringLiteral("mnBC_G"), [this] {
        TfrmListBC_G list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnBC_Comp_G"), [this] {
        TfrmListBC_Comp_G list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnBC_G_R"), [this] {
        TfrmListBR_G list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnListDetenu"), [this] {
        TfrmListDet list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnUsers"), [this] {
        TfrmListUsers list(this);
        list.exec();
    });
    SetCommand(QStringLiteral("mnChangePassWord"), [this] {
        TfrmChangePassWord dialog(*DM, this);
        dialog.exec();
    });
    SetCommand(QStringLiteral("actCalendar"), ShowDeskCalendar);
    SetCommand(QStringLiteral("mnConnexion"), [this] {
        // UpdateConnectionState shows the menus again and, once connected, goes on to StartSession
        // and its login; the year is shown only when that login succeeded.
        if (RunConnection() && UpdateConnectionState())
            ShowExercise();
    });
    // Reconnection: the login again, whatever the dialog's answer.
    SetCommand(QStringLiteral("mnConnection"), [this] {
        // The menus are already shown here, so only the session is started again.
        if (RunConnection() && StartSession())
            ShowExercise();
    });
    // The SQL console gives free statements on the whole database, the supervisor's account
    // included: the supervisor's only, whatever reaches the command (its key, a menu item left
    // visible).
    SetCommand(QStringLiteral("mnSQL"), [this] {
        if (!global::IsSupervisor)
            return;
        TfrmSql console(this);
        console.exec();
    });
    // A year that changed asks for the login again, under the new year's users.
    SetCommand(QStringLiteral("mnChangeYear"), [this] {
        // The dialog is closed and destroyed before the login is asked, so the two windows are
        // never open together.
        const auto previousYear = global::ExerciseYear;
        {
            TfrmChangeYear dialog(*DM, this);
            dialog.exec();
        }
        // A year left unchanged keeps the current login. A refused login has already closed the
        // database and ended the application inside RunLogin.
        if (global::ExerciseYear == previousYear || !RunLogin())
            return;
        // The new login may be another operator's, without the supervisor's items.
        pnlUser->setText(global::CurrentLogin);
        ShowSupervisorItems();
        ShowExercise();
        PumpMessages();
        // The year label is repainted at once, without waiting for the event loop to reach it.
        lExer1->repaint();
    });
    SetCommand(QStringLiteral("mnSaveRestore"), [this] {
        TfrmSaveRestore window(*DM, TfrmSaveRestore::Mode::Save, this);
        window.exec();
    });
    SetCommand(QStringLiteral("Restaurer1"), [this] {
        TfrmSaveRestore window(*DM, TfrmSaveRestore::Mode::Restore, this);
        window.exec();
    });
    SetCommand(QStringLiteral("mnAPropos"), [this] {
        TfrmSplashEx about(this);
        about.exec();
    });
}

QAction* TfrmMain::MenuItem(const QString& name) const
{
    // findChild searches every level below the menu bar. It returns null for an unknown name, and
    // the callers here do not check for that.
    return menuBar()->findChild<QAction*>(name);
}

void TfrmMain::SetCommand(const QString& name, std::function<void()> run)
{
    // Every command runs through RunAction rather than being called directly.
    const auto guarded = [run = std::move(run)] { RunAction(run); };
    // An action of that name comes before a button of that name; a name that matches neither binds
    // nothing and enables nothing.
    if (auto* action = findChild<QAction*>(name)) {
        connect(action, &QAction::triggered, this, guarded);
        action->setEnabled(true);
    } else if (auto* button = findChild<QToolButton*>(name)) {
        connect(button, &QToolButton::clicked, this, guarded);
        button->setEnabled(true);
    }
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow: showing the window again after it was minimised or hidden
    // asks no second login.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmMain::FormShow()
{
    // UpdateConnectionState returns false only when StartSession fails, that is, when the login
    // was refused or cancelled.
    if (!UpdateConnectionState()) {
        // The login ended the program: the window never appears.
        setAttribute(Qt::WA_DontShowOnScreen);
        return;
    }
    setWindowTitle(QStringLiteral("Gestion de la cantine - ") + global::VersionText);
    // The year is set before the labels are placed, since each label sizes itself to its caption.
    lExer1->setText(QString::number(global::ExerciseYear));
    clientArea_->placeLabels();
    pnlDate->setText(todayText());
    pnlYear->setText(QString::number(global::ExerciseYear));
    pnlVersion->setText(global::VersionText);
    PumpMessages();
}

bool TfrmMain::UpdateConnectionState()
{
    // Both must hold: a connection flag set while DM is null still counts as not connected.
    const bool connected = global::DbConnected && DM;
    const QStringList hidden = hiddenItems(MainMenuItems());
    forEachMenuItem(menuBar()->actions(), [connected, &hidden](QAction* item) {
        // Hidden items stay hidden even when connected; when not connected every item is hidden
        // first.
        item->setVisible(connected && !hidden.contains(item->objectName()));
    });
    for (QToolButton* b : {btnListBC_G, btnListBC_Comp_G, btnDetenu, btnArticle, btnFournisseur, btnPrint})
        b->setVisible(connected);
    // The connect entry and button are shown exactly when the rest is hidden, so one of the two
    // sets is always offered.
    MenuItem(QStringLiteral("mnConnexion"))->setVisible(!connected);
    btnConnect->setVisible(!connected);
    // Connected: the session and its login decide the result.
    if (connected)
        return StartSession();
    // Not connected: besides the connect entry, only these three items come back, and the window
    // shows without a login.
    for (const char* name : {"mnFichier", "mnClose", "mnAPropos"})
        MenuItem(QString::fromLatin1(name))->setVisible(true);
    return true;
}

bool TfrmMain::StartSession()
{
    using namespace global;
    // An empty or missing IMAGE entry keeps the built-in background. A file name that is given is
    // read from DataDir.
    const QString image = platform::IniFile(AppSettingsPath).ReadString(QStringLiteral("PARAMS"), QStringLiteral("IMAGE"), QString());
    if (!image.isEmpty()) {
        QPixmap picture;
        if (picture.load(DataDir + image) && !picture.isNull()) {
            Image1 = picture;
            clientArea_->update();
        } else {
            // A picture that fails to load only warns; the session still goes on to the login.
            ShowMessageBox(QStringLiteral("Format d'image incorrect !"), MsgKind::Warning, mbOK);
        }
    }
    // A refused login has already closed the database and ended the application, so nothing below
    // runs.
    if (!RunLogin())
        return false;
    pnlUser->setText(CurrentLogin);
    pnlPath->setText(DbPath);
    ShowSupervisorItems();
    LoadEstablishment();
    // The article indices are added only after a successful login.
    DM->AddArticleIndices();
    return true;
}

bool TfrmMain::RunLogin()
{
    // The dialog is scoped so that it is destroyed before the database is closed.
    bool loggedIn = false;
    {
        TfrmPassWord dialog(*DM, this);
        PumpMessages();
        loggedIn = dialog.exec() == QDialog::Accepted;
    }
    if (!loggedIn) {
        DM->CloseDatabase();
        // TerminateApplication is called with no status here, unlike the refused connection, which
        // passes NoYearOpened.
        TerminateApplication();
    }
    return loggedIn;
}

bool TfrmMain::RunConnection()
{
    {
        TfrmConnect dialog(*DM, this);
        dialog.exec();
    }
    // The result depends on whether the main connection is open, not on how the dialog was closed.
    if (DM->MAIN_DB.connected())
        return true;
    // The exit status tells the caller that no year's database was opened; closeEvent then skips
    // the settings and the backup question.
    TerminateApplication(ExitStatus::NoYearOpened);
    return false;
}

void TfrmMain::ShowSupervisorItems()
{
    MenuItem(QStringLiteral("mnSQL"))->setVisible(global::IsSupervisor);
    MenuItem(QStringLiteral("mnSuperPW"))->setVisible(global::IsSupervisor);
    // The menu change is painted before whatever follows.
    PumpMessages();
}

void TfrmMain::ShowExercise()
{
    lExer1->setText(QString::number(global::ExerciseYear));
    clientArea_->placeLabels();
    pnlYear->setText(QString::number(global::ExerciseYear));
    pnlPath->setText(global::DbPath);
}

// The establishment record for the report headers; an older database gets the column NOM.
void TfrmMain::LoadEstablishment()
{
    try {
        // Checks whether the NOM column is already there before adding it, so a database that
        // already has it is left as it is.
        if (!HoldsAddition(DM->MAIN_DB, EstablishmentNameAddition())) {
            try {
                MakeAddition(DM->MAIN_DB, EstablishmentNameAddition());
                DM->CommitWork();
            } catch (const db::Error&) {
                // A failed addition is rolled back and the record is still read; only a failed
                // read, or a failed rollback, reaches the error message below.
                DM->MAIN_DB.rollback();
            }
        }
        ReadEstablishment(DM->MAIN_DB);
    } catch (const db::Error& error) {
        ShowMessageBox(DatabaseErrorMessage(error), MsgKind::Error, mbOK);
    }
}

void TfrmMain::FormCreate(const QString& programFile)
{
    using namespace global;
    // Every file and folder of the program holds detainees' data or the settings.
    platform::KeepNewFilesFromOthers();
    const QFileInfo program(programFile);
    // AppDir always ends with a slash, so the other paths are built by simple concatenation.
    AppDir = program.absolutePath() + QLatin1Char('/');

    TempDir = FirstUsableFolder(TempFolderCandidates());
    // With no usable temporary folder the start ends before any setting is read.
    if (TempDir.isEmpty()) {
        ShowInfo(QStringLiteral("Impossible de créer le dossier temporaire !\rPelmora va s'arrêter."));
        TerminateApplication(ExitStatus::NoYearOpened);
        return;
    }

    // The settings file is named after the program file in upper case: a program file pelmora.bin
    // gives PELMORA.INI in AppDir.
    IniFileName = program.completeBaseName().toUpper() + QStringLiteral(".INI");
    ReadInstallSettings(AppDir + IniFileName);

    NbCantDefault = 5;
    CurrentSpendingLimit = Money::fromUnits(2500);
    ReadOnlyColor = QColor(242, 242, 242);
    EditColor = QApplication::palette().color(QPalette::Base);

    PumpMessages();
    WriteRegionalSettings();
    PumpMessages();

    // The same path as the one read just above; it is kept in AppSettingsPath for the later reads
    // and for FormClose.
    AppSettingsPath = AppDir + IniFileName;
    // Before anything is created: the year names the database that the start creates and opens.
    if (const QString refusal = ExerciseYearRefusal(AppSettingsPath); !refusal.isEmpty()) {
        ShowMessageBox(refusal, MsgKind::Error, mbOK);
        TerminateApplication(ExitStatus::NoYearOpened);
        return;
    }
    ReadParamSettings(AppSettingsPath);

    DbUser = QStringLiteral("SYSDBA");
    DbPassword = ReadDbPassword(AppSettingsPath);

    DbFileName = YearDatabaseFileName(ExerciseYear);
    DataDir = AppDir + QStringLiteral("Data/");

    const QString localAddress = platform::LocalIPv4Address();

    // The data folder is made before the run mode and the database location are set.
    if (!QDir().mkpath(DataDir)) {
        ShowMessageBox(QStringLiteral("Impossible de créer le dossier : ") + DataDir + QLatin1Char('\r'),
                       MsgKind::Error, mbOK);
        return;
    }

    // "NT" stays for network mode; a single-machine run replaces it with "MONO" below.
    pnlRunMode->setText(QStringLiteral("NT"));

    if (!NetworkMode) {
        // In single-machine mode this replaces the temporary folder that was chosen above.
        TempDir = AppDir + QStringLiteral("Temp/");
        if (!QDir().mkpath(TempDir)) {
            ShowMessageBox(QStringLiteral("Impossible de créer le répertoire : ") + TempDir + QLatin1Char('\r'),
                           MsgKind::Error, mbOK);
            return;
        }
        WriteEmbeddedServerConfig(AppDir);
        // Only this program opens them: folders or a configuration made open under an earlier
        // umask are closed (one that another account made stays as it is).
        for (const QString& path : {DataDir, TempDir, AppDir + QStringLiteral("firebird.conf")})
            platform::CloseToOthers(path);
        pnlRunMode->setText(QStringLiteral("MONO"));
    }

    if (ServerAddress == localAddress)
        ServerAddress.clear();

    const DatabaseLocation location =
        DatabasePathRule(NetworkMode, ServerAddress, DbWorkDir, AppDir, DataDir, DbFileName);
    DbWorkDir = location.workDir;
    DbDataDir = location.dataDir;
    DbPath = location.path;

    // The screen's working area as the normal size too, for a desktop without a window
    // manager to maximise it.
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // Maximised on top of the geometry set just above, so a window manager that honours the state
    // maximises the window anyway.
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmMain::FormClose()
{
    using namespace global;
    // Built again from AppDir and IniFileName, so the settings go to the installation's own file.
    AppSettingsPath = AppDir + IniFileName;
    // The settings are written before the database is closed.
    WriteParamSettings(AppSettingsPath);
    // Marks the user disconnected, commits what is pending and closes the connection.
    if (DM)
        DM->CloseDatabase();

    bool closes = true;
    if (ServerAddress.isEmpty()) {
        const int answer = ShowMessageBox(QStringLiteral("Voulez-vous faire une sauvegarde ?"), MsgKind::Confirmation,
                                          mbYes | mbNo | mbCancel);
        // Cancel keeps the window open; No closes it without a backup.
        closes = answer != mrCancel;
        if (answer == mrYes && DM) {
            // A weekday folder that cannot be made keeps the window open, as Cancel does.
            TfrmAutoSave window(*DM, this);
            window.show();
            // The backup's result decides the close: a failed backup keeps the window open, as
            // Cancel does.
            closes = window.AutoBackup();
            PumpMessages();
        }
    }
    PumpMessages();
    return closes;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A program ending at once (a login or a connection given up) writes no settings and asks
    // no backup question: the settings would name a year that was never opened.
    if (ApplicationTerminated() || FormClose())
        event->accept();
    else
        event->ignore();
}

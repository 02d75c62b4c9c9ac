#pragma once
// The main window: it lives for the whole run. Its creation settles the folders, the
// settings, the regional values and the path of the year database; its close writes the
// settings back, closes the database and offers a backup. Its menus and tool buttons open
// every other top-level window; its first showing logs the operator in.

#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>

#include <functional>

class QAction;
class QLabel;
class TLabel3D;
class QToolButton;
class TClientArea;

class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // programFile names the program: its folder is the application folder and its name gives
    // the settings file's name (tests start the program in a folder of their own).
    explicit TfrmMain(const QString& programFile = QCoreApplication::applicationFilePath(),
                      QWidget* parent = nullptr);

    // The menu item of that component name ("mnCantine"), on any level; nullptr when none.
    QAction* MenuItem(const QString& name) const;
    // Gives a command its window: the menu item or tool button of that name runs it and is
    // enabled. The tool buttons that stand for a menu item follow it. A database error or a
    // refused write ends the command, not the program.
    void SetCommand(const QString& name, std::function<void()> run);

    // Without a connection only "&Fichier" (with "Connexion" and "&Quitter"), "A propos ..."
    // and the tool buttons "Cantine", "Connexion" and "Quitter" stay; with one, every command
    // is offered again and the session starts. False when the login ended the program. Also
    // run once the windows over a lost connection have closed.
    bool UpdateConnectionState();
    // What follows a connection: the background picture of the settings, the login, the
    // supervisor items and the establishment fields. False when the login ended the program.
    bool StartSession();
    // The login dialog; when it ends without a login, the database is closed and the program
    // ends. Used again after a change of financial year.
    bool RunLogin();
    // "SQL" and "Mot de passe Superviseur" are the supervisor's only.
    void ShowSupervisorItems();
    // The financial year and the database path on the window and in its status bar.
    void ShowExercise();
    // The connection dialog; cancelled while no database is connected, it ends the program
    // and gives false.
    bool RunConnection();

    QWidget* pnlButton = nullptr;
    QToolButton* btnCantine = nullptr;
    QToolButton* btnListBC_G = nullptr;
    QToolButton* btnListBC_Comp_G = nullptr;
    QToolButton* btnDetenu = nullptr;
    QToolButton* btnArticle = nullptr;
    QToolButton* btnFournisseur = nullptr;
    QToolButton* btnConnect = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnFermer = nullptr;
    // F6: the calendar, unless one is open already.
    QAction* actCalendar = nullptr;

    TLabel3D* lPelmora = nullptr;
    TLabel3D* lExer1 = nullptr;

    // The status bar, from the left: date, financial year, version, user, run mode ("NT", or
    // "MONO" for a single-workstation installation) and database path.
    QLabel* pnlDate = nullptr;
    QLabel* pnlYear = nullptr;
    QLabel* pnlVersion = nullptr;
    QLabel* pnlUser = nullptr;
    QLabel* pnlRunMode = nullptr;
    QLabel* pnlPath = nullptr;

    // The picture tiled behind the client area.
    QPixmap Image1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QString& programFile);
    // False when the window stays open (Cancel at the backup question).
    bool FormClose();
    void FormShow();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildKeys();
    void connectCommands();
    void LoadEstablishment();

    TClientArea* clientArea_ = nullptr;
    bool shown_ = false;
};

// The main window, set by the start-up for the whole run.
inline TfrmMain* frmMain = nullptr;

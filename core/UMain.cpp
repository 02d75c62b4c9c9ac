/*
 * Builds the main window and carries the start-up and shut-down steps of the run. The constructor
 * adds the run-mode panel to the status bar, then runs FormCreate. FormCreate settles the
 * application, temporary and data folders, reads the install and parameter settings from an INI
 * file named after the program, works out the database path and maximises the window. A close
 * request goes from closeEvent to FormClose, which writes the settings back and closes the
 * database. When no server address is set, FormClose also asks the backup question, and its Cancel
 * keeps the window open.
 */
#include "core/UMain.h"

#include "core/AppSettings.h"
#include "core/UDM.h"
#include "core/global.h"
#include "platform/Network.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

TfrmMain::TfrmMain(const QString& programFile, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    pnlRunMode = new QLabel(this);
    pnlRunMode->setObjectName(QStringLiteral("pnlRunMode"));
    statusBar()->addPermanentWidget(pnlRunMode);
    FormCreate(programFile);
}

void TfrmMain::FormCreate(const QString& programFile)
{
    using namespace global;
    const QFileInfo program(programFile);
    // absolutePath has no trailing slash, so one is added here and every folder below can be built
    // by plain concatenation: "/opt/app" gives "/opt/app/Data/".
    AppDir = program.absolutePath() + QLatin1Char('/');

    // If no candidate folder can be used, the run ends here, before any setting is read.
    TempDir = FirstUsableFolder(TempFolderCandidates());
    if (TempDir.isEmpty()) {
        ShowInfo(QStringLiteral("Impossible de créer le dossier temporaire !\rPelmora va s'arrêter."));
        TerminateApplication();
        return;
    }

    // completeBaseName keeps everything before the last dot, so a program "/opt/app/cantine" gives
    // "CANTINE.INI".
    IniFileName = program.completeBaseName().toUpper() + QStringLiteral(".INI");
    ReadInstallSettings(AppDir + IniFileName);

    NbCantDefault = 5;
    CurrentSpendingLimit = Money::fromUnits(2500);
    ReadOnlyColor = QColor(242, 242, 242);
    EditColor = QApplication::palette().color(QPalette::Base);

    PumpMessages();
    WriteRegionalSettings();
    PumpMessages();

    AppSettingsPath = AppDir + IniFileName;
    ReadParamSettings(AppSettingsPath);

    DbUser = QStringLiteral("SYSDBA");
    DbPassword = QStringLiteral("tarnquill");

    DbFileName = YearDatabaseFileName(ExerciseYear);
    DataDir = AppDir + QStringLiteral("Data/");

    const QString localAddress = platform::LocalIPv4Address();

    // mkpath also succeeds when the folder already exists. On failure FormCreate stops here,
    // before the run mode and the database path are set.
    if (!QDir().mkpath(DataDir)) {
        ShowMessageBox(QStringLiteral("Impossible de créer le dossier : ") + DataDir + QLatin1Char('\r'),
                       MsgKind::Error, mbOK);
        return;
    }

    pnlRunMode->setText(QStringLiteral("NT"));

    // On a single workstation the temporary folder found above is replaced by one under the
    // application folder, and the embedded server's configuration is written beside the program.
    if (!NetworkMode) {
        TempDir = AppDir + QStringLiteral("Temp/");
        if (!QDir().mkpath(TempDir)) {
            ShowMessageBox(QStringLiteral("Impossible de créer le répertoire : ") + TempDir + QLatin1Char('\r'),
                           MsgKind::Error, mbOK);
            return;
        }
        WriteEmbeddedServerConfig(AppDir);
        pnlRunMode->setText(QStringLiteral("MONO"));
    }

    // A server address equal to this machine's own IPv4 address counts as no server at all. From
    // then on the empty address is what DatabasePathRule and FormClose test.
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
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmMain::FormClose()
{
    using namespace global;
    AppSettingsPath = AppDir + IniFileName;
    WriteParamSettings(AppSettingsPath);
    // Marks the user disconnected, commits what is pending and closes the connection.
    if (DM)
        DM->CloseDatabase();

    // The question is asked only without a server address. Cancel makes FormClose return false, so
    // closeEvent ignores the close; Yes and No both let the window close.
    bool closes = true;
    if (ServerAddress.isEmpty()) {
        const int answer = ShowMessageBox(QStringLiteral("Voulez-vous faire une sauvegarde ?"), MsgKind::Confirmation,
                                          mbYes | mbNo | mbCancel);
        closes = answer != mrCancel;
    }
    PumpMessages();
    return closes;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

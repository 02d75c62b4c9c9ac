#include "app/Startup.h"

#include "app/TermSignal.h"
#include "app/USplash.h"
#include "controls/Gradient.h"
#include "core/global.h"
#include "platform/Version.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>

std::optional<RunningProgram> StartPelmora(const QString& programFile)
{
    SetControlsEnvironment();
    SetFrenchInterface();
    SetLocaleFormats();

    auto splash = std::make_unique<TfrmSplash>();
    global::VersionText = QStringLiteral("Pelmora - ") + platform::FileVersionText(programFile, QStringLiteral("%d.%d.%d.%d"));
    splash->lVersion->setText(global::VersionText);

    splash->show();
    PumpMessages();
    Pause(100);

    constexpr int redPauses[8] = {500, 700, 100, 100, 200, 450, 150, 150};
    for (int i = 0; i < 8; ++i) {
        splash->Grad[i]->SetColorBegin(Qt::red);
        Pause(redPauses[i]);
        PumpMessages();
    }

    global::ApplicationTitle = QStringLiteral("Gestion de la Cantine");

    RunningProgram program;
    program.mainWindow = std::make_unique<TfrmMain>(programFile);
    frmMain = program.mainWindow.get();
    if (!ApplicationTerminated()) {
        program.dataModule = std::make_unique<TDM>();
        DM = program.dataModule.get();
    }
    if (ApplicationTerminated()) {
        DM = nullptr;
        frmMain = nullptr;
        return std::nullopt;
    }
    PumpMessages();

    for (int i = 7; i >= 0; --i) {
        splash->Grad[i]->SetColorBegin(QColor(0, 255, 0));
        Pause(i == 0 ? 300 : 100);
        PumpMessages();
    }

    splash->lChargement->hide();
    splash->pnlMain->hide();
    PumpMessages();
    Pause(500);
    splash.reset();
    PumpMessages();
    return program;
}

bool OpenYearDatabaseUnattended(const QString& programFile, const std::function<void(const QString&)>& tell)
{
    SetMessageResponder([&tell](const ShownMessage& message) {
        tell(message.text);
        return mrOk;
    });
    bool opened = false;
    {
        const std::optional<RunningProgram> program = StartPelmora(programFile);
        opened = program && global::DbConnected;
    }
    DM = nullptr;
    frmMain = nullptr;
    SetMessageResponder({});
    return opened;
}

int RunPelmora(const QString& programFile)
{
    const std::optional<RunningProgram> program = StartPelmora(programFile);
    if (!program)
        return ApplicationExitStatus();
    int code = 0;
    // An ending signal taken while starting leaves no loop to end: the main one is not begun.
    if (!ApplicationTerminated()) {
        program->mainWindow->show();
        // A timed run (a smoke test) ends without the close sequence and its question.
        if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_MS"))
            QTimer::singleShot(qEnvironmentVariableIntValue("PELMORA_QUIT_AFTER_MS"), qApp,
                               [] { QCoreApplication::exit(0); });
        code = QApplication::exec();
    }
    // Once the loops are left after an ending signal, what the main connection still holds
    // uncommitted is rolled back, so that the end of the program commits nothing that no action
    // committed.
    if (TermSignalReceived())
        program->dataModule->RollBack();
    return code != 0 ? code : ApplicationExitStatus();
}

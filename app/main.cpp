#include "app/Startup.h"
#include "app/TermSignal.h"
#include "core/global.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EndOnTermSignal();
    const std::optional<RunningProgram> program = StartPelmora(QCoreApplication::applicationFilePath());
    if (!program)
        return 0;
    int code = 0;
    // A SIGTERM taken while starting leaves no loop to end: the main one is not begun.
    if (!ApplicationTerminated()) {
        program->mainWindow->show();
        // A timed run (a smoke test) ends without the close sequence and its question.
        if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_MS"))
            QTimer::singleShot(qEnvironmentVariableIntValue("PELMORA_QUIT_AFTER_MS"), &app,
                               [] { QCoreApplication::exit(0); });
        code = app.exec();
    }
    // Once the loops are left after a SIGTERM, what the main connection still holds uncommitted
    // is rolled back, so that the end of the program commits nothing that no action committed.
    if (TermSignalReceived())
        program->dataModule->RollBack();
    return code;
}

#include "app/Startup.h"
#include "app/TermSignal.h"
#include "core/UError.h"
#include "core/global.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    // Run by a server's setup to create the year's database: nobody at the screen, and perhaps
    // no screen at all.
    const bool unattended = qEnvironmentVariableIsSet("PELMORA_OPEN_ONLY");
    if (unattended)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EndOnTermSignal();
    if (unattended) {
        const auto tell = [](const QString& text) {
            const QByteArray lines = MessageText(text).toLocal8Bit();
            std::fprintf(stderr, "%s\n", lines.constData());
        };
        return OpenYearDatabaseUnattended(QCoreApplication::applicationFilePath(), tell) ? 0 : 1;
    }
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

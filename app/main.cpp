#include "app/Startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<RunningProgram> program = StartPelmora(QCoreApplication::applicationFilePath());
    if (!program)
        return 0;
    program->mainWindow->show();
    // A timed run (a smoke test) ends without the close sequence and its question.
    if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("PELMORA_QUIT_AFTER_MS"), &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

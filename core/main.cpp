/*
 * Builds the main window from the executable's path, shows it and runs the Qt event loop, quitting
 * after PELMORA_QUIT_AFTER_MS milliseconds when that variable is set.
 */
#include "core/Startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::unique_ptr<TfrmMain> mainWindow = StartPelmora(QCoreApplication::applicationFilePath());
    // No window means the program ends with status 0 and never enters the event loop.
    if (!mainWindow)
        return 0;
    mainWindow->show();
    if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("PELMORA_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}

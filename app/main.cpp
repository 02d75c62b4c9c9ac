#include "app/Startup.h"
#include "app/TermSignal.h"
#include "core/UError.h"
#include "db/Connection.h"

#include <QApplication>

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
    int status = 0;
    if (unattended) {
        const auto tell = [](const QString& text) {
            const QByteArray lines = MessageText(text).toLocal8Bit();
            std::fprintf(stderr, "%s\n", lines.constData());
        };
        status = OpenYearDatabaseUnattended(QCoreApplication::applicationFilePath(), tell) ? 0 : 1;
    } else {
        status = RunPelmora(QCoreApplication::applicationFilePath());
    }
    // Whatever ended the program, its windows and data module are gone with their connections:
    // the engine is shut down here, once, before the exit handlers run.
    db::EndClient();
    return status;
}

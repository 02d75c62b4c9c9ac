#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Gestion de la Cantine"));
    window.show();
    if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("PELMORA_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}

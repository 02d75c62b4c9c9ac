#include "app/TermSignal.h"

#include "core/global.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler may only write: one byte into the pipe wakes the event loop.
int wakeUp[2] = {-1, -1};
bool received = false;

extern "C" void onTerm(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

void endApplication()
{
    char byte = 0;
    while (::read(wakeUp[0], &byte, 1) > 0) {
    }
    received = true;
    TerminateApplication();
    // A question of Qt's own dialogs (the print dialog's "replace the file?") whose loop just ends
    // answers no button at all, which such a dialog may take for a yes: each gives the answer of
    // its Esc key instead, No or Cancel. The program's own questions answer Cancel by themselves.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* question = qobject_cast<QMessageBox*>(window); question && question->isVisible())
            question->close();
    // Every running loop, the modal windows' ones included; a loop started after this returns at once.
    QCoreApplication::exit(0);
}

} // namespace

void EndOnTermSignal()
{
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, endApplication);

    struct sigaction action = {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    for (const int number : {SIGINT, SIGHUP}) {
        // Whoever started the program ignoring the terminal's signals (nohup, a shell's
        // background job) wants it to run on when they come. SIGTERM, which a machine that
        // stops sends, always ends it in order.
        struct sigaction found = {};
        if (::sigaction(number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

bool TermSignalReceived()
{
    return received;
}

#include "core/global.h"
#include "support/ModalSteps.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <gtest/gtest.h>

namespace {

bool standardDialogsAnswered = false;

// No test waits on one of Qt's standard dialogs (the pickers, the input box and the previewer's
// print dialog have seams that tests answer): one that opens modally all the same fails the
// running test and is closed at once instead of hanging it. A test may still show one without
// waiting on it, to read its texts.
class StandardDialogGuard : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || standardDialogsAnswered)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isModal()
            && (qobject_cast<QFileDialog*>(dialog) || qobject_cast<QInputDialog*>(dialog)
                || qobject_cast<QPrintDialog*>(dialog) || qobject_cast<QMessageBox*>(dialog))) {
            ADD_FAILURE() << "a real " << dialog->metaObject()->className() << " opened";
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

StandardDialogsAnswered::StandardDialogsAnswered()
{
    standardDialogsAnswered = true;
}

StandardDialogsAnswered::~StandardDialogsAnswered()
{
    standardDialogsAnswered = false;
}

// The QApplication keeps a reference to argc: both must outlive every test. The controls see
// the program's separators and message box, as in the running program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    static int appArgc = 1;
    static char appName[] = "pelmora_tests";
    static char* appArgv[] = {appName, nullptr};
    QApplication app(appArgc, appArgv);
    SetControlsEnvironment();
    StandardDialogGuard guard;
    app.installEventFilter(&guard);
    return RUN_ALL_TESTS();
}

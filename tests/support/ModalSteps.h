#pragma once
// Answers the modal dialogs a window opens: the steps run on the next dialog of class T once it
// is shown modally, inside its modal loop, and must close it. A dialog the steps leave open
// fails the test and is closed, so that no test waits for a person. After as many passes of
// the event loop as tries without the dialog, the test fails; negative tries wait without limit.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Qt's standard dialogs (the pickers, the input box, the print dialog and its questions) fail a
// test that opens them modally. While one of these lives, the test answers them itself with
// WhenModalShows and they may open.
class StandardDialogsAnswered
{
public:
    StandardDialogsAnswered();
    ~StandardDialogsAnswered();
    StandardDialogsAnswered(const StandardDialogsAnswered&) = delete;
    StandardDialogsAnswered& operator=(const StandardDialogsAnswered&) = delete;
};

template <class T>
void WhenModalShows(std::function<void(T&)> steps, int tries = 1000)
{
    QTimer::singleShot(0, [steps = std::move(steps), tries]() mutable {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            steps(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog " << dialog->metaObject()->className() << " is still open";
                dialog->reject();
            }
        } else if (tries != 0) {
            WhenModalShows<T>(std::move(steps), tries > 0 ? tries - 1 : tries);
        } else {
            ADD_FAILURE() << "no dialog " << T::staticMetaObject.className() << " showed";
        }
    });
}

/*
 * An application-wide event filter, installed on construction and removed on destruction, appends
 * the lInfos text of each TfrmInfos to `shown` when that window gets its Show event.
 */
#pragma once
// Keeps the message of every progress window shown while it lives.

#include "core/UInfos.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>

class ProgressWatch : public QObject
{
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<TfrmInfos*>(watched))
                shown << window->lInfos->text();
        // False lets every event reach its target unchanged.
        return false;
    }
};

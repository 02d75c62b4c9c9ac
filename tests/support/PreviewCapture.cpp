#include "support/PreviewCapture.h"

#include "report/PageView.h"
#include "report/PreparedReport.h"
#include "report/UPreview.h"

#include <QApplication>
#include <QThread>

PreviewCapture::PreviewCapture()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

PreviewCapture::~PreviewCapture() = default;

void PreviewCapture::poll()
{
    // Only from the loop in which the report waits for its previewer: while the pages are laid
    // out the previewer lets pending events run in the middle of its own handlers.
    if (QThread::currentThread()->loopLevel() == 0)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* preview = qobject_cast<TfrmPreview*>(widget);
        if (!preview || !preview->isVisible())
            continue;
        const report::PreparedReport* pages = preview->QRPreview->pages();
        if (!pages || pages->state() != report::PreparedReport::State::Finished)
            continue;
        Preview seen;
        seen.caption = preview->windowTitle();
        for (const report::Page& page : pages->pages())
            seen.pages.push_back(page.texts());
        previews.push_back(seen);
        preview->close();
    }
}

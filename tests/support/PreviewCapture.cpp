/*
 * Captures report previews for the tests. A 10 ms timer polls the top-level windows, but only from
 * within a nested event loop. It records each visible previewer whose prepared report is finished,
 * with its caption and the texts of each page, then closes it. WhenPreviewReady retries every 10
 * ms until a visible previewer with an enabled toolbar appears inside such a loop.
 * ChoosePrintToFile switches a Qt print dialog to file output.
 */
#include "support/PreviewCapture.h"

#include "report/PageView.h"
#include "report/PreparedReport.h"
#include "report/UPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Only from the loop in which the report waits for its previewer: while the pages are laid out
// the previewer lets pending events run in the middle of its own handlers.
bool InPreviewLoop()
{
    return QThread::currentThread()->loopLevel() > 0;
}

} // namespace

PreviewCapture::PreviewCapture()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

PreviewCapture::~PreviewCapture() = default;

void PreviewCapture::poll()
{
    if (!InPreviewLoop())
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* preview = qobject_cast<TfrmPreview*>(widget);
        if (!preview || !preview->isVisible())
            continue;
        const report::PreparedReport* pages = preview->QRPreview->pages();
        // A report still being laid out is skipped here and caught on a later tick.
        if (!pages || pages->state() != report::PreparedReport::State::Finished)
            continue;
        Preview seen;
        seen.caption = preview->windowTitle();
        for (const report::Page& page : pages->pages())
            seen.pages.push_back(page.texts());
        previews.push_back(seen);
        // Closing hides the previewer, so later polls skip it and it is not recorded twice.
        preview->close();
    }
}

void WhenPreviewReady(std::function<void(TfrmPreview&)> steps, int tries)
{
    QTimer::singleShot(10, [steps = std::move(steps), tries]() mutable {
        if (InPreviewLoop())
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<TfrmPreview*>(widget);
                    preview && preview->isVisible() && preview->ToolBar->isEnabled()) {
                    steps(*preview);
                    return;
                }
        // Each retry waits 10 ms, so 100 tries wait about a second.
        if (tries > 0) {
            WhenPreviewReady(std::move(steps), tries - 1);
            return;
        }
        ADD_FAILURE() << "no previewer showed";
        // On giving up, every previewer found is closed, whether visible or not.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreview*>(widget))
                preview->close();
    });
}

bool ChoosePrintToFile(QPrintDialog& dialog, const QString& path)
{
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    EXPECT_TRUE(printers && fileName) << "the print dialog offers no file";
    if (!printers || !fileName)
        return false;
    // The last entry of the printer list is selected as the file output, then the path is entered
    // in the file name field.
    printers->setCurrentIndex(printers->count() - 1);
    fileName->setText(path);
    return true;
}

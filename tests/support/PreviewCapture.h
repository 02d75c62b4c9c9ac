#pragma once
// Reads what a window sends to the report previewer: while one of these lives, every previewer
// that opens is read (the texts of each page) and closed again, so the window's print call
// returns as when the operator closes the preview.

#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QPrintDialog;
class TfrmPreview;

class PreviewCapture
{
public:
    PreviewCapture();
    ~PreviewCapture();
    PreviewCapture(const PreviewCapture&) = delete;
    PreviewCapture& operator=(const PreviewCapture&) = delete;

    // One entry per previewer closed: the caption, then the texts of each page.
    struct Preview
    {
        QString caption;
        std::vector<QStringList> pages;
    };
    std::vector<Preview> previews;

private:
    void poll();
    QTimer timer_;
};

// The operator's steps in the next previewer, once its pages are all laid out, run from the loop
// in which its report waits. A previewer that does not come within `tries` passes of 10 ms fails
// the test, and every previewer open is closed, so that no test waits for a person.
void WhenPreviewReady(std::function<void(TfrmPreview&)> steps, int tries = 500);

// In Qt's print dialog: the last entry, printing to a PDF file, chosen with that file's name.
// False, and the test failed, when the dialog has no such entry.
bool ChoosePrintToFile(QPrintDialog& dialog, const QString& path);

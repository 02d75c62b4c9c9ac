#pragma once
// Reads what a window sends to the report previewer: while one of these lives, every previewer
// that opens is read (the texts of each page) and closed again, so the window's print call
// returns as when the operator closes the preview.

#include <QStringList>
#include <QTimer>

#include <vector>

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

#pragma once
// Shows one prepared page at a zoom, in a scroll area that scrolls as the bars are dragged.

#include <QScrollArea>

namespace report {

class PreparedReport;

class PageView : public QScrollArea
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    // The pages shown (not owned); none detaches the view.
    void setPages(const PreparedReport* pages);
    const PreparedReport* pages() const { return pages_; }

    // The page shown, 1-based; 0 while there is none. Clamped to the pages there are.
    int pageNumber() const;
    void setPageNumber(int number);

    // The zoom in percent (100: a layout unit is a pixel of a 96-dpi screen).
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    // Makes the page's width fill the view, and keeps it so when the view is resized.
    void fitPageWidth();
    bool fitsPageWidth() const { return fitWidth_; }

    // Called when pages arrive: the view shows the first one as soon as there is one.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void applyFit();

    const PreparedReport* pages_ = nullptr;
    int page_ = 0;
    int zoom_ = 100;
    bool fitWidth_ = false;
};

} // namespace report

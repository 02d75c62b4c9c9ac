#pragma once
// A panel of a window's status bar: sunken, of a given width but never narrower than its text,
// and still letting the window shrink below the sum of its panels.

#include <QLabel>

#include <algorithm>

class TStatusPanel : public QLabel
{
public:
    TStatusPanel(int width, Qt::Alignment alignment, QWidget* parent) : QLabel(parent), width_(width)
    {
        setAlignment(alignment | Qt::AlignVCenter);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
    }
    QSize sizeHint() const override
    {
        const QSize text = QLabel::sizeHint();
        return {std::max(width_, text.width()), text.height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int width_;
};

#pragma once
// One of the splash window's round lights: a radial gradient from ColorBegin in the middle to
// ColorEnd at the rim (both black until the start-up lights it).

#include <QColor>
#include <QWidget>

class TSplashLight : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashLight(QWidget* parent = nullptr);

    QColor ColorBegin() const { return colorBegin_; }
    QColor ColorEnd() const { return colorEnd_; }
    void SetColorBegin(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colorBegin_ = Qt::black;
    QColor colorEnd_ = Qt::black;
};

/*
 * Paints the light as an antialiased ellipse filling the widget; SetColorBegin repaints it with
 * the new centre colour.
 */
#include "core/SplashLight.h"

#include <QPainter>
#include <QRadialGradient>

TSplashLight::TSplashLight(QWidget* parent) : QWidget(parent) {}

void TSplashLight::SetColorBegin(const QColor& color)
{
    colorBegin_ = color;
    update();
}

void TSplashLight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased rim inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QRadialGradient gradient(area.center(), area.width() / 2);
    gradient.setColorAt(0, colorBegin_);
    gradient.setColorAt(1, colorEnd_);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(area);
}

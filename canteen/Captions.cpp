#include "canteen/Captions.h"

#include "core/global.h"

#include <QLabel>

QLabel* ValueLabel(QWidget* parent, const QString& name, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(width);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QString MonthName(int mm)
{
    return mm >= 1 && mm <= 12 ? global::MonthNames[static_cast<std::size_t>(mm)] : QString();
}

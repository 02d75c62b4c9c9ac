/*
 * Builds the shared widgets of the canteen windows: framed bold value labels, an Arabic-name
 * variant, sunken amount labels, a progress bar kept hidden until used, and the French month names
 * from the global table.
 */
#include "canteen/Captions.h"

#include "core/global.h"

#include <QLabel>
#include <QProgressBar>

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

QLabel* ArabicNameLabel(QWidget* parent, const QString& name, int width)
{
    QLabel* label = ValueLabel(parent, name, width);
    // The size is taken from the plain value label's font before it is replaced, two points
    // larger.
    QFont arabic(QStringLiteral("DejaVu Sans"));
    arabic.setBold(true);
    arabic.setPointSize(label->font().pointSize() + 2);
    label->setFont(arabic);
    return label;
}

QLabel* AmountLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(QStringLiteral("0.00"), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(120);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 1);
    label->setFont(font);
    return label;
}

QProgressBar* WorkProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("pBar"));
    QSizePolicy policy = bar->sizePolicy();
    // Without this the layout would reclaim the bar's space while it is hidden.
    policy.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(policy);
    bar->hide();
    return bar;
}

QString MonthName(int mm)
{
    // The global table is indexed by mm itself, not mm - 1.
    return mm >= 1 && mm <= 12 ? global::MonthNames[static_cast<std::size_t>(mm)] : QString();
}

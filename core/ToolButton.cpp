/*
 * Makes text-only tool buttons carrying an object name and a tooltip; BarToolButton builds one
 * through TextToolButton and only adds NoFocus, so both stay alike.
 */
#include "core/ToolButton.h"

#include <QToolButton>

QToolButton* TextToolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QToolButton* BarToolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    QToolButton* button = TextToolButton(parent, name, text, hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

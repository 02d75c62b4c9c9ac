#pragma once
// The text buttons of the button bars (the canteen windows, the SQL console).

#include <QString>

class QToolButton;
class QWidget;

// A button showing its text only, with its component name and its hint.
QToolButton* TextToolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);
// The same button taking no focus, so that the focus stays in the window's lists.
QToolButton* BarToolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);

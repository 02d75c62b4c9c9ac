#pragma once
// The text buttons of the canteen windows' button bars.

#include <QString>

class QToolButton;
class QWidget;

// A button showing its text only, with its component name and its hint.
QToolButton* TextToolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);

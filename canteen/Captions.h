#pragma once
// The labels of the canteen windows that show the chosen month and operation, and their
// decorations.

#include <QString>

class QColor;
class QLabel;
class QWidget;
class TLabel3D;

// A framed, centred, bold label that shows a value, at least `width` pixels wide.
QLabel* ValueLabel(QWidget* parent, const QString& name, int width);

// A value label for the Arabic name, in a font that has Arabic glyphs.
QLabel* ArabicNameLabel(QWidget* parent, const QString& name, int width);
// A sunken, right-aligned bold amount, "0.00" until it is given one.
QLabel* AmountLabel(QWidget* parent, const QString& name);

// The French name of a month 1..12; empty for any other number.
QString MonthName(int mm);

// An engraved caption over the window's face.
QWidget* EngravedLabel(QWidget* parent, const QString& text);
// A thin line: red in the middle fading to the far colour at both ends.
QWidget* RedLine(QWidget* parent, const QColor& far);

#pragma once
// The labels of the canteen windows that show the chosen month and operation; their
// decorations (engraved captions, red lines) are the controls' own.

#include "controls/Gradient.h"
#include "controls/Label3D.h"

#include <QString>

class QLabel;
class QWidget;

// A framed, centred, bold label that shows a value, at least `width` pixels wide.
QLabel* ValueLabel(QWidget* parent, const QString& name, int width);

// A value label for the Arabic name, in a font that has Arabic glyphs.
QLabel* ArabicNameLabel(QWidget* parent, const QString& name, int width);
// A sunken, right-aligned bold amount, "0.00" until it is given one.
QLabel* AmountLabel(QWidget* parent, const QString& name);

// The French name of a month 1..12; empty for any other number.
QString MonthName(int mm);

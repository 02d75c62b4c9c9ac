#pragma once
// The labels of the canteen windows that show the chosen month and operation, and the progress
// bar of their long work; their decorations (engraved captions, red lines) are the controls' own.

#include "controls/Gradient.h"
#include "controls/Label3D.h"

#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// A framed, centred, bold label that shows a value, at least `width` pixels wide.
QLabel* ValueLabel(QWidget* parent, const QString& name, int width);

// A value label for the Arabic name, in a font that has Arabic glyphs.
QLabel* ArabicNameLabel(QWidget* parent, const QString& name, int width);
// A sunken, right-aligned bold amount, "0.00" until it is given one.
QLabel* AmountLabel(QWidget* parent, const QString& name);

// The bar "pBar", hidden until the work runs. Its room stays in the window meanwhile, so that
// the window keeps its size whether the bar shows or not.
QProgressBar* WorkProgressBar(QWidget* parent);

// The French name of a month 1..12; empty for any other number.
QString MonthName(int mm);

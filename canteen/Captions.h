#pragma once
// The labels of the canteen windows that show the chosen month and operation.

#include <QString>

class QLabel;
class QWidget;

// A framed, centred, bold label that shows a value, at least `width` pixels wide.
QLabel* ValueLabel(QWidget* parent, const QString& name, int width);

// The French name of a month 1..12; empty for any other number.
QString MonthName(int mm);

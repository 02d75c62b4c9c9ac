#pragma once
// Text editors of the record windows. The length limit is the column's size, so a text too long
// for its column is stopped while it is typed instead of being refused by the database on save.
// Text for an ASCII column is folded as it is typed (accents to their base letter), so the
// operator sees what will be saved.

#include <QString>

class QFormLayout;
class QLineEdit;

enum class TextCase { AsTyped, Upper };

QLineEdit* AddTextEdit(QFormLayout* form, const QString& name, const QString& label, int maxLength,
                       TextCase textCase);

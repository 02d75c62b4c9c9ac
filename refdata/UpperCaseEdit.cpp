/*
 * Keeps a line edit in upper case by rewriting the text after each operator edit and putting the
 * caret back where it was.
 */
#include "refdata/UpperCaseEdit.h"

#include <QLineEdit>

namespace refdata {

void MakeUpperCase(QLineEdit& edit)
{
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int caret = edit.cursorPosition();
        edit.setText(upper);
        edit.setCursorPosition(caret);
    });
}

} // namespace refdata


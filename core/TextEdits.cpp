/*
 * Adds a labelled, length-capped line edit to a form, folding its text as it is typed, to
 * upper-case ASCII or to plain ASCII.
 */
#include "core/TextEdits.h"

#include "core/AsciiText.h"

#include <QFormLayout>
#include <QLineEdit>

QLineEdit* AddTextEdit(QFormLayout* form, const QString& name, const QString& label, int maxLength,
                       TextCase textCase)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, textCase](const QString& text) {
        const QString shown = textCase == TextCase::Upper ? AsciiUpper(text) : AsciiFold(text);
        if (shown == text)
            return;
        // setText moves the caret to the end, so it is put back afterwards.
        const int caret = edit->cursorPosition();
        edit->setText(shown);
        edit->setCursorPosition(caret);
    });
    form->addRow(label, edit);
    return edit;
}

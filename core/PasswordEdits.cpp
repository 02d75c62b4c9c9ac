/*
 * Fits line edits for the password dialogs: a validator that rewrites the input to AsciiUpper, and
 * a proxy style that changes only the password mask character, both parented to the edit.
 */
#include "core/PasswordEdits.h"

#include "core/AsciiText.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

namespace {

class AsciiUpperValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = AsciiUpper(input);
        // Every input is accepted once folded, so the validator changes the text but never refuses
        // it.
        return Acceptable;
    }
};

class DegreeMaskStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x00B0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void ForceAsciiUpper(QLineEdit* edit)
{
    edit->setValidator(new AsciiUpperValidator(edit));
}

void MaskWithDegrees(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    auto* mask = new DegreeMaskStyle;
    mask->setParent(edit);
    edit->setStyle(mask);
}

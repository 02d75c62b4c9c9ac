/*
 * A QLineEdit that keeps a number only as its text and sends every change through the widget-free
 * rules of NumEditText. Each edit takes a NumEditState snapshot with state(), lets a rule function
 * change it, and writes it back with apply(). Value, GetAsCurrency and GetAsInteger parse the
 * current text on every read. Keys are handled on press and thousands are regrouped on release.
 * Leaving the box reformats the text and enforces the range before exited is emitted.
 */
#include "controls/NumEdit.h"

#include "controls/Environment.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

void reportNotANumber(const NumberConversionError& error)
{
    // The error's message quotes the offending text and is shown through controls::ShowError.
    controls::ShowError(error.text());
}

bool isMovementKey(int key)
{
    // Caret keys go to QLineEdit untouched, since they cannot change the text.
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End
        || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Entering or leaving the box, as opposed to its window losing or regaining the activation or
// a popup menu opening over it.
bool isFocusMove(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    // Starts 100 pixels wide at the default height, showing zero in the default format.
    resize(100, sizeHint().height());
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every character comes in as a key through the filter: no input method, no dropped text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setText(FormatNumber(0, settings_.format, settings_.decimals));
}

void TNumEdit::SetAlignment(TAlignment a)
{
    if (a == alignment_)
        return;
    alignment_ = a;
    const Qt::Alignment h = a == taLeftJustify ? Qt::AlignLeft : a == taCenter ? Qt::AlignHCenter : Qt::AlignRight;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
}

void TNumEdit::SetDecimals(int d)
{
    // The early return compares the requested value before it is clamped.
    if (d == settings_.decimals)
        return;
    // With MaxLength 6, a request for 5 decimals becomes 4; MaxLength 1 gives -1, which means free
    // decimals.
    d = std::clamp(d, -1, 14);
    if (settings_.maxLength > 0 && settings_.maxLength - 2 < d)
        d = settings_.maxLength - 2;
    // The number is read under the old decimals and shown under the new ones. A text that is not a
    // number makes Value throw here, before anything changes.
    const long double v = Value();
    settings_.decimals = d;
    showNumber(v);
}

void TNumEdit::SetNumberFormat(TNumberFormat f)
{
    const long double v = Value();
    settings_.format = f;
    showNumber(v);
}

void TNumEdit::SetMaxValue(long double x)
{
    // A bound that would cross the other is ignored, so the order of calls matters. From the
    // default 0..0, SetMinValue(10) is refused until SetMaxValue(100) has raised the maximum.
    if (x != maxValue_ && x >= minValue_)
        maxValue_ = x;
}

void TNumEdit::SetMinValue(long double x)
{
    if (x != minValue_ && x <= maxValue_)
        minValue_ = x;
}

long double TNumEdit::Value() const
{
    return ParseNumber(text());
}

void TNumEdit::SetValue(long double v)
{
    showNumber(v);
}

Money TNumEdit::GetAsCurrency() const
{
    // Parsed straight from the text into Money, so the amount never passes through long double.
    return ParseAmount(text());
}

void TNumEdit::SetAsCurrency(Money v)
{
    showNumber(static_cast<long double>(v.raw()) / Money::Scale);
}

std::int32_t TNumEdit::GetAsInteger() const
{
    // Truncates toward zero and wraps modulo 2^32, so a value of 4294967297 reads as 1.
    return TruncateToInt32(Value());
}

void TNumEdit::SetAsInteger(std::int32_t v)
{
    showNumber(v);
}

void TNumEdit::showNumber(long double v)
{
    const QString f = FormatNumber(v, settings_.format, settings_.decimals);
    // Identical text is not set again, which leaves the caret and selection where they are.
    if (f != text())
        setText(f);
}

NumEditState TNumEdit::state() const
{
    // With a selection, selStart is where the selection begins; otherwise it is the caret.
    return {text(), hasSelectedText() ? selectionStart() : cursorPosition(), static_cast<int>(selectionLength())};
}

void TNumEdit::apply(const NumEditState& s)
{
    if (s.text != text())
        setText(s.text);
    if (s.selLength > 0)
        setSelection(s.selStart, s.selLength);
    else
        setCursorPosition(s.selStart);
}

void TNumEdit::beep()
{
    QApplication::beep();
    Q_EMIT beeped();
}

void TNumEdit::typeChar(QChar ch)
{
    // The handler may rewrite the character through the reference, or clear it so the character is
    // swallowed.
    if (OnKeyPress)
        OnKeyPress(ch);
    if (ch.isNull() || isReadOnly())
        return;
    NumEditState s = state();
    const bool accepted = TypeChar(s, ch, settings_);
    // The state is applied even when the character is refused, because the rule may already have
    // deleted a selection or moved the caret.
    apply(s);
    if (!accepted)
        beep();
}

// Enter and Esc belong first to the window (a default or cancel button); only when no window
// takes them are they typed, and refused.
bool TNumEdit::offerToWindow(QKeyEvent* e)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // The event is accepted beforehand so that an ancestor that does not handle the key marks
        // it ignored. The walk stops at the first ancestor that leaves it accepted, or at the
        // window.
        e->accept();
        QCoreApplication::sendEvent(w, e);
        if (e->isAccepted())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    // After any key, a later click no longer counts as the click that brought the focus.
    mouseEntry_ = false;
    const int key = e->key();
    // Deletion happens on key-down through the number rules. When text is selected, the whole
    // selection is deleted instead of one character.
    if (!isReadOnly() && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        NumEditState s = state();
        if (s.selLength > 0)
            DeleteSelection(s, settings_);
        else
            DeleteChar(s, key == Qt::Key_Delete ? EditKey::Delete : EditKey::Backspace, settings_);
        apply(s);
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        copyNumber();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        cutNumber();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        pasteNumber();
        return;
    }
    if (isMovementKey(key) || e->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && offerToWindow(e))
        return;
    const QString typed = e->text();
    // Keys with Ctrl, Alt or Meta, and keys with no text, are ignored so that the window can use
    // them.
    if (typed.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        e->ignore();
        return;
    }
    // Each character of the key's text passes through the filter separately.
    for (const QChar ch : typed)
        typeChar(ch);
    e->accept();
}

void TNumEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    // Auto-repeat releases are skipped, so regrouping runs once when a held key is released.
    if (e->isAutoRepeat())
        return;
    const int key = e->key();
    NumEditState s = state();
    try {
        // Enter, Return and Space force a full reformat even when the grouping would not change.
        if (RegroupThousands(s, settings_, key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space))
            apply(s);
    } catch (const NumberConversionError& error) {
        reportNotANumber(error);
    }
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    // The click that brought the focus selects the whole text, as entering by Tab does.
    if (e->button() == Qt::LeftButton && mouseEntry_) {
        mouseEntry_ = false;
        if (autoSelect_) {
            selectAll();
            e->accept();
            return;
        }
    }
    QLineEdit::mousePressEvent(e);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button would paste the primary selection past the filter.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!isFocusMove(e))
        return;
    Q_EMIT entered();
    // A left button still held counts as a mouse entry, even when Qt reports another focus reason.
    if (e->reason() == Qt::MouseFocusReason || (QGuiApplication::mouseButtons() & Qt::LeftButton))
        mouseEntry_ = true;
    if (autoSelect_)
        selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!isFocusMove(e))
        return;
    long double v = 0;
    try {
        // The text is reformatted before the range check. If the text is not a number, it is
        // reported and exited is not emitted.
        showNumber(Value());
        v = Value();
    } catch (const NumberConversionError& error) {
        reportNotANumber(error);
        return;
    }
    // Setting both bounds to 0 disables the range; a range of -5..0 is still enforced.
    if ((minValue_ != 0 || maxValue_ != 0) && (v < minValue_ || v > maxValue_)) {
        HandleInvalidEntry(v);
        return;
    }
    Q_EMIT exited();
}

void TNumEdit::HandleInvalidEntry(long double v)
{
    if (OnInvalidEntry) {
        OnInvalidEntry(this);
        return;
    }
    // Clamps to the bound that was crossed, beeps, and takes the focus back into the box.
    SetValue(v < minValue_ ? minValue_ : maxValue_);
    beep();
    setFocus();
}

void TNumEdit::copyNumber()
{
    // StripSeparators turns an empty selection into "0", so copying with nothing selected puts 0
    // on the clipboard.
    QGuiApplication::clipboard()->setText(StripSeparators(selectedText()));
}

void TNumEdit::deleteSelected()
{
    NumEditState s = state();
    DeleteSelection(s, settings_);
    apply(s);
}

void TNumEdit::cutNumber()
{
    // The copy happens even in a read-only box; only the deletion needs it to be writable.
    copyNumber();
    if (!isReadOnly())
        deleteSelected();
}

void TNumEdit::pasteNumber()
{
    if (isReadOnly())
        return;
    // The selection is replaced first, then each pasted character is typed through the filter, so
    // every character the filter refuses beeps.
    deleteSelected();
    const QString pasted = QGuiApplication::clipboard()->text();
    for (const QChar ch : pasted)
        typeChar(ch);
}

// The edit menu, with every action going through the box's own rules.
void TNumEdit::contextMenuEvent(QContextMenuEvent* e)
{
    const bool selected = hasSelectedText();
    const bool writable = !isReadOnly();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Couper"), this, &TNumEdit::cutNumber)->setEnabled(selected && writable);
    menu.addAction(QStringLiteral("Copier"), this, &TNumEdit::copyNumber)->setEnabled(selected);
    menu.addAction(QStringLiteral("Coller"), this, &TNumEdit::pasteNumber)
        ->setEnabled(writable && !QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(QStringLiteral("Supprimer"), this, &TNumEdit::deleteSelected)->setEnabled(selected && writable);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Sélectionner tout"), this, &QLineEdit::selectAll);
    menu.exec(e->globalPos());
}

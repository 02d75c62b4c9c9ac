#pragma once
// A single-line edit box that holds a number and keeps it only as its text. Keys are filtered
// so that the text stays a number; Backspace and Delete follow number-aware rules; the
// clipboard gets the number without thousands separators and a paste is typed in through the
// same filter; a range, when set, is enforced on exit. Windows read and set the number through
// Value, AsCurrency and AsInteger and never parse the text themselves.
//
// Reading the number of a text that is not one (the editing rules can leave "-E5") throws
// NumberConversionError; the box's own handlers report it to the operator and leave the text.

#include "controls/NumEditText.h"
#include "db/Money.h"

#include <QLineEdit>

#include <cstdint>
#include <functional>

class TNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };

    explicit TNumEdit(QWidget* parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    int Decimals() const { return settings_.decimals; }
    // -1 free decimals, 0..14 fixed; kept two below MaxLength when that is set.
    void SetDecimals(int d);
    TNumberFormat NumberFormat() const { return settings_.format; }
    void SetNumberFormat(TNumberFormat f);
    // The range enforced on exit when either bound is not 0. A maximum below the minimum, or a
    // minimum above the maximum, is refused.
    long double MaxValue() const { return maxValue_; }
    void SetMaxValue(long double x);
    long double MinValue() const { return minValue_; }
    void SetMinValue(long double x);
    // Limits typing only (0: no limit); a number set by code is always shown whole.
    int MaxLength() const { return settings_.maxLength; }
    void SetMaxLength(int n) { settings_.maxLength = n; }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    QString Version() const { return QStringLiteral("5.00.00.00"); }

    long double Value() const;
    void SetValue(long double v);
    Money GetAsCurrency() const;
    void SetAsCurrency(Money v);
    std::int32_t GetAsInteger() const;
    void SetAsInteger(std::int32_t v);

    // The window's key handler, run on each typed character before the filter: it may change
    // the character or clear it (QChar()) to swallow it.
    std::function<void(QChar&)> OnKeyPress;
    // When set, called instead of clamping the value when it is out of range on exit.
    std::function<void(TNumEdit*)> OnInvalidEntry;

Q_SIGNALS:
    // The operator entered the box (by key or click).
    void entered();
    // The operator left the box with a number within the range.
    void exited();
    // The box beeped: a refused character or a value clamped on exit.
    void beeped();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    NumEditState state() const;
    void apply(const NumEditState& s);
    void showNumber(long double v);
    void beep();
    void typeChar(QChar ch);
    bool offerToWindow(QKeyEvent* e);
    void copyNumber();
    void cutNumber();
    void pasteNumber();
    void deleteSelected();
    void HandleInvalidEntry(long double v);

    NumEditSettings settings_;
    TAlignment alignment_ = taRightJustify;
    long double minValue_ = 0;
    long double maxValue_ = 0;
    bool autoSelect_ = true;
    bool mouseEntry_ = false;
};

#pragma once
// The window-less half of the numeric edit box: formatting a number by the box's format,
// reading its text back, and the number-aware editing rules applied to a text, a caret and a
// selection. The separators are the process-wide ones, read at every call.

#include "db/Money.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

enum class TNumberFormat { Standard, Thousands, Scientific, Engineering };

// A text that is not a number: the message the operator sees names the text.
class NumberConversionError : public std::runtime_error
{
public:
    explicit NumberConversionError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// The number as the box shows it: thousands grouped in the Thousands format, 0..14 fixed
// decimals or free ones (-1), at most 15 significant digits (fixed decimals beyond them are
// zeros), rounded half away from zero.
QString FormatNumber(long double v, TNumberFormat format, int decimals);
// The text without thousands separators; "" becomes "0" and "-" becomes "-0".
QString StripSeparators(const QString& s);
// Blanks around, a sign, digits with one decimal separator, then an optional "E" with an
// optional sign and optional digits. Throws NumberConversionError otherwise.
long double ParseNumber(const QString& text);
// The same text read exactly as an amount, rounded half away from zero to four decimals.
Money ParseAmount(const QString& text);
// Truncated toward zero; beyond the 32-bit range the low 32 bits are kept.
std::int32_t TruncateToInt32(long double v);

struct NumEditSettings
{
    TNumberFormat format = TNumberFormat::Standard;
    int decimals = -1;
    int maxLength = 0; // 0: no limit on typing
};

// Text, caret and selection of the box; the caret is the selection's start.
struct NumEditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;
};

enum class EditKey { Backspace, Delete };

// One typed character through the key filter. False when it is refused (the box beeps); the
// state is then unchanged.
bool TypeChar(NumEditState& state, QChar ch, const NumEditSettings& settings);
// Backspace or Delete on one character, stepping over the separators and the "E"; a removed
// decimal digit is replaced by a trailing zero when the decimals are fixed.
void DeleteChar(NumEditState& state, EditKey key, const NumEditSettings& settings);
// Deletes the selected digits one by one; the decimal separator stays. A whole-text selection
// gives the formatted zero.
void DeleteSelection(NumEditState& state, const NumEditSettings& settings);
// After a key in the Thousands format: puts the separators back where the formatted value has
// them, keeping the caret beside the same digit. Also re-formats on Enter and Space. False when
// nothing changed.
bool RegroupThousands(NumEditState& state, const NumEditSettings& settings, bool enterOrSpace);

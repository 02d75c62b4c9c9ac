/*
 * Shared routines behind the interface: message and text boxes, editor colouring, saved window
 * places, number parsing and truncation, an exact expression evaluator, the calculator launcher
 * and the program's end. ShowMessageBox and AskText first pass their question to a responder, if
 * one is installed, and open a Qt dialog only when none is. Window places are kept in the settings
 * file under DataDir, in a section named by each window's object name. The pause scale, the end
 * flag and the exit status are function-local statics that only the routines below read or change.
 */
#include "core/global.h"

#include "core/UError.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextEdit>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace global {

const std::array<QString, 8> DayNames{
    QString(),
    QStringLiteral("Dimanche"), QStringLiteral("Lundi"), QStringLiteral("Mardi"), QStringLiteral("Mercredi"),
    QStringLiteral("Jeudi"), QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
};

const std::array<QString, 13> MonthNames{
    QString(),
    QStringLiteral("Janvier"), QStringLiteral("Février"), QStringLiteral("Mars"), QStringLiteral("Avril"),
    QStringLiteral("Mai"), QStringLiteral("Juin"), QStringLiteral("Juillet"), QStringLiteral("Août"),
    QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
};

const std::array<QString, 13> MonthShortNames{
    QString(),
    QStringLiteral("JANV"), QStringLiteral("FEVR"), QStringLiteral("MARS"), QStringLiteral("AVRIL"),
    QStringLiteral("MAI"), QStringLiteral("JUIN"), QStringLiteral("JUIL"), QStringLiteral("AOUT"),
    QStringLiteral("SEPT"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC"),
};

} // namespace global

namespace {

// A function-local static is built on first use, so it exists whenever another file's start-up
// code calls in. It starts as an empty std::function, which means no responder is installed.
MessageResponder& responder()
{
    static MessageResponder installed;
    return installed;
}

TextInputResponder& textResponder()
{
    static TextInputResponder installed;
    return installed;
}

// At 1.0 every Pause sleeps its full length until SetPauseScale changes it.
double& pauseScale()
{
    static double scale = 1.0;
    return scale;
}

bool& terminated()
{
    static bool flag = false;
    return flag;
}

// Starts at Normal; TerminateApplication only ever raises it.
ExitStatus& exitStatus()
{
    static ExitStatus status = ExitStatus::Normal;
    return status;
}

} // namespace

// The help context is ignored; Enter presses the button UsualDefaultButton picks.
int ShowMessageBox(const QString& msg, MsgKind kind, unsigned buttons, int /*helpContext*/)
{
    return ShowMessageBox(msg, kind, buttons, UsualDefaultButton(buttons));
}

// With a responder installed, no widget is made and the responder's answer is returned as it is.
// Otherwise the box is owned by the open modal dialog, so that it stacks above that dialog;
// failing that it is owned by the active window, and it may have no owner.
int ShowMessageBox(const QString& msg, MsgKind kind, unsigned buttons, MsgButton defaultButton)
{
    if (responder())
        return responder()(ShownMessage{msg, kind, buttons, defaultButton});
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // A QPointer turns null if the box is destroyed with its owner while exec runs, and deleting a
    // null pointer does nothing.
    QPointer<TfrmError> box = new TfrmError(owner);
    box->LayOut(msg, kind, buttons, defaultButton);
    const int result = box->exec();
    delete box;
    // A loop ended without a button (the program ending under the box) answers as the box's
    // closing does.
    return result == mrNone ? mrCancel : result;
}

MsgButton UsualDefaultButton(unsigned buttons)
{
    // The first match in the order OK, Yes, Retry: mbYes | mbNo gives mbYes, and mbOK | mbCancel
    // gives mbOK.
    return (buttons & mbOK) ? mbOK : (buttons & mbYes) ? mbYes : mbRetry;
}

void ShowInfo(const QString& msg)
{
    ShowMessageBox(msg, MsgKind::Information, mbOK);
}

void DenyWrite()
{
    ShowMessageBox(QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"), MsgKind::Error, mbOK);
    // The error box has been closed before the throw, so the handler that catches AbortAction has
    // nothing left to show.
    throw AbortAction{};
}

void SetMessageResponder(MessageResponder r)
{
    responder() = std::move(r);
}

void SetTextInputResponder(TextInputResponder r)
{
    textResponder() = std::move(r);
}

// A responder's answer is returned unchanged. In the dialog, a confirmed empty line gives an empty
// string, not nothing; only a cancel gives nullopt.
std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& text)
{
    if (textResponder())
        return textResponder()(TextQuestion{caption, prompt, text});
    bool confirmed = false;
    const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &confirmed);
    if (!confirmed)
        return std::nullopt;
    return typed;
}

void SetControlsEnvironment()
{
    // Each lambda reads the global when it is called, so later changes, such as those made by
    // SetLocaleFormats, reach the controls without calling this again.
    controls::Environment environment;
    environment.decimalSeparator = [] { return global::DecimalSeparator; };
    environment.thousandSeparator = [] { return global::ThousandSeparator; };
    environment.dataFolder = [] { return global::DataDir; };
    environment.showError = [](const QString& text) { ShowMessageBox(text, MsgKind::Error, mbOK); };
    controls::SetEnvironment(std::move(environment));
}

void SetFrenchInterface()
{
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtFrench");
    // The translator is found by its object name among the application's direct children, so
    // repeated calls install at most one.
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    // When the qtbase catalogue cannot be loaded, nothing is installed and Qt's dialogs keep their
    // own texts.
    if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void ColorEditors(QWidget* panel, bool editing)
{
    // A window opened before the main window has set the colour edits on the palette's own.
    if (!global::EditColor.isValid())
        global::EditColor = QApplication::palette().color(QPalette::Base);
    // Only the panel's direct children are coloured; editors inside a nested group box or frame
    // need a call on that container.
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool isEditor = qobject_cast<QLineEdit*>(child) || qobject_cast<QTextEdit*>(child)
                              || qobject_cast<QPlainTextEdit*>(child) || qobject_cast<QComboBox*>(child);
        if (!isEditor) {
            // The captions beside the editors are read as well.
            if (qobject_cast<QLabel*>(child) || qobject_cast<QCheckBox*>(child)) {
                QPalette pal = child->palette();
                pal.setColor(QPalette::Disabled, QPalette::WindowText, pal.color(QPalette::Active, QPalette::WindowText));
                child->setPalette(pal);
            }
            continue;
        }
        // An editor switched off on a panel being edited also gets the read-only colour, so only
        // the fields that can be typed in look editable.
        const QColor color = editing && child->isEnabled() ? global::EditColor : global::ReadOnlyColor;
        QPalette pal = child->palette();
        pal.setColor(QPalette::Base, color);
        // A browsed record is read on a disabled panel: its texts keep the ink of an editor
        // that can be typed in, not the faint grey of a control that is switched off.
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
            pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
        // The Button role is set as well because the style paints a combo box's face with it, not
        // with Base.
        if (qobject_cast<QComboBox*>(child))
            pal.setColor(QPalette::Button, color);
        child->setPalette(pal);
        // A text longer than its box shows from its beginning, not from where the caret was
        // left by putting the text in.
        if (!editing) {
            auto* line = qobject_cast<QLineEdit*>(child);
            // A combo box that cannot be edited has no line edit; then line stays null and nothing
            // is moved.
            if (auto* combo = qobject_cast<QComboBox*>(child))
                line = combo->lineEdit();
            if (line)
                line->setCursorPosition(0);
        }
    }
}

bool HasDialogBorder(const QWidget* form)
{
    // setFixedSize makes the minimum and maximum sizes equal, so it counts as a fixed size just as
    // the fixed-size dialog hint does.
    return form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)
           || form->minimumSize() == form->maximumSize();
}

namespace {

platform::IniFile formPositionsFile()
{
    return platform::IniFile(global::DataDir + global::IniFileName);
}

} // namespace

// The place and size kept are those of the window's client area, on saving and on restoring
// alike: the frame that a window manager adds is not known before the window is framed, so a
// frame position saved and then given back to an unframed window moves it by the frame's size
// at every opening.
void SaveFormPosition(QWidget* form)
{
    // Windows that share an object name, or that have none, share one section and overwrite each
    // other's place.
    platform::IniFile ini = formPositionsFile();
    const QString section = form->objectName();
    const QRect place = form->geometry();
    ini.WriteInteger(section, QStringLiteral("TOP"), place.y());
    ini.WriteInteger(section, QStringLiteral("LEFT"), place.x());
    ini.WriteInteger(section, QStringLiteral("WIDTH"), place.width());
    ini.WriteInteger(section, QStringLiteral("HEIGHT"), place.height());
}

void RestoreFormPosition(QWidget* form)
{
    const platform::IniFile ini = formPositionsFile();
    const QString section = form->objectName();
    // A window never closed here keeps its designed place and size.
    if (!ini.SectionExists(section))
        return;
    // Each key missing from the section falls back to the window's present value, so a partial
    // section changes only what it holds.
    QRect place = form->geometry();
    place.moveTo(ini.ReadInteger(section, QStringLiteral("LEFT"), place.x()),
                 ini.ReadInteger(section, QStringLiteral("TOP"), place.y()));
    if (!HasDialogBorder(form))
        place.setSize(QSize(ini.ReadInteger(section, QStringLiteral("WIDTH"), place.width()),
                            ini.ReadInteger(section, QStringLiteral("HEIGHT"), place.height())));
    form->setGeometry(place);
}

// These are set whatever the system locale says. The globals start with the same values in the
// header, so this call restores them after any change.
void SetLocaleFormats()
{
    using namespace global;
    DateSeparator = QLatin1Char('/');
    TimeSeparator = QLatin1Char(':');
    DecimalSeparator = QLatin1Char('.');
    ThousandSeparator = QLatin1Char(' ');
    CurrencyString = QStringLiteral(" ");
    CurrencyDecimals = 2;
    NegCurrFormat = 8;
    ShortDateFormat = QStringLiteral("DD/MM/YYYY");
}

namespace {

// A decimal number as std::from_chars reads it (no leading "+").
std::optional<double> parseDouble(QByteArray text)
{
    // std::from_chars rejects a leading "+", so one is removed here. "++1" still fails, and so
    // does "1.5x", because the whole text must be read.
    if (text.startsWith('+'))
        text.remove(0, 1);
    double value = 0;
    const char* end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

bool IsNumber(const QString& s)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = s.trimmed();
    // The pattern accepts "1.", ".5" and "2e3", and rejects "." and "e3". The parse then rejects
    // what is out of double's range: "1e999" matches the pattern but fails here.
    return pattern.match(t).hasMatch() && parseDouble(t.toLatin1()).has_value();
}

QString PadLeft(const QString& s, const QString& fill, std::int16_t length)
{
    QString result = s;
    // One fill is prepended for each character that s lacks of length: PadLeft("7", "0", 3) gives
    // "007". A fill of several characters is prepended just as often, so the result is longer than
    // length. A length at or below s's size returns s unchanged.
    for (qsizetype i = s.size(); i < length; ++i)
        result.prepend(fill);
    return result;
}

QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int CaptionWidth(const QString& caption)
{
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // The icon at the left, three buttons at the right and the frame.
    constexpr int TitleBarRoom = 110;
    // The caption's width in the bold application font, plus a fixed 110 pixels for the title
    // bar's other contents.
    return QFontMetrics(titleFont).horizontalAdvance(caption) + TitleBarRoom;
}

QString JoinFilled(std::initializer_list<QString> parts, const QString& separator)
{
    QStringList filled;
    // A part holding only blanks is dropped; a kept part is joined as it is, without trimming.
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            filled << part;
    return filled.join(separator);
}

// The cut works on the decimal text, not on the binary value. Printed with 15 significant digits,
// 0.1 + 0.2 (0.30000000000000004) reads "0.3", and 1.2374999... reads "1.2375"; the cut at 2 then
// gives 0.3 and 1.23. Cutting text moves toward zero: -1.239 gives -1.23. NaN and infinities come
// back unchanged.
double TruncateDecimals(std::int8_t n, double x)
{
    if (!std::isfinite(x))
        return x;
    // 400 characters hold the longest fixed form made below: the smallest subnormal, near 1e-324,
    // needs about 338 decimals.
    char buffer[400];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
    QByteArray text(buffer, written.ptr - buffer);
    // The same 15 significant digits in fixed notation, so that the cut below works on
    // decimals and not on the mantissa of an exponent.
    if (const qsizetype e = text.indexOf('e'); e >= 0) {
        // Example: 1e-05 prints "1e-05", so the exponent is -5 and the number is printed again
        // with 19 decimals. 1.5e+20 gives max(0, -6) = 0 decimals, so its text has no point and is
        // not cut.
        const int exponent = text.mid(e + 1).toInt();
        const int decimals = std::max(0, 14 - exponent);
        written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
        text = QByteArray(buffer, written.ptr - buffer);
    }
    const qsizetype point = text.indexOf('.');
    if (point >= 0)
        text.truncate(point + 1 + std::max<int>(0, n));
    if (text.endsWith('.'))
        text.chop(1);
    // If the cut text cannot be parsed, x is returned uncut.
    return parseDouble(text).value_or(x);
}

Money LineAmount(Money quantity, Money unitPrice)
{
    return Money::fromDouble(TruncateDecimals(2, quantity.toDouble() * unitPrice.toDouble()));
}

QString LineAmountSql(const QString& quantityColumn)
{
    // The exact product of two two-decimal columns, cut toward zero after two decimals.
    return QStringLiteral("TRUNC(") + quantityColumn + QStringLiteral(" * P_UNIT, 2)");
}

std::int16_t YearOfDate(const QDate& d)
{
    return static_cast<std::int16_t>(d.year());
}

QSize AverageCharSize(const QFontMetrics& metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The text's total advance divided by its 52 letters, in integer division, so the width is
    // rounded down.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

namespace {

// Exact arithmetic on decimal numbers: every value is a reduced fraction of 128-bit integers;
// an overflow, a division by zero or text that is not an expression gives nothing.
class Evaluator
{
public:
    // Only a reference to the text is kept; the evaluator must not outlive the string, as in
    // EvalExpression, where it is a temporary.
    explicit Evaluator(const QString& text) : text_(text) {}

    // Every value that make builds has a positive denominator and is reduced: -3/2, never 6/-4.
    struct Rational
    {
        __int128 num = 0;
        __int128 den = 1;
    };

    std::optional<Rational> run()
    {
        auto value = expression();
        skipBlanks();
        // Trailing blanks are allowed, but anything else left unread fails the whole text: "1+2)"
        // gives nothing.
        if (!value || pos_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    // Each nested parenthesis or sign goes through unary, so this caps the recursion: a text with
    // more than 200 nested levels gives nothing.
    static constexpr int MaxDepth = 200;

    const QString& text_;
    qsizetype pos_ = 0;
    int depth_ = 0;

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    bool take(char c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == QLatin1Char(c)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Example: make(6, -4) moves the sign to the numerator, giving -6/4, and then divides both by
    // their greatest common divisor, 2, giving -3/2.
    static std::optional<Rational> make(__int128 num, __int128 den)
    {
        if (den == 0)
            return std::nullopt;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        __int128 a = num < 0 ? -num : num;
        __int128 b = den;
        while (b != 0) {
            const __int128 t = a % b;
            a = b;
            b = t;
        }
        if (a > 1) {
            num /= a;
            den /= a;
        }
        return Rational{num, den};
    }

    static std::optional<Rational> add(Rational x, Rational y, bool subtract)
    {
        __int128 left, right, sum, den;
        // Cross-multiplying: 1/2 + 1/3 gives 3 + 2 over 6, which is 5/6. Each product and the sum
        // are checked, so any overflow gives nothing instead of a wrapped value.
        if (__builtin_mul_overflow(x.num, y.den, &left) || __builtin_mul_overflow(y.num, x.den, &right)
            || __builtin_mul_overflow(x.den, y.den, &den))
            return std::nullopt;
        if (subtract ? __builtin_sub_overflow(left, right, &sum) : __builtin_add_overflow(left, right, &sum))
            return std::nullopt;
        return make(sum, den);
    }

    static std::optional<Rational> multiply(Rational x, Rational y)
    {
        __int128 num, den;
        if (__builtin_mul_overflow(x.num, y.num, &num) || __builtin_mul_overflow(x.den, y.den, &den))
            return std::nullopt;
        return make(num, den);
    }

    static std::optional<Rational> divide(Rational x, Rational y)
    {
        if (y.num == 0)
            return std::nullopt;
        // The divisor is inverted; when its numerator is negative, make moves the sign back to the
        // numerator.
        return multiply(x, Rational{y.den, y.num});
    }

    std::optional<Rational> expression()
    {
        // The loop combines from the left, so "8-2-1" is (8-2)-1 = 5. A term that fails empties
        // value and ends the loop.
        auto value = term();
        while (value) {
            if (take('+'))
                value = combine(value, term(), [](Rational a, Rational b) { return add(a, b, false); });
            else if (take('-'))
                value = combine(value, term(), [](Rational a, Rational b) { return add(a, b, true); });
            else
                break;
        }
        return value;
    }

    std::optional<Rational> term()
    {
        // Operands come from unary, so "*" and "/" bind tighter than "+" and "-": "2+3*4" is 14.
        auto value = unary();
        while (value) {
            if (take('*'))
                value = combine(value, unary(), multiply);
            else if (take('/'))
                value = combine(value, unary(), divide);
            else
                break;
        }
        return value;
    }

    template <typename Op>
    static std::optional<Rational> combine(const std::optional<Rational>& a, const std::optional<Rational>& b, Op op)
    {
        if (!a || !b)
            return std::nullopt;
        return op(*a, *b);
    }

    std::optional<Rational> unary()
    {
        if (++depth_ > MaxDepth)
            return std::nullopt;
        std::optional<Rational> value;
        if (take('-')) {
            value = unary();
            // Negating the numerator is checked, since the most negative 128-bit value has no
            // positive counterpart.
            if (value && __builtin_sub_overflow(__int128{0}, value->num, &value->num))
                value.reset();
        } else if (take('+')) {
            value = unary();
        } else if (take('(')) {
            value = expression();
            if (!take(')'))
                value.reset();
        } else {
            value = number();
        }
        --depth_;
        return value;
    }

    std::optional<Rational> number()
    {
        skipBlanks();
        __int128 num = 0;
        __int128 den = 1;
        bool digits = false;
        bool point = false;
        // Digits go into the numerator, and each digit after the point multiplies the denominator
        // by 10: "1.25" gives 125/100, which make reduces to 5/4. ".5" and "5." are both read. A
        // second point ends the number, so "1.2.3" leaves ".3" unread, and run then fails.
        for (; pos_ < text_.size(); ++pos_) {
            const QChar c = text_[pos_];
            if (c == QLatin1Char('.') && !point) {
                point = true;
                continue;
            }
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                break;
            digits = true;
            if (__builtin_mul_overflow(num, 10, &num) || __builtin_add_overflow(num, c.unicode() - '0', &num))
                return std::nullopt;
            if (point && __builtin_mul_overflow(den, 10, &den))
                return std::nullopt;
        }
        // A lone "." or a missing operand ends here with nothing.
        if (!digits)
            return std::nullopt;
        return make(num, den);
    }
};

QString integerText(__int128 value)
{
    // Only for values of zero or more: the loop writes nothing for a negative one, and
    // EvalExpression passes magnitudes only.
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    for (; value > 0; value /= 10)
        digits.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(value % 10))));
    return digits;
}

} // namespace

// The magnitude is scaled by 10000; adding half the denominator before the integer division rounds
// half away from zero. 2/3: (20000 + 1) / 3 = 6667, giving "0.6667". -1/8: (10000 + 4) / 8 = 1250,
// giving "-0.125". Trailing zeros are chopped, so "4/2" gives "2".
QString EvalExpression(const QString& expr)
{
    const auto value = Evaluator(expr).run();
    if (!value)
        return {};
    // Rounded half away from zero to the four decimals of Money.
    constexpr int Decimals = 4;
    constexpr __int128 Scale = 10000;
    const bool negative = value->num < 0;
    const __int128 magnitude = negative ? -value->num : value->num;
    __int128 scaled;
    if (__builtin_mul_overflow(magnitude, Scale, &scaled))
        return {};
    scaled = (scaled + value->den / 2) / value->den;
    QString whole = integerText(scaled / Scale);
    QString fraction = integerText(scaled % Scale).rightJustified(Decimals, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A negative value that rounds to zero, such as -0.00001, shows as "0" without a sign.
    QString text = (negative && scaled != 0 ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text;
}

void RunCalculator()
{
    // The first calculator found on PATH is started and the search stops there. A failure to start
    // it shows one message; finding none of the four shows the other.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty())
            continue;
        if (!QProcess::startDetached(program, {}))
            ShowMessageBox(QStringLiteral("Ce programme ne peut pas être exécuté par Microsoft Windows."), MsgKind::Error,
                           mbOK);
        return;
    }
    ShowMessageBox(QStringLiteral("Le fichier : 'Calc.exe' est introuvable."), MsgKind::Error, mbOK);
}

QPrinter& SystemPrinter()
{
    // Kept for the whole run, past the application object: never destroyed.
    static QPrinter* printer = new QPrinter;
    return *printer;
}

void Pause(int milliseconds)
{
    // The delay is scaled and rounded to whole milliseconds; a scale of zero or below skips the
    // sleep. The sleep blocks the interface thread, and no events are handled meanwhile.
    const long scaled = std::lround(milliseconds * pauseScale());
    if (scaled > 0)
        QThread::msleep(static_cast<unsigned long>(scaled));
}

void SetPauseScale(double scale)
{
    pauseScale() = scale;
}

void TerminateApplication(ExitStatus status)
{
    terminated() = true;
    // ExitStatus values are ordered, so a later end asking for Normal never lowers an earlier
    // NoYearOpened.
    exitStatus() = std::max(exitStatus(), status);
    // A queued call runs only once the event loop handles it; the start-up reads
    // ApplicationTerminated to avoid entering a loop that would otherwise never see the quit.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool ApplicationTerminated()
{
    return terminated();
}

int ApplicationExitStatus()
{
    return static_cast<int>(exitStatus());
}

// The numeric edit box: formats, reading its text back, and real keystrokes on a real box.

#include "controls/NumEdit.h"
#include "core/global.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using F = TNumberFormat;

// Sets other separators for one test and puts the usual ones back.
struct SeparatorsGuard
{
    // The destructor always puts back '.' and ' ' rather than whatever was set before
    // construction, so every test in this file relies on those two being the usual separators.
    SeparatorsGuard(QChar dec, QChar thou)
    {
        global::DecimalSeparator = dec;
        global::ThousandSeparator = thou;
    }
    ~SeparatorsGuard()
    {
        global::DecimalSeparator = QLatin1Char('.');
        global::ThousandSeparator = QLatin1Char(' ');
    }
};

TEST(FormatNumber, PatternsRoundingAndSignificantDigits)
{
    // decimals of -1 asks for free decimals: at most 15 significant digits with trailing zeros
    // dropped, so 1/3 gives "0.33333333333333" and 2000/3 gives "666.666666666667".
    struct Case
    {
        long double v;
        F format;
        int decimals;
        const char* text;
    };
    // Halves round away from zero (2.675 to 2.68, -2.675 to -2.68, 2.5 to 3), a negative value
    // that rounds to zero loses its sign ("0.00"), and a value is first cut to 15 significant
    // digits before padding with zeros, so 123456789012345.678 becomes ...346.00. Engineering
    // keeps the exponent a multiple of 3 (0.0005 is 0.5E-3, 123456 is 123E3).
    const Case cases[] = {
        {1234567.891L, F::Thousands, 2, "1 234 567.89"},
        {-0.5L, F::Thousands, 2, "-0.50"},
        {0, F::Thousands, 2, "0.00"},
        {1234, F::Thousands, 0, "1 234"},
        {12.5L, F::Standard, -1, "12.5"},
        {3, F::Standard, -1, "3"},
        {1.0L / 3, F::Standard, -1, "0.33333333333333"},
        {2.0L / 3 * 1000, F::Standard, -1, "666.666666666667"},
        {-1234.5L, F::Thousands, -1, "-1 234.5"},
        {2.675L, F::Standard, 2, "2.68"},
        {-2.675L, F::Standard, 2, "-2.68"},
        {2.5L, F::Standard, 0, "3"},
        {-0.001L, F::Standard, 2, "0.00"},
        {1234567890123.456L, F::Thousands, 4, "1 234 567 890 123.4600"},
        {123456789012345.678L, F::Thousands, 2, "123 456 789 012 346.00"},
        {99999999999999.999L, F::Standard, 2, "100000000000000.00"},
        {1234.5L, F::Scientific, 2, "1.23E3"},
        {0, F::Scientific, 2, "0.00E0"},
        {9.999L, F::Scientific, 2, "1.00E1"},
        {-0.00012L, F::Scientific, -1, "-1.2E-4"},
        {2500000, F::Engineering, 2, "2.50E6"},
        {0.5L, F::Engineering, -1, "0.5E0"},
        {0.0005L, F::Engineering, -1, "0.5E-3"},
        {1000, F::Engineering, -1, "1E3"},
        {123456, F::Engineering, 0, "123E3"},
        {0, F::Engineering, 1, "0.0E0"},
    };
    // The C library's number formats must not leak in.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    // fr_FR uses a comma as the C decimal point, so a formatter that went through the C locale
    // would print commas here; if that locale is not installed, setlocale returns null and the
    // cases run under the previous locale.
    std::setlocale(LC_ALL, "fr_FR.UTF-8");
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.v, c.format, c.decimals).toStdString(), c.text)
            << static_cast<double>(c.v) << " decimals " << c.decimals;
    // EXPECT_EQ never leaves the loop early, so the old locale is always put back before the test
    // ends.
    std::setlocale(LC_ALL, oldLocale.c_str());
}

TEST(ParseNumber, ValuesAmountsAndErrors)
{
    // Blanks around and inside the text are taken as thousands separators; a bare E or E- with no
    // digits counts as exponent 0; empty text and a lone minus read as 0; an exponent too small to
    // represent gives 0 rather than an error.
    EXPECT_EQ(ParseNumber(QStringLiteral(" 1 234.50 ")), 1234.5L);
    EXPECT_EQ(ParseNumber(QStringLiteral("-1.5E3")), -1500.0L);
    EXPECT_EQ(ParseNumber(QStringLiteral("12E")), 12.0L);
    EXPECT_EQ(ParseNumber(QStringLiteral("1E-")), 1.0L);
    EXPECT_EQ(ParseNumber(QStringLiteral("")), 0.0L);
    EXPECT_EQ(ParseNumber(QStringLiteral("-")), 0.0L);
    EXPECT_EQ(ParseNumber(QStringLiteral("1E-5000")), 0.0L);

    struct AmountCase
    {
        const char* text;
        std::int64_t raw;
    };
    // raw holds the amount times 10000, so "0.1" is 1000 and "12.5E2" (1250) is 12500000. A fifth
    // decimal rounds half away from zero: 1.23455 gives 12346 and -1.23455 gives -12346. The last
    // case is the largest raw value a 64-bit integer holds.
    const AmountCase amounts[] = {
        {"1 234 567 890 123.4600", 12345678901234600},
        {"0.1", 1000},
        {"1.23455", 12346},
        {"-1.23455", -12346},
        {"-0.00004", 0},
        {"12.5E2", 12500000},
        {"125E-4", 125},
        {"922337203685477.5807", 9223372036854775807},
    };
    for (const AmountCase& a : amounts)
        EXPECT_EQ(ParseAmount(QString::fromUtf8(a.text)).raw(), a.raw) << a.text;

    // One step past the largest amount throws for ParseAmount only; the same text still fits a
    // long double, so it is left out of the ParseNumber list.
    for (const char* bad : {"-E5", "-.", "1.2.3", "12x", "1E9999", "922337203685477.5808"}) {
        EXPECT_THROW(ParseAmount(QString::fromUtf8(bad)), NumberConversionError) << bad;
    }
    for (const char* bad : {"-E5", "-.", "1.2.3", "12x", "1E9999"}) {
        EXPECT_THROW(ParseNumber(QString::fromUtf8(bad)), NumberConversionError) << bad;
    }
    // The error text quotes the input between single quotes and is in French, as the user sees it.
    try {
        ParseNumber(QStringLiteral("-E5"));
    } catch (const NumberConversionError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("'-E5' n'est pas une valeur en virgule flottante correcte"));
    }

    // Truncates toward zero, then wraps modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, and 2^31
    // gives the smallest int32.
    EXPECT_EQ(TruncateToInt32(2.9L), 2);
    EXPECT_EQ(TruncateToInt32(-2.9L), -2);
    EXPECT_EQ(TruncateToInt32(4294967297.5L), 1);
    EXPECT_EQ(TruncateToInt32(2147483648.0L), -2147483647 - 1);
}

// A shown, active window with the box and a second editor to leave it for.
class NumEditBox : public ::testing::Test
{
protected:
    // The window has to be shown and active, or focus changes never reach the box. Focus starts on
    // the other editor so that enter() produces a real focus-in on the box. Messages are captured
    // and answered with mrOk instead of showing a dialog.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        box = new TNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        QObject::connect(box, &TNumEdit::beeped, [this] { ++beeps; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::TabFocusReason);
        SetMessageResponder([this](const ShownMessage& m) {
            messages << m.text;
            return mrOk;
        });
    }
    void TearDown() override
    {
        // Clears the responder so no later test calls a lambda that holds this destroyed fixture.
        SetMessageResponder({});
    }

    // Tab focus is the entry path the tests check: on it the box selects its whole text, so the
    // first typed key replaces it.
    void enter() { box->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }

    // Plain characters are typed; {BS} {DEL} {LEFT} {RIGHT} {HOME} {END} {SLEFT} (Shift+Left)
    // and {ENTER} are keys.
    void press(const QString& keys)
    {
        // Built once and shared by all tests; a name not in the table gives a default-constructed
        // key pair.
        static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named = {
            {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
            {QStringLiteral("DEL"), {Qt::Key_Delete, Qt::NoModifier}},
            {QStringLiteral("LEFT"), {Qt::Key_Left, Qt::NoModifier}},
            {QStringLiteral("RIGHT"), {Qt::Key_Right, Qt::NoModifier}},
            {QStringLiteral("HOME"), {Qt::Key_Home, Qt::NoModifier}},
            {QStringLiteral("END"), {Qt::Key_End, Qt::NoModifier}},
            {QStringLiteral("SLEFT"), {Qt::Key_Left, Qt::ShiftModifier}},
            {QStringLiteral("ENTER"), {Qt::Key_Return, Qt::NoModifier}},
        };
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] == QLatin1Char('{')) {
                const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
                const auto key = named.value(keys.mid(i + 1, end - i - 1));
                QTest::keyClick(box, key.first, key.second);
                // Setting i to the closing brace lets the loop's ++i resume just past it.
                i = end;
            } else {
                // Plain characters go through toLatin1, so only Latin-1 text can be typed this
                // way.
                QTest::keyClick(box, keys[i].toLatin1());
            }
        }
    }

    // The window owns the box and the other editor through Qt parenting, so both die with the
    // fixture.
    QWidget window;
    TNumEdit* box = nullptr;
    QLineEdit* other = nullptr;
    // Counts every beeped signal from the box; tests that check it reset it first.
    int beeps = 0;
    QStringList messages;
};

TEST_F(NumEditBox, KeystrokesFromEntry)
{
    struct Case
    {
        const char* name;
        F format;
        int decimals;
        long double start;
        const char* keys;
        const char* text;
        int caret;
        int beeps;
    };
    // Each case starts from the whole text selected. Worked example: "1234" on a selected "0.00"
    // regroups to "1 234.00" and the caret ends at 5, after the 4, with the inserted space
    // counted. caret is the expected cursorPosition and beeps the refused keystrokes.
    const Case cases[] = {
        {"digits and separator into the selected zero", F::Thousands, 2, 0, "12.5", "12.50", 4, 0},
        {"a digit overwrites the trailing zero", F::Thousands, 2, 0, "12.56", "12.56", 5, 0},
        {"a digit past the fixed decimals beeps", F::Thousands, 2, 0, "12.567", "12.56", 5, 1},
        {"thousands regrouped after each key", F::Thousands, 2, 0, "1234", "1 234.00", 5, 0},
        {"thousands regrouped twice", F::Thousands, 2, 0, "1234567", "1 234 567.00", 9, 0},
        {"a second decimal separator jumps behind the first", F::Thousands, 2, 0, "1.5{END}.", "1.50", 2, 0},
        {"minus prefixes the sign", F::Thousands, 2, 12.5L, "{END}-", "-12.50", 6, 0},
        {"minus again removes it", F::Thousands, 2, 12.5L, "{END}--", "12.50", 5, 0},
        {"minus on the selected zero, then a digit", F::Thousands, 2, 0, "-5", "-5.00", 2, 0},
        {"minus right after the E signs the exponent", F::Standard, -1, 0, "1E5{HOME}{RIGHT}{RIGHT}-", "1E-5", 3, 0},
        {"an exponent beyond 4932 beeps", F::Standard, -1, 0, "1E49321", "1E4932", 6, 1},
        {"free decimals go before the exponent", F::Standard, -1, 0, "1E5{HOME}.5", "1.5E5", 3, 0},
        {"backspace on a fixed decimal keeps two", F::Thousands, 2, 12.5L, "{END}{LEFT}{BS}", "12.00", 3, 0},
        {"backspace behind the separator takes the digit before", F::Thousands, 2, 12.5L,
         "{HOME}{RIGHT}{RIGHT}{RIGHT}{BS}", "1.50", 1, 0},
        {"backspace on the only integer digit leaves 0", F::Thousands, 2, 7.25L, "{HOME}{RIGHT}{BS}", "0.25", 1, 0},
        {"delete on the whole text gives the formatted zero", F::Thousands, 2, 1234.5L, "{DEL}", "0.00", 0, 0},
        {"delete steps over the thousands separator", F::Thousands, 2, 1234, "{HOME}{RIGHT}{DEL}", "134.00", 1, 0},
        {"a deleted selection keeps the decimal separator", F::Thousands, 2, 12.5L,
         "{END}{LEFT}{SLEFT}{SLEFT}{SLEFT}{BS}", "1.00", 1, 0},
        {"no decimal separator without decimals", F::Thousands, 0, 0, "5.", "5", 1, 1},
        {"letters and blanks refused", F::Standard, -1, 0, "1x 2", "12", 2, 2},
        {"an emptied exponent gets a 0", F::Scientific, 2, 1234.5L, "{END}{BS}", "1.23E0", 5, 0},
        {"enter is refused and re-formats", F::Thousands, 2, 0, "-{ENTER}", "0.00", 1, 1},
    };
    // Format, decimals and start value are set again for every case; leave() at the end gives the
    // next enter() a fresh focus-in and its select-all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetNumberFormat(c.format);
        box->SetDecimals(c.decimals);
        box->SetValue(c.start);
        beeps = 0;
        enter();
        // A precondition for every case: entry must have selected the whole text.
        ASSERT_EQ(box->selectedText(), box->text());
        press(QString::fromLatin1(c.keys));
        EXPECT_EQ(box->text().toStdString(), c.text);
        EXPECT_EQ(box->cursorPosition(), c.caret);
        EXPECT_EQ(beeps, c.beeps);
        leave();
    }
    // No keystroke case, Enter included, may raise a message.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(NumEditBox, OtherSeparatorsAreReadAtEveryUse)
{
    box->SetNumberFormat(F::Thousands);
    box->SetDecimals(2);
    // The guard is set after the format, and the typed text, Value, GetAsCurrency and the copied
    // text all use the comma and dot, so the box reads the separators each time it uses them
    // rather than keeping earlier ones.
    const SeparatorsGuard guard(QLatin1Char(','), QLatin1Char('.'));
    enter();
    press(QStringLiteral("1234,5"));
    EXPECT_EQ(box->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(box->Value(), 1234.5L);
    EXPECT_EQ(box->GetAsCurrency(), Money::fromRaw(12345000));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // A copy drops the thousands separator but keeps the current decimal separator.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1234,50"));
}

TEST_F(NumEditBox, PropertiesAndViews)
{
    // A box built without a parent shows its defaults: text "0", width 100 and right alignment,
    // seen both through Alignment() and through Qt's alignment().
    const TNumEdit fresh;
    EXPECT_EQ(fresh.text(), QStringLiteral("0"));
    EXPECT_EQ(fresh.width(), 100);
    EXPECT_EQ(fresh.Alignment(), TNumEdit::taRightJustify);
    EXPECT_TRUE(fresh.alignment() & Qt::AlignRight);
    EXPECT_EQ(fresh.Version(), QStringLiteral("5.00.00.00"));
    box->SetNumberFormat(F::Thousands);
    box->SetDecimals(2);
    EXPECT_EQ(box->text(), QStringLiteral("0.00"));

    // Decimals are clamped to the range -1 to 14, and with MaxLength 6 to 4, so that "0.0000" fits
    // in six characters.
    box->SetDecimals(20);
    EXPECT_EQ(box->Decimals(), 14);
    box->SetDecimals(-5);
    EXPECT_EQ(box->Decimals(), -1);
    box->SetMaxLength(6);
    box->SetDecimals(5);
    EXPECT_EQ(box->Decimals(), 4);
    EXPECT_EQ(box->text(), QStringLiteral("0.0000"));
    box->SetMaxLength(0);

    // A minimum above the current maximum (0) or a maximum below the current minimum is refused
    // and the old bound stays. The maximum therefore has to be raised before the minimum.
    box->SetMinValue(5);
    EXPECT_EQ(box->MinValue(), 0);
    box->SetMaxValue(-1);
    EXPECT_EQ(box->MaxValue(), 0);
    box->SetMaxValue(10);
    box->SetMinValue(5);
    EXPECT_EQ(box->MinValue(), 5);
    EXPECT_EQ(box->MaxValue(), 10);

    // The views of the text, exact for amounts; a setter changes the text only when it differs.
    box->SetDecimals(4);
    // The second SetAsCurrency with the same amount emits no textChanged, so the spy counts one
    // change.
    QSignalSpy changes(box, &QLineEdit::textChanged);
    box->SetAsCurrency(Money::fromRaw(12345678901234600));
    box->SetAsCurrency(Money::fromRaw(12345678901234600));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("1 234 567 890 123.4600"));
    EXPECT_EQ(box->GetAsCurrency().raw(), 12345678901234600);
    // An integer is shown with the box's current 4 decimals; GetAsInteger truncates -7.99 toward
    // zero to -7.
    box->SetAsInteger(-42);
    EXPECT_EQ(box->text(), QStringLiteral("-42.0000"));
    box->SetValue(-7.99L);
    EXPECT_EQ(box->GetAsInteger(), -7);
}

TEST_F(NumEditBox, RangeOnExit)
{
    struct Case
    {
        const char* name;
        long double min, max, value;
        bool handler;
        const char* text;
        int exits, beeps, handled;
        bool keepsFocus;
    };
    // Bounds of 0 and 0 turn the range check off. Out of range, the text is clamped, the box
    // beeps, exited is not emitted and focus stays. With an invalid-entry handler, only the
    // handler runs: the text is kept, there is no beep and focus leaves.
    const Case cases[] = {
        {"bounds 0 and 0: no check", 0, 0, -5, false, "-5", 1, 0, 0, false},
        {"above the range: clamped, beep, focus kept", 1, 10, 12, false, "10", 0, 1, 0, true},
        {"below the range: clamped to the minimum", 1, 10, 0.5L, false, "1", 0, 1, 0, true},
        {"within the range", 1, 10, 7, false, "7", 1, 0, 0, false},
        {"the invalid-entry handler alone runs", 1, 10, 12, true, "12", 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is parented to the window but lives on the stack, so it is destroyed, and leaves
        // the window, at the end of each case.
        TNumEdit edit(&window);
        window.layout()->addWidget(&edit);
        edit.show();
        // The maximum is set before the minimum, because a minimum above the current maximum would
        // be refused.
        edit.SetMaxValue(c.max);
        edit.SetMinValue(c.min);
        int exits = 0, beepsHere = 0, handled = 0;
        QObject::connect(&edit, &TNumEdit::exited, [&] { ++exits; });
        QObject::connect(&edit, &TNumEdit::beeped, [&] { ++beepsHere; });
        if (c.handler)
            edit.OnInvalidEntry = [&](TNumEdit* sender) {
                EXPECT_EQ(sender, &edit);
                ++handled;
            };
        edit.SetValue(c.value);
        edit.setFocus(Qt::TabFocusReason);
        // Moving focus away is what runs the range check.
        leave();
        EXPECT_EQ(edit.text().toStdString(), c.text);
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(beepsHere, c.beeps);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(edit.hasFocus(), c.keepsFocus);
        // Takes focus off the box in the cases where it kept focus, before the box is destroyed.
        leave();
    }
}

TEST_F(NumEditBox, TextThatIsNotANumberIsReportedAndKept)
{
    enter();
    // These keys leave "-E5", a text that is not a number.
    press(QStringLiteral("1E5{HOME}{RIGHT}{BS}-{BS}"));
    ASSERT_EQ(box->text(), QStringLiteral("-E5"));
    QSignalSpy exits(box, &TNumEdit::exited);
    leave();
    // On exit the parse error goes to the message responder, the text stays as typed, exited is
    // not emitted and Value() throws the same error.
    EXPECT_EQ(messages, QStringList{QStringLiteral("'-E5' n'est pas une valeur en virgule flottante correcte")});
    EXPECT_EQ(box->text(), QStringLiteral("-E5"));
    EXPECT_EQ(exits.count(), 0);
    EXPECT_THROW(box->Value(), NumberConversionError);
}

TEST_F(NumEditBox, ClipboardWithoutSeparatorsAndPasteThroughTheFilter)
{
    box->SetNumberFormat(F::Thousands);
    box->SetDecimals(2);
    box->SetValue(1234.5L);
    enter();
    // With the whole text selected, copying drops the thousands separator.
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1234.50"));
    box->deselect();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // With nothing selected, a copy puts "0" on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0"));

    box->selectAll();
    // Cut copies the unformatted text and leaves the formatted zero behind.
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1234.50"));
    EXPECT_EQ(box->text(), QStringLiteral("0.00"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1 x2345"));
    box->selectAll();
    beeps = 0;
    // A paste goes through the keystroke filter: the blank and the x are each refused with a beep,
    // and the rest is regrouped as "12 345.00".
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(box->text(), QStringLiteral("12 345.00"));
}

TEST_F(NumEditBox, TheClickThatEntersSelectsTheWholeText)
{
    box->SetValue(1234);
    // The click that gives the box focus selects all of its text; a second click on the focused
    // box clears the selection.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), QStringLiteral("1234"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
}

TEST_F(NumEditBox, TheWindowsKeyHandlerSeesEachCharacterFirst)
{
    // A window that swallows everything but digits, as the order line dialog does.
    box->OnKeyPress = [](QChar& ch) {
        if (!ch.isDigit())
            ch = QChar();
    };
    enter();
    press(QStringLiteral("1x-2"));
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(beeps, 0);
}

} // namespace

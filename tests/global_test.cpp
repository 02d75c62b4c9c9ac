/*
 * Checks the shared helpers against tables of inputs and expected results, and runs the window
 * helpers on real widgets. The form position test points the global data directory and settings
 * file name at a temporary directory, so a save writes there and a restore reads it back.
 * DenyWrite is watched through a message responder that records each message instead of showing
 * it. The colour tests set global::EditColor first, because ColorEditors reads it.
 */
#include "core/global.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Global, IsNumber)
{
    // Signs, a bare leading or trailing point and exponents count as numbers. Comma decimals,
    // inner blanks, hex, "inf" and an exponent beyond the range of a double do not.
    const std::pair<const char*, bool> cases[] = {
        {"12.50", true}, {" -3 ", true}, {"+4.", true}, {".5", true}, {"1e3", true}, {"2.5E-2", true},
        {"12,50", false}, {".", false}, {"", false}, {"  ", false}, {"1 000", false}, {"e5", false},
        {"1e", false}, {"abc", false}, {"0x10", false}, {"inf", false}, {"1e999", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsNumber(QString::fromLatin1(text)), expected) << '"' << text << '"';
}

TEST(Global, PadLeft)
{
    EXPECT_EQ(PadLeft("7", "0", 4), "0007");
    EXPECT_EQ(PadLeft("12345", "0", 4), "12345");
    EXPECT_EQ(PadLeft("", "0", 2), "00");
    EXPECT_EQ(PadLeft("5", "ab", 3), "abab5") << "the fill is put in front once per missing character";
}

TEST(Global, JoinFilledLeavesNoLoneSeparator)
{
    EXPECT_EQ(JoinFilled({QStringLiteral("EP BLIDA"), QStringLiteral("BLIDA")}), QStringLiteral("EP BLIDA, BLIDA"));
    // A part made only of blanks counts as empty, so no separator is left hanging after the first
    // part.
    EXPECT_EQ(JoinFilled({QStringLiteral("EP BLIDA"), QStringLiteral("   ")}), QStringLiteral("EP BLIDA"));
    EXPECT_EQ(JoinFilled({QString(), QStringLiteral("BLIDA")}), QStringLiteral("BLIDA"));
    EXPECT_EQ(JoinFilled({QString(), QString()}), QString());
    // The second argument replaces the default ", " between the parts, and it too is left out when
    // only empty parts remain.
    EXPECT_EQ(JoinFilled({QStringLiteral("EP"), QStringLiteral("BLIDA")}, QStringLiteral(" DE ")), QStringLiteral("EP DE BLIDA"));
    EXPECT_EQ(JoinFilled({QString(), QString()}, QStringLiteral(" DE ")), QString());
}

TEST(Global, TruncateDecimalsCutsWithoutRounding)
{
    // Cases cut toward zero on both sides of zero: 1.25 * 0.99 is 1.2375 and gives 1.23, -1.239
    // gives -1.23, and 2.005, stored as a double a little below 2.005, gives 2.00.
    const struct { int n; double x; double expected; } cases[] = {
        {2, 7 * 19.99, 139.93},  // 139.92999... written with 15 digits is 139.93
        {2, 2.005, 2.00},
        {2, 10.0, 10},
        {2, 1.25 * 0.99, 1.23},
        {2, -1.239, -1.23},
        {0, 12.99, 12},
        {3, 0.1 + 0.2, 0.3},
        {2, 1.23456e-05, 0},  // written in exponent form, cut on its decimals, not its mantissa
        {6, 1.23456e-05, 0.000012},
        {2, 1e20, 1e20},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TruncateDecimals(static_cast<std::int8_t>(c.n), c.x), c.expected) << c.x << " cut to " << c.n;
}

TEST(Global, EvalExpressionIsExactDecimalArithmetic)
{
    // Results are decimal strings rounded to at most four decimals: 2/3 gives 0.6667 and 0.00004
    // gives 0. The 16-digit product of the 99999999999999.99 case would not survive a double
    // exactly. A syntax error, a comma decimal or a division by zero gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"0.1+0.2", "0.3"},
        {"7 * 19.99", "139.93"},
        {"10/4", "2.5"},
        {"1/3", "0.3333"},
        {"2/3", "0.6667"},
        {"-2/3", "-0.6667"},
        {"-(2 - 5) * -2", "-6"},
        {"100 - 99.99", "0.01"},
        {" 12. + .5 ", "12.5"},
        {"0.00004", "0"},
        {"99999999999999.99*100", "9999999999999999"},
        {"", ""},
        {"1+", ""},
        {"(1+2", ""},
        {"1/0", ""},
        {"1/(2-2)", ""},
        {"2 3", ""},
        {"1.2.3", ""},
        {"12,5", ""},
        {"abc", ""},
    };
    for (const auto& [expr, expected] : cases)
        EXPECT_EQ(EvalExpression(QString::fromLatin1(expr)), QString::fromLatin1(expected)) << expr;

    // Three hundred open parentheses around one number go past the depth the evaluator accepts,
    // and it answers empty rather than failing.
    EXPECT_EQ(EvalExpression(QString(300, '(') + "1" + QString(300, ')')), "") << "nesting is bounded";
    EXPECT_EQ(EvalExpression(QString(60, '9') + "*" + QString(60, '9')), "") << "an overflow is no result";
    EXPECT_TRUE(IsNumber(EvalExpression("1/7")));
}

TEST(Global, DenyWriteShowsItsMessageThenAbandons)
{
    std::vector<ShownMessage> shown;
    // The responder records each message and answers mrOk, so DenyWrite shows nothing on screen
    // and the test can read what it would have shown.
    SetMessageResponder([&shown](const ShownMessage& m) { shown.push_back(m); return mrOk; });
    EXPECT_THROW(DenyWrite(), AbortAction);
    // Cleared before the ASSERT below, which returns early on failure and would otherwise leave
    // the recorder in place for later tests.
    SetMessageResponder({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    EXPECT_EQ(shown[0].kind, MsgKind::Error);
    EXPECT_EQ(shown[0].buttons, unsigned(mbOK));
}

TEST(Global, AverageCharSize)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
    const QSize size = AverageCharSize(metrics);
    // The width is the advance of the 52 letters divided by 52 with integer division, so any
    // remainder is cut.
    EXPECT_EQ(size.width(), metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52);
    EXPECT_EQ(size.height(), metrics.height());
}

TEST(Global, RestoreFormPositionKeepsTheSizeOfADialogBorderedWindow)
{
    QTemporaryDir dir;
    // Both settings helpers find the settings file through these globals, so the saved position
    // lands in the temporary directory.
    global::DataDir = dir.path() + "/";
    global::IniFileName = "PELMORA.INI";

    QWidget saved;
    saved.setObjectName("frmListDet");
    saved.setGeometry(40, 30, 500, 400);
    SaveFormPosition(&saved);

    QWidget sizable;
    sizable.setObjectName("frmListDet");
    sizable.setGeometry(0, 0, 200, 100);
    RestoreFormPosition(&sizable);
    EXPECT_EQ(sizable.pos(), saved.pos());
    // A sizable widget takes both the saved position and the saved size.
    EXPECT_EQ(sizable.size(), QSize(500, 400));

    QDialog fixed;
    fixed.setObjectName("frmListDet");
    fixed.setFixedSize(200, 100);
    fixed.move(0, 0);
    RestoreFormPosition(&fixed);
    EXPECT_EQ(fixed.pos(), saved.pos());
    EXPECT_EQ(fixed.size(), QSize(200, 100));

    QWidget unknown;
    unknown.setObjectName("frmNeverSaved");
    unknown.setGeometry(7, 8, 90, 80);
    RestoreFormPosition(&unknown);
    // A name with no saved entry leaves the geometry untouched.
    EXPECT_EQ(unknown.geometry(), QRect(7, 8, 90, 80));
}

TEST(Global, ColorEditorsColoursOnlyTheEditorsPlacedOnThePanel)
{
    global::EditColor = QColor(Qt::white);
    QWidget panel;
    auto* enabled = new QLineEdit(&panel);
    auto* disabled = new QLineEdit(&panel);
    disabled->setEnabled(false);
    auto* memo = new QPlainTextEdit(&panel);
    auto* combo = new QComboBox(&panel);
    auto* label = new QLabel(&panel);
    auto* nested = new QWidget(&panel);
    auto* inner = new QLineEdit(nested);
    const QColor innerBefore = inner->palette().color(QPalette::Base);
    const QColor labelBefore = label->palette().color(QPalette::Base);

    const auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };

    // With false, each direct editor child, enabled or not, gets ReadOnlyColor. The nested
    // QLineEdit and the label are checked later to show they stay unchanged.
    ColorEditors(&panel, false);
    for (QWidget* editor : {static_cast<QWidget*>(enabled), static_cast<QWidget*>(disabled),
                            static_cast<QWidget*>(memo), static_cast<QWidget*>(combo)})
        EXPECT_EQ(base(editor), global::ReadOnlyColor) << editor->metaObject()->className();

    ColorEditors(&panel, true);
    EXPECT_EQ(base(enabled), global::EditColor);
    EXPECT_EQ(base(memo), global::EditColor);
    EXPECT_EQ(base(combo), global::EditColor);
    EXPECT_EQ(base(disabled), global::ReadOnlyColor);
    EXPECT_EQ(global::ReadOnlyColor, QColor(242, 242, 242));

    EXPECT_EQ(base(inner), innerBefore) << "editors inside a nested panel are left alone";
    EXPECT_EQ(base(label), labelBefore);
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText),
              label->palette().color(QPalette::Active, QPalette::WindowText))
        << "a caption on the disabled panel of a browsed record keeps its ink";
}

TEST(Global, EditColorDefaultsToThePaletteBaseBeforeTheMainWindowSetsIt)
{
    // An invalid colour means not yet set. ColorEditors must then fall back to the application
    // palette's base and must not come out black.
    global::EditColor = QColor();
    QWidget panel;
    auto* editor = new QLineEdit(&panel);
    ColorEditors(&panel, true);
    EXPECT_EQ(editor->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_NE(editor->palette().color(QPalette::Base), QColor(Qt::black));
}

TEST(Global, NameTables)
{
    // The tables are read from index 1: days run from Dimanche at 1 to Samedi at 7, and months run
    // from 1 to 12, with accents kept in the full names and dropped in the short capitals.
    EXPECT_EQ(global::DayNames[1], "Dimanche");
    EXPECT_EQ(global::DayNames[7], "Samedi");
    EXPECT_EQ(global::MonthNames[2], QStringLiteral("Février"));
    EXPECT_EQ(global::MonthNames[12], QStringLiteral("Décembre"));
    EXPECT_EQ(global::MonthShortNames[5], "MAI");
    EXPECT_EQ(global::MonthShortNames[8], "AOUT");
}

#pragma once
// Process-wide state of the running installation and of the logged-in operator, and the plain
// routines that every window uses. Only the interface thread touches any of this.

#include "controls/Environment.h"
#include "db/Money.h"

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QFontMetrics;
class QPrinter;
class QWidget;

// The operator's action goes no further; thrown by DenyWrite and caught silently by the
// action's handler (no further message is shown).
struct AbortAction
{
};

// The establishment record copied for report headers and the Excel sheet.
struct EstablishmentFields
{
    QString statut, activite, capital, rc, rib, mf, ai, nis, adr, ville, tel, fax, email, web, timbre;
};

struct CanteenOperation
{
    std::uint8_t mm = 255;
    std::uint8_t noOper = 255;
};

namespace global {

inline QString AppDir, DataDir, TempDir;
inline QString IniFileName, AppSettingsPath;
inline std::int16_t ExerciseYear = 0;
inline QString DbFileName;
inline QString DbWorkDir, DbDataDir, DbPath;
inline QString ServerAddress;
// Every connection of the program uses this account. Its password is the site's own when the
// settings file gives one (a server set up for the site); the built-in one is only that of
// existing sites and of the embedded engine.
inline QString DbUser = QStringLiteral("SYSDBA");
inline const QString BuiltInDbPassword = QStringLiteral("tarnquill");
inline QString DbPassword = BuiltInDbPassword;
inline bool NetworkMode = false;
inline bool DbConnected = false;
inline QString VersionText;
// "Gestion de la Cantine" from the start on: the caption of the custom message boxes. It is not
// Qt's application display name, which the desktop would append to every window's caption.
inline QString ApplicationTitle;
inline QString EstablishmentTitle;
inline EstablishmentFields Establishment;
inline QString CurrentLogin = QStringLiteral("MANAGER");
inline std::int32_t CurrentUserId = 0;
inline QString CurrentUserNom, CurrentUserPrenom;
inline bool IsSupervisor = false;
inline bool IsAdmin = false;
inline CanteenOperation CurrentOperation;
inline Money CurrentSpendingLimit = Money::fromUnits(2500);
inline std::uint8_t NbCantDefault = 5;
inline QColor EditColor;
inline QColor ReadOnlyColor{242, 242, 242};
inline QPoint MenuPoint;

// The forced number and date formats; windows, and the numeric edit box through
// SetControlsEnvironment, read them at every use.
inline QChar DecimalSeparator = QLatin1Char('.');
inline QChar ThousandSeparator = QLatin1Char(' ');
inline QChar DateSeparator = QLatin1Char('/');
inline QChar TimeSeparator = QLatin1Char(':');
inline QString CurrencyString = QStringLiteral(" ");
inline int CurrencyDecimals = 2;
inline int NegCurrFormat = 8;
inline QString ShortDateFormat = QStringLiteral("DD/MM/YYYY");

// Index 0 unused: DayNames[1] is Sunday, MonthNames[1] is January.
extern const std::array<QString, 8> DayNames;
extern const std::array<QString, 13> MonthNames;
extern const std::array<QString, 13> MonthShortNames;

} // namespace global

// Message box kinds and buttons, with the results the system tests.
enum class MsgKind { Warning, Error, Information, Confirmation, Custom };
enum MsgButton : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10
};
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
              mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// The result of the button pressed; closing the box, or the program ending while it is open,
// gives mrCancel.
int ShowMessageBox(const QString& msg, MsgKind kind, unsigned buttons, int helpContext = 0);
// The same box where Enter presses defaultButton, one of buttons, instead of the usual one: for
// a question whose hasty answer should be the one that does nothing.
int ShowMessageBox(const QString& msg, MsgKind kind, unsigned buttons, MsgButton defaultButton);
// The button Enter presses when the caller names none: OK when shown, else Yes, else Retry.
MsgButton UsualDefaultButton(unsigned buttons);
void ShowInfo(const QString& msg);
[[noreturn]] void DenyWrite();

// Test seam: while a responder is installed, ShowMessageBox shows nothing; it hands each
// message to the responder and returns its answer.
struct ShownMessage
{
    QString text;
    MsgKind kind;
    unsigned buttons;
    MsgButton defaultButton;
};
using MessageResponder = std::function<int(const ShownMessage&)>;
void SetMessageResponder(MessageResponder responder);

// The input box that asks the operator for one line of text. Test seam: while a responder is
// installed no box opens; it is handed the question and gives the answer, as the message box's
// responder does.
struct TextQuestion
{
    QString caption;
    QString prompt; // the label above the box
    QString text;   // the text proposed
};
using TextInputResponder = std::function<std::optional<QString>(const TextQuestion&)>;
void SetTextInputResponder(TextInputResponder responder);
// The text typed; nothing when the operator cancels.
std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& text);

// Gives the controls and the report previewer this program's number separators, data folder
// and error box; the start-up does it first, and so does every test program.
void SetControlsEnvironment();

// French whatever the system's language: the names of months and days (the calendar) and the
// texts of Qt's own dialogs (file, print, input). Numbers never go through a locale (the forced
// formats above), so this changes no figure.
void SetFrenchInterface();

void ColorEditors(QWidget* panel, bool editing);
// The width a window needs for its caption to show whole in the desktop's title bar, beside
// its icon and its buttons.
int CaptionWidth(const QString& caption);
// A window has the dialog border style when its size is fixed (setFixedSize, or the
// fixed-size dialog hint): RestoreFormPosition gives it back its place, not its size.
bool HasDialogBorder(const QWidget* form);
void SaveFormPosition(QWidget* form);
void RestoreFormPosition(QWidget* form);
void SetLocaleFormats();
bool IsNumber(const QString& s);
QString PadLeft(const QString& s, const QString& fill, std::int16_t length);
// A folder's path as the paths of this program hold it, ending in "/" ("Data" gives "Data/").
QString WithTrailingSlash(const QString& folder);
// The parts that hold more than blanks, joined by the separator: a missing town or title leaves
// no lone separator ("Blida", not "Blida, ", ", " or " DE ").
QString JoinFilled(std::initializer_list<QString> parts, const QString& separator = QStringLiteral(", "));
double TruncateDecimals(std::int8_t n, double x);
// The amount of a line: quantity x unit price computed in double and cut (not rounded) after two
// decimals: 1.25 at 0.99 is 1.23. An amount beyond what Money holds throws MoneyOverflow.
Money LineAmount(Money quantity, Money unitPrice);
// The amount of a quantity column of the lines in a statement: that column x P_UNIT cut after two
// decimals, the same figure as LineAmount.
QString LineAmountSql(const QString& quantityColumn);
std::int16_t YearOfDate(const QDate& d);
QSize AverageCharSize(const QFontMetrics& metrics);
// Evaluates + - * / and parentheses over decimal numbers exactly; the result is given with at
// most four decimals (rounded half away from zero). An expression that cannot be read, a
// division by zero or an overflow gives the empty text.
QString EvalExpression(const QString& expr);

// F5, in the main window and in the order windows: the desktop's calculator.
void RunCalculator();
// The printer that "Configuration de l'imprimante" sets up, for the prints that follow.
QPrinter& SystemPrinter();

// Every fixed pause of the program goes through here; tests set the scale to zero.
void Pause(int milliseconds);
void SetPauseScale(double scale);

// What the program's exit status tells whoever started it (a script, a service).
enum class ExitStatus { Normal = 0, NoYearOpened = 1 };

// Ends the program: the event loop quits as soon as it runs (at once when it runs already);
// the start-up does not enter it once this has been called.
void TerminateApplication(ExitStatus status = ExitStatus::Normal);
bool ApplicationTerminated();
// The status the program ends with: NoYearOpened once any end asked for it.
int ApplicationExitStatus();

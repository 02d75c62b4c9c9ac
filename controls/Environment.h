#pragma once
// What the controls and the report previewer take from the program around them: the number
// separators, the program's data folder and the way an error is shown to the operator. The
// program gives its own at start; until then numbers are written with a dot and grouped by a
// space, the data folder is the working folder and an error goes to the log.

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace controls {

struct Environment
{
    std::function<QChar()> decimalSeparator = [] { return QLatin1Char('.'); };
    std::function<QChar()> thousandSeparator = [] { return QLatin1Char(' '); };
    // Empty or ending with "/".
    std::function<QString()> dataFolder = [] { return QString(); };
    std::function<void(const QString& text)> showError = [](const QString& text) { qWarning("%s", qUtf8Printable(text)); };
};

void SetEnvironment(Environment environment);

QChar DecimalSeparator();
QChar ThousandSeparator();
QString DataFolder();
void ShowError(const QString& text);

} // namespace controls

// Repaints without letting a click start a second action in the middle of the first.
void PumpMessages();

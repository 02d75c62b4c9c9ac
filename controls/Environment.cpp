/*
 * Keeps one Environment per process in a function-local static, which SetEnvironment replaces
 * whole. Each accessor calls the stored function at the moment it is called, so a later
 * SetEnvironment takes effect at once.
 */
#include "controls/Environment.h"

#include <QCoreApplication>

namespace controls {

namespace {

Environment& current()
{
    static Environment environment;
    return environment;
}

} // namespace

void SetEnvironment(Environment environment)
{
    current() = std::move(environment);
}

QChar DecimalSeparator()
{
    return current().decimalSeparator();
}

QChar ThousandSeparator()
{
    return current().thousandSeparator();
}

QString DataFolder()
{
    return current().dataFolder();
}

void ShowError(const QString& text)
{
    current().showError(text);
}

} // namespace controls

void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

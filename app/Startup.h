#pragma once
// The start of the program, from the splash window to the main window ready to be shown.

#include "app/UMain.h"
#include "core/UDM.h"

#include <functional>
#include <memory>
#include <optional>

// What lives for the whole run; the data module goes first at the end.
struct RunningProgram
{
    std::unique_ptr<TfrmMain> mainWindow;
    std::unique_ptr<TDM> dataModule;
};

// Creates the main window, then the data module (which opens the year database), behind the
// splash; nothing when the start has ended the program. programFile names the program (see
// TfrmMain).
std::optional<RunningProgram> StartPelmora(const QString& programFile);

// The whole run at the screen: the start, the main window until the program ends. Returns the
// exit status: not 0 when the program ends because no year's database could be opened.
int RunPelmora(const QString& programFile);

// The start with nobody at the screen, as a server's setup runs it: as far as the opening of the
// year's database, which creates it when it is missing, then the end, with the database closed.
// No login, no main window shown, nothing written back to the settings file. What a message box
// would show goes to tell instead, as nobody could answer the box. True when the database
// opened.
bool OpenYearDatabaseUnattended(const QString& programFile, const std::function<void(const QString&)>& tell);

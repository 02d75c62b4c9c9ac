#pragma once
// The start of the program, from the splash window to the main window ready to be shown.

#include "app/UMain.h"
#include "core/UDM.h"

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

#pragma once
// The start of the program, from the splash window to the main window ready to be shown.

#include "core/UMain.h"

#include <memory>

// Creates the main window (and the data module) behind the splash; nothing when the start has
// ended the program. programFile names the program (see TfrmMain).
std::unique_ptr<TfrmMain> StartPelmora(const QString& programFile);

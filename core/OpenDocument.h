#pragma once
// Opens a file with the program the desktop chooses for its type (the spreadsheet program for a
// workbook), without waiting for it.

#include <QString>

#include <functional>
#include <optional>

// False when nothing could be started to open it, or when the desktop names no program for its
// type (where nothing is named, the desktop's opener would fail without a word).
bool OpenDocument(const QString& path);

// The desktop file of the program that the desktop names for the file's type, as xdg-mime tells
// it: empty when none is named; nothing when there is no xdg-mime to ask.
std::optional<QString> DesktopProgramFor(const QString& path);

// Test seam: while an opener is set, OpenDocument hands it the path and gives its answer, and no
// program starts; an empty function gives the desktop back.
using DocumentOpener = std::function<bool(const QString& path)>;
void SetDocumentOpener(DocumentOpener opener);

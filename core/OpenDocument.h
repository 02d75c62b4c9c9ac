#pragma once
// Opens a file with the program the desktop chooses for its type (the spreadsheet program for a
// workbook), without waiting for it.

#include <QString>

#include <functional>

// False when nothing could be started to open it.
bool OpenDocument(const QString& path);

// Test seam: while an opener is set, OpenDocument hands it the path and gives its answer, and no
// program starts; an empty function gives the desktop back.
using DocumentOpener = std::function<bool(const QString& path)>;
void SetDocumentOpener(DocumentOpener opener);

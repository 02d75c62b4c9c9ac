#pragma once
// Reads back a PDF the way a person checks a printout: its pages and their text (poppler-utils).

#include <QString>
#include <QStringList>

// The text of one page (1-based), or of the whole document when page is 0, in reading order.
QString PdfText(const QString& path, int page = 0);
// The text of each page in turn.
QStringList PdfPages(const QString& path);
// The number of pages, and the size of the first one in points ("595 x 842").
int PdfPageCount(const QString& path);
QString PdfPageSize(const QString& path);

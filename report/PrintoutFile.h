#pragma once
// The name under which a printout is proposed when it is printed to a PDF file.

#include <QDateTime>
#include <QString>

namespace report {

// The printout's title made fit for a file name, then the moment of the print:
// "Listing des articles 2026-12-13 14h05.pdf". Blanks and line breaks run together into one
// blank; the characters a file name cannot hold or that other systems refuse (/ \ : * ? " < > |
// and control characters) become "-"; leading dots (a hidden file) and blanks go; accented
// letters stay. A title left empty reads "Impression". The title part is cut to 200 bytes of
// UTF-8, so that the whole name stays within what a file system takes.
QString PrintoutFileName(const QString& title, const QDateTime& when);
// The same name when no file of folder has it yet, else the first of "... (2).pdf",
// "... (3).pdf"... that none has: printouts printed within the same minute do not replace one
// another, and the operator is not asked whether to.
QString FreePrintoutFileName(const QString& folder, const QString& title, const QDateTime& when);

} // namespace report

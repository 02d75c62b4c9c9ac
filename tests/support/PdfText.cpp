/*
 * Extracts a PDF's text and page facts by running pdftotext and pdfinfo and reading their standard
 * output.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds and returns whatever was written by then; if the tool cannot run,
    // the result is empty.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString info(const QString& path, const QString& key)
{
    // Matches a "key: value" line of pdfinfo's output; a key that is absent gives an empty string,
    // and so a page count of 0.
    const QRegularExpression line(QLatin1Char('^') + key + QStringLiteral(":\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QString PdfText(const QString& path, int page)
{
    QStringList arguments{QStringLiteral("-layout")};
    // Giving the same page to -f and -l limits pdftotext to that page; the final "-" sends the
    // text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QStringList PdfPages(const QString& path)
{
    QStringList pages;
    const int count = PdfPageCount(path);
    for (int page = 1; page <= count; ++page)
        pages << PdfText(path, page);
    return pages;
}

int PdfPageCount(const QString& path)
{
    return info(path, QStringLiteral("Pages")).toInt();
}

QString PdfPageSize(const QString& path)
{
    QString size = info(path, QStringLiteral("Page size"));
    // From "595 x 842 pts (A4)", the text before " pts" is kept: "595 x 842".
    return size.section(QStringLiteral(" pts"), 0, 0);
}

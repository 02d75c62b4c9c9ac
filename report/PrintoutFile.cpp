#include "report/PrintoutFile.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

constexpr qsizetype MaxTitleBytes = 200;
const QString PdfSuffix = QStringLiteral(".pdf");

// Halves of a character beyond the basic plane (an emoji) are left alone: the pair is printable.
bool unsafeInFileName(QChar c)
{
    return (!c.isPrint() && !c.isSurrogate()) || QStringLiteral("/\\:*?\"<>|").contains(c);
}

// The name without its ".pdf".
QString printoutStem(const QString& title, const QDateTime& when)
{
    QString name = title.simplified();
    for (QChar& c : name)
        if (unsafeInFileName(c))
            c = u'-';
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    while (name.toUtf8().size() > MaxTitleBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Impression");
    return name + when.toString(QStringLiteral(" yyyy-MM-dd HH'h'mm"));
}

// A link that leads nowhere holds its name all the same: a file written under it would go
// wherever the link points.
bool taken(const QString& path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

} // namespace

QString PrintoutFileName(const QString& title, const QDateTime& when)
{
    return printoutStem(title, when) + PdfSuffix;
}

QString FreePrintoutFileName(const QString& folder, const QString& title, const QDateTime& when)
{
    const QString stem = printoutStem(title, when);
    const QDir dir(folder);
    QString name = stem + PdfSuffix;
    for (int copy = 2; taken(dir.filePath(name)); ++copy)
        name = stem + QStringLiteral(" (%1)").arg(copy) + PdfSuffix;
    return name;
}

} // namespace report

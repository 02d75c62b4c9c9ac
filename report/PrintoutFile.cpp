#include "report/PrintoutFile.h"

namespace report {

namespace {

constexpr qsizetype MaxTitleBytes = 200;

// Halves of a character beyond the basic plane (an emoji) are left alone: the pair is printable.
bool unsafeInFileName(QChar c)
{
    return (!c.isPrint() && !c.isSurrogate()) || QStringLiteral("/\\:*?\"<>|").contains(c);
}

} // namespace

QString PrintoutFileName(const QString& title, const QDateTime& when)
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
    return name + when.toString(QStringLiteral(" yyyy-MM-dd HH'h'mm")) + QStringLiteral(".pdf");
}

} // namespace report

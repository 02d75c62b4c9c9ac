/*
 * Opens a file through the test opener when one is set, otherwise through the desktop, after
 * asking xdg-mime which program serves the MIME type guessed from the file's extension.
 */
#include "core/OpenDocument.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

DocumentOpener& Opener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

std::optional<QString> DesktopProgramFor(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                       QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name()});
    // After ten seconds without an answer the query is killed and reaped, and it counts as nothing
    // to ask.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool OpenDocument(const QString& path)
{
    if (Opener())
        return Opener()(path);
    const std::optional<QString> program = DesktopProgramFor(path);
    // Only an answer naming no program refuses; with no xdg-mime or a failed query, the desktop is
    // still tried.
    if (program && program->isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetDocumentOpener(DocumentOpener opener)
{
    Opener() = std::move(opener);
}

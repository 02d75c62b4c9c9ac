#include "core/OpenDocument.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

DocumentOpener& Opener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

bool OpenDocument(const QString& path)
{
    if (Opener())
        return Opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetDocumentOpener(DocumentOpener opener)
{
    Opener() = std::move(opener);
}

/*
 * Routes file and folder picks either to an installed responder or to Qt's own dialogs; the
 * responder lives in one function-local static shared by both pickers.
 */
#include "core/FileDialogs.h"

#include <QFileDialog>

namespace {

FileDialogResponder& responder()
{
    static FileDialogResponder installed;
    return installed;
}

} // namespace

void SetFileDialogResponder(FileDialogResponder r)
{
    responder() = std::move(r);
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    // An empty std::function tests false, so setting an empty responder brings the real dialogs
    // back.
    if (responder())
        return responder()(FileDialogRequest{FileDialogKind::OpenFile, caption, folder, filter});
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (responder())
        return responder()(FileDialogRequest{FileDialogKind::Folder, caption, folder, QString()});
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

#pragma once
// The file and folder pickers that windows open. While a responder is installed (tests), no
// dialog is shown: the responder is handed what the window asks for and gives the answer, as
// the message box's responder does.

#include <QString>

#include <functional>

class QWidget;

enum class FileDialogKind { OpenFile, Folder };

struct FileDialogRequest
{
    FileDialogKind kind;
    QString caption;
    QString folder; // where the dialog starts; empty: the dialog's own choice
    QString filter; // Qt's form: "Fichiers Backup FB (*.fbk);;Tous (*)"
};

// The chosen path; empty when the dialog was cancelled.
using FileDialogResponder = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogResponder(FileDialogResponder responder);

// An existing file; empty when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// An existing folder; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder);

#pragma once
// "Changement du Mot de passe": the logged-in operator gives his password and the new one twice.

#include "core/Users.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDM;

class TfrmChangePassWord : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmChangePassWord(TDM& dm, QWidget* parent = nullptr);

    QLineEdit* edOldPW = nullptr;
    QLineEdit* edNewPW = nullptr;
    QLineEdit* edNewPW1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The wrong old passwords given since the program started, in every dialog.
    static int& FailureCount();

private:
    void btnOkClick();

    users::PasswordChange change_;
};

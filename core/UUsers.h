#pragma once
// "Utilisateurs": the operators' accounts by name, and "Fiche Utilisateur", one account with its
// login code, password, type and block. Both are made for the supervisor and the administrators
// only: for anybody else their constructor refuses with DenyWrite, which stops the opener's
// action. A stored password is never shown; typing one replaces it. Of the supervisor's account
// only the names can be changed (users::TouchesSupervisorAccount); it is not deleted.

#include "core/UListBase.h"
#include "core/URecordBase.h"
#include "core/Users.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TfrmListUsers : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListUsers(QWidget* parent = nullptr);

protected:
    // Adding or changing needs the write right, as deleting does.
    void openRecord(int key) override;
    QString countText(int count) const override;
};

class TfrmUsers : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* parent = nullptr);

    // In: the account to show; afterwards the window's current account (-1 for none).
    int& IdUser = recordKey();

    QLineEdit* edNom;
    QLineEdit* edPrenom;
    QLineEdit* edUser;
    QLineEdit* edPW;
    QComboBox* cmbTypeUser;
    QCheckBox* chkBloqued;

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    void focusForEdit() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    users::UserRecord editedRecord(int key) const;
    // The code, password, type and block editors; the supervisor's account keeps them.
    void setSupervisorFieldsEnabled(bool enabled);

    bool passwordTyped_ = false; // since the account was shown
};

#pragma once
// The login: every operator identifies himself before the main window offers anything, and
// again after every reconnection and change of financial year. TLogin decides; TfrmPassWord is
// the dialog around it.

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TDM;

// The supervisor's login: with the password of his own account, of the administrator type as it
// is created, he has every right.
inline const QString SupervisorLogin = QStringLiteral("MANAGER");

class TLogin
{
public:
    explicit TLogin(TDM& dm) : dm_(dm) {}

    enum class Outcome {
        Accepted,  // logged in
        Refused,   // the operator may try again
        Cancelled, // the third failure: no login
    };

    // When the dialog shows: the count of failures starts again, and a T_USERS with neither
    // the supervisor's account nor an administrator (a new database, or a year of an earlier
    // build) receives the account "MANAGER" with an empty password, the supervisor's, so that
    // the year can be entered and its accounts kept. Throws db::Error.
    void Start();
    // Sets the process-wide user and his rights from the account of T_USERS; true when the code
    // and the password match exactly (users::MatchAccount). A code that no account may have
    // (see users::IsValidLoginCode) is refused without a look-up. Throws db::Error.
    bool CheckLogin(const QString& login, const QString& password);
    // The OK button: the check, then the refusals of a simple user already connected elsewhere
    // or blocked, each shown to the operator. Throws db::Error.
    Outcome Submit(const QString& login, const QString& password);
    // The Cancel button.
    void Cancel();

    int FailedAttempts() const { return failedAttempts_; }

private:
    TDM& dm_;
    int failedAttempts_ = 0;
    bool blocked_ = false;
};

class TfrmPassWord : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPassWord(TDM& dm, QWidget* parent = nullptr);

    QLabel* lDate = nullptr;
    QLineEdit* edUserId = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* pnlDate = nullptr;
    QLabel* pnlYear = nullptr;
    QLabel* pnlVersion = nullptr;
    QLabel* pnlPath = nullptr;

public Q_SLOTS:
    // Esc, Annuler and the window's close box: no login, and no user any more.
    void reject() override;

private:
    // When it shows: the failures counted afresh, the first account of a new database, the
    // last login code, the caption and the status bar.
    void prepare();
    void btnOkClick();

    TLogin login_;
};

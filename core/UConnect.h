#pragma once
// The connection dialog: the operator points the program at another year database, on this
// machine or on a server. "Tester" tries the choice on a connection of its own; only after a
// successful test, with the choices unchanged since, does OK switch the main connection over.
// Cancel leaves the program on the database it has.

#include "core/AppSettings.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM;

// The address rule of a server: the text split at its first three points, each of the four
// parts (the fourth is all that follows the third point) an integer from 0 to 255. A computer
// name is refused.
bool IsIPAddress(const QString& text);

// The year database that the dialog's choices name: "PELMORA_" + year + ".DAT" in the chosen
// folder's "Data/", prefixed with the address and ":" for a server (an empty address: this
// machine). The same place the start-up finds from the saved work folder and year.
DatabaseLocation ChosenDatabase(const QString& folder, const QString& address, std::int16_t year);

// The test of a database on a connection of its own, with the program's account: empty when it
// connects, else what the operator reads. What failed and where to look, when the failure tells
// it (see ConnectionFailureLine), comes first, and then the client's text.
QString TrialConnectionRefusal(const QString& protocol, const QString& path, const QString& address);

class TfrmConnect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConnect(TDM& dm, QWidget* parent = nullptr);

    QComboBox* cmbServer = nullptr; // "Local", "Distant"
    QLabel* lMonoPoste = nullptr;
    QLabel* lAdr = nullptr;
    QLineEdit* edAdrIP = nullptr;
    QLineEdit* edPath = nullptr;
    QToolButton* btnPath = nullptr;
    QComboBox* cmbDossier = nullptr;
    QComboBox* cmbExer = nullptr; // "2000" .. "2099"
    QPushButton* btnConnect = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btCancel = nullptr;
    // The status bar: the login, the financial year, and a third panel left empty.
    QLabel* pnlLogin = nullptr;
    QLabel* pnlYear = nullptr;

public Q_SLOTS:
    // Whatever the result, the server choice and the address go to the settings file.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnPathClick();
    void btnConnectClick();
    void btnOkClick();
    bool distant() const;
    // The address trimmed and written back; with "Distant", an empty or refused address is
    // shown (with the text for a refused one) and gives false.
    bool checkAddress(const QString& refusedText);
    // The choices' database; with no year chosen, shown and nothing.
    std::optional<DatabaseLocation> chosenDatabase();
    void showChanged();

    TDM& dm_;
};

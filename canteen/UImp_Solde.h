#pragma once
// "Importation des soldes ": checks that a balance file belongs to the operation chosen in the
// canteen workspace, then imports it in one unit (BalanceImport) and commits once.
//
// Caller: create, set MM and NoOper, exec(), free; then reload CurrentOperation and the tree.

#include "canteen/BalanceFile.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

class TfrmImp_Solde : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImp_Solde(QWidget* parent = nullptr);

    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;

    // The file chosen with "Ouvrir": read and checked, its operation shown, "&Appliquer" enabled
    // when it belongs to the chosen operation. The open dialog hands its path here.
    void chooseFile(const QString& path);
    // "&Appliquer": asks, then imports the chosen file. True when the import was committed.
    bool applyImport();

public Q_SLOTS:
    // Esc, "Fermer" and the close box. While a file is read or imported the request is kept,
    // and it takes effect once that work has ended (after its last message).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openClicked();
    void setBusy(bool busy);
    void closeIfAsked();
    void setFileLabels(const QString& month, const QString& number, const QColor& colour);
    // Reads and checks the chosen file and shows its operation in the file labels: green when
    // it can be imported into the chosen operation, red when not (refusal then says why).
    std::optional<balance::File> readFile(QString& refusal);
    // A file found unreadable or inconsistent: red labels without an operation, and the message.
    QString refused(const balance::FileError& e);

    QLabel* lMonth_;
    QLabel* lNum_;
    QLabel* lMonth_1_;
    QLabel* lNum_1_;
    QToolButton* btnOpen_;
    QToolButton* btnImport_;
    QToolButton* btnClose_;
    QProgressBar* pBar_;
    QMenu* menu_;
    QString importFile_; // the real path: it is shown in upper case only
    bool busy_ = false;
    bool closeAsked_ = false;
};

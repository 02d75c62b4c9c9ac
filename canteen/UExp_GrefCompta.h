#pragma once
// "Exporter vers le greffier comptable": writes the accountant's file of one operation
// (SpendingExport) into a folder the operator picks, asking before it replaces a file.
//
// Caller: create, set MM and NoOper, exec(), free; nothing is read back.

#include <QDialog>

#include <cstdint>

class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

class TfrmExp_GrefCompta : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExp_GrefCompta(QWidget* parent = nullptr);

    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;

    // "&Exporter": checks the operation, asks for the folder, writes the file. True when the
    // file was written to its end.
    bool runExport();

    // The full path of the file written last (or being written).
    const QString& exportFile() const { return exportFile_; }

    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnClose = nullptr;
    QProgressBar* pBar = nullptr;
    QWidget* pnlMain = nullptr;
    QMenu* PopMenu = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBusy(bool busy);

    QString exportFile_;
};

#pragma once
// The main window: it lives for the whole run. Its creation settles the folders, the
// settings, the regional values and the path of the year database; its close writes the
// settings back, closes the database and offers a backup.

#include <QCoreApplication>
#include <QMainWindow>

class QLabel;

class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // programFile names the program: its folder is the application folder and its name gives
    // the settings file's name (tests start the program in a folder of their own).
    explicit TfrmMain(const QString& programFile = QCoreApplication::applicationFilePath(),
                      QWidget* parent = nullptr);

    // The status bar's run-mode panel: "NT", or "MONO" for a single-workstation installation.
    QLabel* pnlRunMode = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& programFile);
    // False when the window stays open (Cancel at the backup question).
    bool FormClose();
};

// The main window, set by the start-up for the whole run.
inline TfrmMain* frmMain = nullptr;

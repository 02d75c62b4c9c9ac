#pragma once
// The progress window shown during long work. The caller creates it, sets lInfos and either
// sets pBar's maximum or hides pBar, shows it without modality, calls StepIt after each step,
// and deletes it at the end. It has no cancel: Esc changes nothing.

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;

class TfrmInfos : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInfos(QWidget* parent = nullptr);
    // Gives the normal cursor back.
    ~TfrmInfos() override;

    QLabel* Image = nullptr;
    QLabel* lInfos = nullptr;
    QProgressBar* pBar = nullptr;
    QLabel* lEsc = nullptr; // "Appuyer sur ESC pour annuler", always hidden

    // The start of the protocol in one call: a new window with the message and a bar of
    // `maximum` steps (a negative maximum hides the bar), shown and made frmInfos.
    static std::unique_ptr<TfrmInfos> ShowProgress(const QString& message, int maximum);

    // One step done: the bar moves on by one and the screen repaints.
    void StepIt();

protected:
    // Hourglass cursor; 150 pixels high with the progress bar, 135 without.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool waitCursor_ = false;
};

// The one progress window in use, while it exists.
inline QPointer<TfrmInfos> frmInfos;

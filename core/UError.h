#pragma once
// The program's own message box, behind every message the system shows (ShowMessageBox lays
// it out for each message and shows it modally).

#include "core/global.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// A message's text with plain line breaks: a carriage return, alone or before a line feed, is
// one line feed.
QString MessageText(const QString& msg);

class TfrmError : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmError(QWidget* parent = nullptr);

    // Sizes and places the box, its label, icon and buttons for this message; Enter presses
    // defaultButton.
    void LayOut(const QString& msg, MsgKind kind, unsigned buttons, MsgButton defaultButton);

    QWidget* Shape1 = nullptr;
    QWidget* Shape2 = nullptr;
    QLabel* lError = nullptr;
    QLabel* Image = nullptr; // none for the custom kind
    QList<QPushButton*> Buttons;

    static constexpr int FormWidth = 500;
    static constexpr int LabelLeft = 60;
    static constexpr int LabelWidth = 425;
    // The caption and borders of a Windows dialog, which the heights of the layout include.
    static constexpr int WindowsFrameHeight = 30;
    // Each of the 22 steps of the fade-out lasts this long (through Pause).
    static constexpr int FadeStepMs = 10;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing without a button answers Cancel.
    void reject() override;
    // Fades the box out before it goes.
    void done(int result) override;

private:
    QPushButton* escapeButton_ = nullptr;
    bool closing_ = false;
};

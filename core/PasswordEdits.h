#pragma once
// The parts of the password dialogs. In their editors what is typed appears in upper case,
// folded to the ASCII that the accounts table holds, and a password may show each character
// as "°".

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

void ForceAsciiUpper(QLineEdit* edit);
void MaskWithDegrees(QLineEdit* edit);

// "OK", the default button, and "Annuler", which closes the dialog as cancelled, at the right
// of a row for the caller's layout.
struct OkCancelButtons
{
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
OkCancelButtons AddOkCancelButtons(QDialog* dialog);

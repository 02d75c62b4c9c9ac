#pragma once
// "OK", the default button, and "Annuler", which closes the dialog as cancelled, at the right of
// a row for the caller's layout. What OK does is the caller's.

class QDialog;
class QHBoxLayout;
class QPushButton;

struct OkCancelButtons
{
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
OkCancelButtons AddOkCancelButtons(QDialog* dialog);

#pragma once
// The search of an order by prisoner number: the number, a month and an operation. Dropping
// down either list first clears its choice.
//
// Caller: create, set the caption and the three controls, exec(), read the controls, free.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmFindFact : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFindFact(QWidget* parent = nullptr);

    QLineEdit* edNoEcrou = nullptr;
    QComboBox* cmbMonth = nullptr;
    QComboBox* cmbNum = nullptr; // "1" up to the default number of operations of a month
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // The window is kept wide enough for the caption the caller gives it.
    void changeEvent(QEvent* event) override;
};

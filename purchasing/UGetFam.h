#pragma once
// "Sélection d'une famille": asks for the month, the operation and the article family of a new
// supplier order. OK refuses an operation that no balance import opened and a missing family;
// otherwise the three results are set and the dialog closes with OK. The operation numbers
// offered run from 1 to the larger of the default count and what the chosen month holds, so that
// every opened operation can be chosen.
//
// Caller: create, exec(), read MM, NoOper and IdFam when it gave QDialog::Accepted, free.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmGetFam : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGetFam(QWidget* parent = nullptr);

    std::uint8_t MM = 0;
    std::uint8_t NoOper = 0;
    std::int32_t IdFam = -1;

    QComboBox* cmbFam = nullptr;
    QLabel* lFour = nullptr;
    QComboBox* cmbMonth = nullptr;
    QComboBox* cmbNum = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void formShow();
    void monthChosen();
    void btnOkClick();
    void fillNumbers(int count);

    bool shown_ = false;
};

#pragma once
// "Fiche Fournisseur": one supplier at a time, in name order, with previous and next buttons
// and the wilaya list a button away. Opened with no supplier chosen (IdFour -1) it shows the
// first supplier by name.

#include "core/URecordBase.h"

class QComboBox;
class QLineEdit;
class QToolButton;

class TfrmFour : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmFour(QWidget* parent = nullptr);

    // In: the supplier to show; afterwards the window's current record.
    int& IdFour = recordKey();

    QLineEdit* edCode;
    QLineEdit* edRS;
    QLineEdit* edActivite;
    QLineEdit* edAdr;
    QComboBox* cmbWil;
    QToolButton* btnWil;
    QLineEdit* edTel;
    QLineEdit* edFax;
    QToolButton* btnPrior;
    QToolButton* btnNext;

    void btnPriorClick();
    void btnNextClick();
    void btnWilClick();

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;

private:
    void readWilayas();
    void moveBy(int step);
};

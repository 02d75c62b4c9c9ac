#pragma once
// "Famille produit": one article family, its label and the supplier that receives its orders.
// The supplier window is a button away, to look up or create a supplier.

#include "core/URecordBase.h"

class QComboBox;
class QLineEdit;
class QToolButton;

class TfrmFam : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmFam(QWidget* parent = nullptr);

    // In: the family to show (the first one when it is not found); afterwards the window's
    // current record.
    int& IdFam = recordKey();

    QLineEdit* edLib;
    QComboBox* cmbFour;
    QToolButton* btnFindFour;

    void btnFindFourClick();

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    void focusForEdit() override;

private:
    void readSuppliers();
    // The supplier key to save: the chosen one, else the shown family's own "none" (0 or -1).
    int supplierKey() const;

    int storedFour_ = -1;
};

#pragma once
// The quarters with their spending ceilings: the list "Listing des Quartiers" and the record
// window "Fiche Quartier". Both take the write right of the main-menu item "mnQuart"; without
// it their add, edit and delete commands are disabled and refused.

#include "core/UListBase.h"
#include "core/URecordBase.h"
#include "refdata/QuartData.h"

class QLineEdit;
class TNumEdit;

class TfrmListQuart : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListQuart(QWidget* parent = nullptr);

protected:
    void openRecord(int key) override;
};

class TfrmQuart : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmQuart(QWidget* parent = nullptr);

    // The quarter to show (the last one when it is not found); afterwards the current record.
    int& IdQuart = recordKey();

    TNumEdit* edNoOrd = nullptr;
    QLineEdit* edLib = nullptr;
    TNumEdit* edDepMax = nullptr;

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    void focusForEdit() override;

private:
    refdata::Quarter typedQuarter() const;
};

#pragma once
// The wilayas: the list "Listing des Wilayas" and the record window "Fiche Wilaya", which works
// on the rows of the list that opened it. Both take the write right of the main-menu item
// "mnListWilayas"; without it their add, edit and delete commands are disabled and refused.

#include "core/UListBase.h"
#include "core/URecordBase.h"

class QLineEdit;

class TfrmListWilaya : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListWilaya(QWidget* parent = nullptr);

    // Reads the rows again and stands on the current row (the first one when it is gone).
    void rereadRows();

protected:
    void openRecord(int key) override;
};

class TfrmWilaya : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmWilaya(TfrmListWilaya& list);

    // The wilaya to show; afterwards the current record.
    int& IdWil = recordKey();

    QLineEdit* edCode = nullptr;
    QLineEdit* edLib = nullptr;

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    void focusForEdit() override;
    void readRows() override;

private:
    TfrmListWilaya& list_;
};

#pragma once
// The one-label table editor: a list with a type-ahead filter and a record window with one label
// box, over a table of an integer key and a label. The caller names a known table (see
// ListTableData.h), the title and the main-menu item whose write right applies; the right is
// tested when a command is used, the buttons stay enabled. In pick mode the list shows "OK",
// which closes it and returns nothing.
//
//   if (const auto* t = refdata::FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE")) {
//       TfrmListTable list(*t, "Quartiers", "mnQuart", this);
//       list.exec();
//   }

#include "core/UListBase.h"
#include "core/URecordBase.h"
#include "refdata/ListTableData.h"

class QLineEdit;

class TfrmListTable : public TListBase
{
    Q_OBJECT
public:
    TfrmListTable(const refdata::OneLabelTable& table, const QString& tableTitle, const QString& rightsObject,
                  QWidget* parent = nullptr);

    const refdata::OneLabelTable& Table;
    const QString TableTitle;
    const QString RightsObject;

protected:
    void openRecord(int key) override;
};

class TfrmTable : public TRecordBase
{
    Q_OBJECT
public:
    // Works on the rows that the list read with rowsSql.
    TfrmTable(const refdata::OneLabelTable& table, const QString& tableTitle, const QString& rightsObject,
              const QString& rowsSql, QWidget* parent = nullptr);

    // The row to show; afterwards the current record.
    int& IdTable = recordKey();

    QLineEdit* edLib = nullptr;

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    void focusForEdit() override;

private:
    const refdata::OneLabelTable& table_;
};

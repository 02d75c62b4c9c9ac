#pragma once
// The lists of the supplier orders: "Listing des B.C - Global" (the global orders),
// "Listing des B.C Complémentaires - Global" (the complementary ones) and "Listing des B.R -
// Global" (the global orders with only what was given back). One class; a SupplierOrderListKind
// holds what sets the three apart.
//
// Each lists every order of its header table, highest number first, with the supplier's name of
// the order's snapshot (empty without one), the month's name and, in the first list, the family.
// Typing a number in "Chercher" moves to the first order whose number begins with it; it never
// filters. An order opens in its window; the list is then read again and goes back to that
// order only when the window changed something. "Fournisseur" opens the row's supplier;
// "&Imprimer" prints the rows as listed; "Filtrer" has nothing to filter and stays disabled.
// The order count shows once "Annuler le filtre" has read the rows again.
//
// Callers: create, exec(), free.

#include "core/UListBase.h"

#include <QHash>

struct SupplierOrderListKind
{
    QString name; // under which its place and size are kept
    QString caption;
    QString headerTable;
    bool family = false;     // the family column, looked up in T_FAM
    bool allAmounts = true;  // global, given back and net; else given back only
    bool complementary = false; // opens the complementary order window
    // The supplier column takes the window's width less this, as the columns are designed; the
    // list adds what the month column needs beyond its designed width.
    int supplierMargin = 0;
};

const SupplierOrderListKind& GlobalOrderListKind();
const SupplierOrderListKind& ComplementaryOrderListKind();
const SupplierOrderListKind& ReturnListKind();

class TSupplierOrderList : public TListBase
{
    Q_OBJECT
public:
    const SupplierOrderListKind& kind() const { return kind_; }
    // The row's supplier in the supplier window ("Fournisseur").
    void openSupplier();

protected:
    TSupplierOrderList(const SupplierOrderListKind& kind, QWidget* parent);

    void prepareShow() override;
    void openRecord(int key) override;
    int keyAfterRecord(int key) const override { return modified_ ? key : -1; }
    void print() override;
    void updateStatus() override;
    void cancelFilter() override;

private:
    static ListSettings makeSettings(const SupplierOrderListKind& kind);

    const SupplierOrderListKind& kind_;
    QHash<qint64, QString> families_;
    bool modified_ = false;
    bool counted_ = false;
};

class TfrmListBC_G : public TSupplierOrderList
{
    Q_OBJECT
public:
    explicit TfrmListBC_G(QWidget* parent = nullptr) : TSupplierOrderList(GlobalOrderListKind(), parent) {}
};

class TfrmListBC_Comp_G : public TSupplierOrderList
{
    Q_OBJECT
public:
    explicit TfrmListBC_Comp_G(QWidget* parent = nullptr) : TSupplierOrderList(ComplementaryOrderListKind(), parent) {}
};

class TfrmListBR_G : public TSupplierOrderList
{
    Q_OBJECT
public:
    explicit TfrmListBR_G(QWidget* parent = nullptr) : TSupplierOrderList(ReturnListKind(), parent) {}
};

#pragma once
// "Bon de Commande Complémentaire": the window of the complementary supplier orders
// (FENT_C_COMP_G / FDET_C_COMP_G), summed from the complementary orders, numbered on their own,
// printed as the complementary form; a number already given is refused.

#include "purchasing/SupplierOrderWindow.h"

class TfrmBC_Comp_G : public TSupplierOrderWindow
{
    Q_OBJECT
public:
    explicit TfrmBC_Comp_G(QWidget* parent = nullptr) : TSupplierOrderWindow(ComplementaryOrderLook(), parent) {}
};

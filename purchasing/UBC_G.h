#pragma once
// "Bon de Commande": the window of the global supplier orders (FENT_CG / FDET_CG), summed from
// the detainee orders, with their rebuild and the global, net and restitution forms.

#include "purchasing/SupplierOrderWindow.h"

class TfrmBC_G : public TSupplierOrderWindow
{
    Q_OBJECT
public:
    explicit TfrmBC_G(QWidget* parent = nullptr) : TSupplierOrderWindow(GlobalOrderLook(), parent) {}
};

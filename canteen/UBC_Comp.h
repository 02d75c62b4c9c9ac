#pragma once
// "B.C complémentaire - Détenu": the order window (UBC.h) on the complementary orders of an
// operation, a detainee's second order independent of his detainee order. It is tested against
// his whole balance without the quarter's ceiling (its lines still are, by the line dialog),
// orders its lines by number and prints the order from its lines' bar.
//
// Caller: as for TfrmBC.

#include "canteen/UBC.h"

class TfrmBC_Comp : public TfrmBC
{
    Q_OBJECT
public:
    explicit TfrmBC_Comp(QWidget* parent = nullptr);
};

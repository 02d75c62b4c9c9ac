/*
 * Builds the order window in its complementary kind; nothing more here.
 */
#include "canteen/UBC_Comp.h"

TfrmBC_Comp::TfrmBC_Comp(QWidget* parent) : TfrmBC(OrderWindowKind::Complementary, parent) {}

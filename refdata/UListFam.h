#pragma once
// "Listing des Familles": the article families by label, each with its supplier's name.

#include "core/UListBase.h"

class TfrmListFam : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListFam(QWidget* parent = nullptr);

protected:
    void openRecord(int key) override;
};

#pragma once
// "Listing des Articles": the catalogue, narrowed as the operator types the beginning of a
// designation, printed as it is shown, deleted while no order line names the article.

#include "core/UListBase.h"

class TfrmListArticle : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListArticle(QWidget* parent = nullptr);

    // Set by the order windows; the list offers no choice back.
    int IdArt = -1;

protected:
    void openRecord(int key) override;
    SqlCondition searchCondition() const override;
    void print() override;
};

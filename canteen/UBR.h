#pragma once
// "Bon de Restitution - Détenu": what was given back of the detainee orders of one operation.
// The window browses the operation's orders in prisoner-number order and shows, for the order on
// screen, its lines with the quantity given back of each and the restituted total. "Modifier la
// ligne" opens the grid where the quantities are typed; "Supprimer une ligne" gives the current
// line's quantity back to 0. Each change writes the lines and the order's TOT_R as one unit; less
// given back that would take the order's net total past the detainee's balance or his quarter's
// ceiling is refused with the line dialog's message, nothing written.
//
// Caller: create, set MM, NoOper and IdFact (the order shown first), exec(), free; then read
// the orders again, since their TOT_R may have changed.

#include "canteen/OrderBrowser.h"
#include "db/Money.h"

class QMenu;

class TfrmBR : public TOrderBrowser
{
    Q_OBJECT
public:
    explicit TfrmBR(QWidget* parent = nullptr);
    ~TfrmBR() override;

    QToolButton* btnModifLine = nullptr;
    QToolButton* btnDelLine = nullptr;
    QLabel* lNoEcrou = nullptr;
    QLabel* lDet = nullptr;
    QLabel* lTotal = nullptr;
    QMenu* PopMenu = nullptr;

    // The restituted total of the order on screen, summed from its lines.
    Money TotR() const { return totR_; }

    void done(int result) override;

protected:
    void formShow() override;
    void displayOrder() override;
    void openLines() override;

private:
    void buildLayout();
    void buildCommands();
    void updateControls();
    void changeLines();
    void resetLine();

    Money totR_;
};

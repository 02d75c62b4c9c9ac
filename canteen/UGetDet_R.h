#pragma once
// "Restitution de produits": the lines of one detainee order in a grid where only the quantity
// given back ("Qté Restituée") can be typed. "Tout restituer" and "RAZ" fill that column with the
// ordered quantities or with 0; "Valider" checks every typed quantity and writes them with the
// order's restituted total as one unit, each to the line it was read from, unless less given back
// takes the order past the balance or the ceiling (then refused, nothing written, the typed
// quantities kept); Esc writes nothing.
//
// Caller: create, set IdFact and the detainee's name and prisoner number in lNom and lNoEcrou,
// exec(), free.

#include "canteen/Restitution.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmGetDet_R : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGetDet_R(QWidget* parent = nullptr);

    std::int32_t IdFact = -1;

    QLabel* lNom = nullptr;
    QLabel* lNoEcrou = nullptr;
    QTableWidget* grdRendu = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnRestAll = nullptr;
    QPushButton* btnRAZ = nullptr;
    QPushButton* btnCancel = nullptr;

    static constexpr int ReturnedColumn = 5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void formShow();
    void ok();
    // Every row's "Qté Restituée" after the question; nothing is written yet.
    void fillReturned(const QString& question, bool ordered);

    std::vector<cantine::ReturnRow> rows_;
    bool shown_ = false;
};

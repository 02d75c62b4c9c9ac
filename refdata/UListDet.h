#pragma once
// "Détenus": the detainees with their balance in one canteen operation, found by the beginning
// of the prisoner number, printed, and picked by the order windows and the statement.
//
// Caller: create; set PickMode, IdDet (the row to stand on), MM and NoOper (the operation whose
// balances show; a month of 0 or above 127 takes the current operation); exec(); after OK read
// IdDet, NoEcrou, NomAr, MtSolde (any other close gives -1, empty texts and 0); free.

#include "core/UListBase.h"
#include "db/Money.h"

#include <cstdint>

class QComboBox;
class QLabel;

// The twelve months as the month lists show them: "JANVIER", "FEVRIER", "M A R S", ...
const QStringList& MonthItems();

// The search of the detainee list: a number lists the prisoner numbers that begin with it, any
// other text lists everybody. The balances shown are those of month mm, operation noOper.
SqlCondition DetaineeCondition(const QString& searchText, int mm, int noOper);

class TfrmListDet : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListDet(QWidget* parent = nullptr);

    std::int32_t IdDet = -1;
    std::uint8_t MM = 255;
    std::uint8_t NoOper = 255;
    QString NoEcrou;
    QString NomAr;
    Money MtSolde;

    QComboBox* monthBox() const { return cmbMonth_; }
    QComboBox* numberBox() const { return cmbNum_; }

protected:
    void prepareShow() override;
    int initialKey() const override { return IdDet; }
    SqlCondition searchCondition() const override;
    void setOutputs(bool ok) override;
    void adjustColumns() override;
    void print() override;

private:
    static ListSettings makeSettings();

    QLabel* lMois_;
    QLabel* lCantine_;
    QComboBox* cmbMonth_;
    QComboBox* cmbNum_;
};

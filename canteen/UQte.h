#pragma once
// "Quantité": the quantity and the quantity given back of one order line, tested against the
// detainee's balance and his quarter's ceiling, then written with the order's header totals and
// committed at once. A changed line that another workstation changed meanwhile is refused; the
// dialog then closes and the caller's lines show the line as it is now.
//
// The caller sets the public fields, exec()s the dialog and deletes it. The dialog closes as
// cancelled after a write as after Esc.

#include "db/Money.h"

#include <QChar>
#include <QDialog>
#include <QString>

#include <cstdint>

class OrderLines;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TNumEdit;

class TfrmQte : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQte(QWidget* parent = nullptr);

    QChar Mode = QLatin1Char('I'); // "I" a new line, "E" a change of an existing line
    QChar Kind = QLatin1Char('C'); // "C" detainee order, "M" complementary order
    Money Qte;
    Money QteR; // also a changed line's quantity given back as read
    Money OldQte;
    Money PUnit;
    Money Balance;
    Money OrderTotal; // replaced on show by the order's net total read from its lines
    QString TableDet;
    std::int32_t IdFact = 0;
    std::int32_t IdArt = 0;
    std::int32_t Num = -1;
    OrderLines* Lines = nullptr;
    bool Recalculated = false; // out: the line amount was computed

    QLabel* lDesig = nullptr;
    TNumEdit* edQte = nullptr;
    TNumEdit* edQte_R = nullptr;
    TNumEdit* edPU = nullptr;
    QLabel* lTotTTC = nullptr;
    QLabel* lSoldeInit = nullptr;
    QLabel* lTotal = nullptr;
    QLabel* lSolde = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLineEdit* edCalc = nullptr;
    QPushButton* btnCalc = nullptr;
    QLabel* lResult = nullptr;
    QFrame* shpCalc = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formShow();
    void recalculate();
    void showTotals();
    void ok();
    void calculate();
    void flashCalc();

    bool shown_ = false;
};

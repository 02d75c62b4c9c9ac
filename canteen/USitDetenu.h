#pragma once
// "Situation Détenu": what one detainee's orders cost and what was paid in for him over a
// period, line by line in date order with the running balance, built into the session's own
// lines of the work table, and printed with or without each order's articles.
//
// Caller: create (the last detainee and period come back from the data folder's settings file),
// set IdDet to show another detainee, exec(), free. On close the detainee and period are kept
// for the next opening.

#include "canteen/Statement.h"
#include "core/UListBase.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;

namespace db {
class QueryModel;
}

class TfrmSitDetenu : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSitDetenu(QWidget* parent = nullptr);
    ~TfrmSitDetenu() override;

    // The detainee, -1 when none.
    std::int32_t IdDet = -1;

    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QLineEdit* edCd_Det = nullptr;
    QLabel* lDetenu = nullptr;
    QToolButton* btnFindClient = nullptr;
    QToolButton* btnOk = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnClose = nullptr;
    QTableView* grdSit = nullptr;
    QLabel* lDB = nullptr;
    QLabel* lCr = nullptr;
    QLabel* lSolde = nullptr;
    QLabel* lSoldde = nullptr;
    QStatusBar* stBar = nullptr;
    QMenu* PopMenu = nullptr;
    QMenu* PopMnPrint = nullptr;

    // The prisoner number of the detainee shown (printed, not shown).
    const QString& NoEcrou() const { return noEcrou_; }
    // The statement shown, in its order; closed before the first build.
    const db::Query& statement() const { return qSit; }
    QString statusText(int panel) const;
    // An entry of the window's menus by its name ("mnPrintDetail").
    QAction* menuEntry(const QString& name) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;

    void buildLayout();
    void buildMenus();
    void loadSettings();
    void saveSettings();
    void formShow();
    void updateOk();
    void pickDetainee();
    void pickDate(QLineEdit* box);
    // The period checks; false (after the message, the focus on the box named) when one fails.
    bool checkPeriod(bool printing, cantine::Period& period);
    void showStatement();
    void closeStatement();
    void showTotals(const cantine::StatementTotals& totals);
    void printStatement(bool withDetail);
    void fitColumns();

    QString noEcrou_;
    bool shown_ = false;
    db::ReadOnlyQuery qSit;
    std::vector<ListColumn> columns_;
    std::unique_ptr<db::QueryModel> source_;
    Model* model_ = nullptr;
    Money balance_;
    std::vector<QLabel*> panels_;
};

#pragma once
// The supplier order window: every order of a header table in number order, one at a time with
// its operation, supplier, lines and totals; New asks for an operation and a family and
// generates the order; the number, date and note can be changed; an order is deleted, its lines
// renumbered, sorted by a title click, printed, and written into a workbook that the desktop's
// spreadsheet program then shows. The global and the complementary supplier order windows are
// this one class; what sets them apart is a SupplierOrderLook.
//
// Callers: create, set TableEnt, TableDet and IdFact, exec(), read Modified, free.
// Entries whose action is not decided yet are shown disabled.

#include "db/Money.h"
#include "db/Query.h"
#include "purchasing/SupplierOrders.h"
#include "core/ListSort.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTableView;
class QToolButton;
class TLabel3D;
class TfrmInfos;

// What sets one kind of supplier order window apart from the other.
struct SupplierOrderLook
{
    QString name;    // the window's name, under which its place and size are kept
    QString caption;
    QString banner;
    QString tableEnt;
    QString tableDet;
    const purchasing::OrderTables* kind; // the orders it is summed from
    QString designationTitle;
    bool hasRebuild = true;         // "Raffraichir"; else the line buttons and entries show
    bool duplicateRefused = false;  // else asked
    bool savesSupplier = true;      // the save writes ID_FOUR back
    bool keepsFamily = true;        // the statements read ID_FAM
    bool plainQuantities = false;   // quantities centred, given back and net without format
    bool supplierFrameFollowsMode = true;
    bool articleEntries = false;    // "A&rticles", "&Articles", the "Fournisseur ..." submenu
    bool progressInStatusBar = false; // else the progress window
    int stepPauseMs = 1;
    int endPauseMs = 0;
    struct Print
    {
        QString caption;
        QString kind;
    };
    std::vector<Print> prints;
    QString workbookPrefix; // the workbook's file name begins with it
};

const SupplierOrderLook& GlobalOrderLook();
const SupplierOrderLook& ComplementaryOrderLook();

class TSupplierOrderWindow : public QDialog
{
    Q_OBJECT
public:
    QString TableEnt;
    QString TableDet;
    std::int32_t IdFact = -1;
    bool Modified = false;

    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnDelFact = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnFour = nullptr;
    QToolButton* btnArticle = nullptr; // complementary window only
    QToolButton* btnMenu = nullptr;
    QToolButton* btnClose = nullptr;
    QWidget* pnlFact = nullptr;
    QLabel* lMonth = nullptr;
    QLabel* lNum = nullptr;
    QLabel* lFour = nullptr;
    QLineEdit* edNoFact = nullptr;
    QLineEdit* edDFact = nullptr;
    QToolButton* btnCalend = nullptr;
    QLineEdit* edNB = nullptr;
    QToolButton* btnRefreshBC = nullptr; // global window only
    QToolButton* btnModifLine = nullptr; // complementary window only
    QToolButton* btnDecal_Up = nullptr;
    QToolButton* btnDecal_Down = nullptr;
    TLabel3D* lBC = nullptr;
    QToolButton* btnPrint = nullptr;
    QTableView* grdBC_G = nullptr;
    QLabel* lTot_G = nullptr;
    QLabel* lTot_R = nullptr;
    QLabel* lTot_N = nullptr;
    QStatusBar* stBar = nullptr;
    QProgressBar* pBar = nullptr;
    QMenu* PopMnFact = nullptr;
    QMenu* PopMenuPrint = nullptr;
    QMenu* PopMnFour = nullptr;

    QChar EditMode() const { return mode_; }
    int LineCount() const { return lineCount_; }
    Money TotG() const { return totals_.ordered; }
    Money TotR() const { return totals_.returned; }
    QString statusText(int panel) const;
    // A menu entry by its name ("mnNew", "mnPrintBC_Glob"); null when this window has none.
    QAction* command(const QString& name) const;

    // The window's operations, as its buttons, entries and keys run them.
    void New();
    void Edit();
    bool Save();
    void Cancel();
    void Delete();
    void Prior();
    void Next();
    void Rebuild();
    void MoveLine(bool up);
    void Print(const QString& kind);
    // "Vers MS Excel": the order shown into a new workbook of the temporary folder (see
    // SupplierOrderWorkbook.h), which the desktop then opens. A failed write, and a workbook
    // that nothing could open, are told with the file's path.
    void ToExcel();
    void SortLines(int column);
    // Generates the order of a family for an operation under the number shown (see
    // purchasing::GenerateOrder); IdFact becomes the new key when one was written.
    void GenerateBC_G(std::uint8_t mm, std::uint8_t noOper, std::int32_t idFam);

    void done(int result) override;

protected:
    TSupplierOrderWindow(const SupplierOrderLook& look, QWidget* parent);
    ~TSupplierOrderWindow() override;

    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LinesModel;

    void buildLayout();
    void buildMenus();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    void formShow();
    void Display();
    void reopenOrders();
    // Stands on the order of that key; false when it is not among the orders.
    bool locate(std::int32_t key);
    void openLines();
    void CalcTotals();
    void UpdateControls();
    void setMode(QChar mode);
    purchasing::OrderTables tables() const;
    purchasing::Progress progress(std::unique_ptr<TfrmInfos>& window);
    void popup(QMenu* menu, QToolButton* under);
    // Runs an operation as one action of the operator.
    void run(void (TSupplierOrderWindow::*operation)());

    const SupplierOrderLook& look_;
    db::ReadOnlyQuery qEnt;
    db::ReadOnlyQuery qDet;
    db::ReadOnlyQuery qFourBC;
    LinesModel* model_ = nullptr;
    ListSort sort_{QStringLiteral("DESIG")};
    QChar mode_ = QLatin1Char('B');
    std::uint8_t mm_ = 255;
    std::uint8_t noOper_ = 255;
    std::int32_t idFam_ = -1;
    QVariant idFour_ = -1;
    int lineCount_ = 0;
    purchasing::OrderTotals totals_;
    bool shown_ = false;
    std::vector<QLabel*> panels_;
};

#pragma once
// The report previewer: every printed document is first shown here, where the operator leafs
// through the pages, zooms, chooses the copies and prints. It knows nothing of the report it
// shows: it watches the prepared pages as they come and prints those same pages, whatever the
// window that opened it does meanwhile.
//
// Report::preview() opens it through PreviewHook and waits until it closes (it is deleted then).
// It belongs to the modal window in front, if there is one, and is modal over it: the window
// system keeps it above that window, and it closes when that window closes.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPrintDialog;
class QPrinter;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace report {
class PageView;
class PreparedReport;
} // namespace report

class TfrmPreview : public QWidget
{
    Q_OBJECT

public:
    // A previewer of a window (`opener`) stays above it and closes when it closes.
    explicit TfrmPreview(QWidget* opener = nullptr);
    ~TfrmPreview() override;

    // Attaches the pages being prepared (not owned) to the page view.
    void Attach(report::PreparedReport& pages);

    // The preview hook every report uses: a new previewer on the report's pages, modal over the
    // modal window in front when there is one.
    static void PreviewHook(report::PreparedReport& pages);

    // Test seam: runs the print dialog; true when confirmed. By default the dialog's exec().
    using PrintDialogRunner = std::function<bool(QPrintDialog& dialog, QPrinter& printer)>;
    static void SetPrintDialogRunner(PrintDialogRunner runner);

    QWidget* ToolBar;
    QToolButton* sbFirstPage;
    QToolButton* sbPreviousPage;
    QToolButton* sbNextPage;
    QToolButton* sbLastPage;
    QSpinBox* sePage;
    QComboBox* cmbZoom;
    QSpinBox* SpinEditCopies;
    QToolButton* Print;
    QToolButton* btnClose;
    report::PageView* QRPreview;
    QStatusBar* stBar;
    QLabel* stPanel1;
    QLabel* stPanel2;

    void sbFirstPageClick();
    void sbPreviousPageClick();
    void sbNextPageClick();
    void sbLastPageClick();
    void sePageChange(int value);
    void cmbZoomChange(int index);
    void PrintClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QRPreviewPageAvailable(int count);
    void UpdateNavigation();
    void ShowPage(int number);
    void EndWaiting();
    void RunPrintDialog();

    QString settingsFile_;
    report::PreparedReport* pages_ = nullptr;
    int pageMin_ = 1;
    int pageMax_ = 0;
    bool waiting_ = false;
    // While the print dialog and the print it starts run (their own event loops included), the
    // window must stay: a close asked meanwhile waits for them to end.
    bool printing_ = false;
    bool closeAfterPrint_ = false;
};

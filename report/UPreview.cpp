#include "report/UPreview.h"

#include "controls/Environment.h"
#include "platform/IniFile.h"
#include "report/PageView.h"
#include "report/PreparedReport.h"
#include "report/PrintoutFile.h"

#include <QApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

const QString ZoomSection = QStringLiteral("INFORMATIONS");
const QString ZoomKey = QStringLiteral("ZOOM");
constexpr int DefaultZoomIndex = 3;
constexpr int FitWidthIndex = 6;
constexpr std::array<int, 6> ZoomPercents = {200, 150, 100, 75, 50, 25};

TfrmPreview::PrintDialogRunner& printDialogRunner()
{
    static TfrmPreview::PrintDialogRunner runner;
    return runner;
}

// A button known by its hint, to the operator as to a screen reader.
QToolButton* toolButton(QWidget* parent, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint)
{
    return toolButton(parent, parent->style()->standardIcon(icon), hint);
}

// Qt proposes one file for every printout printed to a PDF file ("print.pdf"), which the next
// printout would replace: each is proposed under a name of its own that no file of the folder Qt
// proposes has yet.
void proposeFileName(QPrintDialog& dialog, const QString& title)
{
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!fileName)
        return;
    const QString proposed = fileName->text();
    const qsizetype slash = proposed.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? proposed.left(slash + 1) : QDir::homePath() + u'/';
    fileName->setText(folder + report::FreePrintoutFileName(folder, title, QDateTime::currentDateTime()));
}

QSpinBox* spinBox(QWidget* parent, const QString& caption, const QString& hint, QHBoxLayout* row)
{
    auto* label = new QLabel(caption, parent);
    auto* box = new QSpinBox(parent);
    box->setToolTip(hint);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

} // namespace

// A dialog, so that the window system keeps it above the window it belongs to and brings it
// back with that window; maximised as a document window is, and able to be minimised.
TfrmPreview::TfrmPreview(QWidget* opener)
    : QWidget(opener, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    Q_INIT_RESOURCE(UPreview);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Aperçu avant impression"));

    ToolBar = new QWidget(this);
    auto* row = new QHBoxLayout(ToolBar);
    row->setContentsMargins(4, 2, 4, 2);
    sbFirstPage = toolButton(ToolBar, QStyle::SP_MediaSkipBackward, QStringLiteral("premiére page"));
    sbPreviousPage = toolButton(ToolBar, QStyle::SP_MediaSeekBackward, QStringLiteral("page précédente"));
    sbNextPage = toolButton(ToolBar, QStyle::SP_MediaSeekForward, QStringLiteral("page suivante"));
    sbLastPage = toolButton(ToolBar, QStyle::SP_MediaSkipForward, QStringLiteral("derniére page"));
    for (QToolButton* b : {sbFirstPage, sbPreviousPage, sbNextPage, sbLastPage})
        row->addWidget(b);
    sePage = spinBox(ToolBar, QStringLiteral("&Page"), QStringLiteral("aller à cette page"), row);
    // The bounds are the window's own (checked as the page number changes), so that a number
    // beyond them can be typed and is brought back within them.
    sePage->setRange(0, 99999);
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), ToolBar);
    cmbZoom = new QComboBox(ToolBar);
    cmbZoom->setToolTip(QStringLiteral("Adapter l'affichage"));
    cmbZoom->addItems({QStringLiteral("200 %"), QStringLiteral("150 %"), QStringLiteral("100 %"), QStringLiteral(" 75 %"),
                       QStringLiteral(" 50 %"), QStringLiteral(" 25 %"), QStringLiteral("Largeur de page")});
    zoomLabel->setBuddy(cmbZoom);
    row->addWidget(zoomLabel);
    row->addWidget(cmbZoom);
    SpinEditCopies = spinBox(ToolBar, QStringLiteral("&Copies"), QStringLiteral("nombre de copies à imprimer"), row);
    SpinEditCopies->setRange(1, 99);
    SpinEditCopies->setValue(1);
    Print = toolButton(ToolBar, QIcon(QStringLiteral(":/report/print.png")), QStringLiteral("lancer l'impression"));
    btnClose = toolButton(ToolBar, QStyle::SP_DialogCloseButton, QStringLiteral("Quitter cette fenêtre"));
    row->addWidget(Print);
    row->addStretch();
    row->addWidget(btnClose);

    QRPreview = new report::PageView(this);
    stBar = new QStatusBar(this);
    stBar->setSizeGripEnabled(false);
    stPanel1 = new QLabel(stBar);
    stPanel1->setMinimumWidth(120);
    stPanel2 = new QLabel(stBar);
    stBar->addWidget(stPanel1);
    stBar->addWidget(stPanel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(QRPreview, 1);
    layout->addWidget(stBar);

    connect(sbFirstPage, &QToolButton::clicked, this, &TfrmPreview::sbFirstPageClick);
    connect(sbPreviousPage, &QToolButton::clicked, this, &TfrmPreview::sbPreviousPageClick);
    connect(sbNextPage, &QToolButton::clicked, this, &TfrmPreview::sbNextPageClick);
    connect(sbLastPage, &QToolButton::clicked, this, &TfrmPreview::sbLastPageClick);
    connect(sePage, &QSpinBox::valueChanged, this, &TfrmPreview::sePageChange);
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, &TfrmPreview::cmbZoomChange);
    connect(Print, &QToolButton::clicked, this, &TfrmPreview::PrintClick);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    auto* printKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(printKey, &QShortcut::activated, this, [this] {
        if (ToolBar->isEnabled())
            PrintClick();
    });

    settingsFile_ = controls::DataFolder() + QStringLiteral("PELMORA.INI");
    const int zoom = platform::IniFile(settingsFile_).ReadInteger(ZoomSection, ZoomKey, DefaultZoomIndex);
    {
        const QSignalBlocker noZoomYet(cmbZoom);
        cmbZoom->setCurrentIndex(zoom >= 0 && zoom < cmbZoom->count() ? zoom : -1);
    }
    pageMin_ = 1;
    pageMax_ = 0;

    // Restored from maximised, it keeps most of the screen, room for a page.
    resize(screen()->availableGeometry().size() * 4 / 5);
    setWindowState(Qt::WindowMaximized);
    ToolBar->setEnabled(false);
    PumpMessages();
    stPanel2->setText(QStringLiteral("Impression en cours ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
    if (opener)
        opener->installEventFilter(this);
}

TfrmPreview::~TfrmPreview()
{
    EndWaiting();
}

// A report printed from a modal window would find a window of its own blocked behind that one
// until it closes: the previewer belongs to the modal window in front and is modal over it, so
// that the window system keeps it above that window, where the operator finds it, and that
// window, whose print is still waiting on the previewer, takes no other action meanwhile.
void TfrmPreview::PreviewHook(report::PreparedReport& pages)
{
    QWidget* opener = QApplication::activeModalWidget();
    auto* preview = new TfrmPreview(opener);
    if (opener)
        preview->setWindowModality(Qt::WindowModal);
    preview->Attach(pages);
    preview->show();
    preview->raise();
    preview->activateWindow();
}

void TfrmPreview::SetPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

void TfrmPreview::Attach(report::PreparedReport& pages)
{
    pages_ = &pages;
    QRPreview->setPages(&pages);
    connect(&pages, &report::PreparedReport::pageAvailable, this, &TfrmPreview::QRPreviewPageAvailable);
    // Pages that go away while still shown belong to a run that failed (the error goes to the
    // report's owner): there is nothing left to show, and no reason to keep the hourglass.
    connect(&pages, &QObject::destroyed, this, [this] {
        pages_ = nullptr;
        QRPreview->setPages(nullptr);
        close();
    });
    if (pages.pageCount() > 0 || pages.state() == report::PreparedReport::State::Finished)
        QRPreviewPageAvailable(pages.pageCount());
}

void TfrmPreview::QRPreviewPageAvailable(int count)
{
    setWindowTitle(pages_->title() + QStringLiteral(" - ") + QString::number(count)
                   + (count <= 1 ? QStringLiteral(" page") : QStringLiteral(" pages")));
    QRPreview->refresh();
    if (pages_->state() != report::PreparedReport::State::Finished)
        return;
    pageMax_ = count;
    sePage->setValue(1);
    ShowPage(1);
    // Moving to the page lets pending messages through: the window may have closed meanwhile.
    if (!pages_ || count != pages_->pageCount())
        return;
    ToolBar->setEnabled(true);
    UpdateNavigation();
    stPanel2->clear();
    cmbZoomChange(cmbZoom->currentIndex());
    EndWaiting();
}

void TfrmPreview::UpdateNavigation()
{
    const int count = pages_ ? pages_->pageCount() : 0;
    const int page = QRPreview->pageNumber();
    Print->setEnabled(true);
    SpinEditCopies->setEnabled(true);
    sbPreviousPage->setEnabled(count > 1 && page > 1);
    sbFirstPage->setEnabled(count > 1 && page > 1);
    sbNextPage->setEnabled(count > 1 && page < count);
    sbLastPage->setEnabled(count > 1 && page < count);
    sePage->setEnabled(count > 1);
    stPanel1->setText(QStringLiteral("Page : %1/%2").arg(page).arg(count));
}

void TfrmPreview::ShowPage(int number)
{
    QRPreview->setPageNumber(number);
}

void TfrmPreview::sbFirstPageClick()
{
    PumpMessages();
    sePage->setValue(1);
    ShowPage(1);
    UpdateNavigation();
}

void TfrmPreview::sbPreviousPageClick()
{
    PumpMessages();
    if (sePage->value() >= 2) {
        const int page = QRPreview->pageNumber() - 1;
        sePage->setValue(page);
        ShowPage(page);
    }
    UpdateNavigation();
}

void TfrmPreview::sbNextPageClick()
{
    PumpMessages();
    const int count = pages_ ? pages_->pageCount() : 0;
    if (sePage->value() < count) {
        const int page = QRPreview->pageNumber() + 1;
        sePage->setValue(page);
        ShowPage(page);
    }
    UpdateNavigation();
}

void TfrmPreview::sbLastPageClick()
{
    PumpMessages();
    const int count = pages_ ? pages_->pageCount() : 0;
    sePage->setValue(count);
    ShowPage(count);
    UpdateNavigation();
}

// A number beyond the bounds is brought back to the nearest bound, which runs this again. While
// there is no page at all the upper bound is below the lower one: the lower one holds, so that
// the two replacements cannot chase each other.
void TfrmPreview::sePageChange(int value)
{
    PumpMessages();
    const int upper = std::max(pageMax_, pageMin_);
    if (value > upper)
        sePage->setValue(upper);
    else if (value < pageMin_)
        sePage->setValue(pageMin_);
    else
        ShowPage(value);
}

void TfrmPreview::cmbZoomChange(int index)
{
    if (index >= 0 && index < static_cast<int>(ZoomPercents.size()))
        QRPreview->setZoom(ZoomPercents[static_cast<std::size_t>(index)]);
    else if (index == FitWidthIndex)
        QRPreview->fitPageWidth();
}

// The print dialog and the questions it asks (replacing an existing file) run event loops of
// their own, in which the operator or a screen reader can still close this window, or the window
// it belongs to: it then closes once they have ended, never under them.
void TfrmPreview::PrintClick()
{
    if (printing_)
        return;
    printing_ = true;
    RunPrintDialog();
    printing_ = false;
    if (std::exchange(closeAfterPrint_, false))
        close();
}

void TfrmPreview::RunPrintDialog()
{
    const int count = pages_ ? pages_->pageCount() : 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(SpinEditCopies->value());
    QPrintDialog dialog(&printer, this);
    // Printing to a PDF file is offered beside the printers, with or without one.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, count);
    dialog.setFromTo(1, count);
    proposeFileName(dialog, pages_ ? pages_->title() : QString());
    printer.setPrintRange(QPrinter::PageRange);
    const PrintDialogRunner& runner = printDialogRunner();
    const bool confirmed = runner ? runner(dialog, printer) : dialog.exec() == QDialog::Accepted;
    if (!confirmed || !pages_)
        return;
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && dialog.fromPage() > 0) {
        first = dialog.fromPage();
        last = dialog.toPage();
    }
    // The pages shown, not a new run of the report: the data behind it may have changed since,
    // in the window that opened the previewer as elsewhere, and the paper must say what the
    // operator checked on the screen.
    pages_->print(printer, first, last, printer.copyCount());
}

void TfrmPreview::closeEvent(QCloseEvent* event)
{
    if (printing_) {
        closeAfterPrint_ = true;
        event->ignore();
        return;
    }
    if (pages_) {
        disconnect(pages_, nullptr, this, nullptr);
        QRPreview->setPages(nullptr);
        std::exchange(pages_, nullptr)->detach();
    }
    platform::IniFile(settingsFile_).WriteInteger(ZoomSection, ZoomKey, cmbZoom->currentIndex());
    EndWaiting();
    event->accept();
}

// The window the previewer belongs to going away (its "Fermer", a rejection, the closing of the
// windows over a lost connection) takes the previewer with it: left open behind a hidden window,
// it could be neither found nor closed, and the report would keep waiting on it. A window the
// window system merely minimises keeps its previewer.
bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        close();
    return QWidget::eventFilter(watched, event);
}

void TfrmPreview::EndWaiting()
{
    if (waiting_) {
        waiting_ = false;
        QApplication::restoreOverrideCursor();
    }
}

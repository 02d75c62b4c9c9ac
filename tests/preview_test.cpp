#include "report/UPreview.h"

#include "core/global.h"
#include "db/Connection.h"
#include "platform/IniFile.h"
#include "report/PageView.h"
#include "report/PrintoutFile.h"
#include "report/Report.h"
#include "support/ModalSteps.h"
#include "support/PdfText.h"
#include "support/PreviewCapture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace report;

namespace {

// A report of `count` pages, one row per page; it counts its runs.
struct PagedReport
{
    MemoryDataSource rows{{"NAME"}};
    Report rpt;
    int runs = 0;
    std::function<void()> onSecondPage;

    explicit PagedReport(int count)
    {
        for (int n = 1; n <= count; ++n)
            rows.addRow({QStringLiteral("CONTENU %1").arg(n)});
        rpt.setTitle("Etat");
        rpt.setDataSource(&rows);
        rpt.beforePrint = [this](Report&) { ++runs; };
        Band& detail = rpt.addBand(BandKind::Detail, "detail", 40);
        detail.addDataText("dbName", &rows, "NAME", {0, 0, 300, 30});
        detail.beforePrint = [this](Band&, bool&) {
            rpt.newPage();
            if (rpt.pageNumber() == 2 && onSecondPage)
                onSecondPage();
        };
    }
};

class Preview : public ::testing::Test
{
protected:
    void SetUp() override { global::DataDir = dir.path() + "/"; }
    void TearDown() override
    {
        TfrmPreview::SetPrintDialogRunner({});
        if (frm)
            frm->close();
        QApplication::processEvents();
    }

    // What the preview hook does, and then the engine prepares the pages while the window shows.
    TfrmPreview* open(PagedReport& paged)
    {
        pages = std::make_unique<PreparedReport>(paged.rpt.title());
        frm = new TfrmPreview();
        frm->Attach(*pages);
        frm->show();
        paged.rpt.run(*pages);
        return frm;
    }

    QString settingsFile() const { return global::DataDir + "PELMORA.INI"; }
    int storedZoom() const { return platform::IniFile(settingsFile()).ReadInteger("INFORMATIONS", "ZOOM", -99); }

    void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void typePage(const QString& text)
    {
        frm->sePage->selectAll();
        QTest::keyClicks(frm->sePage, text);
    }

    QTemporaryDir dir;
    std::unique_ptr<PreparedReport> pages;
    QPointer<TfrmPreview> frm;
};

struct NavState
{
    bool firstPrevious, nextLast, pageBox;
    QString status;
};

NavState navState(const TfrmPreview& f)
{
    EXPECT_EQ(f.sbFirstPage->isEnabled(), f.sbPreviousPage->isEnabled());
    EXPECT_EQ(f.sbNextPage->isEnabled(), f.sbLastPage->isEnabled());
    return {f.sbFirstPage->isEnabled(), f.sbNextPage->isEnabled(), f.sePage->isEnabled(), f.stPanel1->text()};
}

void expectNav(const TfrmPreview& f, const NavState& expected)
{
    const NavState state = navState(f);
    EXPECT_EQ(state.firstPrevious, expected.firstPrevious) << expected.status.toStdString();
    EXPECT_EQ(state.nextLast, expected.nextLast) << expected.status.toStdString();
    EXPECT_EQ(state.pageBox, expected.pageBox) << expected.status.toStdString();
    EXPECT_EQ(state.status.toStdString(), expected.status.toStdString());
    EXPECT_TRUE(f.Print->isEnabled());
    EXPECT_TRUE(f.SpinEditCopies->isEnabled());
}

} // namespace

TEST_F(Preview, NavigationOverZeroOneAndFivePages)
{
    struct Case
    {
        int pages;
        QString caption;
        NavState ready;
    };
    const Case cases[] = {
        {0, "Etat - 0 page", {false, false, false, "Page : 0/0"}},
        {1, "Etat - 1 page", {false, false, false, "Page : 1/1"}},
        {5, "Etat - 5 pages", {false, true, true, "Page : 1/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        PagedReport paged(c.pages);
        if (c.pages == 0) {
            // No report lays out zero pages; a print engine object can still hold none.
            pages = std::make_unique<PreparedReport>("Etat");
            frm = new TfrmPreview();
            frm->Attach(*pages);
            frm->show();
            EXPECT_FALSE(frm->ToolBar->isEnabled());
            EXPECT_EQ(frm->stPanel2->text(), "Impression en cours ...");
            pages->finish();
        } else {
            paged.onSecondPage = [&] {
                EXPECT_FALSE(frm->ToolBar->isEnabled());
                EXPECT_EQ(frm->windowTitle(), "Etat - 1 page");
                EXPECT_EQ(frm->stPanel2->text(), "Impression en cours ...");
            };
            open(paged);
        }
        EXPECT_EQ(frm->windowTitle(), c.caption);
        EXPECT_TRUE(frm->ToolBar->isEnabled());
        EXPECT_EQ(frm->stPanel2->text(), "");
        expectNav(*frm, c.ready);
        frm->close();
    }
}

TEST_F(Preview, TheButtonsLeafThroughFivePages)
{
    PagedReport paged(5);
    open(paged);
    click(frm->sbNextPage);
    expectNav(*frm, {true, true, true, "Page : 2/5"});
    EXPECT_EQ(frm->QRPreview->pageNumber(), 2);
    click(frm->sbLastPage);
    expectNav(*frm, {true, false, true, "Page : 5/5"});
    EXPECT_EQ(frm->sePage->value(), 5);
    frm->sbNextPageClick(); // nothing past the last page
    EXPECT_EQ(frm->QRPreview->pageNumber(), 5);
    click(frm->sbPreviousPage);
    expectNav(*frm, {true, true, true, "Page : 4/5"});
    click(frm->sbFirstPage);
    expectNav(*frm, {false, true, true, "Page : 1/5"});
    EXPECT_EQ(frm->QRPreview->pages()->page(frm->QRPreview->pageNumber()).texts(), QStringList({"CONTENU 1"}));
}

TEST_F(Preview, ThePageBoxBringsANumberBackWithinThePages)
{
    PagedReport paged(5);
    open(paged);
    typePage("3");
    EXPECT_EQ(frm->QRPreview->pageNumber(), 3);
    typePage("9");
    EXPECT_EQ(frm->sePage->value(), 5);
    EXPECT_EQ(frm->QRPreview->pageNumber(), 5);
    typePage("0");
    EXPECT_EQ(frm->sePage->value(), 1);
    EXPECT_EQ(frm->QRPreview->pageNumber(), 1);
}

TEST_F(Preview, TheZoomIsKeptInTheDataSettingsFileAndAppliedOnceThePagesAreReady)
{
    PagedReport paged(2);
    open(paged);
    EXPECT_EQ(frm->cmbZoom->currentIndex(), 3); // nothing stored yet: " 75 %"
    EXPECT_EQ(frm->cmbZoom->currentText(), " 75 %");
    EXPECT_EQ(frm->QRPreview->zoom(), 75);
    frm->cmbZoom->setCurrentIndex(1);
    EXPECT_EQ(frm->QRPreview->zoom(), 150);
    frm->cmbZoom->setCurrentIndex(6);
    EXPECT_TRUE(frm->QRPreview->fitsPageWidth());
    frm->close();
    EXPECT_EQ(storedZoom(), 6);

    PagedReport other(1);
    pages = std::make_unique<PreparedReport>("Autre");
    frm = new TfrmPreview();
    frm->Attach(*pages);
    EXPECT_EQ(frm->cmbZoom->currentIndex(), 6);
    EXPECT_FALSE(frm->QRPreview->fitsPageWidth()); // not before the pages are ready
    frm->show();
    other.rpt.run(*pages);
    EXPECT_TRUE(frm->QRPreview->fitsPageWidth());
    const double pageWidth = pages->page(1).size.width() * frm->QRPreview->logicalDpiX() / 96.0;
    EXPECT_NEAR(frm->QRPreview->zoom() / 100.0 * pageWidth, frm->QRPreview->viewport()->width() - 24, pageWidth / 100);
}

TEST_F(Preview, AStoredZoomOutsideTheListSelectsNoEntryAndKeepsTheViewAt100)
{
    struct Case
    {
        QString stored;
        int index;
        int zoom;
        int storedAtClose;
    };
    for (const Case& c : {Case{"9", -1, 100, -1}, Case{"-1", -1, 100, -1}, Case{"abc", 3, 75, 3}}) {
        SCOPED_TRACE(c.stored.toStdString());
        ASSERT_TRUE(platform::IniFile(settingsFile()).WriteString("INFORMATIONS", "ZOOM", c.stored));
        PagedReport paged(1);
        open(paged);
        EXPECT_EQ(frm->cmbZoom->currentIndex(), c.index);
        EXPECT_EQ(frm->QRPreview->zoom(), c.zoom);
        EXPECT_FALSE(frm->QRPreview->fitsPageWidth());
        frm->close();
        EXPECT_EQ(storedZoom(), c.storedAtClose);
    }
}

// What is printed is what is shown: the pages laid out for the preview, whatever has changed
// since in the data behind the report.
TEST_F(Preview, PrintingPagesTwoToThreeInTwoCopiesPrintsThePagesShownAndKeepsTheWindowOpen)
{
    PagedReport paged(5);
    open(paged);
    paged.rows.clear();
    for (int n = 1; n <= 5; ++n)
        paged.rows.addRow({QStringLiteral("CHANGE %1").arg(n)});
    frm->SpinEditCopies->selectAll();
    QTest::keyClicks(frm->SpinEditCopies, "2");
    const QString pdf = dir.filePath("copies.pdf");
    bool asked = false;
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog& dialog, QPrinter& printer) {
        asked = true;
        EXPECT_EQ(dialog.minPage(), 1);
        EXPECT_EQ(dialog.maxPage(), 5);
        EXPECT_EQ(dialog.fromPage(), 1);
        EXPECT_EQ(dialog.toPage(), 5);
        EXPECT_EQ(printer.copyCount(), 2);
        EXPECT_EQ(dialog.options(), QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
        dialog.setFromTo(2, 3);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::keyClick(frm, Qt::Key_F10);
    ASSERT_TRUE(asked);
    EXPECT_EQ(paged.runs, 1);
    ASSERT_EQ(PdfPageCount(pdf), 4);
    const QStringList printed = PdfPages(pdf);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(printed[i].trimmed().toStdString(), i % 2 == 0 ? "CONTENU 2" : "CONTENU 3");
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->QRPreview->pages()->pageCount(), 5);

    const QString cancelled = dir.filePath("cancelled.pdf");
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog&, QPrinter& printer) {
        printer.setOutputFileName(cancelled);
        return false;
    });
    click(frm->Print);
    EXPECT_FALSE(QFile::exists(cancelled));
}

// The system's own print dialog, shown as the previewer prepares it: with or without a printer,
// its last choice prints to a PDF file.
TEST_F(Preview, EveryPrintoutCanBeSavedAsAPdfFile)
{
    PagedReport paged(3);
    open(paged);
    const QString pdf = dir.filePath("listing.pdf");
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog& dialog, QPrinter&) {
        dialog.show();
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        EXPECT_TRUE(printers && fileName);
        if (!printers || !fileName)
            return false;
        printers->setCurrentIndex(printers->count() - 1);
        EXPECT_TRUE(fileName->isEnabled());
        fileName->setText(pdf);
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    });
    click(frm->Print);
    ASSERT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(PdfPages(pdf)[2].trimmed().toStdString(), "CONTENU 3");
}

// Each printout is proposed as a PDF file of its own, named after it and the moment of the print,
// so that a hurried operator does not replace the last one.
TEST_F(Preview, ThePrintDialogProposesAFileNamedAfterThePrintoutAndTheMoment)
{
    PagedReport paged(1);
    paged.rpt.setTitle("Listing des B.C - Global");
    open(paged);
    QString proposed;
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog& dialog, QPrinter&) {
        if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = fileName->text();
        return false;
    });
    const QDateTime before = QDateTime::currentDateTime();
    click(frm->Print);
    const QDateTime after = QDateTime::currentDateTime();
    const QFileInfo file(proposed);
    EXPECT_TRUE(file.absolutePath().startsWith(QDir::homePath())) << proposed.toStdString();
    EXPECT_TRUE(file.fileName() == report::PrintoutFileName("Listing des B.C - Global", before)
                || file.fileName() == report::PrintoutFileName("Listing des B.C - Global", after))
        << proposed.toStdString();
}

TEST(PrintoutFileName, TheTitleMadeFitForAFileNameThenTheDateAndTime)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 59));
    struct Case
    {
        QString title;
        QString name;
    };
    const Case cases[] = {
        {"Listing des articles", "Listing des articles 2026-12-13 14h05.pdf"},
        {"Listing des produits par Quartier ", "Listing des produits par Quartier 2026-12-13 14h05.pdf"},
        {"Etat du 01/12/2026", "Etat du 01-12-2026 2026-12-13 14h05.pdf"},
        {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i 2026-12-13 14h05.pdf"},
        {"Bon de\tCommande\n  n° 12", "Bon de Commande n° 12 2026-12-13 14h05.pdf"},
        {"B.C - Détenus \u0627\u0644\u0627\u0633\u0645", "B.C - Détenus \u0627\u0644\u0627\u0633\u0645 2026-12-13 14h05.pdf"},
        {"..\x01" "caché", "-caché 2026-12-13 14h05.pdf"},
        {"", "Impression 2026-12-13 14h05.pdf"},
        {" / ", "- 2026-12-13 14h05.pdf"},
        {" .. ", "Impression 2026-12-13 14h05.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::PrintoutFileName(c.title, when).toStdString(), c.name.toStdString()) << c.title.toStdString();

    // A long title is cut so that the name stays within a file system's 255 bytes, never
    // inside a character.
    const QString longName = report::PrintoutFileName(QString(150, QChar(0x00E9)) + QString::fromUtf8("😀😀😀"), when);
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.startsWith(QString(100, QChar(0x00E9)) + " 2026")) << longName.toStdString();
    const QString emojis = report::PrintoutFileName(QString(3, QChar(0x00E9)) + QString::fromUtf8("😀").repeated(60), when);
    EXPECT_LE(emojis.toUtf8().size(), 255);
    EXPECT_TRUE(emojis.endsWith(QString::fromUtf8("😀 2026-12-13 14h05.pdf"))) << emojis.toStdString();
}

// A name some entry of the folder holds already is not proposed again: the next free number
// follows it. Only an entry of that exact name counts, whatever it is.
TEST(PrintoutFileName, ANameTakenInTheFolderIsFollowedByTheNextFreeNumber)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 59));
    const QString name = "Listing des articles 2026-12-13 14h05";
    struct Case
    {
        QStringList files;
        QStringList folders;
        QStringList danglingLinks;
        QString proposed;
    };
    const Case cases[] = {
        {{}, {}, {}, name + ".pdf"},
        {{"Listing des articles 2026-12-13 14h04.pdf", "Listing des articles 2026-12-13 14h05.PDF",
          "Listing des articles.pdf", name + " (2).pdf"},
         {},
         {},
         name + ".pdf"},
        {{name + ".pdf"}, {}, {}, name + " (2).pdf"},
        {{name + ".pdf", name + " (2).pdf"}, {}, {}, name + " (3).pdf"},
        {{name + ".pdf", name + " (3).pdf"}, {}, {}, name + " (2).pdf"},
        {{}, {name + ".pdf"}, {}, name + " (2).pdf"},
        {{}, {}, {name + ".pdf"}, name + " (2).pdf"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        for (const QString& file : c.files) {
            QFile f(folder.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        for (const QString& sub : c.folders)
            ASSERT_TRUE(QDir(folder.path()).mkdir(sub));
        for (const QString& link : c.danglingLinks)
            ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), folder.filePath(link)));
        const QString taken = (c.files + c.folders + c.danglingLinks).join(", ");
        EXPECT_EQ(report::FreePrintoutFileName(folder.path(), "Listing des articles", when).toStdString(),
                  c.proposed.toStdString())
            << taken.toStdString();
        EXPECT_EQ(report::FreePrintoutFileName(folder.path() + "/", "Listing des articles", when).toStdString(),
                  c.proposed.toStdString())
            << taken.toStdString();
    }
}

// Printed one after the other to the PDF file proposed, three printouts of one list are three
// files: none is proposed under a name the folder holds already, and the dialog never asks
// whether to replace one.
TEST_F(Preview, PrintoutsPrintedToTheProposedFileWithinAMinuteAreFilesOfTheirOwn)
{
    // The print dialog proposes its folder in the home folder.
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir folder;
    qputenv("HOME", folder.path().toUtf8());
    PagedReport paged(1);
    paged.rpt.setTitle("Listing des articles");
    open(paged);
    QStringList proposed;
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog& dialog, QPrinter&) {
        dialog.show();
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !fileName)
            return false;
        printers->setCurrentIndex(printers->count() - 1);
        proposed << fileName->text();
        // Accepted over an existing file, the dialog would stop on its question.
        if (QFileInfo::exists(fileName->text()))
            return false;
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    });
    for (int n = 0; n < 3; ++n)
        click(frm->Print);
    qputenv("HOME", home);
    ASSERT_EQ(proposed.size(), 3);
    for (const QString& file : proposed) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder.path()).absolutePath()) << file.toStdString();
        EXPECT_EQ(PdfPageCount(file), 1) << file.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3) << proposed.join('\n').toStdString();
}

// Screen readers, and tests, find the tool buttons by name: each is named by its hint. The print
// button shows a printer, not the save button's floppy disk.
TEST_F(Preview, TheToolButtonsAreNamedByTheirHintsAndPrintShowsAPrinter)
{
    PagedReport paged(1);
    open(paged);
    const QList<QToolButton*> buttons = frm->ToolBar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 6);
    for (QToolButton* b : buttons) {
        SCOPED_TRACE(b->toolTip().toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->toolTip());
    }
    const QImage shown = frm->Print->icon().pixmap(32).toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_NE(shown, frm->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32).toImage());
}

TEST_F(Preview, APreviewReturnsOnlyOnceItsPreviewerHasClosed)
{
    PagedReport paged(3);
    bool closedByOperator = false;
    int tries = 0;
    QTimer operatorActs;
    QObject::connect(&operatorActs, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreview*>(w); preview && preview->ToolBar->isEnabled()) {
                EXPECT_EQ(preview->windowTitle(), "Etat - 3 pages");
                preview->cmbZoom->setCurrentIndex(4);
                closedByOperator = true;
                QTest::mouseClick(preview->btnClose, Qt::LeftButton);
                return;
            }
        if (++tries == 200) // never found: close whatever is open rather than hang
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
    });
    operatorActs.start(10);
    paged.rpt.preview();
    EXPECT_TRUE(closedByOperator);
    EXPECT_EQ(paged.runs, 1);
    EXPECT_EQ(storedZoom(), 4);
}

// The operator may close the previewer whenever pending messages go through, also while the
// last pages arrive: the preview still returns and nothing touches the pages it let go.
TEST_F(Preview, ClosingWhileThePagesArriveLetsThePreviewReturn)
{
    PagedReport paged(3);
    paged.rpt.previewHook = [](PreparedReport& pages) {
        TfrmPreview::PreviewHook(pages);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreview*>(w); preview && preview->isVisible())
                QObject::connect(preview->sePage, &QSpinBox::valueChanged, preview, &QWidget::close);
    };
    paged.rpt.preview();
    EXPECT_EQ(paged.runs, 1);
    EXPECT_EQ(storedZoom(), 3);
}

// A hook that fails (a database error) ends the preview: the error reaches the report's owner,
// and the previewer of the pages that will never be finished closes with its hourglass.
TEST_F(Preview, AFailingRunClosesItsPreviewerAndTheErrorReachesTheOwner)
{
    PagedReport paged(3);
    paged.onSecondPage = [] { throw db::Error("lost connection"); };
    EXPECT_THROW(paged.rpt.preview(), db::Error);
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmPreview*>(w) && w->isVisible()) << "a previewer stays open";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(storedZoom(), 3);
}

// A print does not run the report again: a report that could not run any more (the connection
// lost since the preview) still prints the pages shown, and nothing is reported.
TEST_F(Preview, APrintDoesNotRunTheReportAgainSoItCannotFailAsARunWould)
{
    PagedReport paged(3);
    open(paged);
    paged.onSecondPage = [] { throw db::Error("lost connection"); };
    std::vector<ShownMessage> shown;
    SetMessageResponder([&shown](const ShownMessage& m) {
        shown.push_back(m);
        return mrOk;
    });
    const QString pdf = dir.filePath("printed.pdf");
    TfrmPreview::SetPrintDialogRunner([&](QPrintDialog&, QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    });
    click(frm->Print);
    SetMessageResponder({});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(paged.runs, 1);
    ASSERT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(PdfPages(pdf)[1].trimmed().toStdString(), "CONTENU 2");
    EXPECT_TRUE(frm->isVisible());
}

// Qt's print dialog asks before it replaces an existing file. A screen reader can still press
// "Quitter cette fenêtre" meanwhile: the previewer waits for the dialog, then closes, and the
// program goes on. Whether the operator lets the file be replaced decides whether it prints.
TEST_F(Preview, ClosingWhileThePrintDialogAsksToReplaceAFileClosesThePreviewerAfterTheDialog)
{
    const StandardDialogsAnswered answeredHere;
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        PagedReport paged(2);
        open(paged);
        const QString pdf = dir.filePath(replace ? "replaced.pdf" : "kept.pdf");
        {
            QFile existing(pdf);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("older printout");
        }
        bool asked = false;
        bool openWhileAsked = false;
        WhenModalShows<QPrintDialog>([&](QPrintDialog& dialog) {
            ASSERT_TRUE(ChoosePrintToFile(dialog, pdf));
            WhenModalShows<QMessageBox>([&](QMessageBox& question) {
                asked = true;
                QAccessibleInterface* close = QAccessible::queryAccessibleInterface(frm->btnClose);
                close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                QApplication::processEvents();
                openWhileAsked = frm && frm->isVisible();
                question.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            buttons->button(QDialogButtonBox::Ok)->click();
            if (dialog.isVisible())
                dialog.reject();
        });
        click(frm->Print);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(openWhileAsked);
        QApplication::processEvents();
        EXPECT_TRUE(frm.isNull()) << "the previewer stays open";
        EXPECT_EQ(paged.runs, 1);
        EXPECT_EQ(PdfPageCount(pdf), replace ? 2 : 0);
    }
}

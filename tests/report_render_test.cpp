/*
 * Draws prepared reports on real devices. PDF output goes through QPdfWriter and is checked with
 * the PdfText helpers for page count, text and paper size. A QImage goes through RenderPage and is
 * checked pixel by pixel. print takes a first page, a last page and a number of copies; a writer
 * whose file cannot be created yields only Qt's painter warning.
 */
#include "report/Report.h"

#include "support/PdfText.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Three pages, each row of the detail band on a page of its own.
void buildThreePages(Report& rpt, MemoryDataSource& rows)
{
    for (const char* name : {"PREMIERE", "DEUXIEME", "TROISIEME"})
        rows.addRow({QString::fromLatin1(name)});
    rpt.setTitle("Etat de test");
    rpt.setDataSource(&rows);
    Band& detail = rpt.addBand(BandKind::Detail, "detail", 40);
    detail.addDataText("dbName", &rows, "NAME", {0, 0, 300, 30});
    // Every detail row asks for a new page before it prints, which puts one name on each of three
    // pages.
    detail.beforePrint = [&rpt](Band&, bool&) { rpt.newPage(); };
    rpt.addBand(BandKind::PageFooter, "pgFooter", 20)
        .addSysData("pageNo", SysDataKind::PageNumber, {300, 0, 100, 16}, "Page : ");
}

// Counts pixels darker than mid-gray in the area; both edges are included, since QRect's right and
// bottom are inclusive.
int darkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

} // namespace

TEST(ReportRender, PrintingAPageRangeInCopiesGivesThosePagesOnceEachPerCopy)
{
    QTemporaryDir dir;
    MemoryDataSource rows({"NAME"});
    Report rpt;
    buildThreePages(rpt, rows);
    const QString path = dir.filePath("out.pdf");
    {
        QPdfWriter writer(path);
        // Pages 2 to 3 in two copies give four PDF pages, in the order 2, 3, 2, 3.
        rpt.prepare()->print(writer, 2, 3, 2);
    }
    ASSERT_EQ(PdfPageCount(path), 4);
    const QStringList pages = PdfPages(path);
    for (int i = 0; i < 4; ++i) {
        const bool second = i % 2 == 0;
        EXPECT_TRUE(pages[i].contains(second ? "DEUXIEME" : "TROISIEME")) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(second ? "Page : 2" : "Page : 3")) << pages[i].toStdString();
        EXPECT_FALSE(pages[i].contains("PREMIERE"));
    }
    // 595 x 842 points is A4 portrait.
    EXPECT_EQ(PdfPageSize(path).toStdString(), "595 x 842");

    rpt.setOrientation(QPageLayout::Landscape);
    const QString landscape = dir.filePath("landscape.pdf");
    {
        QPdfWriter writer(landscape);
        // A last page past the end prints up to the report's third and final page.
        rpt.prepare()->print(writer, 1, 99, 1);
    }
    EXPECT_EQ(PdfPageCount(landscape), 3);
    EXPECT_EQ(PdfPageSize(landscape).toStdString(), "842 x 595");
}

// A file that cannot be written: the printing stops there, without drawing on a painter that
// never began (Qt says once that it could not begin, and nothing else).
TEST(ReportRender, NothingIsDrawnOnADeviceThatCannotBePaintedOn)
{
    QTemporaryDir dir;
    MemoryDataSource rows({"NAME"});
    Report rpt;
    buildThreePages(rpt, rows);
    // Static because a message handler is a plain function pointer: a lambda without captures can
    // reach only static storage.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text.trimmed(); });
    {
        // The folder does not exist, so the writer has no file to open and the painter cannot
        // begin.
        QPdfWriter writer(dir.filePath("no such folder/out.pdf"));
        rpt.prepare()->print(writer, 1, 3, 2);
    }
    // The previous handler is restored before checking, so later Qt messages go where they did
    // before.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.join(QLatin1Char('\n')).toStdString(), "QPainter::begin(): Returned false");
}

TEST(ReportRender, ShadingFramesAndTextsLandWhereTheyWereLaidOut)
{
    Report rpt;
    // Without margins, layout units and image pixels share an origin.
    rpt.setMarginsMm(QMarginsF(0, 0, 0, 0));
    Band& title = rpt.addBand(BandKind::Title, "bdTitle", 200);
    title.addShape("HeaderShape", ShapeKind::Rectangle, {10, 10, 200, 40}).setFill(QColor(242, 242, 242));
    Label& text = title.addLabel("lTitle", "LISTING", {20, 20, 150, 20});
    text.setFont(QFont("Arial", 12, QFont::Bold));
    Label& arabic = title.addLabel("lNomAr", QString::fromUtf8("محمد بن علي"), {20, 80, 200, 24});
    arabic.setFont(QFont("Arial", 14));
    text.setFrame(Frame{Frame::Bottom, 2, Qt::black});
    title.addShape("disc", ShapeKind::Ellipse, {300, 10, 30, 30}).setFill(Qt::black);
    QImage stamp(2, 2, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    title.addImage("stamp", stamp, {400, 10, 40, 20}).setStretch(true);
    const auto pages = rpt.prepare();

    // 794 × 1123 pixels at 3780 dots per metre, about 96 per inch, is an A4 page with one pixel
    // per layout unit.
    QImage image(QSize(794, 1123), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        RenderPage(painter, pages->page(1));
    }
    // The point (15, 45) lies inside the shaded rectangle and below the title's box.
    EXPECT_EQ(QColor(image.pixel(15, 45)), QColor(242, 242, 242));
    EXPECT_EQ(QColor(image.pixel(315, 25)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(436, 27)), QColor(Qt::red)); // the picture stretched to its box
    EXPECT_GT(darkPixels(image, QRect(20, 20, 150, 17)), 50); // the text itself
    // The row y = 39 is the last of the label's 20-unit box, where its 2-unit bottom frame is
    // drawn; more than 140 of its 150 pixels are dark.
    EXPECT_GT(darkPixels(image, QRect(20, 39, 150, 1)), 140); // its frame's bottom side
    EXPECT_GT(darkPixels(image, QRect(20, 80, 200, 24)), 50); // Arabic glyphs from a fallback font
    // The strip right of the label lies inside the light shading, so any dark pixel there would be
    // text drawn outside its box.
    EXPECT_EQ(darkPixels(image, QRect(175, 20, 30, 18)), 0);  // nothing outside the text's box
}

/*
 * Lays reports out with Report::prepare and checks where, on which page and how often each item
 * printed. Each test builds bands over a MemoryDataSource and fills them with labels, data texts,
 * sums, shapes and system data. It then prepares the report and reads the PreparedReport's pages,
 * finding drawn items by name through the helpers below. Pages are numbered from 1, and item
 * rectangles are page coordinates with the margins included.
 */
#include "report/Report.h"

#include "db/Money.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// One print of an item: the page it fell on and the drawn item as the prepared report holds it.
struct Printed
{
    int page;
    const DrawItem* item;
};

// Every print of the named item, page by page, in drawing order.
std::vector<Printed> printsOf(const PreparedReport& pages, const QString& name)
{
    std::vector<Printed> out;
    for (const Page& page : pages.pages())
        for (const DrawItem* d : page.named(name))
            out.push_back({page.number, d});
    return out;
}

// Reduces each print to its text, so comparing the list checks both what printed and in which
// order across all pages.
QStringList textsOf(const PreparedReport& pages, const QString& name)
{
    QStringList out;
    for (const Printed& p : printsOf(pages, name))
        out << p.item->text;
    return out;
}

// 120 rows in three groups of 40; row n is worth 137.005 × n + 0.005 (group sums 112 344.30,
// 331 552.30 and 550 760.30).
struct GroupedRows
{
    MemoryDataSource rows{{"GRP", "NUM", "AMOUNT"}};
    GroupedRows()
    {
        for (int n = 1; n <= 120; ++n) {
            // Rows 1 to 40 fall in group A, 41 to 80 in B and 81 to 120 in C: for n = 41, (41 − 1)
            // / 40 is 1, giving 'B'.
            const QString group = QString(QChar(u'A' + (n - 1) / 40));
            // The raw count is in ten-thousandths, so row 1 holds 1 370 100, that is 137.01; group
            // sums stay exact and need no rounding under the mask.
            rows.addRow({group, n, QVariant::fromValue(Money::fromRaw(n * 1370050L + 50))});
        }
    }
};

// A4 portrait, margins 10 mm: the body between a 40-unit page header and a 30-unit page footer
// is 976.9 units high.
void buildGroupedReport(Report& rpt, GroupedRows& data, bool reprintHeader)
{
    rpt.setDataSource(&data.rows);
    rpt.addBand(BandKind::PageHeader, "pgHeader", 40).addLabel("lHeader", "Etat", {0, 0, 200, 20});
    // A new group starts when GRP changes from one row to the next; GroupedRows adds its rows
    // already in group order.
    Band& header = rpt.addGroup("grpHeader", 30, QStringLiteral("GRP"));
    // With reprint on, a page that starts inside a group opens with that group's header again.
    header.setReprintOnNewPage(reprintHeader);
    header.addDataText("dbGroup", &data.rows, "GRP", {0, 5, 100, 20});
    Band& detail = rpt.addBand(BandKind::Detail, "detail", 20);
    detail.addDataText("dbNum", &data.rows, "NUM", {0, 2, 60, 16});
    detail.addDataText("dbAmount", &data.rows, "AMOUNT", {100, 2, 120, 16}).setMask("### ### ##0.00");
    Band& footer = rpt.addGroupFooter(header, "grpFooter", 30);
    footer.addDataText("dbGroupEnd", &data.rows, "GRP", {0, 5, 100, 20});
    // The sum adds the detail band's AMOUNT at each printed row and, as the expected totals show,
    // starts over for each group its footer closes.
    footer.addSum("sumAmount", detail, "AMOUNT", {100, 5, 120, 20}).setMask("### ### ##0.00");
    // The page number sits 5 units into the footer band, which the layout test below uses to find
    // the footer's top.
    rpt.addBand(BandKind::PageFooter, "pgFooter", 30)
        .addSysData("SysPgNumber", SysDataKind::PageNumber, {300, 5, 100, 20}, "Page ");
}

} // namespace

TEST(ReportLayout, GroupsOverManyRowsPrintTheirHeadersFootersAndSumsAcrossPages)
{
    struct Case
    {
        bool reprint;
        QStringList headers;
    };
    // Without reprint, the headers A, B and C each print once. With it, page 2 starts inside group
    // B and page 3 inside group C, so B and C each print a second time: A, B, B, C, C.
    for (const Case& c : {Case{false, {"A", "B", "C"}}, Case{true, {"A", "B", "B", "C", "C"}}}) {
        SCOPED_TRACE(c.reprint ? "header reprinted on new pages" : "header once per group");
        GroupedRows data;
        Report rpt;
        buildGroupedReport(rpt, data, c.reprint);
        const auto pages = rpt.prepare();

        EXPECT_EQ(textsOf(*pages, "dbGroup"), c.headers);
        QStringList numbers;
        for (int n = 1; n <= 120; ++n)
            numbers << QString::number(n);
        EXPECT_EQ(textsOf(*pages, "dbNum"), numbers);

        // Each footer names its own group (the rows stand on the group's last row) and its sum.
        EXPECT_EQ(textsOf(*pages, "dbGroupEnd"), QStringList({"A", "B", "C"}));
        EXPECT_EQ(textsOf(*pages, "sumAmount"), QStringList({"112 344.30", "331 552.30", "550 760.30"}));

        ASSERT_EQ(pages->pageCount(), 3);
        for (const Page& page : pages->pages()) {
            EXPECT_EQ(page.first("SysPgNumber")->text, QStringLiteral("Page %1").arg(page.number));
            // Taking away the item's 5-unit offset in its band gives the top of this page's
            // footer.
            const double footerTop = page.first("SysPgNumber")->rect.top() - 5;
            for (const DrawItem& d : page.items) {
                if (d.band != "pgFooter") {
                    // No other band may reach into the footer; the 0.01 allows for floating-point
                    // sums of band heights.
                    EXPECT_LE(d.rect.bottom(), footerTop + 0.01) << d.name.toStdString() << " on page " << page.number;
                }
            }
        }
    }
}

// A sum that goes beyond what amounts hold stops the report instead of printing a wrapped total.
TEST(ReportLayout, ASumBeyondWhatAmountsHoldStopsTheReport)
{
    MemoryDataSource rows{{"AMOUNT"}};
    // In ten-thousandths each amount is 6×10^18, which a signed 64-bit count still holds; the two
    // together make 1.2×10^19, past its limit of about 9.22×10^18.
    rows.addRow({QVariant::fromValue(Money::fromUnits(600'000'000'000'000))});
    rows.addRow({QVariant::fromValue(Money::fromUnits(600'000'000'000'000))});
    Report rpt;
    rpt.setDataSource(&rows);
    Band& detail = rpt.addBand(BandKind::Detail, "detail", 20);
    rpt.addBand(BandKind::Summary, "summary", 20).addSum("sumAmount", detail, "AMOUNT", {0, 0, 200, 20});
    EXPECT_THROW(rpt.prepare(), std::range_error);
}

TEST(ReportLayout, WithoutReprintThePageBreaksFallWhereTheBandsNoLongerFit)
{
    GroupedRows data;
    Report rpt;
    buildGroupedReport(rpt, data, false);
    const auto pages = rpt.prepare();
    // Page 1: header A, 40 rows, footer A, header B and rows 41..44 (970 of 976.9 units);
    // page 2: rows 45..80, footer B, header C, rows 81..89; page 3: rows 90..120, footer C.
    const auto firstRowOn = [&](int page) { return pages->page(page).first("dbNum")->text; };
    // Page 1 ends at 970 units, and one more row would need 990, past 976.9; page 2 breaks the
    // same way before row 90.
    EXPECT_EQ(firstRowOn(1), "1");
    EXPECT_EQ(firstRowOn(2), "45");
    EXPECT_EQ(firstRowOn(3), "90");
}

TEST(ReportLayout, MultiColumnDetailFillsTheFirstColumnThenTheSecond)
{
    MemoryDataSource rows({"NUM"});
    for (int n = 1; n <= 25; ++n)
        rows.addRow({n});
    Report rpt;
    // Two columns with 20 units between them; the detail fills one column down the page before
    // moving to the next.
    rpt.setColumns(2, 20);
    rpt.setDataSource(&rows);
    // The title's height leaves exactly 1000 units of body: A4's 1122.52 less two 37.80 margins is
    // 1046.93, and less 46.93 it makes room for ten 100-unit rows per column.
    rpt.addBand(BandKind::Title, "bdTitle", 46.93).addLabel("lTitle", "LISTING", {0, 0, 300, 20});
    rpt.addBand(BandKind::Detail, "detail", 100).addDataText("dbNum", &rows, "NUM", {0, 0, 50, 20});
    const auto pages = rpt.prepare();

    // The body of page 1 holds 10 rows per column under the title; rows 21 to 25 go to page 2.
    ASSERT_EQ(pages->pageCount(), 2);
    const double left = mmToUnits(10);
    // The second column starts one column width plus the 20-unit gap right of the first.
    const double second = left + rpt.columnWidth() + 20;
    const auto row = [&](int page, int nth) { return pages->page(page).named("dbNum").at(static_cast<std::size_t>(nth)); };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(row(1, i)->text, QString::number(i + 1));
        EXPECT_DOUBLE_EQ(row(1, i)->rect.left(), left);
        EXPECT_EQ(row(1, i + 10)->text, QString::number(i + 11));
        EXPECT_DOUBLE_EQ(row(1, i + 10)->rect.left(), second);
        // Rows side by side share their top: row 11 stands level with row 1.
        EXPECT_DOUBLE_EQ(row(1, i + 10)->rect.top(), row(1, i)->rect.top());
    }
    EXPECT_DOUBLE_EQ(row(1, 0)->rect.top(), mmToUnits(10) + 46.93);
    EXPECT_EQ(row(2, 0)->text, "21");
    EXPECT_DOUBLE_EQ(row(2, 0)->rect.left(), left);
    EXPECT_DOUBLE_EQ(row(2, 0)->rect.top(), mmToUnits(10)); // the title prints on the first page only
    EXPECT_EQ(pages->page(2).named("lTitle").size(), 0u);
}

TEST(ReportLayout, WrappedTextGrowsItsBandAndTheRulesThatStretchWithIt)
{
    MemoryDataSource rows({"DESIG"});
    rows.addRow({QStringLiteral("COURT")});
    rows.addRow({QStringLiteral("UNE DESIGNATION BEAUCOUP TROP LONGUE POUR TENIR SUR UNE LIGNE")});
    rows.addRow({QStringLiteral("FIN")});
    Report rpt;
    rpt.setDataSource(&rows);
    Band& detail = rpt.addBand(BandKind::Detail, "detail", 20);
    DataText& desig = detail.addDataText("dbDesig", &rows, "DESIG", {10, 2, 120, 16});
    desig.setWordWrap(true);
    desig.setAutoStretch(true);
    // This rule stretches with its band; the one at 140 keeps its 20-unit height on every row.
    detail.addShape("rule", ShapeKind::VertLine, {0, 0, 1, 20}).setStretchWithBand(true);
    detail.addShape("fixed", ShapeKind::VertLine, {140, 0, 1, 20});
    const auto pages = rpt.prepare();

    const Page& page = pages->page(1);
    const auto texts = page.named("dbDesig");
    const auto rules = page.named("rule");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->lines.size(), 1);
    ASSERT_GT(texts[1]->lines.size(), 2);
    // Joining the wrapped lines with single spaces gives the whole text back, so no word is cut or
    // lost.
    EXPECT_EQ(texts[1]->lines.join(' '), texts[1]->text);
    // The text grew from 16 to its lines' height; the band grew by as much, from 20.
    const double lines = texts[1]->lineHeight * static_cast<double>(texts[1]->lines.size());
    // The band grows by the text's growth: with three lines of height h, it goes from 20 to 20 +
    // 3h − 16.
    const double grown = 20 + lines - 16;
    EXPECT_DOUBLE_EQ(texts[1]->rect.height(), lines);
    // The second row's band starts 2 above its text, and the third row's text sits 2 into the next
    // band.
    EXPECT_DOUBLE_EQ(texts[2]->rect.top(), texts[1]->rect.top() - 2 + grown + 2);
    EXPECT_DOUBLE_EQ(rules[0]->rect.height(), 20);
    // Only the second row's stretching rule grows; the first row's stays at the band's 20.
    EXPECT_DOUBLE_EQ(rules[1]->rect.height(), grown);
    EXPECT_DOUBLE_EQ(page.named("fixed")[1]->rect.height(), 20);
}

TEST(ReportLayout, HooksHideAndChangeItemsAndItemsMadeAtRunTimeAreFoundByName)
{
    MemoryDataSource rows({"NUM", "MT_DB"});
    rows.addRow({1, QVariant::fromValue(Money::fromUnits(300))});
    rows.addRow({2, QVariant::fromValue(Money())});
    rows.addRow({3, QVariant::fromValue(Money::fromCents(5))});
    Report rpt;
    rpt.setDataSource(&rows);
    Band& detail = rpt.addBand(BandKind::Detail, "DetBand", 20);
    DataText& debit = detail.addDataText("dbDebit", &rows, "MT_DB", {200, 2, 100, 16});
    debit.setMask("### ### ### ##0.00");
    // The print hook blanks a text of 0.00, so the row whose amount is zero shows nothing.
    debit.onPrint = [](QString& text, bool&) {
        if (text == "0.00")
            text.clear();
    };
    // Setting print to false from the band's hook drops the row whose NUM is 3 altogether.
    detail.beforePrint = [&](Band&, bool& print) { print = rows.value("NUM").toInt() != 3; };

    // Built at the report's start, once: a second run must not add the columns again.
    bool built = false;
    int runs = 0;
    rpt.beforePrint = [&](Report& r) {
        ++runs;
        if (built)
            return;
        built = true;
        // Band lookup ignores case: "detband" finds the band named DetBand.
        Band& band = *r.band("detband");
        band.addDataText("QRDBText1", &rows, "NUM", {0, 2, 40, 16});
        band.addLabel("lMark", "first", {50, 2, 40, 16});
        // This label's name differs from the one before only in case.
        band.addLabel("LMARK", "second", {90, 2, 40, 16});
        // The checks below expect the first print on each row to keep the caption "first", so the
        // label this lookup returns and changes is the other one.
        Label* mark = r.find<Label>("lmark");
        mark->setCaption("moved");
        mark->move(120, 4);
        mark->resize(60, 14);
    };
    // Preparing twice runs the report's hook twice, and only the second run's pages are checked.
    rpt.prepare();
    const auto pages = rpt.prepare();
    EXPECT_EQ(runs, 2);

    const Page& page = pages->page(1);
    EXPECT_EQ(page.named("QRDBText1").size(), 2u); // row 3 kept from printing by the band's hook
    const auto debits = page.named("dbDebit");
    ASSERT_EQ(debits.size(), 2u);
    EXPECT_EQ(debits[0]->text, "300.00");
    // Row 2's empty Money formats as 0.00, which the print hook blanks.
    EXPECT_EQ(debits[1]->text, "");
    const auto marks = page.named("lMark");
    // named() matches both spellings, giving two labels on each of the two printed rows.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[1]->text, "moved");
    // Rectangles are on the page: the 10 mm margins are added to the position set in the band, and
    // the first row's band sits right at the top margin.
    EXPECT_EQ(marks[1]->rect, QRectF(mmToUnits(10) + 120, mmToUnits(10) + 4, 60, 14));
    EXPECT_EQ(marks[0]->text, "first");
}

// One page per quarter: the detail band of the quarters asks a new page from its hook and the
// page header reads the quarter the rows stand on; the sub-detail prints that quarter's orders.
TEST(ReportLayout, APageHeaderReadsTheGroupThatANewPageWasStartedFor)
{
    MemoryDataSource quarters({"LIBELLE"});
    for (const char* q : {"QUARTIER A", "QUARTIER B", "QUARTIER C"})
        quarters.addRow({QString::fromLatin1(q)});
    MemoryDataSource orders({"NO_ECROU"});
    Report rpt;
    rpt.setDataSource(&quarters);
    Band& header = rpt.addBand(BandKind::PageHeader, "pgHeader", 30);
    Label& quarterLabel = header.addLabel("dbQuart", "", {0, 0, 200, 20});
    // The header hook copies the quarter row the source stands on when the header prints, so a
    // page started for a quarter shows that quarter.
    header.beforePrint = [&](Band&, bool&) { quarterLabel.setCaption(quarters.value("LIBELLE").toString()); };
    int started = 0;
    // A zero-height detail prints nothing itself; its hook drives the sub-detail once per quarter.
    Band& detail = rpt.addBand(BandKind::Detail, "bdDetail", 0);
    detail.beforePrint = [&](Band&, bool&) {
        // The orders are rebuilt for each quarter before its sub-detail reads them; quarter B gets
        // none.
        orders.clear();
        const QString quarter = quarters.value("LIBELLE").toString();
        const int count = quarter.endsWith('B') ? 0 : 3;
        for (int n = 1; n <= count; ++n)
            orders.addRow({quarter.right(1) + QString::number(n)});
        // Each quarter after the first asks for a new page, so the three quarters get a page each.
        if (started > 0)
            rpt.newPage();
        ++started;
    };
    rpt.addSubDetail("bdSubDetail", 20, orders).addDataText("dbNoEcrou", &orders, "NO_ECROU", {0, 0, 100, 16});
    const auto pages = rpt.prepare();

    ASSERT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(pages->page(1).texts(), QStringList({"QUARTIER A", "A1", "A2", "A3"}));
    // Quarter B has no orders, and without print-if-empty its sub-detail prints no row.
    EXPECT_EQ(pages->page(2).texts(), QStringList({"QUARTIER B"}));
    EXPECT_EQ(pages->page(3).texts(), QStringList({"QUARTIER C", "C1", "C2", "C3"}));
}

// An order form: a group per order, its lines as a sub-detail with a header and a footer, one
// empty line row for an order without lines, then the order's footer read from its own row.
TEST(ReportLayout, SubDetailWithHeaderFooterAndARowWhenEmpty)
{
    MemoryDataSource orders({"ID_FACT", "TOTAL"});
    orders.addRow({1, QVariant::fromValue(Money::fromUnits(30))});
    orders.addRow({2, QVariant::fromValue(Money())});
    MemoryDataSource lines({"DESIG"});
    Report rpt;
    rpt.setDataSource(&orders);
    Band& header = rpt.addGroup("grpHeader", 20, QStringLiteral("ID_FACT"));
    header.addDataText("dbFact", &orders, "ID_FACT", {0, 0, 50, 16});
    // Filling the lines in the group header's hook loads them before the sub-detail of the same
    // order prints.
    header.beforePrint = [&](Band&, bool&) {
        lines.clear();
        if (orders.value("ID_FACT").toInt() == 1)
            for (const char* d : {"CAFE", "SUCRE"})
                lines.addRow({QString::fromLatin1(d)});
    };
    Band& sub = rpt.addSubDetail("QRSubDetail1", 20, lines);
    // Order 2 has no lines but still prints one sub-detail row; its data text is empty, which
    // gives the "" in the expected texts.
    sub.setPrintIfEmpty(true);
    sub.addDataText("dbDesig", &lines, "DESIG", {0, 0, 100, 16});
    rpt.addSubDetailHeader(sub, "subHeader", 20).addLabel("lTitles", "Désignation", {0, 0, 100, 16});
    // The sub-detail footer prints once per order, so its rule appears twice.
    rpt.addSubDetailFooter(sub, "subFooter", 10).addShape("rule", ShapeKind::HorLine, {0, 0, 300, 10});
    rpt.addGroupFooter(header, "grpFooter", 20).addDataText("dbTotal", &orders, "TOTAL", {0, 0, 100, 16});
    rpt.addBand(BandKind::Summary, "bdSummary", 20).addLabel("lEnd", "FIN", {0, 0, 100, 16});
    const auto pages = rpt.prepare();

    EXPECT_EQ(pages->page(1).texts(),
              QStringList({"1", "Désignation", "CAFE", "SUCRE", "30.00", "2", "Désignation", "", "0.00", "FIN"}));
    EXPECT_EQ(pages->page(1).named("rule").size(), 2u);
}

TEST(ReportLayout, AReportWithoutRowsPrintsOnePageWithItsHeadersAndSummary)
{
    MemoryDataSource rows({"NUM"});
    Report rpt;
    rpt.setDataSource(&rows);
    rpt.addBand(BandKind::ColumnHeader, "colHeader", 20).addLabel("lNum", "N°", {0, 0, 50, 16});
    rpt.addBand(BandKind::Detail, "detail", 20).addDataText("dbNum", &rows, "NUM", {0, 0, 50, 16});
    rpt.addBand(BandKind::Summary, "bdSummary", 20).addLabel("lTotal", "TOTAL", {0, 0, 100, 16});
    rpt.addBand(BandKind::PageFooter, "pgFooter", 20).addSysData("pageNo", SysDataKind::PageNumber, {0, 0, 50, 16});
    const auto pages = rpt.prepare();
    ASSERT_EQ(pages->pageCount(), 1);
    // With no rows the detail prints nothing, yet the column header, the summary and the page
    // footer's page number 1 all print.
    EXPECT_EQ(pages->page(1).texts(), QStringList({"N°", "TOTAL", "1"}));
}

TEST(ReportLayout, LandscapeWidensTheBandsAndAutoSizedLabelsFollowTheirText)
{
    Report rpt;
    Band& header = rpt.addBand(BandKind::PageHeader, "pgHeader", 30);
    // The band spans the paper less both margins: A4 portrait, 793.7 − 2 × 37.8, comes to about
    // 718.1 units.
    EXPECT_NEAR(header.width(), 793.7 - 2 * mmToUnits(10), 0.1);
    rpt.setOrientation(QPageLayout::Landscape);
    // Changing the orientation widens bands already added, to about 1122.5 − 75.6 = 1046.9.
    EXPECT_NEAR(header.width(), 1122.5 - 2 * mmToUnits(10), 0.1);

    Label& title = header.addLabel("lTitle", "", {100, 0, 10, 20});
    // An auto-sized label takes the width of its caption each time the caption changes.
    title.setAutoSize(true);
    title.setCaption("Listing des Détenus");
    const double wide = title.width();
    EXPECT_GT(wide, 80);
    title.setCaption("Liste");
    EXPECT_LT(title.width(), wide);
    // Left-aligned, the label keeps its left edge as it shrinks.
    EXPECT_DOUBLE_EQ(title.left(), 100);
    title.setAlignment(Qt::AlignRight);
    title.setCaption("Listing des Détenus");
    // Right-aligned, the right edge stays where the short caption left it, at 100 plus the width
    // of "Liste", and the label grows leftward.
    EXPECT_DOUBLE_EQ(title.left() + title.width(), 100 + title.textWidth("Liste"));
    const auto pages = rpt.prepare();
    EXPECT_EQ(pages->page(1).layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(pages->page(1).size.width(), 1122.5, 0.1);
}

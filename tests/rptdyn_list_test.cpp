/*
 * Tests the dynamic list report, which prints the visible columns of a QTableView as a list. The
 * fixture fills a three-row table and commits it; showGrid opens a query over it, wraps it in a
 * model shown by the grid with the chosen column widths, and points a new TfrmRptDyn_List at the
 * grid through SourceGrid. Each test then prepares the report and checks item names, texts,
 * positions and page orientation. Printed columns take the grid column's index as their name
 * suffix, so hidden columns leave gaps in the numbering.
 */
#include "core/URptDyn_List.h"

#include "core/global.h"
#include "db/Query.h"
#include "db/QueryModel.h"
#include "report/UPreview.h"
#include "support/PdfText.h"
#include "support/Questions.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Long enough to wrap in a 200-unit column, which the first test relies on to see a row grow.
const QString LongAddress = QStringLiteral("CITE DES 1200 LOGEMENTS BATIMENT 14 ENTREE B APPARTEMENT 7 PRES DU MARCHE COUVERT");

class GridList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test writes into its own temporary directory.
        global::DataDir = dir.path() + "/";
        global::Establishment.statut = "ETABLISSEMENT DE TEST";
        global::VersionText = "Pelmora - 1.0.0.1";
        connection = database.connect();
        db::Query ddl(*connection);
        ddl.setSql("CREATE TABLE T_LIST (ID INTEGER, NOM VARCHAR(60), ADR VARCHAR(100), MT DECIMAL(15,2))");
        ddl.execSql();
        connection->commit();
        db::Query insert(*connection);
        insert.setSql("INSERT INTO T_LIST VALUES (:ID, :NOM, :ADR, :MT)");
        // The cents print as "1 234.50", "0.05" and "0.00", which is the grid's own formatting of
        // Money.
        const struct { int id; const char* nom; QString adr; qint64 cents; } rows[] = {
            {1, "BENALI", "RUE 1", 123450}, {2, "CHERIF", LongAddress, 5}, {3, "DAHMANI", "RUE 3", 0}};
        for (const auto& r : rows) {
            insert.setParam("ID", r.id);
            insert.setParam("NOM", QString::fromLatin1(r.nom));
            insert.setParam("ADR", r.adr);
            insert.setParam("MT", Money::fromCents(r.cents));
            insert.execSql();
        }
        connection->commit();
    }

    // A grid over the list's rows, with these column widths (0: the column is hidden).
    void showGrid(const QString& where, std::vector<int> widths)
    {
        // Each call replaces the query, the model and the form, so the orientation test can show
        // the grid several times within one test.
        query = std::make_unique<db::Query>(*connection);
        query->setSql("SELECT ID, NOM, ADR, MT FROM T_LIST " + where + " ORDER BY ID");
        query->open();
        model = std::make_unique<db::QueryModel>(*query);
        // " Ident. " prints trimmed as "Ident."; columns without a title print their field names,
        // NOM and ADR.
        model->setHeaderTitle(0, " Ident. ");
        model->setHeaderTitle(3, "Montant");
        grid.setModel(model.get());
        for (int column = 0; column < 4; ++column) {
            // Columns beyond the given widths are hidden, so {300, 300} shows only the first two.
            const int width = column < static_cast<int>(widths.size()) ? widths[static_cast<std::size_t>(column)] : 0;
            grid.setColumnHidden(column, width == 0);
            if (width > 0)
                grid.setColumnWidth(column, width);
        }
        frm = std::make_unique<TfrmRptDyn_List>();
        frm->lTitle->setCaption("Listing des Détenus");
        frm->SourceGrid = &grid;
    }

    QTemporaryDir dir;
    test::TestDatabase database;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::QueryModel> model;
    QTableView grid;
    // Members are destroyed in reverse order: the form goes before the grid it points to, and the
    // model before the query it reads.
    std::unique_ptr<TfrmRptDyn_List> frm;
};

} // namespace

TEST_F(GridList, VisibleColumnsPrintSideBySideAtTheirComputedPlaces)
{
    showGrid("", {50, 0, 200, 90});
    const auto pages = frm->RptDyn_List.prepare();
    ASSERT_EQ(pages->pageCount(), 1);
    const Page& page = pages->page(1);
    EXPECT_EQ(page.layout.orientation(), QPageLayout::Portrait);
    // The 10 mm left margin; column places are measured from it.
    const double left = mmToUnits(10);

    EXPECT_EQ(page.first("lStatut")->text, "ETABLISSEMENT DE TEST");
    const DrawItem* title = page.first("lTitle");
    EXPECT_EQ(title->text, "Listing des Détenus");
    EXPECT_NEAR(title->rect.center().x(), page.size.width() / 2, 1);

    // Titles and fields at 12, then 12 + 50 + 10, then 72 + 200 + 10; the hidden column is
    // skipped but still counted in the fields' names.
    const struct { const char* title; const char* field; double x; } expected[] = {
        {"lColTitle0", "QRDBText0", 12}, {"lColTitle2", "QRDBText2", 72}, {"lColTitle3", "QRDBText3", 282}};
    for (const auto& e : expected) {
        ASSERT_NE(page.first(e.title), nullptr) << e.title;
        EXPECT_DOUBLE_EQ(page.first(e.title)->rect.left(), left + e.x) << e.title;
        const auto fields = page.named(e.field);
        ASSERT_EQ(fields.size(), 3u) << e.field;
        EXPECT_DOUBLE_EQ(fields[0]->rect.left(), left + e.x) << e.field;
    }
    EXPECT_EQ(page.first("lColTitle1"), nullptr);
    EXPECT_TRUE(page.named("QRDBText1").empty());
    EXPECT_EQ(page.first("lColTitle0")->text, "Ident.");
    EXPECT_TRUE(page.first("lColTitle3")->alignment & Qt::AlignRight);
    EXPECT_TRUE(page.first("QRDBText3")->alignment & Qt::AlignRight);

    // Rows in the grid's order with the grid's own texts; the long address wraps and its row grows.
    const auto ids = page.named("QRDBText0");
    const auto amounts = page.named("QRDBText3");
    const auto addresses = page.named("QRDBText2");
    EXPECT_EQ(QStringList({ids[0]->text, ids[1]->text, ids[2]->text}), QStringList({"1", "2", "3"}));
    EXPECT_EQ(QStringList({amounts[0]->text, amounts[1]->text, amounts[2]->text}),
              QStringList({"1 234.50", "0.05", "0.00"}));
    EXPECT_GT(addresses[1]->lines.size(), 1);
    const double rowHeight = ids[1]->rect.top() - ids[0]->rect.top();
    // The wrapped address pushes the third row down by more than half a line beyond the normal row
    // height.
    EXPECT_GT(ids[2]->rect.top() - ids[1]->rect.top(), rowHeight + addresses[1]->lineHeight / 2);

    EXPECT_EQ(page.first("lInfos")->text, "Pelmora - 1.0.0.1");
    const DrawItem* number = page.first("SysPgNumber");
    EXPECT_EQ(number->text, "1");
    EXPECT_NEAR(number->rect.center().x(), page.size.width() / 2, 1);
}

TEST_F(GridList, ColumnsThatDoNotFitAcrossAPortraitPageTurnItToLandscape)
{
    // The portrait band is 718.1 units wide; the columns start at 12 with gaps of 10.
    const struct { std::vector<int> widths; QPageLayout::Orientation orientation; } cases[] = {
        {{300, 300}, QPageLayout::Portrait},           // 12 + 610 = 622
        {{400, 400}, QPageLayout::Landscape},          // wider than the page on their own
        {{300, 300, 100}, QPageLayout::Landscape},     // 700 fit alone, not with 12 and the gaps
        {{100, 0, 0, 560}, QPageLayout::Portrait},     // a hidden column takes no room
    };
    for (const auto& c : cases) {
        showGrid("", c.widths);
        const auto pages = frm->RptDyn_List.prepare();
        EXPECT_EQ(pages->page(1).layout.orientation(), c.orientation) << c.widths.size() << " columns";
        const DrawItem* shape = pages->page(1).first("HeaderShape");
        // The header shape spans the detail band's width in both orientations, and no item runs
        // past the page edge.
        EXPECT_DOUBLE_EQ(shape->rect.width(), frm->DetBand->width());
        for (const DrawItem& d : pages->page(1).items)
            EXPECT_LE(d.rect.right(), pages->page(1).size.width()) << d.name.toStdString();
    }
}

TEST_F(GridList, AnEmptyListPrintsTheHeadersOnly)
{
    showGrid("WHERE ID < 0", {50, 120, 200, 90});
    const auto pages = frm->RptDyn_List.prepare();
    ASSERT_EQ(pages->pageCount(), 1);
    // No field items print, only the page header, the column titles and the footer.
    EXPECT_EQ(pages->page(1).texts(), QStringList({"ETABLISSEMENT DE TEST", "Listing des Détenus", "", "Ident.", "NOM",
                                                   "ADR", "Montant", "Pelmora - 1.0.0.1", "1"}));
}

TEST_F(GridList, PrintingAfterThePreviewDoesNotAddTheColumnsAgain)
{
    showGrid("", {50, 120, 200, 90});
    // The report is prepared three times in a row: for the preview, for the PDF and once more.
    const auto preview = frm->RptDyn_List.prepare();
    const QString pdf = dir.filePath("list.pdf");
    {
        QPdfWriter writer(pdf);
        frm->RptDyn_List.prepare()->print(writer, 1, 1, 1);
    }
    const auto again = frm->RptDyn_List.prepare();
    EXPECT_EQ(again->page(1).texts(), preview->page(1).texts());
    // Four fixed header items plus four column titles, and four fields: preparing again rebuilds
    // the columns instead of adding them.
    EXPECT_EQ(frm->pgHeader->items().size(), 4u + 4u);
    EXPECT_EQ(frm->DetBand->items().size(), 4u);
    const QString text = PdfText(pdf);
    for (const char* heading : {"Ident.", "NOM", "ADR", "Montant", "BENALI"})
        EXPECT_EQ(text.count(QString::fromLatin1(heading)), 1) << heading;
}

TEST_F(GridList, TheCallerAsksTheTitleAndKeepsTheDefaultWhenTheQuestionIsCancelled)
{
    showGrid("", {50, 120, 200, 90});
    QStringList seen;
    // Stands in for the operator: it records the question's caption, prompt and default text, then
    // cancels.
    TextInputAnswers cancelled([&seen](const TextQuestion& question) -> std::optional<QString> {
        seen << question.caption << question.prompt << question.text;
        return std::nullopt;
    });
    // Polls every 10 ms for a preview whose toolbar is enabled, records its title and closes it.
    // After 300 tries it closes every window so that PrintGrid, which blocks until the preview
    // goes, still returns.
    QTimer operatorActs;
    int tries = 0;
    QObject::connect(&operatorActs, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreview*>(w); preview && preview->ToolBar->isEnabled()) {
                seen << preview->windowTitle();
                preview->close();
                return;
            }
        if (++tries == 300)
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
    });
    operatorActs.start(10);
    TfrmRptDyn_List::PrintGrid(&grid, &grid, "Listing des Détenus");
    // The cancelled question keeps the default title, and the preview's window title adds the page
    // count.
    EXPECT_EQ(seen, QStringList({"Impression", "Tapez le titre du rapport SVP", "Listing des Détenus",
                                 "Listing des Détenus - 1 page"}));
}

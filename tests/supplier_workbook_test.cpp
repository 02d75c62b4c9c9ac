// The workbook of a supplier order, read back from the file: the writer on its own (the
// letterhead, the order block, the title row, the lines, where the totals go, hidden columns,
// the rules, the plain numbers, the file names and a failed write), then "Vers MS Excel" of the
// two supplier order windows on the summing fixture.

#include "core/OpenDocument.h"
#include "purchasing/SupplierOrderWorkbook.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/UBC_Comp_G.h"
#include "purchasing/UBC_G.h"

#include "support/SupplierOrderData.h"
#include "support/XlsxSheet.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <clocale>

#include <gtest/gtest.h>

namespace {

using purchasing::SheetColumn;
using purchasing::SupplierOrderSheet;

// The nine columns of the global window's grid, with its widths.
std::vector<SheetColumn> GridColumns()
{
    // The widths are in pixels. The writer divides each by 8 for the sheet column width. Each
    // title is written with one leading space and without trailing spaces, so "Total Cmd " comes
    // back as " Total Cmd".
    return {{"Ident.", 50, true, "ID_ART"},         {"Désignatio,", 245, true, "DESIG"},
            {"Qté Cmdée", 80, true, "QTE"},         {"Qté rendue", 80, true, "QTE_R"},
            {"Qté Nette", 80, true, "QTE_N"},       {"Px Unitaire", 85, true, "P_UNIT"},
            {"Total Cmd ", 95, true, "TOT_LINE"},   {"Total Rendu", 95, true, "TOT_LINE_R"},
            {"Total Net ", 95, true, "TOT_LINE_N"}};
}

// Dereferences the result of Money::parse without checking it, so only text that parses may be
// passed.
Money M(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// A line as the line query gives it: the article's id, its designation and the amounts.
std::vector<QVariant> Line(qint64 id, const QString& desig, const char* qte, const char* price, const char* total)
{
    // Holds the nine values in the order of GridColumns. The returned quantity and returned total
    // are zero, so the net quantity and net total repeat the ordered ones.
    return {QVariant(id),
            QVariant(desig),
            QVariant::fromValue(M(qte)),
            QVariant::fromValue(M("0")),
            QVariant::fromValue(M(qte)),
            QVariant::fromValue(M(price)),
            QVariant::fromValue(M(total)),
            QVariant::fromValue(M("0")),
            QVariant::fromValue(M(total))};
}

// Line i gets id 100 + i and the name "ARTICLE i", with 3 x 19.99 = 59.97. The establishment
// fields feed the letterhead, and number, date and supplier feed the order block.
SupplierOrderSheet Sheet(int lineCount)
{
    SupplierOrderSheet sheet;
    EstablishmentFields& e = sheet.establishment;
    e.statut = "ETABLISSEMENT DE REEDUCATION";
    e.activite = "CANTINE";
    e.adr = "5 BD DE LA SOUMMAM";
    e.ville = "ORAN";
    e.tel = "041 00 00 01";
    e.fax = "041 00 00 02";
    e.rc = "R.C : 31/00-123";
    e.rib = "R.I.B : 001 234";
    e.mf = "M.F : 0990";
    e.ai = "A.I : 3101";
    sheet.number = "0012";
    sheet.date = "15/03/2026";
    sheet.supplier = "EPICERIE CENTRALE";
    sheet.supplierAddress = "12 RUE DES ORANGERS, ALGER";
    sheet.columns = GridColumns();
    for (int i = 0; i < lineCount; ++i)
        sheet.lines.push_back(Line(100 + i, QString("ARTICLE %1").arg(i), "3", "19.99", "59.97"));
    // The totals are not summed from the lines; the writer copies them as given. The net is
    // ready-made text, so I43 is not a number cell.
    sheet.totalOrdered = M("1234567.5");
    sheet.totalReturned = M("19.99");
    sheet.net = "1 234 547.51";
    return sheet;
}

// Joins a column letter and a row, e.g. ('A', 18) gives "A18".
QString Cell(char column, int row)
{
    return QString(QLatin1Char(column)) + QString::number(row);
}

class Workbook : public ::testing::Test
{
protected:
    // The old file is removed first, so the reader never sees an earlier write. An empty error
    // string means success. EXPECT rather than ASSERT lets the caller's own checks still report
    // after a failure.
    XlsxSheet write(const SupplierOrderSheet& sheet)
    {
        const QString path = dir.filePath("order.xlsx");
        QFile::remove(path);
        const QString error = purchasing::WriteWorkbook(sheet, path);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        XlsxSheet read(path);
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        return read;
    }
    // Every file of the folder, hidden ones included.
    QStringList files() const
    {
        // Hidden files are listed too, so a leftover part of a failed write would also make the
        // comparison differ.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Each test gets a new fixture, so every test writes into a fresh folder that is removed
    // afterwards.
    QTemporaryDir dir;
};

TEST_F(Workbook, LetterheadOrderTitleRowFiveLinesAndTotals)
{
    // Numbers keep their point whatever the system's locale says.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The name from setlocale is copied into a std::string first, because the next setlocale call
    // may overwrite it. The ASSERT stops the test if the French locale, whose decimal separator is
    // a comma, is missing. The old locale is restored right after the write.
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"));
    SupplierOrderSheet sheet = Sheet(5);
    // Row 18 must come back with the padding trimmed and 1234567.5 x 0.25 = 308641.875 kept exact.
    sheet.lines[1] = Line(7, "  CAFE MOULU 250G  ", "1234567.5", "0.25", "308641.875");
    const XlsxSheet x = write(sheet);
    std::setlocale(LC_NUMERIC, before.c_str());

    // A size of 0 skips the size check. An empty horizontal expects no alignment.
    struct Expected
    {
        const char* ref;
        const char* value;
        bool bold;
        double size;
        const char* horizontal;
    };
    // The letterhead takes rows 1-8, the order block rows 11-14 and the title row 16. With five
    // lines the rule is row 40 and the totals are rows 41-43. A3, I40 and I46 are styled but hold
    // no text.
    const Expected cells[] = {
        {"A1", "ETABLISSEMENT DE REEDUCATION", true, 14, "left"},
        {"A2", "CANTINE", true, 10, "left"},
        {"A3", "", true, 10, "left"},
        {"A4", "Adresse : 5 BD DE LA SOUMMAM, ORAN", true, 11, "left"},
        {"A5", "Tél. : 041 00 00 01", false, 0, ""},
        {"E5", "R.C : 31/00-123", false, 0, ""},
        {"A6", "Fax  : 041 00 00 02", false, 0, ""},
        {"E6", "R.I.B : 001 234", false, 0, ""},
        {"E7", "M.F : 0990", false, 0, ""},
        {"E8", "A.I : 3101", false, 0, ""},
        {"B11", "BON DE COMMANDE N°  : 0012", true, 14, ""},
        {"E11", "Fournisseur", true, 11, ""},
        {"B12", "DATE  : 15/03/2026", false, 0, ""},
        {"E12", "EPICERIE CENTRALE", false, 0, ""},
        {"E14", "12 RUE DES ORANGERS, ALGER", false, 0, ""},
        {"A16", " Ident.", true, 8, "left"},
        {"C16", " Qté Cmdée", true, 8, "left"},
        {"D16", " Qté rendue", true, 8, "right"},
        {"I16", " Total Net", true, 8, "right"},
        {"I40", "", true, 10, "right"},
        {"G41", "TOTAL Global : ", false, 0, ""},
        {"I41", "1234567.5", true, 10, "right"},
        {"G42", "Total Rendu : ", false, 0, ""},
        {"I42", "19.99", true, 10, "right"},
        {"G43", "TOTAL NET : ", false, 0, ""},
        {"I43", "1 234 547.51", true, 10, "right"},
        {"I46", "", true, 10, "right"},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(e.ref);
        const XlsxCell c = x.cell(e.ref);
        EXPECT_EQ(c.value, QString::fromUtf8(e.value));
        EXPECT_EQ(c.bold, e.bold);
        if (e.size > 0) {
            EXPECT_EQ(c.size, e.size);
        }
        EXPECT_EQ(c.horizontal, QLatin1String(e.horizontal));
    }
    // Nothing is written below I46.
    EXPECT_FALSE(x.has("I47"));

    // Ids are written as plain numbers, and amounts lose their trailing zeros: "3", not "3.00".
    EXPECT_EQ(x.row(17), QStringList({"100", "ARTICLE 0", "3", "0", "3", "19.99", "59.97", "0", "59.97"}));
    EXPECT_EQ(x.row(18),
              QStringList({"7", "CAFE MOULU 250G", "1234567.5", "0", "1234567.5", "0.25", "308641.875", "0", "308641.875"}));
    // The fifth line, id 100 + 4, ends on row 21.
    EXPECT_EQ(x.row(21)[0], "104");
    // The id, ordered quantity, price and ordered total are number cells; the designation stays
    // text.
    for (char column : {'A', 'C', 'F', 'G'})
        EXPECT_TRUE(x.cell(Cell(column, 18)).isNumber) << column;
    EXPECT_FALSE(x.cell("B18").isNumber);
    // The lines take no format; the two amounts of the totals the currency one.
    EXPECT_EQ(x.cell("C18").numberFormat, "");
    EXPECT_FALSE(x.cell("A17").bold);
    EXPECT_EQ(x.cell("I41").numberFormat, "#,##0.00");
    EXPECT_FALSE(x.cell("I43").isNumber);

    // Only rows with values count. Row 3 is empty, rows 22-40 hold no values, and rows 40 and 46
    // carry style only.
    const QList<int> filled = {1, 2, 4, 5, 6, 7, 8, 11, 12, 14, 16, 17, 18, 19, 20, 21, 41, 42, 43};
    EXPECT_EQ(x.filledRows(), filled);
    // Each sheet column as wide as its grid column's pixels div 8.
    EXPECT_EQ(static_cast<int>(x.width("A")), 6);
    EXPECT_EQ(static_cast<int>(x.width("B")), 30);
    EXPECT_EQ(static_cast<int>(x.width("I")), 11);
}

TEST_F(Workbook, ThickRulesFrameTheTitleRowAndTopTheTotals)
{
    // Row 16 is boxed: thick above and below on all nine columns, thick left only on A, thick
    // right only on I. Row 40 has only a top rule. Rows 17 and 41 must have no top rule, so the
    // rules belong to rows 16 and 40 themselves.
    const XlsxSheet x = write(Sheet(5));
    for (char column = 'A'; column <= 'I'; ++column) {
        SCOPED_TRACE(column);
        const XlsxCell title = x.cell(Cell(column, 16));
        EXPECT_EQ(title.top, "thick");
        EXPECT_EQ(title.bottom, "thick");
        EXPECT_EQ(title.left, column == 'A' ? "thick" : "");
        EXPECT_EQ(title.right, column == 'I' ? "thick" : "");
        const XlsxCell rule = x.cell(Cell(column, 40));
        EXPECT_EQ(rule.top, "thick");
        // Concatenating the three sides checks in one comparison that all of them are empty.
        EXPECT_EQ(rule.bottom + rule.left + rule.right, "");
        EXPECT_EQ(x.cell(Cell(column, 17)).top + x.cell(Cell(column, 41)).top, "");
    }
}

TEST_F(Workbook, TheTotalsStartAtRow40UntilTheLinesReachIt)
{
    struct Case
    {
        int lines;
        int totals; // the row of the rule
    };
    // Lines start on row 17. With 22 lines they end on row 38, row 39 stays blank and the rule is
    // row 40. With 23 lines they end on row 39, so the rule moves to row 42 with rows 40 and 41
    // blank. With 0 lines row 16, the title row, is the last filled one.
    for (const Case c : {Case{0, 40}, Case{22, 40}, Case{23, 42}}) {
        SCOPED_TRACE(c.lines);
        const XlsxSheet x = write(Sheet(c.lines));
        EXPECT_EQ(x.cell(Cell('A', c.totals)).top, "thick");
        EXPECT_EQ(x.cell(Cell('G', c.totals + 1)).value, "TOTAL Global : ");
        EXPECT_EQ(x.cell(Cell('G', c.totals + 3)).value, "TOTAL NET : ");
        EXPECT_EQ(x.row(16)[0], " Ident.");
        EXPECT_EQ(x.row(17)[0], c.lines > 0 ? "100" : "");
        EXPECT_EQ(x.row(16 + c.lines)[0], c.lines > 0 ? QString::number(99 + c.lines) : " Ident.");
        EXPECT_EQ(x.row(17 + c.lines), QStringList(9, QString())) << "nothing between the lines and the totals";
        EXPECT_EQ(x.row(c.totals - 1), QStringList(9, QString()));
        EXPECT_EQ(x.row(c.totals), QStringList(9, QString()));
    }
}

TEST_F(Workbook, AHiddenGridColumnShiftsTheOthersLeft)
{
    SupplierOrderSheet sheet = Sheet(1);
    // The lines below carry values for the visible columns only, eight per line, with no
    // designation.
    sheet.columns[1].visible = false; // the designation
    sheet.columns[2].width = 160;
    sheet.lines = {{QVariant(qint64(7)), QVariant::fromValue(M("3")), QVariant::fromValue(M("1")),
                    QVariant::fromValue(M("2")), QVariant::fromValue(M("19.99")), QVariant::fromValue(M("59.97")),
                    QVariant::fromValue(M("19.99")), QVariant::fromValue(M("39.98"))}};
    const XlsxSheet x = write(sheet);
    // Every later column shifts one to the left, so the ninth sheet column is left empty.
    EXPECT_EQ(x.row(16), QStringList({" Ident.", " Qté Cmdée", " Qté rendue", " Qté Nette", " Px Unitaire",
                                       " Total Cmd", " Total Rendu", " Total Net", ""}));
    EXPECT_EQ(x.row(17), QStringList({"7", "3", "1", "2", "19.99", "59.97", "19.99", "39.98", ""}));
    // B now holds the ordered quantity column: 160 / 8 = 20.
    EXPECT_EQ(static_cast<int>(x.width("B")), 20);
    EXPECT_EQ(x.width("I"), 0) << "no grid column left for it";
}

TEST_F(Workbook, AnExportNeverReplacesAnEarlierOneAndAFailedOneLeavesNothing)
{
    const QDateTime when(QDate(2026, 3, 15), QTime(14, 30, 12));
    const auto first = purchasing::ExportWorkbook(Sheet(1), dir.path(), "BC_", when);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    // The name is the prefix, the order number, then the moment as yyyyMMdd_hhmmss.
    EXPECT_EQ(first.path, dir.filePath("BC_0012_20260315_143012.xlsx"));
    SupplierOrderSheet other = Sheet(2);
    const auto second = purchasing::ExportWorkbook(other, dir.path(), "BC_", when);
    ASSERT_TRUE(second.error.isEmpty());
    // Same number and same moment, so the second export gets "_2" instead of replacing the first.
    // Its two lines reach row 18 (id 101), while the first file's single line does not.
    EXPECT_EQ(second.path, dir.filePath("BC_0012_20260315_143012_2.xlsx"));
    EXPECT_EQ(XlsxSheet(first.path).row(18)[0], "") << "the first export is left as it was";
    EXPECT_EQ(XlsxSheet(second.path).row(18)[0], "101");
    other.number = "12/A é";
    // "/", the space and "é" each become "_", so "12/A é" gives "12_A__" before the "_" separator.
    EXPECT_EQ(purchasing::ExportWorkbook(other, dir.path(), "BC_COMP_", when).path,
              dir.filePath("BC_COMP_12_A___20260315_143012.xlsx"));
    // The folder as it stands now is the reference for both failures below.
    const QStringList written = files();

    // A text longer than a cell holds fails the write: the error names the file, and neither it
    // nor its part is left behind.
    SupplierOrderSheet tooLong = Sheet(1);
    tooLong.number = "0099";
    // 40000 characters is more than the 32,767 a spreadsheet cell can hold. The new number 0099
    // gives a name that none of the files already written uses.
    tooLong.lines[0][1] = QString(40000, QLatin1Char('X'));
    const auto failed = purchasing::ExportWorkbook(tooLong, dir.path(), "BC_", when);
    EXPECT_TRUE(failed.error.startsWith("Le classeur n'a pas pu être écrit :\r" + dir.filePath("BC_0099_20260315_143012.xlsx")))
        << failed.error.toStdString();
    EXPECT_EQ(files(), written);

    // The folder is not created. The error still names the path that was meant.
    const auto nowhere = purchasing::ExportWorkbook(Sheet(1), dir.filePath("missing"), "BC_", when);
    EXPECT_TRUE(nowhere.error.contains(dir.filePath("missing/BC_0012_20260315_143012.xlsx"))) << nowhere.error.toStdString();
    EXPECT_EQ(files(), written);
}

// "Vers MS Excel" in the windows: what the window shows goes to a new workbook of the temporary
// folder, which the desktop is then asked to open.
class WindowExport : public SupplierOrderData
{
protected:
    // The temporary folder gets a trailing "/" because file names are appended to it. The document
    // opener is replaced so nothing really opens: each path is recorded, and desktopOpens decides
    // whether the opening succeeds.
    void SetUp() override
    {
        SupplierOrderData::SetUp();
        global::TempDir = temp.path() + "/";
        global::Establishment = Sheet(0).establishment;
        SetDocumentOpener([this](const QString& path) {
            opened << path;
            return desktopOpens;
        });
    }
    void TearDown() override
    {
        // The opener is reset to empty before the base fixture is torn down.
        SetDocumentOpener({});
        SupplierOrderData::TearDown();
    }

    // A failed GenerateOrder is recorded by the EXPECT and yields key -1.
    int generate(const purchasing::OrderTables& tables, const QString& number)
    {
        const auto key = purchasing::GenerateOrder(*DM, tables, {3, 2, f1, number, QDate::currentDate(), "MANAGER"});
        EXPECT_TRUE(key);
        return key.value_or(-1);
    }

    QTemporaryDir temp;
    QStringList opened;
    bool desktopOpens = true;
};

// Hiding grid column 0 and widening grid column 2 shows that the export follows the grid as
// displayed, not its default layout.
TEST_F(WindowExport, TheGlobalWindowWritesWhatItShowsAndTheDesktopOpensIt)
{
    const int key = generate(purchasing::GlobalOrderTables(), "0007");
    TfrmBC_G window;
    window.IdFact = key;
    window.show();
    window.grdBC_G->setColumnHidden(0, true);
    window.grdBC_G->setColumnWidth(2, 160);
    window.command("mnToExcel")->trigger();

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("BC_0007_"));
    // The workbook goes into global::TempDir.
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QDir(temp.path()).absolutePath());
    const XlsxSheet x(opened[0]);
    ASSERT_TRUE(x.ok()) << x.error.toStdString();
    EXPECT_EQ(x.cell("A1").value, "ETABLISSEMENT DE REEDUCATION");
    EXPECT_EQ(x.cell("B11").value, "BON DE COMMANDE N°  : 0007");
    EXPECT_EQ(x.cell("B12").value, "DATE  : " + QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(x.cell("E12").value, "EPICERIE CENTRALE");
    EXPECT_EQ(x.cell("E14").value, "12 RUE DES ORANGERS, " + scalar("SELECT LIBELLE FROM T_WIL WHERE ID_WIL=16").toString());
    EXPECT_EQ(x.row(16)[0], " Désignatio,") << "the hidden identifier takes no cell";
    // After the identifier is hidden, the widened ordered-quantity column lands in B: 160 / 8 =
    // 20.
    EXPECT_EQ(static_cast<int>(x.width("B")), 20);
    // In the grid's order: the two coffee lines, then the sugar with its cut amounts, as the
    // grid shows them (1.50 x 0.25 = 0.375 is 0.37).
    EXPECT_EQ(x.row(17)[0], "CAFE MOULU 250G");
    EXPECT_EQ(x.row(18)[0], "CAFE MOULU 250G");
    EXPECT_EQ(x.row(19), QStringList({"SUCRE EN MORCEAUX", "1.5", "0", "1.5", "0.25", "0.37", "0", "0.37", ""}));
    EXPECT_EQ(x.row(20)[0], "");
    // The net label shows 161.8 - 19.99 = 141.81, and the workbook copies that text.
    EXPECT_EQ(x.cell("I41").value, "161.8");
    EXPECT_EQ(x.cell("I42").value, "19.99");
    EXPECT_EQ(x.cell("I43").value, window.lTot_N->text());
    EXPECT_EQ(window.lTot_N->text(), "141.81");
    // No message box was raised.
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
}

TEST_F(WindowExport, TheComplementaryWindowsWorkbookAndADesktopThatCannotOpenIt)
{
    const int key = generate(purchasing::ComplementaryOrderTables(), "0001");
    // A desktop that fails to open the file still leaves it written, and the user is told where it
    // is.
    desktopOpens = false;
    TfrmBC_Comp_G window;
    window.IdFact = key;
    window.show();
    window.command("mnToExcel1")->trigger();

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("BC_COMP_0001_"));
    EXPECT_EQ(folder->texts(), QStringList{"Aucun programme n'a pu ouvrir le classeur.\rIl est enregistré sous :\r" + opened[0]});
    const XlsxSheet x(opened[0]);
    EXPECT_EQ(x.row(16)[1], " Désignation");
    // 10 ordered and 2 returned leave 8. At 19.99 that is 199.9 ordered and 39.98 returned, so
    // 199.9 - 39.98 = 159.92 net.
    EXPECT_EQ(x.row(17), QStringList({QString::number(artA), "CAFE MOULU 250G", "10", "2", "8", "19.99", "199.9", "39.98",
                                       "159.92"}));
    EXPECT_EQ(x.cell("I43").value, "159.92");
}

// IdFact is never set, so both export commands are disabled. Calling ToExcel directly must still
// open nothing and leave the temporary folder empty.
TEST_F(WindowExport, NoOrderShownNoWorkbook)
{
    TfrmBC_G window;
    window.show();
    for (const char* name : {"mnToExcel", "mnToExcel1"})
        EXPECT_FALSE(window.command(name)->isEnabled()) << name;
    window.ToExcel();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

} // namespace

/*
 * Lays out a supplier order as a map of styled cells and writes it as an .xlsx workbook through
 * libxlsxwriter, in a folder, under a name made from a prefix, the order number and a time. LayOut
 * fills a Layout from a SupplierOrderSheet: establishment header, order number and supplier, a
 * title row from the visible columns, one row per line, then the totals. WriteWorkbook turns each
 * distinct style into one shared format and writes the cells in row and column order under the C
 * numeric locale. ExportWorkbook writes to a temporary file first, then renames it to the first
 * free name. SheetLines and SnapshotAddress read the lines and the supplier's address from
 * queries.
 */
#include "purchasing/SupplierOrderWorkbook.h"

#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <locale.h>
#include <map>
#include <tuple>

namespace purchasing {

namespace {

// Zero-based column indexes, A = 0 to I = 8; the title frame and the totals rule span A to I.
enum Column { A, B, C, D, E, F, G, H, I };

// Rows as the spreadsheet counts them, from 1; lines start right under the titles, and totals
// start at row 40 unless the lines reach past it (see LayOut).
constexpr int TitleRow = 16;
constexpr int FirstLineRow = 17;
constexpr int TotalsRow = 40;

enum class Align { None, Left, Right };

// Two cells share one workbook format exactly when their keys are equal.
struct Style
{
    bool bold = false;
    double size = 0; // 0: the sheet's own
    Align align = Align::None;
    bool top = false, left = false, right = false, bottom = false; // thick rules
    bool currency = false;

    // A plain style is written with no format, and a plain blank cell is not written at all.
    bool plain() const { return !bold && size == 0 && align == Align::None && !top && !left && !right && !bottom && !currency; }
    auto key() const { return std::tuple(bold, size, align, top, left, right, bottom, currency); }
};

struct Cell
{
    enum Kind { Blank, Text, Number } kind = Blank;
    QString text;
    double number = 0;
    Style style;
};

// The sheet as it is laid out, before it is written: rows as the spreadsheet numbers them (from
// 1), columns from A = 0. Formats apply to blocks in the order given, a later one overriding
// what it sets, as on a spreadsheet.
class Layout
{
public:
    // Rows are stored zero-based, as the writer counts them: at(16, A) is kept under {15, 0}. A
    // missing cell is created blank with a plain style, which is how block can style cells that
    // never get a value.
    Cell& at(int row, int column) { return cells_[{row - 1, column}]; }

    template <class Change>
    void block(int firstRow, int firstColumn, int lastRow, int lastColumn, Change change)
    {
        // Both ranges are inclusive. Only style fields change, so a cell's kind and content are
        // kept.
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                change(at(row, column).style);
    }

    // A text as the spreadsheet takes a typed one: nothing when it is empty.
    void text(int row, int column, const QString& text)
    {
        Cell& cell = at(row, column);
        // An empty text leaves the cell Blank, so it is written only if it carries a format.
        cell.kind = text.isEmpty() ? Cell::Blank : Cell::Text;
        cell.text = text;
    }
    void number(int row, int column, double value)
    {
        Cell& cell = at(row, column);
        cell.kind = Cell::Number;
        cell.number = value;
    }
    // A field's value: numbers as numbers, any other value as its text without surrounding blanks.
    void value(int row, int column, const QVariant& value)
    {
        if (value.isNull()) {
            text(row, column, QString());
        } else if (value.metaType() == QMetaType::fromType<Money>()) {
            number(row, column, value.value<Money>().toDouble());
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                number(row, column, value.toDouble());
                break;
            case QMetaType::QDate:
                text(row, column, value.toDate().toString(QStringLiteral("dd/MM/yyyy")));
                break;
            default:
                // Strings, booleans and any other type become trimmed text; one that trims to
                // empty stays Blank.
                text(row, column, value.toString().trimmed());
            }
        }
    }

    // Aligned left or right; at the bottom, unwrapped, upright, not indented, not shrunk, not
    // merged, which a new sheet's cells are already.
    void alignment(int firstRow, int firstColumn, int lastRow, int lastColumn, Align align)
    {
        block(firstRow, firstColumn, lastRow, lastColumn, [align](Style& s) { s.align = align; });
    }
    void bold(int firstRow, int firstColumn, int lastRow, int lastColumn)
    {
        block(firstRow, firstColumn, lastRow, lastColumn, [](Style& s) { s.bold = true; });
    }
    void size(int firstRow, int firstColumn, int lastRow, int lastColumn, double size)
    {
        block(firstRow, firstColumn, lastRow, lastColumn, [size](Style& s) { s.size = size; });
    }
    // Thick rules on the edges of a block: its top and bottom over every column, its left and
    // right down every row.
    void frame(int firstRow, int firstColumn, int lastRow, int lastColumn, bool top, bool left, bool right, bool bottom)
    {
        // Each edge is set separately. On a one-row block, top and bottom mark the same cells.
        if (top)
            block(firstRow, firstColumn, firstRow, lastColumn, [](Style& s) { s.top = true; });
        if (left)
            block(firstRow, firstColumn, lastRow, firstColumn, [](Style& s) { s.left = true; });
        if (right)
            block(firstRow, lastColumn, lastRow, lastColumn, [](Style& s) { s.right = true; });
        if (bottom)
            block(lastRow, firstColumn, lastRow, lastColumn, [](Style& s) { s.bottom = true; });
    }

    // A second call for the same column replaces the first width.
    void width(int column, double width) { widths_[column] = width; }

    const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }
    const std::map<int, double>& widths() const { return widths_; }

private:
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, double> widths_;
};

// Later formats override earlier ones on shared cells. Column A's row 2 is first sized 14 and then
// 10, so row 1 ends at 14, rows 2 and 3 at 10, and row 4 keeps the sheet's size.
Layout LayOut(const SupplierOrderSheet& sheet)
{
    Layout l;
    const EstablishmentFields& e = sheet.establishment;

    l.bold(1, A, 4, A);
    l.alignment(1, A, 4, A, Align::Left);
    l.text(1, A, e.statut);
    l.size(1, A, 2, A, 14);
    l.text(2, A, e.activite);
    l.size(2, A, 3, A, 10);
    l.text(4, A, QStringLiteral("Adresse : ") + JoinFilled({e.adr, e.ville}));
    l.text(5, A, QStringLiteral("Tél. : ") + e.tel);
    l.text(5, E, e.rc);
    l.text(6, A, QStringLiteral("Fax  : ") + e.fax);
    l.text(6, E, e.rib);
    l.text(7, E, e.mf);
    l.text(8, E, e.ai);

    l.text(11, B, QStringLiteral("BON DE COMMANDE N°  : ") + sheet.number);
    l.bold(11, B, 11, B);
    l.size(11, B, 11, B, 14);
    l.text(11, E, QStringLiteral("Fournisseur"));
    l.bold(11, E, 11, E);
    l.text(12, B, QStringLiteral("DATE  : ") + sheet.date);
    l.text(12, E, sheet.supplier);
    l.text(14, E, sheet.supplierAddress);

    l.bold(TitleRow, A, TitleRow, C);
    l.size(TitleRow, A, TitleRow, C, 8);
    l.alignment(TitleRow, A, TitleRow, C, Align::Left);
    l.bold(TitleRow, D, TitleRow, I);
    l.size(TitleRow, D, TitleRow, I, 8);
    l.alignment(TitleRow, D, TitleRow, I, Align::Right);
    l.frame(TitleRow, A, TitleRow, I, true, true, true, true);
    // Visible columns fill A onward with no gaps. Line values below are placed by position, which
    // matches because SheetLines keeps only the visible columns, in the same order.
    int column = A;
    for (const SheetColumn& c : sheet.columns) {
        if (!c.visible)
            continue;
        l.text(TitleRow, column, QStringLiteral(" ") + c.title.trimmed());
        l.width(column, c.width / 8);
        ++column;
    }

    int row = FirstLineRow;
    for (const std::vector<QVariant>& line : sheet.lines) {
        for (std::size_t i = 0; i < line.size(); ++i)
            l.value(row, static_cast<int>(i), line[i]);
        ++row;
    }

    // With 5 lines, rows 17–21 are used, row ends at 22 and the totals start at 40. With 30 lines,
    // rows 17–46 are used, row ends at 47 and t = 49, leaving one empty row.
    const int t = row < TotalsRow ? TotalsRow : row + 2;
    l.frame(t, A, t, I, true, false, false, false);
    l.bold(t, I, t + 6, I);
    l.size(t, I, t + 6, I, 10);
    l.alignment(t, I, t + 6, I, Align::Right);
    l.text(t + 1, G, QStringLiteral("TOTAL Global : "));
    l.number(t + 1, I, sheet.totalOrdered.toDouble());
    l.at(t + 1, I).style.currency = true;
    l.text(t + 2, G, QStringLiteral("Total Rendu : "));
    l.number(t + 2, I, sheet.totalReturned.toDouble());
    l.at(t + 2, I).style.currency = true;
    l.text(t + 3, G, QStringLiteral("TOTAL NET : "));
    // The net is written as the sheet's text, not as a number, so it takes no currency format.
    l.text(t + 3, I, sheet.net);
    return l;
}

// Creates a format owned by the workbook, which frees it when the workbook is closed. Vertical
// bottom alignment is set only together with a horizontal one.
lxw_format* NewFormat(lxw_workbook* workbook, const Style& style)
{
    lxw_format* format = workbook_add_format(workbook);
    if (style.bold)
        format_set_bold(format);
    if (style.size > 0)
        format_set_font_size(format, style.size);
    if (style.align != Align::None) {
        format_set_align(format, style.align == Align::Left ? LXW_ALIGN_LEFT : LXW_ALIGN_RIGHT);
        format_set_align(format, LXW_ALIGN_VERTICAL_BOTTOM);
    }
    if (style.top)
        format_set_top(format, LXW_BORDER_THICK);
    if (style.left)
        format_set_left(format, LXW_BORDER_THICK);
    if (style.right)
        format_set_right(format, LXW_BORDER_THICK);
    if (style.bottom)
        format_set_bottom(format, LXW_BORDER_THICK);
    // The format code is written in the file's neutral form; the spreadsheet shows it with the
    // reader's own separators.
    if (style.currency)
        format_set_num_format(format, "#,##0.00");
    return format;
}

// The writer formats its numbers (values, widths, sizes) with the C library, which follows the
// locale's decimal separator: under a French locale it would write "19,99", which no spreadsheet
// reads as a number. The thread writes with the C locale's numbers while this lives.
class CNumbers
{
public:
    // If newlocale fails, c_ stays null and the thread keeps its locale. uselocale changes only
    // the calling thread.
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (c_)
            previous_ = uselocale(c_);
    }
    ~CNumbers()
    {
        if (c_) {
            // The previous locale is restored before the C locale is freed, since a locale still
            // in use must not be freed.
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// The name the number gives a file: letters, digits and hyphens kept, anything else "_".
QString FileNamePart(const QString& number)
{
    QString part;
    for (QChar c : number.trimmed())
        part += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return part;
}

} // namespace

// One row per record, with one value per visible column in column order. A closed query gives no
// rows, and a field index below zero gives a null value, which LayOut writes as a blank.
std::vector<std::vector<QVariant>> SheetLines(const db::Query& lines, const std::vector<SheetColumn>& columns)
{
    std::vector<int> fields;
    for (const SheetColumn& c : columns)
        if (c.visible)
            fields.push_back(lines.isOpen() ? lines.fieldIndex(c.field) : -1);
    std::vector<std::vector<QVariant>> rows;
    for (int row = 0; lines.isOpen() && row < lines.recordCount(); ++row) {
        std::vector<QVariant>& values = rows.emplace_back();
        for (int field : fields)
            values.push_back(field < 0 ? QVariant() : lines.value(row, field));
    }
    return rows;
}

// Address and label of the first matching snapshot row, joined by JoinFilled; empty when no row
// matches.
QString SnapshotAddress(db::Connection& connection, const QVariant& idFour, int mm, int noOper)
{
    db::ReadOnlyQuery q(connection);
    q.setSql(QStringLiteral("SELECT ADR, LIBELLE FROM FFR_BC A LEFT JOIN T_WIL B ON A.ID_WIL=B.ID_WIL "
                            "WHERE (ID_FOUR=:ID_FOUR) AND (MM=:MM) AND (NO_OPER=:NO_OPER)"));
    q.setParam(QStringLiteral("ID_FOUR"), idFour);
    q.setParam(QStringLiteral("MM"), mm);
    q.setParam(QStringLiteral("NO_OPER"), noOper);
    q.open();
    if (q.eof())
        return {};
    return JoinFilled({q.field(QStringLiteral("ADR")).asString(), q.field(QStringLiteral("LIBELLE")).asString()});
}

QString WriteWorkbook(const SupplierOrderSheet& sheet, const QString& path)
{
    const Layout layout = LayOut(sheet);
    // The C numeric locale stays in force until return, so it covers workbook_close, where the
    // numbers are written out.
    const CNumbers numbers;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    // A null workbook is reported as insufficient memory.
    if (!workbook)
        return QStringLiteral("mémoire insuffisante");
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = worksheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Only the first error is kept. Later calls still run, and a missing worksheet skips every
    // write but still reaches workbook_close, which frees the workbook.
    const auto keep = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    std::map<decltype(Style().key()), lxw_format*> formats;
    // Each distinct non-plain style gets one format, created on first use and reused afterwards.
    const auto formatOf = [&](const Style& style) -> lxw_format* {
        if (style.plain())
            return nullptr;
        auto found = formats.find(style.key());
        if (found == formats.end())
            found = formats.emplace(style.key(), NewFormat(workbook, style)).first;
        return found->second;
    };
    for (const auto& [column, width] : layout.widths())
        if (worksheet)
            keep(worksheet_set_column(worksheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr));
    // The map yields cells ordered by row, then by column.
    for (const auto& [place, cell] : layout.cells()) {
        if (!worksheet)
            break;
        const auto row = static_cast<lxw_row_t>(place.first);
        const auto column = static_cast<lxw_col_t>(place.second);
        lxw_format* format = formatOf(cell.style);
        switch (cell.kind) {
        case Cell::Text:
            keep(worksheet_write_string(worksheet, row, column, cell.text.toUtf8().constData(), format));
            break;
        case Cell::Number:
            keep(worksheet_write_number(worksheet, row, column, cell.number, format));
            break;
        case Cell::Blank:
            // Blank cells without a format exist only because they were styled as plain, so they
            // are skipped.
            if (format)
                keep(worksheet_write_blank(worksheet, row, column, format));
            break;
        }
    }
    keep(workbook_close(workbook));
    if (error == LXW_NO_ERROR)
        return {};
    // On any error the partial file is removed and the library's message returned; an empty result
    // means success.
    QFile::remove(path);
    return QString::fromUtf8(lxw_strerror(error));
}

WorkbookFile ExportWorkbook(const SupplierOrderSheet& sheet, const QString& folder, const QString& prefix,
                            const QDateTime& when)
{
    const QDir dir(folder);
    // The base is prefix + cleaned number + "_" + the time as yyyyMMdd_HHmmss; e.g. number "12/3"
    // gives prefix + "12_3_" + that time.
    const QString base = prefix + FileNamePart(sheet.number) + QLatin1Char('_')
                         + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    WorkbookFile result;
    result.path = dir.absoluteFilePath(base + QStringLiteral(".xlsx"));
    // Sets the error text (the path and the reason, separated by "\r") and returns a copy of the
    // result.
    const auto failed = [&result](const QString& reason) {
        result.error = QStringLiteral("Le classeur n'a pas pu être écrit :\r") + result.path + QLatin1Char('\r') + reason;
        return result;
    };

    // Written under a name of its own first; removed with this object unless it took its name.
    QTemporaryFile part(dir.absoluteFilePath(QStringLiteral(".") + base + QStringLiteral("_XXXXXX.part")));
    // Opening creates the file under a unique name, reserving it; it is then closed so the writer
    // can write it by path.
    if (!part.open())
        return failed(part.errorString());
    part.close();
    // WriteWorkbook has already removed the file on failure, and part would remove it anyway when
    // destroyed.
    if (const QString reason = WriteWorkbook(sheet, part.fileName()); !reason.isEmpty())
        return failed(reason);
    // A name already taken is never replaced: the next number is tried.
    for (int n = 1; n <= 999; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        result.path = dir.absoluteFilePath(name + QStringLiteral(".xlsx"));
        if (!QFile::exists(result.path) && part.rename(result.path)) {
            // Auto-removal is turned off so the renamed file outlives part.
            part.setAutoRemove(false);
            return result;
        }
    }
    // Every name was taken or every rename failed: the last rename's error is returned,
    // result.path holds the last name tried, and part deletes the temporary file.
    return failed(part.errorString());
}

} // namespace purchasing

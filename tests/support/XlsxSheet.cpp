/*
 * Reads the first worksheet of an .xlsx workbook: the unzip program extracts three of its XML
 * members, and QXmlStreamReader parses them. Shared strings become a list indexed by position.
 * Styles yield font, border, number-format and cell-format tables, which a cell's s attribute
 * indexes. The sheet then gives column widths and one XlsxCell per c element, keyed by its
 * reference. cell, row and filledRows only read the maps filled here; a failed extraction leaves
 * them empty and error set.
 */
#include "support/XlsxSheet.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

namespace {

// One member of the workbook, or an empty text with the reason.
QString Unzip(const QString& path, const QString& member, QString& error)
{
    // unzip -p writes the member to standard output; on failure, its standard error becomes the
    // reason.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    // The wait is 30 seconds at most; a timeout, a crash or a nonzero exit all count as failure.
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
        error = QStringLiteral("unzip ") + member + QStringLiteral(": ") + QString::fromUtf8(unzip.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

struct Font
{
    bool bold = false;
    double size = 0;
};

struct Border
{
    QString left, right, top, bottom;
};

// font and border index the fonts and borders tables; numberFormat is a numFmtId looked up in
// numberFormats.
struct Format
{
    int font = 0;
    int border = 0;
    int numberFormat = 0;
    QString horizontal, vertical;
};

} // namespace

XlsxSheet::XlsxSheet(const QString& path)
{
    const QString strings = Unzip(path, QStringLiteral("xl/sharedStrings.xml"), error);
    error.clear(); // a sheet without texts has no shared strings
    // error is not cleared between these two calls, so a failure of either survives to the check
    // below even when the later one succeeds.
    const QString styles = Unzip(path, QStringLiteral("xl/styles.xml"), error);
    xml = Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"), error);
    if (!error.isEmpty())
        return;

    QStringList shared;
    // Each t element adds one entry, in document order, so a cell of type s with value i shows
    // shared[i].
    for (QXmlStreamReader r(strings); !r.atEnd();)
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
            shared << r.readElementText();

    std::vector<Font> fonts;
    std::vector<Border> borders;
    std::vector<Format> formats;
    QMap<int, QString> numberFormats;
    // section holds the last list container opened, because font and xf elements count only inside
    // the right list. cellStyleXfs is recorded so that its xf elements are not taken as cell
    // formats.
    QString section;
    for (QXmlStreamReader r(styles); !r.atEnd();) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = r.name();
        const auto attribute = [&r](const char* a) { return r.attributes().value(QLatin1String(a)).toString(); };
        // b and sz apply to the font opened most recently, and side elements to the last border
        // while inside borders.
        if (name == QLatin1String("fonts") || name == QLatin1String("borders") || name == QLatin1String("cellXfs")
            || name == QLatin1String("cellStyleXfs"))
            section = name.toString();
        else if (name == QLatin1String("numFmt"))
            numberFormats[attribute("numFmtId").toInt()] = attribute("formatCode");
        else if (name == QLatin1String("font") && section == QLatin1String("fonts"))
            fonts.emplace_back();
        else if (name == QLatin1String("b") && !fonts.empty())
            fonts.back().bold = true;
        else if (name == QLatin1String("sz") && !fonts.empty())
            fonts.back().size = attribute("val").toDouble();
        else if (name == QLatin1String("border"))
            borders.emplace_back();
        else if (!borders.empty() && section == QLatin1String("borders")
                 && (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top")
                     || name == QLatin1String("bottom"))) {
            // The ternary picks which side receives the style attribute; for example, <left
            // style="thin"/> sets b.left to "thin".
            Border& b = borders.back();
            (name == QLatin1String("left") ? b.left : name == QLatin1String("right") ? b.right
                                                      : name == QLatin1String("top") ? b.top
                                                                                     : b.bottom) = attribute("style");
        } else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            // Formats are appended in document order, so a cell's s attribute indexes them
            // directly; alignment comes from an optional child read next.
            formats.push_back({attribute("fontId").toInt(), attribute("borderId").toInt(), attribute("numFmtId").toInt(), {}, {}});
        } else if (name == QLatin1String("alignment") && section == QLatin1String("cellXfs") && !formats.empty()) {
            formats.back().horizontal = attribute("horizontal");
            formats.back().vertical = attribute("vertical");
        }
    }

    for (QXmlStreamReader r(xml); !r.atEnd();) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("col")) {
            const int min = r.attributes().value(QLatin1String("min")).toInt();
            const int max = r.attributes().value(QLatin1String("max")).toInt();
            for (int c = min; c <= max; ++c)
                widths_[QString(QChar(u'A' + c - 1))] = r.attributes().value(QLatin1String("width")).toDouble();
            continue;
        }
        if (r.name() != QLatin1String("c"))
            continue;
        const QString ref = r.attributes().value(QLatin1String("r")).toString();
        const QString type = r.attributes().value(QLatin1String("t")).toString();
        // A missing s attribute reads as 0, the first cell format.
        const int style = r.attributes().value(QLatin1String("s")).toInt();
        XlsxCell cell;
        // A style index outside the formats table leaves the cell with default looks.
        if (style >= 0 && style < static_cast<int>(formats.size())) {
            const Format& f = formats[static_cast<std::size_t>(style)];
            if (f.font < static_cast<int>(fonts.size())) {
                cell.bold = fonts[static_cast<std::size_t>(f.font)].bold;
                cell.size = fonts[static_cast<std::size_t>(f.font)].size;
            }
            if (f.border < static_cast<int>(borders.size())) {
                const Border& b = borders[static_cast<std::size_t>(f.border)];
                cell.left = b.left;
                cell.right = b.right;
                cell.top = b.top;
                cell.bottom = b.bottom;
            }
            cell.horizontal = f.horizontal;
            cell.vertical = f.vertical;
            // numberFormats holds only the numFmt entries listed in styles.xml, so a number-format
            // id not listed there gives an empty text.
            cell.numberFormat = numberFormats.value(f.numberFormat);
        }
        // Reads the c element's children up to its end tag. Only v is kept, so a cell whose text
        // sits in an is element keeps an empty value.
        while (!(r.readNext() == QXmlStreamReader::EndElement && r.name() == QLatin1String("c")) && !r.atEnd()) {
            if (r.tokenType() == QXmlStreamReader::StartElement && r.name() == QLatin1String("v")) {
                const QString v = r.readElementText();
                // No t attribute, or t="n", means a number. For type s the value is an index into
                // shared, and an index out of range gives an empty text.
                cell.isNumber = type.isEmpty() || type == QLatin1String("n");
                cell.value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            }
        }
        // A repeated reference overwrites the earlier cell.
        cells_[ref] = cell;
    }
}

XlsxCell XlsxSheet::cell(const QString& ref) const
{
    // An unknown reference gives a default-constructed XlsxCell.
    return cells_.value(ref);
}

QStringList XlsxSheet::row(int row) const
{
    QStringList values;
    for (char c = 'A'; c <= 'I'; ++c)
        values << cell(QString(QLatin1Char(c)) + QString::number(row)).value;
    return values;
}

QList<int> XlsxSheet::filledRows() const
{
    QList<int> rows;
    static const QRegularExpression number(QStringLiteral("[0-9]+$"));
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        // The trailing digits of a reference are its row: C12 gives 12.
        const int row = number.match(it.key()).captured().toInt();
        // Cells that exist but hold no value, such as styled-only cells, do not count as filled; a
        // row is listed once.
        if (!it.value().value.isEmpty() && !rows.contains(row))
            rows << row;
    }
    // Rows are collected in the order cells_ yields its keys, so they are sorted numerically
    // before returning.
    std::sort(rows.begin(), rows.end());
    return rows;
}

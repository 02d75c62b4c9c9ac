#pragma once
// Reads back the first sheet of an .xlsx file, unzipped with the system's unzip: each cell's
// value as the file holds it (a number as written, a text resolved from the shared strings) and
// its format (bold, size, alignment, rules, number format), and the columns' widths.
//
//   XlsxSheet sheet(path);
//   sheet.cell("B11").value;     // "BON DE COMMANDE N°  : 0001"
//   sheet.cell("A16").top;       // "thick"

#include <QMap>
#include <QString>
#include <QStringList>

struct XlsxCell
{
    QString value;
    bool isNumber = false;
    bool bold = false;
    double size = 0;
    QString horizontal;
    QString vertical;
    QString top, left, right, bottom; // the rule's style ("thick"), empty without one
    QString numberFormat;             // empty: general
};

class XlsxSheet
{
public:
    explicit XlsxSheet(const QString& path);

    // False when the file could not be unzipped and read; why in error.
    bool ok() const { return error.isEmpty(); }
    QString error;

    // An empty cell when the sheet does not hold it.
    XlsxCell cell(const QString& ref) const;
    bool has(const QString& ref) const { return cells_.contains(ref); }
    // The values of a row's cells from column A to I ("" for the empty ones).
    QStringList row(int row) const;
    // The row numbers that hold at least one value.
    QList<int> filledRows() const;
    // The width the sheet gives a column ("A"), 0 when it keeps the default.
    double width(const QString& column) const { return widths_.value(column); }
    // The sheet's XML itself.
    QString xml;

private:
    QMap<QString, XlsxCell> cells_;
    QMap<QString, double> widths_;
};

#pragma once
// The workbook of a supplier order ("Vers MS Excel"), written without a window: the
// establishment's letterhead, the order's number and date, its supplier, a table copied from the
// order window's line grid, and the totals, on the first sheet of a new .xlsx file.
//
// The sheet, cell by cell (the spreadsheet's own row numbers and column letters):
//   A1:A4   bold, aligned left; A1 the establishment's title (size 14), A2 its activity (size
//           10, as is the empty A3), A4 "Adresse : " + address + ", " + town
//   A5, A6  "Tél. : " + telephone, "Fax  : " + fax; E5 to E8 the trade register, the bank
//           account and the two tax numbers, as stored
//   B11     "BON DE COMMANDE N°  : " + the number (bold, size 14); E11 "Fournisseur" (bold)
//   B12     "DATE  : " + the date; E12 the supplier; E14 its address
//   row 16  from A, one cell per visible grid column: a blank and its title; A:C bold size 8
//           aligned left, D:I bold size 8 aligned right, A16:I16 framed by thick rules; each sheet
//           column as wide as its grid column's pixels div 8
//   row 17  and on, one row per line: the values of the visible columns, unformatted (numbers as
//           numbers, a point before the decimals, no separators)
//   T       row 40, or two rows below the last line once the lines reach row 40: a thick rule
//           over A:I; "TOTAL Global : ", "Total Rendu : ", "TOTAL NET : " in G T+1 to G T+3 and
//           the two amounts and the net total's text in I T+1 to I T+3; I T to I T+6 bold,
//           size 10, aligned right
//
// An export goes into a new file of a folder, under a name no earlier export holds; the file is
// written under a temporary name and takes its own only once complete, so that a failure leaves
// nothing under that name.

#include "core/global.h"
#include "db/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

namespace purchasing {

// A column of the order window's line grid.
struct SheetColumn
{
    QString title;
    int width = 0; // pixels
    bool visible = true;
    QString field;
};

struct SupplierOrderSheet
{
    EstablishmentFields establishment;
    QString number;          // the number field's text
    QString date;            // the date field's text
    QString supplier;        // the supplier label's text
    QString supplierAddress; // see SnapshotAddress
    std::vector<SheetColumn> columns;
    // Per line, the values of the visible columns' fields in column order (see SheetLines).
    std::vector<std::vector<QVariant>> lines;
    Money totalOrdered;  // TotG
    Money totalReturned; // TotR
    QString net;         // the net total label's text
};

// The rows of the line query from its first, each as the values of the visible columns' fields
// (null where the query has no such field).
std::vector<std::vector<QVariant>> SheetLines(const db::Query& lines, const std::vector<SheetColumn>& columns);

// The address of the supplier's snapshot for the operation, followed by ", " and its wilaya's
// label, as the printed order shows it; empty when the operation has no snapshot of him.
QString SnapshotAddress(db::Connection& connection, const QVariant& idFour, int mm, int noOper);

// Writes the sheet into that file; an empty text on success, else the reason in French (the
// file is then removed).
QString WriteWorkbook(const SupplierOrderSheet& sheet, const QString& path);

struct WorkbookFile
{
    QString path;  // the new file's full path
    QString error; // empty when it was written
};

// The sheet into a new file of the folder named prefix + number + "_" + date and time + ".xlsx"
// ("BC_0012_20260315_143012.xlsx"), with "_2", "_3" ... added while that name is taken.
WorkbookFile ExportWorkbook(const SupplierOrderSheet& sheet, const QString& folder, const QString& prefix,
                            const QDateTime& when);

} // namespace purchasing

/*
 * A landscape report of one operation with one row per article and one column per quarter. At each
 * print start, RptArtByQuartBeforePrint asks FENT_C for the distinct quarters of MM and NoOper. It
 * lays out up to MaxColumns frame and label pairs across 648 points, and records in quarters_
 * which quarter each column holds. The detail band runs once per article of qArt, in designation
 * order. For each row, qEnt sums ordered minus given back per quarter for that article, and each
 * sum goes to the column whose index quarters_ gives. Rows of articles with no such sum are not
 * printed, and rowCount_ numbers only the printed rows. afterPrint closes the queries that the
 * print start reopens.
 */
#include "canteen/URptArtByQuart.h"

#include "canteen/ReportText.h"
#include "core/UDM.h"
#include "core/global.h"
#include "report/Format.h"

#include <QDate>

#include <algorithm>

using namespace report;
using canteen::AddText;
using canteen::ReportFont;

namespace {

// The column titles sit at the bottom of the page header, from 90 to 124. The Total column starts
// at 958, after the quarter columns that end at 301 + 648 = 949.
constexpr double TitlesTop = 90;
constexpr double TitlesHeight = 34;
constexpr double RowHeight = 20;
constexpr double TotalLeft = 958;
constexpr double TotalWidth = 77;

// Upper case for the letters a to z only: accented letters stay as they are.
QString UpperAsciiLetters(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

} // namespace

TfrmRptArtByQuart::TfrmRptArtByQuart() : qQuart(DM->MAIN_DB), qArt(DM->MAIN_DB), qEnt(DM->MAIN_DB)
{
    // -1 marks a column that holds no quarter.
    quarters_.fill(-1);
    RptArtByQuart.setTitle(QStringLiteral("Listing des produits par Quartier "));
    RptArtByQuart.setOrientation(QPageLayout::Landscape);

    // Header height 124 leaves exactly the room of the titles row below the operation header.
    pgHeader = &RptArtByQuart.addBand(BandKind::PageHeader, QStringLiteral("pgHeader"), TitlesTop + TitlesHeight);
    const double width = pgHeader->width();
    lblStatut = &AddText(*pgHeader, QStringLiteral("lblStatut"), {}, {0, 0, 600, 18}, ReportFont(10, true));
    lblDate = &AddText(*pgHeader, QStringLiteral("lblDate"), {}, {width - 250, 0, 250, 18}, ReportFont(9), Qt::AlignRight);
    const canteen::OperationCaptions captions = canteen::AddOperationHeader(
        *pgHeader, QStringLiteral("Etat des commandes par Quartier"), QStringLiteral("Mois : "), 300,
        QStringLiteral("dbMois"), QStringLiteral("dbNum"));
    // Kept so pgHeaderBeforePrint can fill the month and number on each page.
    dbMois = captions.month;
    dbNum = captions.number;

    bdDetail = &RptArtByQuart.addBand(BandKind::Detail, QStringLiteral("bdDetail"), RowHeight);

    // The fixed columns and, in between, the quarter columns, all disabled until laid out.
    for (Band* band : {pgHeader, bdDetail}) {
        const bool header = band == pgHeader;
        const double top = header ? TitlesTop : 0;
        const double height = header ? TitlesHeight : RowHeight;
        band->addShape(header ? QStringLiteral("shpDesig") : QStringLiteral("shpDesigD"), ShapeKind::Rectangle,
                       {0, top, 300, height});
        band->addShape(header ? QStringLiteral("shpTotal") : QStringLiteral("shpTotalD"), ShapeKind::Rectangle,
                       {TotalLeft, top, TotalWidth, height});
        // All MaxColumns (18) frames and labels are made at left 0, width 36, and disabled. The
        // print start gives width and place to as many as there are quarters.
        for (int i = 1; i <= MaxColumns; ++i) {
            Shape& frame = band->addShape((header ? QStringLiteral("Shp_%1") : QStringLiteral("shpD_%1")).arg(i),
                                          ShapeKind::Rectangle, {0, top, 36, height});
            frame.setEnabled(false);
            Label& label = AddText(*band, (header ? QStringLiteral("lQuart_%1") : QStringLiteral("lQte_%1")).arg(i), {},
                                   {0, top + 1, 34, height - 2}, ReportFont(header ? 7 : 9, header), Qt::AlignHCenter);
            // Quarter titles are 7-point bold and wrap to fit narrow columns; quantity cells are
            // single-line.
            label.setWordWrap(header);
            label.setEnabled(false);
        }
    }
    AddText(*pgHeader, QStringLiteral("lCptTitle"), QStringLiteral("N°"), {2, TitlesTop, 36, TitlesHeight},
            ReportFont(9, true), Qt::AlignHCenter);
    AddText(*pgHeader, QStringLiteral("lDesigTitle"), QStringLiteral("Désignation"), {40, TitlesTop, 258, TitlesHeight},
            ReportFont(9, true));
    // This name lies outside the numbers 1 to 18 the column loops look up, so the Total title is
    // never moved or disabled.
    AddText(*pgHeader, QStringLiteral("lQuart_61"), QStringLiteral("Total"),
            {TotalLeft + 1, TitlesTop, TotalWidth - 2, TitlesHeight}, ReportFont(9, true), Qt::AlignHCenter);
    lCpt = &AddText(*bdDetail, QStringLiteral("lCpt"), {}, {2, 2, 36, 16}, ReportFont(9), Qt::AlignHCenter);
    lDesig = &AddText(*bdDetail, QStringLiteral("lDesig"), {}, {40, 2, 258, 16}, ReportFont(9));
    dbTotal = &AddText(*bdDetail, QStringLiteral("dbTotal"), {}, {TotalLeft + 1, 2, TotalWidth - 2, 16},
                       ReportFont(9, true), Qt::AlignHCenter);

    pgFooter = &RptArtByQuart.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    pgFooter->addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {0, 2, 150, 16}, QStringLiteral("Page : "))
        .setFont(ReportFont(8));

    // articles_ walks qArt, so the detail band prints once per article row.
    RptArtByQuart.setDataSource(&articles_);
    RptArtByQuart.beforePrint = [this](Report&) { RptArtByQuartBeforePrint(); };
    RptArtByQuart.afterPrint = [this](Report&) { RptArtByQuartAfterPrint(); };
    pgHeader->beforePrint = [this](Band&, bool&) { pgHeaderBeforePrint(); };
    bdDetail->beforePrint = [this](Band&, bool& print) { bdDetailBeforePrint(print); };
}

Label* TfrmRptArtByQuart::FindLabel(const QString& prefix, int number) const
{
    return RptArtByQuart.find<Label>(prefix + QString::number(number));
}

Shape* TfrmRptArtByQuart::FindShape(const QString& prefix, int number) const
{
    return RptArtByQuart.find<Shape>(prefix + QString::number(number));
}

// At every start of the report, before its first page is laid out.
void TfrmRptArtByQuart::RptArtByQuartBeforePrint()
{
    // Reset so each print, such as a second one from the preview, numbers its rows from 1.
    rowCount_ = 0;
    quarters_.fill(-1);
    // Columns of an earlier run whose quarters have no order any more stay out of this one.
    for (int i = 1; i <= MaxColumns; ++i)
        for (Item* item : {static_cast<Item*>(FindShape(QStringLiteral("shp_"), i)),
                           static_cast<Item*>(FindShape(QStringLiteral("shpD_"), i)),
                           static_cast<Item*>(FindLabel(QStringLiteral("lQuart_"), i)),
                           static_cast<Item*>(FindLabel(QStringLiteral("lQte_"), i))})
            if (item)
                item->setEnabled(false);

    qQuart.close();
    // The order of this query is the left-to-right order of the columns.
    qQuart.setSql(QStringLiteral("SELECT DISTINCT ID_QUART FROM FENT_C WHERE (MM=:MM) AND       (NO_OPER=:NO_OPER) "
                                 "ORDER BY ID_QUART"));
    qQuart.setParam(QStringLiteral("MM"), MM);
    qQuart.setParam(QStringLiteral("NO_OPER"), NoOper);
    qQuart.open();
    const int count = qQuart.recordCount();
    // An operation without any detainee order has no column to lay out.
    columnWidth_ = static_cast<std::int16_t>(count > 0 ? ColumnsWidth / count : 0);
    const double w = columnWidth_;
    for (int i = 1; i <= count; ++i)
        for (const QString& prefix : {QStringLiteral("shp_"), QStringLiteral("shpD_")})
            if (Shape* frame = FindShape(prefix, i)) {
                frame->setWidth(w);
                frame->setLeft((i - 1) * w + ColumnsLeft);
                frame->setEnabled(true);
            }
    // Every quarter is read, but only the first MaxColumns are stored in quarters_; the rows of
    // the rest have no column.
    for (int i = 1; !qQuart.eof(); ++i, qQuart.next()) {
        const int idQuart = static_cast<int>(qQuart.field(QStringLiteral("ID_QUART")).asInteger());
        if (i <= MaxColumns)
            quarters_[static_cast<std::size_t>(i - 1)] = idQuart;
        // Labels sit 1 point inside their frame: with w = 108, column 2 has its frame at 409 and
        // its label at 410, 106 wide.
        const double left = (i - 1) * w + ColumnsLeft + 1;
        if (Label* title = FindLabel(QStringLiteral("lQuart_"), i)) {
            title->setEnabled(true);
            title->setWidth(w - 2);
            title->setLeft(left);
            title->setCaption(DM->QuarterLabel(idQuart));
        }
        if (Label* cell = FindLabel(QStringLiteral("lQte_"), i)) {
            cell->setEnabled(true);
            cell->setWidth(w - 2);
            cell->setLeft(left);
            cell->setCaption(QStringLiteral("-"));
        }
    }
    qQuart.close();

    qEnt.close();
    // Per quarter, the sum of QTE-QTE_R for one article in this operation. ID_ART is set for each
    // row in the detail band; MM and NO_OPER are set once here.
    qEnt.setSql(QStringLiteral("SELECT ID_QUART, ID_ART, SUM(QTE-QTE_R) AS TOT_QTE FROM FDET_C X LEFT JOIN FENT_C Y ON "
                               "X.ID_FACT=Y.ID_FACT WHERE (ID_ART=:ID_ART) AND       (MM=:MM) AND       "
                               "(NO_OPER=:NO_OPER) GROUP BY ID_QUART, ID_ART "));
    qEnt.setParam(QStringLiteral("MM"), MM);
    qEnt.setParam(QStringLiteral("NO_OPER"), NoOper);
    qArt.close();
    // Every article is read, and the detail band leaves out those not ordered.
    qArt.setSql(QStringLiteral("SELECT ID_ART, DESIG FROM FART ORDER BY DESIG"));
    qArt.open();
}

void TfrmRptArtByQuart::RptArtByQuartAfterPrint()
{
    // Both are reopened at the next print start, so a second print starts afresh.
    qEnt.close();
    qArt.close();
}

void TfrmRptArtByQuart::pgHeaderBeforePrint()
{
    lblStatut->setCaption(
        JoinFilled({global::Establishment.statut, UpperAsciiLetters(global::Establishment.ville)}, QStringLiteral(" DE ")));
    lblDate->setCaption(QStringLiteral("Date : ") +
                        QDate::currentDate().toString(QtDateTimeFormat(global::ShortDateFormat)));
    // A month number beyond MonthNames leaves the caption empty.
    dbMois->setCaption(MM < global::MonthNames.size() ? global::MonthNames[MM] : QString());
    dbNum->setCaption(QString::number(NoOper));
}

void TfrmRptArtByQuart::bdDetailBeforePrint(bool& print)
{
    // Reset to "-" so a quarter without an order for this article does not keep the previous row's
    // figure.
    for (int i = 1; i <= MaxColumns; ++i)
        if (Label* cell = FindLabel(QStringLiteral("lQte_"), i))
            cell->setCaption(QStringLiteral("-"));
    qEnt.close();
    // Bound to the article of the current qArt row, the row this band prints.
    qEnt.setParam(QStringLiteral("ID_ART"), qArt.field(QStringLiteral("ID_ART")).value());
    qEnt.open();
    // Articles that nobody ordered in the operation are left out.
    print = !qEnt.eof();
    Money total;
    for (; !qEnt.eof(); qEnt.next()) {
        const int idQuart = static_cast<int>(qEnt.field(QStringLiteral("ID_QUART")).asInteger());
        const auto slot = std::find(quarters_.begin(), quarters_.end(), idQuart);
        // A quarter beyond the columns is neither shown nor counted.
        if (slot == quarters_.end())
            continue;
        // The column is the slot's index plus one: a quarter found at quarters_[2] goes to lQte_3.
        // Only quantities shown are added to the row total.
        if (Label* cell = FindLabel(QStringLiteral("lQte_"), static_cast<int>(slot - quarters_.begin()) + 1)) {
            const Money quantity = qEnt.field(QStringLiteral("TOT_QTE")).asMoney();
            cell->setCaption(quantity.toShortestString());
            total += quantity;
        }
    }
    qEnt.close();
    if (print) {
        // Incremented only for printed rows, so the numbers have no gaps where articles were left
        // out.
        lCpt->setCaption(QString::number(++rowCount_));
        lDesig->setCaption(qArt.field(QStringLiteral("DESIG")).asString());
        dbTotal->setCaption(total.toShortestString());
    }
    // Keeps the interface answering during a long layout.
    PumpMessages();
}

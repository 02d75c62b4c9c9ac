/*
 * A report of one order (IdFact), built from the tables tables_ names. The page header shows the
 * establishment, the operation month with the exercise year and its number, the detainee's number,
 * Arabic name and quarter, and the column titles. The detail band prints one row per line of qDet.
 * The summary shows the balance, the totals and what is left, and the footer shows the page number
 * and the print time. beforePrint opens qDet and sums all lines first, so the summary uses totals_
 * computed before any row is printed.
 */
#include "canteen/URptBC.h"

#include "canteen/Captions.h"
#include "canteen/ReportText.h"
#include "core/UDM.h"
#include "core/global.h"

using namespace report;
using canteen::AddText;
using canteen::MoneyText;
using canteen::ReportFont;

namespace {

// One entry ties a detail label name, its header title, the query field and its place. Right
// alignment also marks a money column in detailBeforePrint.
struct Column {
    const char* name;
    const char* title;
    const char* field;
    double left, width;
    Qt::Alignment alignment;
};
constexpr Column Columns[] = {
    {"dbNum", "N°", "NUM", 0, 34, Qt::AlignHCenter},
    {"dbCode", "Code", "ID_ART", 36, 50, Qt::AlignHCenter},
    {"dbDesig", "Désignation", "DESIG", 90, 250, Qt::AlignLeft},
    {"dbQte", "Quantité", "QTE", 344, 80, Qt::AlignRight},
    {"dbQteR", "Qté Restit.", "QTE_R", 428, 80, Qt::AlignRight},
    {"dbPUnit", "Px Unit.", "P_UNIT", 512, 90, Qt::AlignRight},
    {"dbTotal", "Montant", "TOTAL", 606, 110, Qt::AlignRight},
};

// Order of the summary rows, 22 points apart; a skipped row moves the ones after it up.
const struct {
    const char* name;
    const char* caption;
} Totals[] = {{"lSoldeInit", "Solde Initial"}, {"lTotal", "Total du Bon"}, {"lTot_R", "Total Restit."},
    {"lTot_N", "Total Net"}, {"lSolde", "Reste"}};

} // namespace

TfrmRptBC::TfrmRptBC(const cantine::OrderTables& tables, const QString& title) : tables_(tables), qDet(DM->MAIN_DB)
{
    RptBC.setTitle(title);
    Band& header = RptBC.addBand(BandKind::PageHeader, QStringLiteral("bdHeader"), 150);
    const double width = header.width();
    AddText(header, QStringLiteral("lblStatut"), {}, {0, 0, 500, 18}, ReportFont(10, true));
    canteen::AddOperationHeader(
        header, title, QStringLiteral("Mois : "), 500, QStringLiteral("lMonth"), QStringLiteral("lNum"));
    AddText(header, QStringLiteral("lDetCaption"), QStringLiteral("Détenu : "), {0, 84, 70, 18}, ReportFont(10));
    AddText(header, QStringLiteral("lNoEcrou"), {}, {70, 84, 100, 18}, ReportFont(10, true));
    // The Arabic name needs a font with Arabic glyphs.
    QFont arabic(QStringLiteral("DejaVu Sans"), 11);
    arabic.setBold(true);
    AddText(header, QStringLiteral("lNomDet"), {}, {170, 82, 330, 22}, arabic);
    AddText(header, QStringLiteral("lQuartCaption"), QStringLiteral("Quartier : "), {500, 84, 70, 18}, ReportFont(10));
    AddText(header, QStringLiteral("lQuart"), {}, {570, 84, width - 570, 18}, ReportFont(10, true));
    Shape& titles = header.addShape(QStringLiteral("shpTitles"), ShapeKind::Rectangle, {0, 122, width, 24});
    titles.setFill(QColor(230, 230, 230));
    // Header titles are named with an "h" prefix, so the plain names stay unique to the detail
    // labels that detailBeforePrint looks up.
    for (const Column& c : Columns)
        AddText(header, QStringLiteral("h") + QString::fromLatin1(c.name), QString::fromUtf8(c.title),
            {c.left, 125, c.width, 18}, ReportFont(9, true), c.alignment);

    Band& detail = RptBC.addBand(BandKind::Detail, QStringLiteral("bdDetail"), 20);
    for (const Column& c : Columns)
        AddText(detail, QString::fromLatin1(c.name), {}, {c.left, 2, c.width, 16}, ReportFont(9), c.alignment);
    detail.addShape(QStringLiteral("shpRow"), ShapeKind::HorLine, {0, 19, width, 1});

    Band& summary = RptBC.addBand(BandKind::Summary, QStringLiteral("bdSummary"), 130);
    double top = 10;
    for (const auto& total : Totals) {
        // Without a net total, lTot_N is not created, and summaryBeforePrint's setter skips the
        // missing label.
        if (QLatin1String(total.name) == QLatin1String("lTot_N") && !tables_.printsNetTotal)
            continue;
        AddText(summary, QString::fromLatin1(total.name) + QStringLiteral("Caption"), QString::fromUtf8(total.caption),
            {430, top, 150, 18}, ReportFont(10));
        AddText(
            summary, QString::fromLatin1(total.name), {}, {590, top, 126, 18}, ReportFont(10, true), Qt::AlignRight);
        top += 22;
    }

    Band& footer = RptBC.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    footer
        .addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {0, 2, 150, 16}, QStringLiteral("Page : "))
        .setFont(ReportFont(8));
    SysData& printed
        = footer.addSysData(QStringLiteral("SysDateTime"), SysDataKind::DateTime, {width - 250, 2, 250, 16});
    printed.setFont(ReportFont(8));
    printed.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    RptBC.setDataSource(&lines_);
    RptBC.beforePrint = [this](Report&) { beforePrint(); };
    RptBC.afterPrint = [this](Report&) { qDet.close(); };
    header.beforePrint = [this](Band&, bool&) { headerBeforePrint(); };
    detail.beforePrint = [this](Band&, bool&) { detailBeforePrint(); };
    summary.beforePrint = [this](Band&, bool&) { summaryBeforePrint(); };
}

// At every start of the report, before its first page is laid out.
void TfrmRptBC::beforePrint()
{
    qDet.close();
    qDet.setSql(cantine::LinesSql(tables_, tables_.linesOrder));
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
    totals_ = cantine::SumLines(qDet);
    // Puts the cursor back at the first line before the detail bands read it, whichever row
    // SumLines left it on.
    qDet.first();
}

void TfrmRptBC::headerBeforePrint()
{
    RptBC.find<Label>(QStringLiteral("lblStatut"))->setCaption(global::Establishment.statut);
    RptBC.find<Label>(QStringLiteral("lMonth"))
        ->setCaption(MonthName(MM) + QLatin1Char(' ') + QString::number(global::ExerciseYear));
    RptBC.find<Label>(QStringLiteral("lNum"))->setCaption(QString::number(NoOper));
    db::ReadOnlyQuery order(DM->MAIN_DB);
    order.setSql(QStringLiteral("SELECT ID_DET FROM ") + tables_.header + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    order.setParam(QStringLiteral("ID_FACT"), IdFact);
    order.open();
    // An order header not found gives an empty DetaineeText, so the detainee labels print blank.
    const cantine::DetaineeText detainee = order.eof()
        ? cantine::DetaineeText {}
        : cantine::ReadDetainee(
            DM->MAIN_DB, static_cast<std::int32_t>(order.field(QStringLiteral("ID_DET")).asInteger()));
    RptBC.find<Label>(QStringLiteral("lNoEcrou"))->setCaption(detainee.noEcrou);
    RptBC.find<Label>(QStringLiteral("lNomDet"))->setCaption(detainee.nomAr);
    RptBC.find<Label>(QStringLiteral("lQuart"))->setCaption(Quarter);
}

void TfrmRptBC::detailBeforePrint()
{
    for (const Column& c : Columns) {
        const db::Field value = qDet.field(QString::fromLatin1(c.field));
        // Quantity, quantity given back, unit price and amount are right-aligned and so printed as
        // money; the number, code and designation are printed as text.
        const bool amount = c.alignment == Qt::AlignRight;
        RptBC.find<Label>(QString::fromLatin1(c.name))
            ->setCaption(amount ? MoneyText(value.asMoney()) : value.asString());
    }
}

void TfrmRptBC::summaryBeforePrint()
{
    // Skips names without a label, such as lTot_N when the net total is not printed.
    const auto set = [this](const char* name, Money value) {
        if (Label* label = RptBC.find<Label>(QString::fromLatin1(name)))
            label->setCaption(MoneyText(value));
    };
    set("lSoldeInit", Balance);
    set("lTotal", totals_.total);
    set("lTot_R", totals_.returned);
    set("lTot_N", totals_.total - totals_.returned);
    set("lSolde", Balance + totals_.returned - totals_.total);
}

/*
 * Builds and fills a listing of each detainee's order for one operation and one quarter, two
 * columns to a page. The report walks qBC, one record per order, and a group on ID_FACT puts a
 * header before each order's lines and a footer after them. The report's start fills the title
 * captions, sets both queries' text and opens qBC. Each group header resets the line count, fills
 * the detainee's number and name, and reopens qDet on that order for the sub-detail band. The
 * footer repeats the detainee's box and shows the order's amounts above a signature line.
 */
#include "canteen/URptList_Cmd_Det.h"

#include "canteen/Captions.h"
#include "canteen/ReportText.h"
#include "core/UDM.h"
#include "core/global.h"

#include <vector>

using namespace report;
using canteen::AddText;
using canteen::MoneyText;
using canteen::ReportFont;

namespace {

constexpr double ColumnSpace = 14;
const QColor Shade(225, 225, 225);

struct Column
{
    const char* name;
    const char* title;
    double left, width;
    Qt::Alignment alignment;
};
// The lines of an order, within one column of the page.
constexpr Column Lines[] = {
    {"dbNo", "N°", 0, 24, Qt::AlignHCenter},     {"dbDesig", "Désignation", 26, 146, Qt::AlignLeft},
    {"dbQte", "Qté", 174, 50, Qt::AlignRight},   {"dbPU", "P. Unit.", 226, 58, Qt::AlignRight},
    {"dbTot", "Total ", 286, 66, Qt::AlignRight},
};
// The amounts under an order, from its header.
constexpr Column Amounts[] = {
    {"dbSld_Init", "Solde Initial", 0, 88, Qt::AlignRight},
    {"dbTot_Dep", "Dépenses", 88, 88, Qt::AlignRight},
    {"dbTot_Rest", "Restitution", 176, 88, Qt::AlignRight},
    {"dbSld_Final", "Reste", 264, 88, Qt::AlignRight},
};

// The detainee's box: his prisoner number, his name, and the operation at the right. His Latin
// name stands on the line of the number; his Arabic name, larger, takes the box's height.
constexpr double BoxHeight = 36;
// Both name places start at 92, past the number at 4 to 88. The Arabic place is taller and higher
// so its larger font fits the 36-high box, and grpHeaderBeforePrint moves each name label between
// the two places.
const QRectF NoEcrouPlace(4, 9, 84, 18);
const QRectF LatinNamePlace(92, 9, 190, 18);
const QRectF ArabicNamePlace(92, 3, 190, 30);

// A text of a line's column, clear of the rules on either side.
QRectF InsideRules(const Column& c, double top, double height)
{
    // Text starts 2 past a column's left rule and ends 3 before the next one. For Désignation,
    // left 26 and width 146 give text from 28 to 169, between rules at 25 and 173.
    return {c.left + 2, top, c.width - 5, height};
}

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

QFont ArabicFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 14);
}

// The framed box of a detainee, at the top of a band: his prisoner number and name.
void AddDetaineeBox(Band& band, const QString& noEcrou, const QString& name)
{
    // The name label starts at the Arabic place with the Arabic font, but each group header sets
    // its font and place again.
    band.addShape(noEcrou + QStringLiteral("Box"), ShapeKind::Rectangle, {0, 0, band.width(), BoxHeight});
    AddText(band, noEcrou, {}, NoEcrouPlace, ReportFont(11, true));
    AddText(band, name, {}, ArabicNamePlace, ArabicFont());
}

} // namespace

TfrmRptList_Cmd_Det::TfrmRptList_Cmd_Det() : qBC(DM->MAIN_DB), qDet(DM->MAIN_DB)
{
    RptList_Cmd_Det.setTitle(QStringLiteral("Listing des commandes par détenu"));
    RptList_Cmd_Det.setOrientation(QPageLayout::Portrait);
    RptList_Cmd_Det.setColumns(2, ColumnSpace);

    bdTitle = &RptList_Cmd_Det.addBand(BandKind::Title, QStringLiteral("bdTitle"), 96);
    AddText(*bdTitle, QStringLiteral("lStatut"), {}, {0, 0, 500, 18}, ReportFont(10, true));
    canteen::AddOperationHeader(*bdTitle, QStringLiteral("Liste des B.Cs des détenus"), QStringLiteral("Mois : "), 300,
                                QStringLiteral("dbMois"), QStringLiteral("dbNum"));
    AddText(*bdTitle, QStringLiteral("lQuartier"), QStringLiteral("Quartier : "), {470, 60, 70, 18}, ReportFont(10));
    AddText(*bdTitle, QStringLiteral("dbQuart"), {}, {540, 60, bdTitle->width() - 540, 18}, ReportFont(10, true));

    // The group breaks each time ID_FACT changes between qBC records. Its 62 height holds the
    // 36-high box and the shaded titles from 42 to 62.
    grpHeader = &RptList_Cmd_Det.addGroup(QStringLiteral("grpHeader"), 62, QStringLiteral("ID_FACT"));
    const double width = grpHeader->width();
    AddDetaineeBox(*grpHeader, QStringLiteral("dbNoEcrou"), QStringLiteral("dbNom_Ar"));
    AddText(*grpHeader, QStringLiteral("dbMois1"), {}, {width - 70, 2, 66, 16}, ReportFont(8, true), Qt::AlignRight);
    AddText(*grpHeader, QStringLiteral("dbNum1"), {}, {width - 70, 18, 66, 16}, ReportFont(8, true), Qt::AlignRight);
    Shape& titles = grpHeader->addShape(QStringLiteral("shpTitles"), ShapeKind::Rectangle, {0, 42, width, 20});
    titles.setFill(Shade);
    for (const Column& c : Lines)
        AddText(*grpHeader, QStringLiteral("h") + Name(c.name), QString::fromUtf8(c.title), InsideRules(c, 43, 18),
                ReportFont(8, true), c.alignment);

    QRSubDetail1 = &RptList_Cmd_Det.addSubDetail(QStringLiteral("QRSubDetail1"), 17, lines_);
    // An order with no lines still prints one line of this band, which QRSubDetail1BeforePrint
    // leaves blank.
    QRSubDetail1->setPrintIfEmpty(true);
    for (const Column& c : Lines)
        AddText(*QRSubDetail1, Name(c.name), {}, InsideRules(c, 1, 15), ReportFont(8), c.alignment);
    // Rules at both edges and between the columns, and under the line.
    std::vector<double> rules = {0};
    // Rules stand at the left edge, one point before each later column, and at the right edge:
    // here 0, 25, 173, 225, 285 and the width less 1.
    for (std::size_t i = 1; i < std::size(Lines); ++i)
        rules.push_back(Lines[i].left - 1);
    rules.push_back(width - 1);
    for (std::size_t i = 0; i < rules.size(); ++i)
        QRSubDetail1->addShape(QStringLiteral("shpRule%1").arg(i + 1), ShapeKind::VertLine, {rules[i], 0, 1, 17});
    QRSubDetail1->addShape(QStringLiteral("shpUnder"), ShapeKind::HorLine, {0, 16, width, 1}).setPen(QColor(160, 160, 160));

    // Tied to grpHeader's group, the footer prints after an order's last line and before the next
    // order's header.
    grpFooter = &RptList_Cmd_Det.addGroupFooter(*grpHeader, QStringLiteral("grpFooter"), 130);
    AddDetaineeBox(*grpFooter, QStringLiteral("dbNoEcrou1"), QStringLiteral("dbNom_Ar1"));
    for (const Column& c : Amounts) {
        Shape& head = grpFooter->addShape(QStringLiteral("shp") + Name(c.name), ShapeKind::Rectangle,
                                          {c.left, 42, c.width, 18});
        head.setFill(Shade);
        AddText(*grpFooter, QStringLiteral("h") + Name(c.name), QString::fromUtf8(c.title), {c.left, 42, c.width, 18},
                ReportFont(8, true), Qt::AlignHCenter);
        grpFooter->addShape(QStringLiteral("frm") + Name(c.name), ShapeKind::Rectangle, {c.left, 60, c.width, 20});
        AddText(*grpFooter, Name(c.name), {}, {c.left + 2, 61, c.width - 6, 18}, ReportFont(9, true), c.alignment);
    }
    AddText(*grpFooter, QStringLiteral("lEmargement"), QStringLiteral("Emargement : "), {0, 92, 90, 18},
            ReportFont(9, true, true));
    grpFooter->addShape(QStringLiteral("shpSignature"), ShapeKind::HorLine, {92, 106, width - 92, 1})
        .setPen(Qt::black, 1, Qt::DotLine);
    // The thick rule at 122 separates one order from the next within the 130-high footer.
    grpFooter->addShape(QStringLiteral("shpEnd"), ShapeKind::HorLine, {0, 122, width, 3}).setPen(Qt::black, 3);

    pgFooter = &RptList_Cmd_Det.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    SysData& page = pgFooter->addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber,
                                         {0, 2, pgFooter->width(), 16}, QStringLiteral("Page : "));
    page.setFont(ReportFont(8));
    page.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    RptList_Cmd_Det.setDataSource(&orders_);
    RptList_Cmd_Det.beforePrint = [this](Report&) { RptList_Cmd_DetBeforePrint(); };
    RptList_Cmd_Det.afterPrint = [this](Report&) {
        qDet.close();
        qBC.close();
    };
    grpHeader->beforePrint = [this](Band&, bool&) { grpHeaderBeforePrint(); };
    QRSubDetail1->beforePrint = [this](Band&, bool&) { QRSubDetail1BeforePrint(); };
    grpFooter->beforePrint = [this](Band&, bool&) { grpFooterBeforePrint(); };
}

Label& TfrmRptList_Cmd_Det::label(const char* name) const
{
    // Looks a label up by the exact name the constructor gave it and dereferences the result.
    return *RptList_Cmd_Det.find<Label>(Name(name));
}

// At every start of the report, before its first page is laid out.
void TfrmRptList_Cmd_Det::RptList_Cmd_DetBeforePrint()
{
    label("lStatut").setCaption(global::Establishment.statut);
    // The title and every group header both show the month and operation, so both labels of each
    // pair are filled.
    for (const char* name : {"dbMois", "dbMois1"})
        label(name).setCaption(MonthName(MM));
    for (const char* name : {"dbNum", "dbNum1"})
        label(name).setCaption(QString::number(NoOper));
    label("dbQuart").setCaption(LibQuart);

    qDet.close();
    // The table names come from TableDet and TableEnt, so the same statements serve either kind of
    // order. qDet gets only its text here; grpHeaderBeforePrint opens it for each order.
    qDet.setSql(QStringLiteral("SELECT QTE, P_UNIT, DESIG FROM ") + SqlName(TableDet)
                + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ORDER BY DESIG"));
    qBC.close();
    qBC.setSql(QStringLiteral("SELECT ID_FACT, NO_ECROU, NOM_AR, NOM,        MT_SOLDE, TOTAL, TOT_R FROM ")
               + SqlName(TableEnt)
               + QStringLiteral(" A LEFT JOIN T_DETENU B ON A.ID_DET=B.ID_DET WHERE (MM=:MM) AND       (NO_OPER=:NO_OPER) "
                                "AND       (ID_QUART=:ID_QUART) ORDER BY NO_ECROU"));
    qBC.setParam(QStringLiteral("MM"), MM);
    qBC.setParam(QStringLiteral("NO_OPER"), NoOper);
    qBC.setParam(QStringLiteral("ID_QUART"), IdQuart);
    qBC.open();
}

void TfrmRptList_Cmd_Det::grpHeaderBeforePrint()
{
    lineNumber_ = 0;
    const QString noEcrou = qBC.field(QStringLiteral("NO_ECROU")).asString();
    // The Latin name is trimmed, so a name made only of spaces counts as missing and the Arabic
    // one is printed.
    const QString latin = qBC.field(QStringLiteral("NOM")).asString().trimmed();
    // The Latin name when he has one, else the Arabic one.
    for (const char* name : {"dbNom_Ar", "dbNom_Ar1"}) {
        Label& text = label(name);
        if (latin.isEmpty()) {
            text.setCaption(qBC.field(QStringLiteral("NOM_AR")).asString());
            text.setFont(ArabicFont());
            text.setGeometry(ArabicNamePlace);
        } else {
            text.setCaption(latin);
            text.setFont(ReportFont(12, true));
            text.setGeometry(LatinNamePlace);
        }
    }
    label("dbNoEcrou").setCaption(noEcrou);
    label("dbNoEcrou1").setCaption(noEcrou);
    // qDet is reopened on the current order's ID_FACT before its lines print, sorted by
    // designation.
    qDet.close();
    qDet.setParam(QStringLiteral("ID_FACT"), qBC.field(QStringLiteral("ID_FACT")).value());
    qDet.open();
}

void TfrmRptList_Cmd_Det::QRSubDetail1BeforePrint()
{
    // An order without lines prints one empty line.
    if (qDet.recordCount() == 0) {
        for (const Column& c : Lines)
            label(c.name).setCaption({});
        return;
    }
    const Money qte = qDet.field(QStringLiteral("QTE")).asMoney();
    const Money price = qDet.field(QStringLiteral("P_UNIT")).asMoney();
    // The group header reset lineNumber_ to 0, so each order numbers its lines from 1.
    label("dbNo").setCaption(QString::number(++lineNumber_));
    label("dbDesig").setCaption(qDet.field(QStringLiteral("DESIG")).asString());
    label("dbQte").setCaption(MoneyText(qte));
    label("dbPU").setCaption(MoneyText(price));
    label("dbTot").setCaption(MoneyText(LineAmount(qte, price)));
}

void TfrmRptList_Cmd_Det::grpFooterBeforePrint()
{
    const Money balance = qBC.field(QStringLiteral("MT_SOLDE")).asMoney();
    const Money spent = qBC.field(QStringLiteral("TOTAL")).asMoney();
    const Money returned = qBC.field(QStringLiteral("TOT_R")).asMoney();
    label("dbSld_Init").setCaption(MoneyText(balance));
    label("dbTot_Dep").setCaption(MoneyText(spent));
    label("dbTot_Rest").setCaption(MoneyText(returned));
    // The remainder adds back what was returned: 500.00 with 120.00 spent and 20.00 returned gives
    // 400.00.
    label("dbSld_Final").setCaption(MoneyText(balance + returned - spent));
}

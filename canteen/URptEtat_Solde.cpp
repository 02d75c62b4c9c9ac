/*
 * Lays out and fills the spending and balance report of one operation. A master pass runs over the
 * quarters that hold orders for MM and NoOper, and a sub-detail pass runs over each quarter's
 * orders, one row per detainee. The report's start opens the quarter query and sets only the text
 * of the order query. Each quarter's detail band then reopens the order query with that quarter's
 * identifier, and each row reads the current order record. The page header rewrites the month,
 * operation number and quarter, and the end of the report closes both queries.
 */
#include "canteen/URptEtat_Solde.h"

#include "canteen/ReportText.h"
#include "core/UDM.h"
#include "core/global.h"

using namespace report;
using canteen::AddText;
using canteen::MoneyText;
using canteen::ReportFont;

namespace {

// The columns of a row: number, prisoner number, name, then the three amounts.
struct Column
{
    const char* title;
    double left, width;
    Qt::Alignment alignment;
};
// The page-header titles and the row cells take their left and width from this table, so editing
// an entry moves a title and its values together.
constexpr Column Columns[] = {
    {"No", 2, 36, Qt::AlignHCenter},           {"N° Ecrou", 40, 90, Qt::AlignLeft},
    {"Nom", 134, 280, Qt::AlignLeft},          {"Solde Initial ", 418, 96, Qt::AlignRight},
    {"Dépense ", 518, 96, Qt::AlignRight},     {"Solde final ", 618, 98, Qt::AlignRight},
};

} // namespace

TfrmRptEtat_Solde::TfrmRptEtat_Solde() : qQuart(DM->MAIN_DB), qBC(DM->MAIN_DB)
{
    RptEtat_Solde.setTitle(QStringLiteral("Listing des versements"));
    RptEtat_Solde.setOrientation(QPageLayout::Portrait);

    QRBand2 = &RptEtat_Solde.addBand(BandKind::PageHeader, QStringLiteral("QRBand2"), 140);
    const double width = QRBand2->width();
    Shape& titles = QRBand2->addShape(QStringLiteral("shpTitles"), ShapeKind::Rectangle, {0, 112, width, 24});
    titles.setFill(QColor(230, 230, 230));
    lblStatut = &AddText(*QRBand2, QStringLiteral("lblStatut"), {}, {0, 0, 500, 18}, ReportFont(10, true));
    const canteen::OperationCaptions captions =
        canteen::AddOperationHeader(*QRBand2, QStringLiteral("Etat des Dépenses/Soldes"), QStringLiteral("Mois: "), 500,
                                    QStringLiteral("lMonth"), QStringLiteral("lNum"));
    lMonth = captions.month;
    lNum = captions.number;
    dbQuart = &AddText(*QRBand2, QStringLiteral("dbQuart"), {}, {0, 84, width, 22}, ReportFont(12, true),
                       Qt::AlignHCenter);
    int n = 0;
    for (const Column& c : Columns)
        AddText(*QRBand2, QStringLiteral("lColTitle%1").arg(++n), QString::fromUtf8(c.title), {c.left, 115, c.width, 18},
                ReportFont(9, true), c.alignment);

    // The master band of the quarters prints nothing: the page header shows the quarter.
    bdDetail = &RptEtat_Solde.addBand(BandKind::Detail, QStringLiteral("bdDetail"), 0);

    bdSubDetail = &RptEtat_Solde.addSubDetail(QStringLiteral("bdSubDetail"), 20, orders_);
    // cells and names are walked by index alongside Columns, so all three must keep six entries in
    // the same order. Each pointer ends up on the label made for its column.
    report::Label** cells[] = {&lNo, &dbNoEcrou, &dbNom, &dbSolde_Init, &dbTot_Dep, &dbSolde_Final};
    const char* names[] = {"lNo", "dbNoEcrou", "dbNom", "dbSolde_Init", "dbTot_Dep", "dbSolde_Final"};
    for (std::size_t i = 0; i < std::size(Columns); ++i)
        *cells[i] = &AddText(*bdSubDetail, QString::fromLatin1(names[i]), {}, {Columns[i].left, 2, Columns[i].width, 16},
                             ReportFont(9), Columns[i].alignment);
    // The Arabic name needs a font with Arabic glyphs.
    dbNom->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    bdSubDetail->addShape(QStringLiteral("shpRow"), ShapeKind::HorLine, {0, 19, width, 1});

    pgFooter = &RptEtat_Solde.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    pgFooter->addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {0, 2, 150, 16}, QStringLiteral("Page : "))
        .setFont(ReportFont(8));
    SysData& printed = pgFooter->addSysData(QStringLiteral("SysDateTime"), SysDataKind::DateTime, {width - 250, 2, 250, 16});
    printed.setFont(ReportFont(8));
    printed.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The report itself walks the quarters. The sub-detail band walks orders_, which reads qBC as
    // bdDetailBeforePrint reopens it for each quarter.
    RptEtat_Solde.setDataSource(&quarters_);
    RptEtat_Solde.beforePrint = [this](Report&) { RptEtat_SoldeBeforePrint(); };
    RptEtat_Solde.afterPrint = [this](Report&) { RptEtat_SoldeAfterPrint(); };
    QRBand2->beforePrint = [this](Band&, bool&) { QRBand2BeforePrint(); };
    bdDetail->beforePrint = [this](Band&, bool&) { bdDetailBeforePrint(); };
    bdSubDetail->beforePrint = [this](Band&, bool&) { bdSubDetailBeforePrint(); };
}

// At every start of the report, before its first page is laid out.
void TfrmRptEtat_Solde::RptEtat_SoldeBeforePrint()
{
    // Both counters restart so that a second preview numbers rows from 1 and does not break the
    // page before its first quarter.
    quarterCount_ = 0;
    rowNumber_ = 0;
    qBC.close();
    // Only the order query's text is set here; its parameters and opening wait for each quarter.
    // TOT_DEP is the net spending: a TOTAL of 120.00 with TOT_R 20.00 gives 100.00.
    qBC.setSql(QStringLiteral("SELECT MT_SOLDE, NO_ECROU, NOM_AR,      (TOTAL-TOT_R) AS TOT_DEP FROM FENT_C A LEFT JOIN "
                              "T_DETENU B ON A.ID_DET=B.ID_DET WHERE (ID_QUART=:ID_QUART) AND       (MM=:MM) AND       "
                              "(NO_OPER=:NO_OPER) ORDER BY NO_ECROU"));
    qQuart.close();
    qQuart.setSql(QStringLiteral("SELECT * FROM T_QUART WHERE ID_QUART IN       (SELECT ID_QUART FROM FENT_C        "
                                 "WHERE (MM=:MM) AND              (NO_OPER=:NO_OPER) ) ORDER BY LIBELLE "));
    qQuart.setParam(QStringLiteral("MM"), MM);
    qQuart.setParam(QStringLiteral("NO_OPER"), NoOper);
    qQuart.open();
    // The header gets a quarter before the first page; with no quarter for this month and
    // operation it stays empty.
    dbQuart->setCaption(qQuart.eof() ? QString() : qQuart.field(QStringLiteral("LIBELLE")).asString());
}

void TfrmRptEtat_Solde::RptEtat_SoldeAfterPrint()
{
    qBC.close();
    qQuart.close();
}

void TfrmRptEtat_Solde::bdDetailBeforePrint()
{
    dbQuart->setCaption(qQuart.field(QStringLiteral("LIBELLE")).asString());
    rowNumber_ = 0;
    qBC.close();
    // Reopening on each quarter record limits the sub-detail to that quarter's orders, sorted by
    // prisoner number.
    qBC.setParam(QStringLiteral("ID_QUART"), qQuart.field(QStringLiteral("ID_QUART")).value());
    qBC.setParam(QStringLiteral("MM"), MM);
    qBC.setParam(QStringLiteral("NO_OPER"), NoOper);
    qBC.open();
    // Each quarter after the first starts a new page; the first one keeps the page the report
    // began on.
    if (quarterCount_ > 0)
        RptEtat_Solde.newPage();
    ++quarterCount_;
}

void TfrmRptEtat_Solde::QRBand2BeforePrint()
{
    lblStatut->setCaption(global::Establishment.statut);
    // A month number past the end of MonthNames prints an empty name, still followed by a space
    // and the exercise year.
    const QString month = MM < global::MonthNames.size() ? global::MonthNames[MM] : QString();
    lMonth->setCaption(month.toUpper() + QLatin1Char(' ') + QString::number(global::ExerciseYear));
    lNum->setCaption(QString::number(NoOper));
    // The quarter label changes only while the quarter query is open and on a record; otherwise it
    // keeps its last caption.
    if (qQuart.isOpen() && !qQuart.eof())
        dbQuart->setCaption(qQuart.field(QStringLiteral("LIBELLE")).asString());
}

void TfrmRptEtat_Solde::bdSubDetailBeforePrint()
{
    lNo->setCaption(QString::number(++rowNumber_));
    dbNoEcrou->setCaption(qBC.field(QStringLiteral("NO_ECROU")).asString());
    dbNom->setCaption(qBC.field(QStringLiteral("NOM_AR")).asString());
    const Money balance = qBC.field(QStringLiteral("MT_SOLDE")).asMoney();
    const Money spent = qBC.field(QStringLiteral("TOT_DEP")).asMoney();
    dbSolde_Init->setCaption(MoneyText(balance));
    dbTot_Dep->setCaption(MoneyText(spent));
    // The final balance is the starting balance less the net spending: 500.00 with 100.00 spent
    // prints 400.00.
    dbSolde_Final->setCaption(MoneyText(balance - spent));
}

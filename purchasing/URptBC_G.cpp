/*
 * Builds and fills the printed supplier order form: a title band with the establishment, the
 * order's number, month, operation, date and supplier box, one detail row per order line, a
 * summary with the total and a footer with the page number. Kind picks the titles and the figures
 * each row prints: "G" and "M" ordered, "N" ordered less given back, any other given back. The
 * caller sets Kind, TableEnt, TableDet and IdFact. RptBC_GBeforePrint opens the header, the
 * supplier's snapshot and the lines; the band handlers fill each band before it prints;
 * RptBC_GAfterPrint closes the queries.
 */
#include "purchasing/URptBC_G.h"

#include "core/UDM.h"
#include "core/global.h"
#include "purchasing/SupplierOrders.h"
#include "refdata/ReportParts.h"

#include <cmath>

using namespace report;

namespace {

// The columns of a row, the name of the text that prints in each, their left edges and widths
// within the printable width of 669.
struct Column
{
    // Name of the detail label that prints the column's value; the constructor finds the cells
    // back by it.
    const char* cell;
    // Title printed in the shaded strip, read as UTF-8.
    const char* title;
    // Left edge and width in report units; each column starts where the one before ends.
    double left, width;
    Qt::Alignment alignment;
};
// Worked: 0+40 = 40, 40+329 = 369, 369+90 = 459, 459+105 = 564, 564+105 = 669, so the five columns
// fill PageWidth exactly.
constexpr Column Columns[] = {
    {"lNo", "No", 0, 40, Qt::AlignHCenter},
    {"lDesig", "Désignation", 40, 329, Qt::AlignLeft},
    {"lQte", "Quantité", 369, 90, Qt::AlignRight},
    {"lPU", "Prix Unitaire", 459, 105, Qt::AlignRight},
    {"lTotal", "Total ", 564, 105, Qt::AlignRight},
};
constexpr double PageWidth = 669;
// Height of a cell's text line; layRow centres it in the row and grows only the designation by any
// wrap.
constexpr double TextHeight = 17;
// Tops of the two title lines; the restitution form sets its single title at the second top.
constexpr double FirstTitleTop = 117;
constexpr double SecondTitleTop = 147;
const QColor Shade(0xD8, 0xD8, 0xD8);

QFont Font(int points, bool bold = false, bool underline = false, const QString& family = QStringLiteral("Arial"))
{
    // Starts from the report's font of that size and weight, then overrides the family and
    // underline.
    QFont font = ReportFont(points, bold);
    font.setFamily(family);
    font.setUnderline(underline);
    return font;
}

Label& AddText(Band& band, const QString& name, const QString& caption, const QRectF& geometry, const QFont& font,
               Qt::Alignment alignment = Qt::AlignLeft)
{
    Label& label = band.addLabel(name, caption, geometry);
    label.setFont(font);
    // Every text is centred vertically in its box, whatever horizontal alignment is asked.
    label.setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A caption on a shaded patch with curved corners, its value in a plain rectangle beside it.
Label& AddField(Band& band, const QString& name, const QString& caption, double top)
{
    // Worked: the patch spans 0 to 62 with its caption inset 4 on each side; the frame spans 66 to
    // 162 with its value inset 4.
    Shape& patch = band.addShape(name + QStringLiteral("Patch"), ShapeKind::RoundRect, {0, top, 62, 22});
    patch.setFill(Shade);
    patch.setRadius(6);
    AddText(band, name + QStringLiteral("Caption"), caption, {4, top + 2, 56, 18}, Font(10, true));
    band.addShape(name + QStringLiteral("Frame"), ShapeKind::Rectangle, {66, top, 96, 22});
    return AddText(band, name, {}, {70, top + 2, 88, 18}, Font(10, true));
}

// A black disc with its value in white.
Label& AddDisc(Band& band, const QString& name, double left, double top)
{
    // 22 high like a field, so a disc lines up with the field beside it.
    Shape& disc = band.addShape(name + QStringLiteral("Disc"), ShapeKind::Ellipse, {left, top, 24, 22});
    disc.setFill(Qt::black);
    Label& value = AddText(band, name, {}, {left, top + 2, 24, 18}, Font(9, true), Qt::AlignHCenter);
    value.setFontColor(Qt::white);
    return value;
}

struct KindLayout
{
    QString firstTitle;
    QString secondTitle;
    bool titleMovesDown = false;
};

KindLayout LayoutOf(const QString& kind)
{
    const QString order = QStringLiteral("BON  DE  COMMANDE");
    // "G" and "N" share the order title; "R" has a single restitution title that moves down; any
    // other kind, "M" among them, reads complementary.
    if (kind == QLatin1String("G"))
        return {order, QStringLiteral("G L O B A L")};
    if (kind == QLatin1String("N"))
        return {order, QStringLiteral("N E T")};
    if (kind == QLatin1String("R"))
        return {QStringLiteral("BON  DE  RESTITUTION"), QString(), true};
    return {order, QStringLiteral("COMPLEMENTAIRE")};
}

QString MoneyText(Money value)
{
    return value.format().trimmed();
}

} // namespace

int TfrmRptBC_G::RowHeight(int lineCount)
{
    // 31 or 32 lines give 21, 33 or 34 give 20, 35 or 36 give 19, 37 gives 18; every other count,
    // fewer than 31 or more than 37, keeps 22, the detail band's designed height.
    switch (lineCount) {
    case 31:
    case 32:
        return 21;
    case 33:
    case 34:
        return 20;
    case 35:
    case 36:
        return 19;
    case 37:
        return 18;
    default:
        return 22;
    }
}

TfrmRptBC_G::TfrmRptBC_G() : qEnt(DM->MAIN_DB), qFour(DM->MAIN_DB), qDet(DM->MAIN_DB)
{
    RptBC_G.setTitle(QStringLiteral("Bon de Commande"));
    RptBC_G.setOrientation(QPageLayout::Portrait);
    RptBC_G.setMarginsMm(QMarginsF(18, 10, 15, 5));
    RptBC_G.setDataSource(&lines_);

    // A 5-unit header whose handler below lets it print only from page 2 on.
    pgHeader = &RptBC_G.addBand(BandKind::PageHeader, QStringLiteral("pgHeader"), 5);

    bdTitle = &RptBC_G.addBand(BandKind::Title, QStringLiteral("bdTitle"), 300);
    AddText(*bdTitle, QStringLiteral("lRepublique"), QStringLiteral("REPUBLIQUE ALGERIENNE DEMOCRATIQUE ET POPULAIRE"),
            {0, 0, PageWidth, 20}, Font(12, true), Qt::AlignHCenter);
    AddText(*bdTitle, QStringLiteral("lMinistere"), QStringLiteral("MINISTERE DE LA JUSTICE"), {0, 22, PageWidth, 18},
            Font(10, true), Qt::AlignHCenter);
    AddText(*bdTitle, QStringLiteral("lDirection"), QStringLiteral("DIRECTION GENERALE DE L'ADMINISTRATION PENITENTIAIRE "),
            {0, 52, 420, 18}, Font(10));
    lEtab = &AddText(*bdTitle, QStringLiteral("lEtab"), {}, {0, 70, 420, 18}, Font(10));
    // RptBC_GBeforePrint sets both captions and may move this first line down to SecondTitleTop.
    lTitle1 = &AddText(*bdTitle, QStringLiteral("lTitle1"), {}, {0, FirstTitleTop, 245, 28}, Font(16, true, true),
                       Qt::AlignHCenter);
    lTitle2 = &AddText(*bdTitle, QStringLiteral("lTitle2"), {}, {0, SecondTitleTop, 245, 28}, Font(16, true, true),
                       Qt::AlignHCenter);
    // The number field ends at 162; the month and operation discs follow at 168 and 196 on the
    // same top, after the number's trailing '-'.
    lNoFact = &AddField(*bdTitle, QStringLiteral("lNoFact"), QStringLiteral("N° : "), 190);
    lMonth = &AddDisc(*bdTitle, QStringLiteral("lMonth"), 168, 190);
    lNum = &AddDisc(*bdTitle, QStringLiteral("lNum"), 196, 190);
    lDate = &AddField(*bdTitle, QStringLiteral("lDate"), QStringLiteral("Date : "), 220);

    // The supplier's box, with its shadow behind it.
    Shape& shadow = bdTitle->addShape(QStringLiteral("shpFourShadow"), ShapeKind::Rectangle, {334, 114, 335, 138});
    // The shadow sits 4 right and 4 down from the box at 330, 110, which has the same size and a
    // white fill.
    shadow.setFill(Qt::gray);
    shadow.setPen(Qt::gray);
    Shape& box = bdTitle->addShape(QStringLiteral("shpFour"), ShapeKind::Rectangle, {330, 110, 335, 138});
    box.setFill(Qt::white);
    AddText(*bdTitle, QStringLiteral("lFourTitle"), QStringLiteral("Fournisseur"), {338, 114, 200, 18},
            Font(10, true, false, QStringLiteral("Verdana")));
    lNomFour = &AddText(*bdTitle, QStringLiteral("lNomFour"), {}, {338, 136, 319, 40}, Font(12, true), Qt::AlignHCenter);
    // Long supplier names and addresses wrap within their 40-high boxes.
    lNomFour->setWordWrap(true);
    lActivite = &AddText(*bdTitle, QStringLiteral("lActivite"), {}, {338, 180, 319, 18}, Font(10, true));
    lAdr = &AddText(*bdTitle, QStringLiteral("lAdr"), {}, {338, 200, 319, 40}, Font(10));
    lAdr->setWordWrap(true);

    // The column titles on a shaded strip across the page.
    Shape& strip = bdTitle->addShape(QStringLiteral("shpTitles"), ShapeKind::RoundRect, {0, 270, PageWidth, 26});
    strip.setFill(Shade);
    strip.setRadius(8);
    // n counts columns from 1; each column but the first gets a divider at its left edge, since
    // the first starts at the strip's own edge.
    int n = 0;
    for (const Column& c : Columns) {
        ++n;
        AddText(*bdTitle, QStringLiteral("lColTitle%1").arg(n), QString::fromUtf8(c.title),
                {c.left + 3, 274, c.width - 6, 18}, Font(10, true), Qt::AlignHCenter);
        if (n > 1)
            bdTitle->addShape(QStringLiteral("shpColTitle%1").arg(n), ShapeKind::VertLine, {c.left, 270, 1, 26});
    }

    // The band's 22 matches RowHeight's default; layRow sets the real height for each report and
    // each row.
    DetailBand = &RptBC_G.addBand(BandKind::Detail, QStringLiteral("DetailBand"), 22);
    for (const Column& c : Columns)
        AddText(*DetailBand, QString::fromLatin1(c.cell), {}, {c.left + 3, 2, c.width - 6, TextHeight}, Font(10),
                c.alignment);
    // The cells are found by the names just taken from Columns, so a renamed entry there must keep
    // these names.
    const auto cell = [this](const char* name) { return RptBC_G.find<report::Label>(QString::fromLatin1(name)); };
    lNo = cell("lNo");
    lDesig = cell("lDesig");
    lQte = cell("lQte");
    lPU = cell("lPU");
    lTotal = cell("lTotal");
    lTotal->setFont(Font(10, true));
    lDesig->setWordWrap(true);
    // Runs one past the columns: five rules at the column edges and a sixth at PageWidth - 1 =
    // 668, closing the right side inside the page.
    for (int i = 0; i <= static_cast<int>(std::size(Columns)); ++i) {
        const double x = i < static_cast<int>(std::size(Columns)) ? Columns[i].left : PageWidth - 1;
        DetailBand->addShape(QStringLiteral("shpRule%1").arg(i), ShapeKind::VertLine, {x, 0, 1, 22});
    }
    // The row's bottom line at 20 fits the 22 band; layRow moves it to two above whatever height
    // the row takes.
    Shape& rowRule = DetailBand->addShape(QStringLiteral("shpRow"), ShapeKind::HorLine, {0, 20, PageWidth, 1});
    rowRule.setPen(Qt::black, 0.5);

    bdSummary = &RptBC_G.addBand(BandKind::Summary, QStringLiteral("bdSummary"), 70);
    bdSummary->addShape(QStringLiteral("shpSummaryRule"), ShapeKind::HorLine, {0, 0, PageWidth, 1});
    AddText(*bdSummary, QStringLiteral("lSignature"), QStringLiteral("Le Greffier Comptable"), {20, 12, 200, 18},
            Font(10, true, true));
    Shape& totalCaption = bdSummary->addShape(QStringLiteral("shpTotCaption"), ShapeKind::RoundRect, {390, 8, 150, 26});
    totalCaption.setFill(Shade);
    totalCaption.setRadius(6);
    AddText(*bdSummary, QStringLiteral("lTotCaption"), QStringLiteral("T O T A L : "), {394, 11, 142, 20}, Font(12, true),
            Qt::AlignRight);
    Shape& totalBox = bdSummary->addShape(QStringLiteral("shpTotBC"), ShapeKind::RoundRect, {544, 8, 125, 26});
    totalBox.setFill(Shade);
    totalBox.setRadius(6);
    lTotBC = &AddText(*bdSummary, QStringLiteral("lTotBC"), {}, {548, 11, 116, 20}, Font(12, true), Qt::AlignRight);

    Band& pgFooter = RptBC_G.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 22);
    pgFooter.addShape(QStringLiteral("shpFooterRule"), ShapeKind::HorLine, {0, 1, PageWidth, 1});
    // Centred: 669 / 2 - 60 = 274.5, with a width of 120.
    SysData& page =
        pgFooter.addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {PageWidth / 2 - 60, 4, 120, 16},
                            QStringLiteral("Page : "));
    page.setFont(Font(8));
    page.setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    RptBC_G.beforePrint = [this](Report&) { RptBC_GBeforePrint(); };
    RptBC_G.afterPrint = [this](Report&) { RptBC_GAfterPrint(); };
    pgHeader->beforePrint = [this](Band&, bool& print) { print = RptBC_G.pageNumber() > 1; };
    bdTitle->beforePrint = [this](Band&, bool&) { bdTitleBeforePrint(); };
    // The detail handler may clear print, leaving a line out of the net and restitution forms.
    DetailBand->beforePrint = [this](Band&, bool& print) { DetailBandBeforePrint(print); };
    bdSummary->beforePrint = [this](Band&, bool&) { bdSummaryBeforePrint(); };
}

// At every start of the report, before its first page is laid out.
void TfrmRptBC_G::RptBC_GBeforePrint()
{
    // Counter and total are reset at every start, so a second print of the same report starts from
    // zero.
    lineCounter_ = 0;
    total_ = Money();
    const KindLayout kind = LayoutOf(Kind);
    lTitle1->setCaption(kind.firstTitle);
    // The restitution form has no second title, so its only title takes the second line's top.
    lTitle1->setTop(kind.titleMovesDown ? SecondTitleTop : FirstTitleTop);
    lTitle2->setCaption(kind.secondTitle);

    // The header is read from the table the caller named, by IdFact; its month and operation key
    // the supplier lookup below.
    qEnt.setSql(QStringLiteral("SELECT ID_FACT, MM, NO_OPER, NO_FACT,        DFACT, ID_FOUR, MT_G, MT_R, NB FROM  ")
                + SqlName(TableEnt) + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    qEnt.setParam(QStringLiteral("ID_FACT"), IdFact);
    qEnt.open();
    mm_ = static_cast<std::uint8_t>(qEnt.field(QStringLiteral("MM")).asInteger());
    noOper_ = static_cast<std::uint8_t>(qEnt.field(QStringLiteral("NO_OPER")).asInteger());

    lNomFour->setCaption(QStringLiteral("???"));
    lActivite->setCaption(QString());
    lAdr->setCaption(QString());
    qFour.setSql(QStringLiteral("SELECT ID_FOUR, NOM, ADR, A.ID_WIL,        ACTIVITE, LIBELLE FROM FFR_BC A LEFT JOIN "
                                "T_WIL B ON A.ID_WIL=B.ID_WIL WHERE (ID_FOUR=:ID_FOUR) AND       (MM=:MM) AND       "
                                "(NO_OPER=:NO_OPER)"));
    qFour.setParam(QStringLiteral("ID_FOUR"), qEnt.field(QStringLiteral("ID_FOUR")).value());
    qFour.setParam(QStringLiteral("MM"), mm_);
    qFour.setParam(QStringLiteral("NO_OPER"), noOper_);
    qFour.open();
    if (!qFour.eof()) {
        lNomFour->setCaption(qFour.field(QStringLiteral("NOM")).asString());
        // The address joins ADR with T_WIL's LIBELLE through JoinFilled.
        lAdr->setCaption(JoinFilled({qFour.field(QStringLiteral("ADR")).asString(),
                                      qFour.field(QStringLiteral("LIBELLE")).asString()}));
        lActivite->setCaption(qFour.field(QStringLiteral("ACTIVITE")).asString());
    }

    // Lines are sorted by designation, so the printed numbers follow that order, not NUM.
    qDet.setSql(QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM,        DESIG, QTE_R, QTE, P_UNIT FROM ") + SqlName(TableDet)
                + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART  WHERE ID_FACT=:ID_FACT ORDER BY DESIG"));
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
    // One height serves every row of the report: 35 lines give 19 each.
    rowHeight_ = RowHeight(qDet.recordCount());
    // Resets the band from the wrap of a previous run's last row.
    layRow(rowHeight_, 0);
}

void TfrmRptBC_G::RptBC_GAfterPrint()
{
    qEnt.close();
    qFour.close();
    qDet.close();
}

void TfrmRptBC_G::bdTitleBeforePrint()
{
    lineCounter_ = 0;
    lEtab->setCaption(JoinFilled({global::Establishment.statut, global::Establishment.ville}));
    lNoFact->setCaption(qEnt.field(QStringLiteral("NO_FACT")).asString() + QLatin1Char('-'));
    // Worked: month 3 prints as "03"; the operation number is not padded.
    lMonth->setCaption(PadLeft(QString::number(mm_), QStringLiteral("0"), 2));
    lNum->setCaption(QString::number(noOper_));
    lDate->setCaption(qEnt.field(QStringLiteral("DFACT")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmRptBC_G::DetailBandBeforePrint(bool& print)
{
    const db::Field qte = qDet.field(QStringLiteral("QTE"));
    const db::Field qteR = qDet.field(QStringLiteral("QTE_R"));
    Money price = qDet.field(QStringLiteral("P_UNIT")).asMoney();
    const purchasing::OrderTotals amounts = purchasing::LineAmounts(qte.asMoney(), qteR.asMoney(), price);
    Money quantity;
    Money amount;
    bool counted = false;
    // "G" and "M" print every line with its ordered quantity and amount; a null QTE counts as
    // nothing.
    if (Kind == QLatin1String("G") || Kind == QLatin1String("M")) {
        counted = !qte.isNull();
        quantity = qte.asMoney();
        amount = amounts.ordered;
    } else if (Kind == QLatin1String("N")) {
        // The net line needs both quantities; a line with nothing left after the return is not
        // printed.
        counted = !qte.isNull() && !qteR.isNull();
        quantity = qte.asMoney() - qteR.asMoney();
        // What was ordered less what was given back, each cut as the order's totals cut them,
        // so that the net form adds up to the order's net total.
        amount = amounts.net();
        print = counted && quantity != Money();
    } else {
        // Every other kind, "R" among them, prints what was given back and leaves out lines with
        // none.
        counted = !qteR.isNull();
        quantity = qteR.asMoney();
        amount = amounts.returned;
        print = counted && quantity != Money();
    }
    // An uncounted line shows zero quantity, price and amount, and adds nothing to the total.
    if (!counted)
        quantity = price = amount = Money();
    // The amount joins the total whether or not the row prints.
    total_ += amount;
    ++lineCounter_;

    lNo->setCaption(QString::number(lineCounter_));
    lDesig->setCaption(qDet.field(QStringLiteral("DESIG")).asString().trimmed());
    lQte->setCaption(MoneyText(quantity));
    lPU->setCaption(MoneyText(price));
    lTotal->setCaption(MoneyText(amount));
    // A designation that wraps makes its row taller by the lines it adds.
    DrawItem laid;
    // The height goes back to one line before layout, dropping the previous row's growth; the
    // lines beyond the first give the extra. Worked: three lines of 11.5 add ceil(23) = 23, making
    // a 22 row 45 high.
    lDesig->setHeight(TextHeight);
    lDesig->layout(RptBC_G, laid);
    layRow(rowHeight_, std::ceil(laid.lineHeight * static_cast<double>(laid.lines.size() - 1)));
}

void TfrmRptBC_G::layRow(int height, double extra)
{
    const double rowHeight = height + extra;
    DetailBand->setHeight(rowHeight);
    // Integer division centres the text in the base row, not the grown one: 22 gives (22 - 17) / 2
    // = 2, and 19 gives 1.
    const double textTop = (height - static_cast<int>(TextHeight)) / 2;
    for (report::Label* cell : {lNo, lDesig, lQte, lPU, lTotal})
        cell->setTop(textTop);
    // Only the designation grows by extra; the other cells keep one line at the row's top.
    lDesig->setHeight(TextHeight + extra);
    for (const auto& item : DetailBand->items()) {
        // Every column rule spans the whole row, the grown part included.
        if (item->name().startsWith(QLatin1String("shpRule")))
            item->setHeight(rowHeight);
    }
    // Worked: a 45-high row puts its bottom line at 43.
    DetailBand->findItem(QStringLiteral("shpRow"))->setTop(rowHeight - 2);
}

void TfrmRptBC_G::bdSummaryBeforePrint()
{
    lTotBC->setCaption(MoneyText(total_));
}

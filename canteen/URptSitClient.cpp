#include "canteen/URptSitClient.h"

#include "canteen/ReportText.h"
#include "canteen/Statement.h"
#include "core/UDM.h"
#include "core/global.h"

using namespace report;
using canteen::AddText;
using canteen::MoneyText;
using canteen::ReportFont;

namespace {

constexpr double LineHeight = 25;
constexpr double DetailedLineHeight = 37; // room for the shaded titles of the order's articles
const QString AmountMask = QStringLiteral("### ### ### ##0.00");

struct Column
{
    const char* name;
    const char* title;
    const char* field;
    double left, width;
    Qt::Alignment alignment;
};
// A statement line.
constexpr Column Lines[] = {
    {"lNo", "No", nullptr, 0, 40, Qt::AlignHCenter},
    {"dbDate", "Date", "DATE_SIT", 44, 80, Qt::AlignHCenter},
    {"dbLibelle", "Libellé", "LIBELLE", 128, 260, Qt::AlignLeft},
    {"dbDebit", "Débit ", "MT_DB", 392, 106, Qt::AlignRight},
    {"dbCredit", "Crédit ", "MT_CR", 502, 106, Qt::AlignRight},
    {"dbSolde", "Solde ", "MT_SLD", 612, 102, Qt::AlignRight}, // clear of the frame of the titles
};
// An article of an order line, printed under it with the detail.
constexpr Column Articles[] = {
    {"dbIdArt", "Ident.", "ID_ART", 44, 80, Qt::AlignHCenter},
    {"dbDesig", "Désignation", "DESIG", 128, 260, Qt::AlignLeft},
    {"dbQte", "Quantité", "QTE", 392, 106, Qt::AlignRight},
    {"dbPUnit", "Px Unitaire", "P_UNIT", 502, 106, Qt::AlignRight},
    {"lMontant", "T o t a l ", nullptr, 612, 102, Qt::AlignRight},
};

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

TfrmRptSitClient::TfrmRptSitClient() : qSit(DM->MAIN_DB), qDet(DM->MAIN_DB)
{
    RptSitClient.setTitle(QStringLiteral("Situation par client"));
    RptSitClient.setOrientation(QPageLayout::Portrait);

    Band& title = RptSitClient.addBand(BandKind::Title, QStringLiteral("bdTitle"), 150);
    const double width = title.width();
    lStatut = &AddText(title, QStringLiteral("lStatut"), {}, {0, 0, 500, 18}, ReportFont(10, true));
    AddText(title, QStringLiteral("lTitle"), QStringLiteral("SITUATION PAR DETENU"), {0, 26, width, 26},
            ReportFont(14, true, true), Qt::AlignHCenter);
    // The detainee's name is in Arabic: a font with Arabic glyphs.
    QFont arabic(QStringLiteral("DejaVu Sans"), 11);
    arabic.setBold(true);
    lDetenu = &AddText(title, QStringLiteral("lDetenu"), {}, {0, 62, width, 22}, arabic);
    lblMois = &AddText(title, QStringLiteral("lblMois"), {}, {0, 88, width, 18}, ReportFont(10));
    Shape& heads = title.addShape(QStringLiteral("shpTitles"), ShapeKind::Rectangle, {0, 120, width, 26});
    heads.setFill(QColor(230, 230, 230));
    for (const Column& c : Lines)
        AddText(title, QStringLiteral("h") + Name(c.name), QString::fromUtf8(c.title), {c.left, 124, c.width, 18},
                ReportFont(9, true), c.alignment);

    bdDetail = &RptSitClient.addBand(BandKind::Detail, QStringLiteral("bdDetail"), LineHeight);
    for (const Column& c : Lines) {
        TextItem* cell = nullptr;
        if (c.field) {
            DataText& data = bdDetail->addDataText(Name(c.name), &lines_, Name(c.field), {c.left, 3, c.width, 18});
            if (c.alignment == Qt::AlignRight)
                data.setMask(AmountMask);
            cell = &data;
        } else {
            cell = &bdDetail->addLabel(Name(c.name), {}, {c.left, 3, c.width, 18});
        }
        cell->setFont(ReportFont(9));
        cell->setAlignment(c.alignment | Qt::AlignVCenter);
    }
    // A payment's note of up to 60 characters goes on as many lines as it needs, the line
    // growing with it.
    auto* label = RptSitClient.find<DataText>(QStringLiteral("dbLibelle"));
    label->setWordWrap(true);
    label->setAutoStretch(true);
    // Nothing is printed for a debit or a credit of nothing.
    for (const char* name : {"dbDebit", "dbCredit"})
        RptSitClient.find<DataText>(Name(name))->onPrint = [](QString& text, bool& print) {
            if (text == QStringLiteral("0.00"))
                print = false;
        };
    // A rule over each line, which a line grown by its label cannot cross.
    bdDetail->addShape(QStringLiteral("shpLine"), ShapeKind::HorLine, {0, 0, width, 1}).setPen(QColor(160, 160, 160));
    Shape& articleHeads = bdDetail->addShape(QStringLiteral("shpDetail"), ShapeKind::Rectangle, {40, 24, width - 40, 13});
    articleHeads.setFill(QColor(230, 230, 230));
    articleHeads.setPen(QColor(160, 160, 160));
    for (const Column& c : Articles)
        AddText(*bdDetail, QStringLiteral("h") + Name(c.name), QString::fromUtf8(c.title), {c.left, 24, c.width, 13},
                ReportFont(7, true), c.alignment);

    bdSubDetail = &RptSitClient.addSubDetail(QStringLiteral("bdSubDetail"), 16, articles_);
    for (const Column& c : Articles)
        AddText(*bdSubDetail, Name(c.name), {}, {c.left, 1, c.width, 14}, ReportFont(8), c.alignment);
    // What was given back of a line is told under it, so that the amounts add up to the order's
    // debit.
    bdSubDetail->beforePrint = [this](Band&, bool&) {
        const QString desig = qDet.field(QStringLiteral("DESIG")).asString();
        const bool returned = qDet.field(QStringLiteral("RETURNED")).asInteger() == 1;
        RptSitClient.find<Label>(QStringLiteral("dbIdArt"))->setCaption(qDet.field(QStringLiteral("ID_ART")).asString());
        RptSitClient.find<Label>(QStringLiteral("dbDesig"))
            ->setCaption(returned ? QStringLiteral("Restitution : ") + desig : desig);
        for (const auto& [label, field] : {std::pair {"dbQte", "QTE"}, {"dbPUnit", "P_UNIT"}, {"lMontant", "AMOUNT"}})
            RptSitClient.find<Label>(Name(label))->setCaption(MoneyText(qDet.field(Name(field)).asMoney()));
    };
    // A rule closes an order's articles.
    Band& articlesEnd = RptSitClient.addSubDetailFooter(*bdSubDetail, QStringLiteral("bdSubFooter"), 6);
    articlesEnd.addShape(QStringLiteral("shpEnd"), ShapeKind::HorLine, {40, 2, width - 40, 1});

    Band& summary = RptSitClient.addBand(BandKind::Summary, QStringLiteral("bdSummary"), 40);
    AddText(summary, QStringLiteral("lSoldeCaption"), QStringLiteral("Solde : "), {440, 12, 160, 20}, ReportFont(11, true),
            Qt::AlignRight);
    AddText(summary, QStringLiteral("lSolde"), {}, {602, 12, width - 602, 20}, ReportFont(11, true), Qt::AlignRight);

    Band& footer = RptSitClient.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    SysData& page =
        footer.addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {0, 2, width, 16}, QStringLiteral("Page : "));
    page.setFont(ReportFont(8));
    page.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    RptSitClient.setDataSource(&lines_);
    RptSitClient.beforePrint = [this](Report&) { RptSitClientBeforePrint(); };
    RptSitClient.afterPrint = [this](Report&) {
        qDet.close();
        qSit.close();
    };
    bdDetail->beforePrint = [this](Band&, bool&) { bdDetailBeforePrint(); };
}

// At every start of the report, before its first page is laid out.
void TfrmRptSitClient::RptSitClientBeforePrint()
{
    lineNumber_ = 0;
    lStatut->setCaption(global::Establishment.statut);
    RptSitClient.find<Label>(QStringLiteral("lSolde"))->setCaption(MoneyText(Balance));
    // With the detail, a statement line stands out from its articles.
    bdDetail->setHeight(WithDetail ? DetailedLineHeight : LineHeight);
    for (const Column& c : Lines) {
        auto* cell = RptSitClient.find<TextItem>(Name(c.name));
        cell->setFont(ReportFont(9, WithDetail && QLatin1String(c.name) != QLatin1String("dbLibelle")));
    }
    qDet.close();
    qSit.close();
    qSit.setSql(cantine::StatementLinesSql());
    qSit.open();
}

void TfrmRptSitClient::bdDetailBeforePrint()
{
    RptSitClient.find<Label>(QStringLiteral("lNo"))->setCaption(QString::number(++lineNumber_));
    const bool order = qSit.field(QStringLiteral("ID_FACT")).asInteger() > 0;
    const bool articles = WithDetail && order;
    for (const char* name : {"shpDetail", "hdbIdArt", "hdbDesig", "hdbQte", "hdbPUnit", "hlMontant"})
        RptSitClient.findItem(Name(name))->setEnabled(articles);
    qDet.close();
    if (articles) {
        // A detainee order's articles or a complementary order's, as the line says.
        qDet.setSql(cantine::StatementArticlesSql(qSit.field(QStringLiteral("TYPE_REC")).asString()));
        qDet.setParam(QStringLiteral("ID_FACT"), qSit.field(QStringLiteral("ID_FACT")).value());
        qDet.open();
    }
}

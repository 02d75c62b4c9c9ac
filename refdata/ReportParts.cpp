/*
 * Builds the shared pieces of the list reports on a given band or report, in Arial, sized from the
 * report's printable width.
 */
#include "refdata/ReportParts.h"

#include "core/global.h"
#include "report/Report.h"

using namespace report;

QFont ReportFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    return font;
}

void AddEstablishmentTitle(Band& band)
{
    // The title spans the full printable width, 20 high, at the band's top left.
    Label& title = band.addLabel(QStringLiteral("lStatut"), global::Establishment.statut,
                                 {0, 0, band.report().printableWidth(), 20});
    QFont font = ReportFont(10, true);
    font.setUnderline(true);
    title.setFont(font);
}

void AddHeading(Band& band, const QString& name, const QString& caption, const QRectF& geometry)
{
    Label& heading = band.addLabel(name, caption, geometry);
    heading.setFont(ReportFont(9, true));
}

void AddPageFooter(Report& report, bool withDateTime)
{
    const double width = report.printableWidth();
    Band& footer = report.addBand(BandKind::PageFooter, QStringLiteral("PageFooterBand1"), 24);
    footer.addShape(QStringLiteral("QRShape2"), ShapeKind::HorLine, {0, 2, width, 1});
    // The date field, 200 wide, starts at the left edge just under the rule.
    if (withDateTime) {
        SysData& when = footer.addSysData(QStringLiteral("QRSysData1"), SysDataKind::DateTime, {0, 6, 200, 16});
        when.setFont(ReportFont(8));
        when.setFontColor(Qt::gray);
    }
    // A field 100 wide placed at width/2 - 50 is centred: with a printable width of 700 it spans
    // 300 to 400.
    SysData& page = footer.addSysData(QStringLiteral("QRSysData2"), SysDataKind::PageNumber, {width / 2 - 50, 6, 100, 16});
    page.setFont(ReportFont(8));
    page.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

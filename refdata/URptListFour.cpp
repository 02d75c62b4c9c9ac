/*
 * Lays out the supplier list report, which runs its own fixed statement of all suppliers by name
 * at each print, whatever filter the list has. The page header carries the establishment title,
 * the report title and a grey strip of column captions; detail texts wrap and stretch, and rows
 * alternate white and light grey. lineNumber_ drives the shading and is reset before each run; the
 * query is closed after it.
 */
#include "refdata/URptListFour.h"

#include "core/global.h"
#include "refdata/ReportParts.h"

TfrmRptListFour::TfrmRptListFour(db::Connection& connection)
    : query_(connection)
    , rows_(query_)
{
    using namespace report;
    report_.setTitle(QStringLiteral("Listing des Fournisseurs"));
    report_.setDataSource(&rows_);
    const double width = report_.printableWidth();

    Band& header = report_.addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 78);
    AddEstablishmentTitle(header);
    Label& title = header.addLabel(QStringLiteral("QRLabel1"), report_.title(), {0, 26, width, 20});
    title.setFont(ReportFont(12, true));
    title.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Shape& strip = header.addShape(QStringLiteral("QRShape1"), ShapeKind::Rectangle, {0, 54, width, 22});
    strip.setFill(QColor(0xDA, 0xDA, 0xDA));
    strip.setPen(QColor(0xDA, 0xDA, 0xDA));
    AddHeading(header, QStringLiteral("QRLabel2"), QStringLiteral("Code"), {4, 57, 56, 16});
    AddHeading(header, QStringLiteral("QRLabel3"), QStringLiteral("Nom/Raison sociale"), {66, 57, 300, 16});
    // The address column takes the width left after 372 units, less 4 at the right.
    AddHeading(header, QStringLiteral("QRLabel4"), QStringLiteral("Adresse"), {372, 57, width - 376, 16});

    Band& detail = report_.addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 20);
    const auto addField = [&](const char* name, const char* field, const QRectF& geometry) {
        DataText& text = detail.addDataText(QString::fromLatin1(name), &rows_, QString::fromLatin1(field), geometry);
        text.setFont(ReportFont(9));
        text.setWordWrap(true);
        text.setAutoStretch(true);
    };
    addField("QRDBText1", "ID_FOUR", {4, 2, 56, 16});
    addField("QRDBText2", "NOM", {66, 2, 300, 16});
    addField("QRDBText3", "ADR", {372, 2, width - 376, 16});
    detail.beforePrint = [this](Band& band, bool&) {
        ++lineNumber_;
        // Row 1 is white, row 2 grey, and so on, counted from the first row of the run rather than
        // of each page.
        band.setColor(lineNumber_ % 2 == 1 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE5, 0xE5, 0xE5));
    };

    AddPageFooter(report_, true);

    report_.beforePrint = [this](report::Report&) {
        lineNumber_ = 0;
        query_.setSql(QStringLiteral("SELECT ID_FOUR, NOM, ADR FROM FFR ORDER BY NOM"));
        query_.open();
    };
    report_.afterPrint = [this](report::Report&) { query_.close(); };
}

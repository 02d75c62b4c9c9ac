/*
 * Lays out the article list report in two columns and runs the statement its caller set. The title
 * band holds the heading and a grey strip of column captions one column wide; each detail row
 * shows a running number, the designation and the sale price. Before each print the query is
 * opened with the saved statement and parameters, and after it the query is closed, so
 * SetStatement must be called before the report is printed or previewed.
 */
#include "refdata/URptListArt1.h"

#include "refdata/ReportParts.h"

TfrmRptListArt1::TfrmRptListArt1(db::Connection& connection)
    : query_(connection)
    , rows_(query_)
{
    using namespace report;
    report_.setTitle(QStringLiteral("Listing des articles"));
    report_.setDataSource(&rows_);
    report_.setColumns(2, 12);
    const double width = report_.printableWidth();
    const double column = report_.columnWidth();

    Band& title = report_.addBand(BandKind::Title, QStringLiteral("TitleBand1"), 80);
    AddEstablishmentTitle(title);
    Label& caption = title.addLabel(QStringLiteral("QRLabel1"), QStringLiteral("LISTING DES ARTICLES"), {0, 28, width, 20});
    QFont captionFont = ReportFont(12, true);
    captionFont.setUnderline(true);
    caption.setFont(captionFont);
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Shape& strip = title.addShape(QStringLiteral("QRShape1"), ShapeKind::Rectangle, {0, 56, column, 22});
    strip.setFill(QColor(0xF2, 0xF2, 0xF2));
    strip.setPen(QColor(0xF2, 0xF2, 0xF2));
    AddHeading(title, QStringLiteral("QRLabel2"), QStringLiteral("N°"), {2, 59, 34, 16});
    // Positions in a column are measured from its right edge: with a column 300 units wide, the
    // designation spans 40 to 210 and the price 212 to 298.
    AddHeading(title, QStringLiteral("QRLabel3"), QStringLiteral("Désignation"), {40, 59, column - 130, 16});
    Label& price = title.addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Prix Vente "), {column - 88, 59, 86, 16});
    price.setFont(ReportFont(9, true));
    price.setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& detail = report_.addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 18);
    Label& number = detail.addLabel(QStringLiteral("lNum"), QString(), {2, 1, 34, 16});
    number.setFont(ReportFont(8));
    DataText& desig = detail.addDataText(QStringLiteral("QRDBText1"), &rows_, QStringLiteral("DESIG"), {40, 1, column - 130, 16});
    desig.setFont(ReportFont(8, true));
    DataText& pVente = detail.addDataText(QStringLiteral("QRDBText2"), &rows_, QStringLiteral("P_VENTE"), {column - 88, 1, 86, 16});
    pVente.setFont(ReportFont(8));
    pVente.setMask(QStringLiteral("### ### ##0.00"));
    pVente.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The counter is raised before it is shown, so the first row reads 1; number is the label
    // returned by addLabel, held by reference.
    detail.beforePrint = [this, &number](Band&, bool&) { number.setCaption(QString::number(++lineNumber_)); };

    AddPageFooter(report_, false);

    report_.beforePrint = [this](report::Report&) {
        // Reset at each run, so a second preview numbers from 1 again.
        lineNumber_ = 0;
        query_.setSql(sql_);
        // Each saved parameter is bound by name after the statement is set.
        for (auto it = params_.cbegin(); it != params_.cend(); ++it)
            query_.setParam(it.key(), it.value());
        query_.open();
    };
    report_.afterPrint = [this](report::Report&) { query_.close(); };
}

void TfrmRptListArt1::SetStatement(const QString& sql, const QVariantMap& params)
{
    sql_ = sql;
    params_ = params;
}

#include "core/URptDyn_List.h"

#include "core/global.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <cmath>

using namespace report;

namespace {

// What the report takes of a grid column. A column's alignment, font and colours are what its
// cells show (those of its first row), else the grid's own.
struct GridColumn
{
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    double width = 0;
    QFont font;
    QColor color;
    QColor fontColor = Qt::black;
};

GridColumn readColumn(const QTableView& grid, int column)
{
    const QAbstractItemModel& model = *grid.model();
    GridColumn c;
    c.title = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    c.width = grid.columnWidth(column);
    c.font = grid.font();
    const QModelIndex first = model.index(0, column);
    QVariant alignment = model.data(first, Qt::TextAlignmentRole);
    if (!alignment.isValid())
        alignment = model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    if (alignment.isValid())
        c.alignment = Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask;
    if (const QVariant font = model.data(first, Qt::FontRole); font.isValid())
        c.font = font.value<QFont>().resolve(grid.font());
    if (const QVariant background = model.data(first, Qt::BackgroundRole); background.isValid())
        c.color = background.value<QBrush>().color();
    if (const QVariant foreground = model.data(first, Qt::ForegroundRole); foreground.isValid())
        c.fontColor = foreground.value<QBrush>().color();
    return c;
}

// The height of a font's characters in layout units (screen pixels of the design).
double absoluteFontHeight(const QFont& font)
{
    return font.pointSizeF() > 0 ? std::round(font.pointSizeF() * UnitsPerInch / 72.0) : font.pixelSize();
}

QFont arial(int points, bool bold, bool underline = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace

TfrmRptDyn_List::TfrmRptDyn_List()
{
    RptDyn_List.setTitle(QStringLiteral("Listing"));
    pgHeader = &RptDyn_List.addBand(BandKind::PageHeader, QStringLiteral("pgHeader"), 88);
    HeaderShape = &pgHeader->addShape(QStringLiteral("HeaderShape"), ShapeKind::Rectangle, {0, 64, 0, 22});
    HeaderShape->setFill(QColor(242, 242, 242));
    HeaderShape->setPen(Qt::black, 0);
    lStatut = &pgHeader->addLabel(QStringLiteral("lStatut"), {}, {0, 0, 400, 18});
    lStatut->setFont(arial(10, true));
    lTitle = &pgHeader->add<Label>(QStringLiteral("lTitle"));
    lTitle->setGeometry({0, 22, 0, 24});
    lTitle->setFont(arial(14, true, true));
    lTitle->setAutoSize(true);
    lPeriode = &pgHeader->addLabel(QStringLiteral("lPeriode"), {}, {0, 46, 300, 16});

    DetBand = &RptDyn_List.addBand(BandKind::Detail, QStringLiteral("DetBand"), 20);

    pgFooter = &RptDyn_List.addBand(BandKind::PageFooter, QStringLiteral("pgFooter"), 20);
    lInfos = &pgFooter->add<Label>(QStringLiteral("lInfos"));
    lInfos->setGeometry({0, 2, 0, 16});
    lInfos->setFont(arial(8, false));
    lInfos->setAutoSize(true);
    SysPgNumber = &pgFooter->addSysData(QStringLiteral("SysPgNumber"), SysDataKind::PageNumber, {0, 2, 60, 16});
    SysPgNumber->setFont(arial(8, false));
    SysPgNumber->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Nothing to sum up: the summary takes no room.
    bdSummary = &RptDyn_List.addBand(BandKind::Summary, QStringLiteral("bdSummary"), 0);

    RptDyn_List.beforePrint = [this](Report&) { RptDyn_ListBeforePrint(); };
    pgHeader->beforePrint = [this](Band&, bool&) { pgHeaderBeforePrint(); };
}

void TfrmRptDyn_List::PrintGrid(QWidget* owner, QTableView* grid, const QString& defaultTitle)
{
    const QString title =
        AskText(owner, QStringLiteral("Impression"), QStringLiteral("Tapez le titre du rapport SVP"), defaultTitle)
            .value_or(defaultTitle);
    TfrmRptDyn_List frm;
    frm.lTitle->setCaption(title);
    frm.SourceGrid = grid;
    frm.RptDyn_List.preview();
}

// At every start of the report, before its first page is laid out.
void TfrmRptDyn_List::RptDyn_ListBeforePrint()
{
    lInfos->setCaption(global::VersionText);
    // The previewer's caption and the print job bear the typed title.
    RptDyn_List.setTitle(lTitle->caption());
    if (!rows_)
        rows_ = std::make_unique<ModelDataSource>();
    rows_->setModel(SourceGrid->model());
    RptDyn_List.setDataSource(rows_.get());
    if (!layoutBuilt_)
        BuildLayout();
}

void TfrmRptDyn_List::pgHeaderBeforePrint()
{
    lStatut->setCaption(global::Establishment.statut);
}

void TfrmRptDyn_List::BuildLayout()
{
    layoutBuilt_ = true;
    const QAbstractItemModel& model = *SourceGrid->model();
    std::vector<std::pair<int, GridColumn>> columns;
    for (int column = 0; column < model.columnCount(); ++column)
        if (!SourceGrid->isColumnHidden(column))
            columns.emplace_back(column, readColumn(*SourceGrid, column));

    double x = FirstLeft;
    for (const auto& [column, c] : columns) {
        Label& title = pgHeader->addLabel(QStringLiteral("lColTitle%1").arg(column), c.title,
                                          {x, HeaderShape->top() + 3, c.width, 16});
        title.setAlignment(c.alignment | Qt::AlignTop);
        title.setFont(arial(8, true));
        x += c.width + ColumnGap;
    }

    x = FirstLeft;
    double tallest = 0;
    for (const auto& [column, c] : columns) {
        DataText& field = DetBand->addDataText(QStringLiteral("QRDBText%1").arg(column), rows_.get(),
                                               ModelDataSource::fieldOfColumn(column),
                                               {x, 2, c.width, absoluteFontHeight(c.font) + 4});
        field.setFont(c.font);
        field.setColor(c.color);
        field.setFontColor(c.fontColor);
        field.setAlignment(c.alignment | Qt::AlignTop);
        field.setWordWrap(true);
        field.setAutoStretch(true);
        tallest = std::max(tallest, absoluteFontHeight(c.font));
        x += c.width + ColumnGap;
    }

    // The columns run from the first left edge to the right edge of the last one, gaps included:
    // when that does not fit across a portrait page, the page turns to landscape.
    const double rightEdge = columns.empty() ? 0 : x - ColumnGap;
    if (DetBand->width() < rightEdge)
        RptDyn_List.setOrientation(QPageLayout::Landscape);

    DetBand->setColor(SourceGrid->palette().color(QPalette::Base));
    DetBand->setHeight(tallest + 10);
    // Centred once the orientation is settled, so that it is centred on the page that prints.
    lTitle->setLeft((static_cast<int>(pgHeader->width()) - static_cast<int>(lTitle->width())) / 2);
    SysPgNumber->setLeft((static_cast<int>(pgFooter->width()) - static_cast<int>(SysPgNumber->width())) / 2);
    pgHeader->sendToBack(*HeaderShape);
    HeaderShape->setLeft(0);
    HeaderShape->setWidth(DetBand->width());
    PumpMessages();
}

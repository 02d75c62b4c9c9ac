/*
 * Lists the FART articles in designation order, narrowed by ArticleFilterCondition on the typed
 * text, and opens an article window for a row. The list base runs the query and calls openRecord,
 * searchCondition and print. print gives the base's statement, with the same search parameters, to
 * the article report, so the preview holds the rows the grid shows.
 */
#include "refdata/UListArticle.h"

#include "core/UDM.h"
#include "refdata/Articles.h"
#include "refdata/UArticle.h"
#include "refdata/URptListArt1.h"

#include <QAction>
#include <QMenu>

using namespace refdata;

namespace {

// The designation column is shaded and takes the stretch; the deletion rules come from
// ArticleDeletion.
ListSettings listArticleSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListArticle");
    s.caption = QStringLiteral("Listing des Articles");
    s.gridName = QStringLiteral("grdArticle");
    s.select = QStringLiteral("SELECT * FROM FART");
    s.order = QStringLiteral("DESIG");
    s.keyField = QStringLiteral("ID_ART");
    s.columns = {ListColumn(QStringLiteral("ID_ART"), QStringLiteral("Ident."), 55),
                 ListColumn(QStringLiteral("DESIG"), QStringLiteral("Désignation"), 300).bold().painted(QColor(0xEA, 0xEA, 0xEA)),
                 ListColumn(QStringLiteral("P_VENTE"), QStringLiteral("Px Vente"), 85).right().bold()};
    s.countSuffix = QStringLiteral(" Articles");
    s.search = ListSearch::TypeAheadQuery;
    s.deletion = ArticleDeletion();
    s.prints = true;
    s.printHint = QStringLiteral("Imprimer des documents");
    s.printEntry = QStringLiteral("Listing des articles");
    s.stretchField = QStringLiteral("DESIG");
    s.stretchMargin = 160;
    return s;
}

} // namespace

TfrmListArticle::TfrmListArticle(QWidget* parent)
    : TListBase(listArticleSettings(), parent)
{
    // The list prints from its "Imprimer ..." submenu; the bar code labels are not printed here.
    QAction* print = action(QStringLiteral("actPrint"));
    auto* printMenu = new QMenu(QStringLiteral("Imprimer ..."), this);
    popupMenu()->insertMenu(print, printMenu);
    popupMenu()->removeAction(print);
    printMenu->addAction(print);
    QAction* labels = printMenu->addAction(QStringLiteral("Etiquette Code barre"));
    labels->setEnabled(false);
}

void TfrmListArticle::openRecord(int key)
{
    // The article window is modal and is destroyed when exec returns.
    TfrmArticle record(this);
    record.IdArt = key;
    record.exec();
}

SqlCondition TfrmListArticle::searchCondition() const
{
    return ArticleFilterCondition(filterText());
}

void TfrmListArticle::print()
{
    TfrmRptListArt1 rpt(DM->MAIN_DB);
    // The parameters come from searchCondition again, so they match the placeholders of the
    // statement being printed.
    rpt.SetStatement(statement(), searchCondition().params);
    rpt.Report().preview();
}

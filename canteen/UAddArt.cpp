/*
 * The article list of an order or of a caller that wants one article, built on TListBase from
 * addArtSettings. A double click, or Return in the grid, goes to choose: kind "X" accepts the
 * window and setOutputs hands back the current article, while an order kind (IsOrderKind) runs
 * addLine through the quantity dialog and reloads the list on that article. A delegate asks
 * IsMarked for each painted row, so articles already among Lines stand out. The popup menu's
 * search fields call SetSearchField, which changes the filtered field and the columns' look
 * together.
 */
#include "canteen/UAddArt.h"

#include "canteen/OrderLine.h"
#include "canteen/OrderLines.h"
#include "canteen/UQte.h"
#include "core/Action.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/QueryModel.h"
#include "refdata/Articles.h"
#include "refdata/UArticle.h"
#include "refdata/URptListArt1.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include <functional>

using cantine::IsOrderKind;

namespace {

// Background of the column the typed text is matched against, set by SetSearchField; the other
// columns get the default colour.
const QColor SearchColumnColour(234, 234, 234);
const QColor MarkedRowColour(253, 245, 200);

// Paints the rows of the articles already in the order red on pale yellow; the selected row
// keeps the highlight colours.
class MarkDelegate : public QStyledItemDelegate
{
public:
    // The callback takes the grid row being painted; here it is IsMarked.
    MarkDelegate(std::function<bool(int)> marked, QObject* parent) : QStyledItemDelegate(parent), marked_(std::move(marked)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (marked_(index.row())) {
            option->backgroundBrush = MarkedRowColour;
            option->palette.setColor(QPalette::Text, Qt::red);
        }
    }

private:
    std::function<bool(int)> marked_;
};

ListSettings addArtSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmAddArt");
    s.caption = QStringLiteral("Ajout d'Articles");
    s.gridName = QStringLiteral("grdArticle");
    s.select = QStringLiteral("SELECT * FROM FART");
    s.order = QStringLiteral("DESIG");
    s.keyField = QStringLiteral("ID_ART");
    s.columns = {ListColumn(QStringLiteral("DESIG"), QStringLiteral("Désignation"), 300),
                 ListColumn(QStringLiteral("P_VENTE"), QStringLiteral("Px Vente"), 90).right().bold()};
    s.countSuffix = QStringLiteral(" Articles");
    s.search = ListSearch::TypeAheadLocal;
    s.filterField = QStringLiteral("DESIG");
    // The article deletion rule is reused, with only its two confirmation questions replaced.
    DeleteRule deletion = refdata::ArticleDeletion();
    deletion.questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cet qArt ?"),
                          QStringLiteral("Confirmez la suppression définitive de cet qArt ?")};
    s.deletion = deletion;
    s.prints = true;
    s.printHint = QStringLiteral("Imprimer des documents");
    s.stretchField = QStringLiteral("DESIG");
    s.stretchMargin = 135;
    return s;
}

} // namespace

TfrmAddArt::TfrmAddArt(QWidget* parent) : TListBase(addArtSettings(), parent)
{
    // A double click chooses the article instead of opening its record.
    disconnect(grid(), &QTableView::doubleClicked, this, nullptr);
    connect(grid(), &QTableView::doubleClicked, this, &TfrmAddArt::choose);
    // The delegate belongs to the grid, and its callback reads Kind and Lines on each paint, so
    // the marks follow lines added to the order once the grid repaints.
    grid()->setItemDelegate(new MarkDelegate([this](int row) { return IsMarked(row); }, grid()));

    QMenu* fields = popupMenu()->addMenu(QStringLiteral("Champs de recherche ..."));
    const std::pair<QString, QString> searchFields[] = {{QStringLiteral("Code"), QStringLiteral("ID_ART")},
                                                        {QStringLiteral("Désignation"), QStringLiteral("DESIG")},
                                                        {QStringLiteral("Prix de vente"), QStringLiteral("P_VENTE")}};
    // Each action captures its field by value, so it stays valid after the loop ends.
    for (const auto& [text, field] : searchFields)
        connect(fields->addAction(text), &QAction::triggered, this, [this, field] { SetSearchField(field); });
}

void TfrmAddArt::SetSearchField(const QString& field)
{
    settings().filterField = field;
    // P_VENTE stays bold whatever is searched, as addArtSettings made it; the searched column is
    // bold too, and every other column returns to the default look.
    for (ListColumn& column : settings().columns) {
        const bool searched = column.field == field;
        column.background = searched ? SearchColumnColour : QColor();
        column.isBold = searched || column.field == QStringLiteral("P_VENTE");
    }
    // Only the columns' styles changed, so a repaint of the viewport is enough and nothing is
    // reloaded.
    grid()->viewport()->update();
}

bool TfrmAddArt::IsMarked(int gridRow) const
{
    if (!IsOrderKind(Kind) || !Lines)
        return false;
    // A grid row with no query row behind it (negative) is never marked.
    const int row = model().queryRow(gridRow);
    return row >= 0 && Lines->ContainsArticle(value(row, QStringLiteral("ID_ART")).toInt());
}

void TfrmAddArt::prepareShow()
{
    // Each showing starts on the designation, whatever field was chosen the last time.
    SetSearchField(QStringLiteral("DESIG"));
}

void TfrmAddArt::openRecord(int key)
{
    TfrmArticle record(this);
    record.IdArt = key;
    record.exec();
}

void TfrmAddArt::print()
{
    // The list's statement with its sort; the typed filter only hides rows of the grid.
    TfrmRptListArt1 rpt(DM->MAIN_DB);
    rpt.SetStatement(statement());
    rpt.Report().preview();
}

void TfrmAddArt::setOutputs(bool ok)
{
    const int row = currentRow();
    // Outputs only for kind "X" after OK with a current row; a cancel, an order kind or an empty
    // grid gives 0 and an empty designation.
    const bool chosen = ok && Kind == QLatin1Char('X') && row >= 0;
    IdArt = chosen ? currentKey() : 0;
    Desig = chosen ? value(row, QStringLiteral("DESIG")).toString() : QString();
}

void TfrmAddArt::choose()
{
    if (currentRow() < 0)
        return;
    if (Kind == QLatin1Char('X'))
        accept();
    else if (IsOrderKind(Kind))
        RunAction([this] { addLine(); });
}

void TfrmAddArt::addLine()
{
    const int key = currentKey();
    // A second copy of an article needs a Yes; any other answer returns focus to the grid and
    // opens no dialog.
    if (Lines && Lines->ContainsArticle(key)
        && ShowMessageBox(QStringLiteral("L'article est déjà inséré dans le bon !\rVoulez-vous l'ajouter une seconde fois ?"),
                          MsgKind::Confirmation, mbYes | mbNo)
               != mrYes) {
        grid()->setFocus();
        return;
    }
    const int row = currentRow();
    {
        // A new line: number -1, one unit proposed, nothing given back, no earlier quantity, and
        // the price taken from the row's P_VENTE. The block destroys the dialog before the list
        // reloads.
        TfrmQte dlg(this);
        dlg.Mode = QLatin1Char('I');
        dlg.Kind = Kind;
        dlg.Qte = Money::fromUnits(1);
        dlg.QteR = Money();
        dlg.OldQte = Money();
        dlg.Num = -1;
        dlg.PUnit = value(row, QStringLiteral("P_VENTE")).value<Money>();
        dlg.IdArt = key;
        dlg.IdFact = IdFact;
        dlg.TableDet = TableDet;
        dlg.Lines = Lines;
        dlg.OrderTotal = OrderTotal;
        dlg.Balance = Balance;
        dlg.lDesig->setText(value(row, QStringLiteral("DESIG")).toString());
        dlg.exec();
    }
    // Reloads whether or not a line was added, keeping the same article current.
    reload(key);
}

void TfrmAddArt::keyPressEvent(QKeyEvent* event)
{
    // Up or Down typed outside the grid, such as in the search text, only moves focus to the grid;
    // the key does not also move the row.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !grid()->hasFocus()) {
        grid()->setFocus();
        return;
    }
    TListBase::keyPressEvent(event);
}

void TfrmAddArt::contextMenuEvent(QContextMenuEvent* /*event*/)
{
    // The right mouse button does what the menu button does: the menu under that button.
    if (QToolButton* btnMenu = button(QStringLiteral("btnMenu")))
        btnMenu->click();
}

bool TfrmAddArt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in the grid choose the article and are consumed, so the base class
        // never handles them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return TListBase::eventFilter(watched, event);
}

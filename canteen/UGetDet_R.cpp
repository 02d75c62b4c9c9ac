/*
 * A grid of one order's lines where only the sixth column, the quantity given back, can be edited.
 * formShow fills the grid from ReadReturnRows for IdFact, once at the first showing. It runs again
 * only when a write finds the line changed meanwhile. fillReturned and ok both first commit any
 * open cell editor through ReturnGrid. ok then passes the typed column to CheckReturned against
 * rows_, and writes the result with WriteReturned and CommitWork inside RunAction. It closes the
 * dialog only after a commit succeeds.
 */
#include "canteen/UGetDet_R.h"

#include "canteen/Captions.h"
#include "canteen/OrderLine.h"
#include "core/Action.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace cantine;

namespace {

// This grey background marks the cells that cannot be edited.
const QColor FixedCellColour(0xE6, 0xE6, 0xE6);

// The grid, able to take the cell being typed before the quantities are read.
class ReturnGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Without this step, text still in an open editor would not yet be in the item, so it would be
    // missed when the cells are read. It could also be written back over a value set later.
    void commitTyping()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

struct ColumnLook
{
    const char* title;
    int width;
    Qt::Alignment align;
};
// The order here must match the texts array in formShow. The entry at ReturnedColumn (5) is "Qté
// Restituée", and fillReturned reads the one before it, "Qté Commandée".
constexpr ColumnLook Columns[] = {
    {"N°", 40, Qt::AlignRight},
    {"Code", 60, Qt::AlignHCenter},
    {"Désignation", 300, Qt::AlignLeft},
    {"Prix Unit.", 100, Qt::AlignRight},
    {"Qté Commandée", 115, Qt::AlignHCenter},
    {"Qté Restituée", 115, Qt::AlignHCenter},
};

} // namespace

TfrmGetDet_R::TfrmGetDet_R(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetDet_R"));
    setWindowTitle(QStringLiteral("Restitution de produits"));

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    lNoEcrou = ValueLabel(this, QStringLiteral("lNoEcrou"), 90);
    lNom = ArabicNameLabel(this, QStringLiteral("lNom"), 260);
    header->addWidget(EngravedLabel(this, QStringLiteral("N° d'écrou : ")));
    header->addWidget(lNoEcrou);
    header->addSpacing(12);
    header->addWidget(EngravedLabel(this, QStringLiteral("Détenu : ")));
    header->addWidget(lNom);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(RedLine(this, Qt::white));

    auto* grid = new ReturnGrid(this);
    grdRendu = grid;
    grdRendu->setObjectName(QStringLiteral("grdRendu"));
    grdRendu->setColumnCount(static_cast<int>(std::size(Columns)));
    int width = 0;
    for (int column = 0; column < grdRendu->columnCount(); ++column) {
        const ColumnLook& look = Columns[column];
        auto* title = new QTableWidgetItem(QString::fromUtf8(look.title));
        title->setTextAlignment(look.align | Qt::AlignVCenter);
        grdRendu->setHorizontalHeaderItem(column, title);
        grdRendu->setColumnWidth(column, look.width);
        // The widths add up to 40+60+300+100+115+115 = 730, so the dialog opens 770 pixels wide.
        width += look.width;
    }
    grdRendu->verticalHeader()->hide();
    grdRendu->verticalHeader()->setDefaultSectionSize(grdRendu->fontMetrics().height() + 8);
    grdRendu->horizontalHeader()->setHighlightSections(false);
    grdRendu->horizontalHeader()->setSectionsClickable(false);
    grdRendu->horizontalHeader()->setStretchLastSection(true);
    grdRendu->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRendu->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets a typed digit start editing the current quantity without a double click
    // first.
    grdRendu->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    QPalette palette = grdRendu->palette();
    palette.setColor(QPalette::HighlightedText, Qt::white);
    grdRendu->setPalette(palette);
    // Only the quantities given back can be reached: any other cell sends the cursor to the one
    // of its row.
    connect(grdRendu, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // The row check skips the -1 that Qt sends when the grid is emptied. The jump back to
        // ReturnedColumn calls this handler again with that column, which ends there.
        if (row >= 0 && column != ReturnedColumn)
            grdRendu->setCurrentCell(row, ReturnedColumn);
    });
    layout->addWidget(grdRendu, 1);
    layout->addWidget(RedLine(this, Qt::white));

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](QPushButton*& b, const QString& name, const QString& text, const QString& hint) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // Only btnOk is default, so Enter validates, and a button that merely has focus does not
        // take Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(btnRestAll, QStringLiteral("btnRestAll"), QStringLiteral("Tout restituer"),
        QStringLiteral("Restituer toutes les quantités "));
    button(btnRAZ, QStringLiteral("btnRAZ"), QStringLiteral("RAZ"),
        QStringLiteral("Remettre à zèro les quantités restituées"));
    buttons->addStretch(1);
    button(btnOk, QStringLiteral("btnOk"), QStringLiteral("Valider"), QString());
    button(btnCancel, QStringLiteral("btnCancel"), QStringLiteral("Fermer"), QString());
    btnOk->setDefault(true);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmGetDet_R::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRestAll, &QPushButton::clicked, this, [this] {
        fillReturned(QStringLiteral("Etes vous sûr de vouloir restituer tous les produits commandés ?"), true);
    });
    connect(btnRAZ, &QPushButton::clicked, this, [this] {
        fillReturned(QStringLiteral("Etes vous sûr de vouloir remettre à zèro les quantités restituées ?"), false);
    });

    // Every column shows at the first opening.
    resize(width + 40, 420);
}

void TfrmGetDet_R::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The rows are read only at the first showing, so if the dialog is shown again the quantities
    // already typed stay in place.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TfrmGetDet_R::formShow()
{
    // IdFact must be set before exec(). rows_ is kept because ok checks the typed quantities
    // against it.
    rows_ = ReadReturnRows(DM->MAIN_DB, IdFact);
    // setRowCount resizes the grid, and every cell is then replaced by setItem, so this also
    // serves for reloading.
    grdRendu->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < grdRendu->rowCount(); ++row) {
        const ReturnRow& line = rows_[static_cast<std::size_t>(row)];
        const QString texts[] = {QString::number(line.num), QString::number(line.idArt), line.desig,
            line.unitPrice.format().trimmed(), line.ordered.toShortestString(), line.returned.toShortestString()};
        for (int column = 0; column < grdRendu->columnCount(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(Columns[column].align | Qt::AlignVCenter);
            if (column == ReturnedColumn) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            } else {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(FixedCellColour);
            }
            grdRendu->setItem(row, column, item);
        }
    }
    // The cursor starts on the first row's returned quantity, the only kind of cell that can be
    // edited.
    if (!rows_.empty())
        grdRendu->setCurrentCell(0, ReturnedColumn);
    grdRendu->setFocus();
}

void TfrmGetDet_R::fillReturned(const QString& question, bool ordered)
{
    static_cast<ReturnGrid*>(grdRendu)->commitTyping();
    // This asks after the commit, so a cell still being edited cannot change the result once the
    // question is answered.
    if (ShowMessageBox(question, MsgKind::Confirmation, mbYes | mbNo) != mrYes)
        return;
    for (int row = 0; row < grdRendu->rowCount(); ++row)
        grdRendu->item(row, ReturnedColumn)
            ->setText(ordered ? grdRendu->item(row, ReturnedColumn - 1)->text() : QStringLiteral("0"));
}

void TfrmGetDet_R::ok()
{
    static_cast<ReturnGrid*>(grdRendu)->commitTyping();
    QStringList typed;
    for (int row = 0; row < grdRendu->rowCount(); ++row) {
        QTableWidgetItem* cell = grdRendu->item(row, ReturnedColumn);
        // The trimmed text is written back into the cell, so the grid shows exactly what was
        // checked.
        cell->setText(cell->text().trimmed());
        typed << cell->text();
    }
    const ReturnCheck check = CheckReturned(rows_, typed);
    if (check.fault != ReturnFault::None) {
        ShowInfo(ReturnFaultMessage(check.fault));
        // check.row is the row CheckReturned blamed, so the cursor lands on the quantity that
        // needs correcting.
        grdRendu->setCurrentCell(check.row, ReturnedColumn);
        grdRendu->setFocus();
        return;
    }
    // Nothing changed: nothing to write, and nothing of another workstation's to write over.
    if (check.quantities.empty()) {
        accept();
        return;
    }
    bool changedMeanwhile = false;
    bool written = false;
    RunAction([&] {
        WaitCursor wait;
        try {
            // Refused (the order gone, or less given back than the balance or the ceiling
            // allows): nothing written, what was typed stays on screen.
            if (const LineRefusal refusal = WriteReturned(DM->MAIN_DB, IdFact, check.quantities);
                refusal != LineRefusal::None) {
                // The refused write is rolled back before the message, so the database keeps
                // nothing of it.
                DM->MAIN_DB.rollback();
                ShowInfo(LineRefusalMessage(refusal));
                return;
            }
        } catch (const LineChangedMeanwhile&) {
            changedMeanwhile = true;
            // The flag is set before rethrowing, so that RunAction still deals with the error
            // while the rows are reloaded afterwards.
            throw;
        }
        // After a failed commit the typed quantities stay on screen, to be validated again.
        written = DM->CommitWork();
    });
    // Refused: the rows as they are now, to be typed again.
    if (changedMeanwhile)
        RunAction([this] { formShow(); });
    if (written)
        accept();
}

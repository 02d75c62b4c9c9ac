/*
 * Shows and edits supplier orders of one of two kinds; the SupplierOrderLook passed in sets the
 * window's tables, captions, menus and behaviour. qEnt holds the order headers in NO_FACT order
 * and its cursor is the order shown. Display reads that header into the fields, opens its lines
 * into qDet, which LinesModel presents in the grid, and recomputes the totals. mode_ ('B' while
 * browsing, 'I' after New, 'E' after Edit) drives UpdateControls, which enables each button
 * together with the menu entry of the same role. Every command goes through RunAction; after each
 * write the headers are reopened and the order located again, so the screen shows the tables as
 * written.
 */
#include "purchasing/SupplierOrderWindow.h"

#include "controls/Gradient.h"
#include "controls/Label3D.h"
#include "core/StatusPanel.h"
#include "core/ToolButton.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/URecordBase.h"
#include "core/global.h"
#include "db/QueryModel.h"
#include "purchasing/SupplierOrderWorkbook.h"
#include "purchasing/UGetFam.h"
#include "purchasing/URptBC_G.h"
#include "core/Action.h"
#include "core/OpenDocument.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using purchasing::OrderTables;

namespace {

// The number of status panels: buildLayout creates this many in panels_, and statusText answers
// only for indices below it.
constexpr int PanelCount = 4;
// The width of NO_FACT: a number past "9999" keeps all its digits.
constexpr int NoFactLength = 6;
// Returned quantities and amounts are drawn in Red and net ones in Green (see ColumnsOf).
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
// How often a generation brings its progress bar up to date.
constexpr qint64 ProgressRefreshMs = 40;

// A grid column: its title, the field it shows, its width and how it shows it.
struct LineColumn
{
    QString title;
    QString field;
    // The starting width in pixels, applied by buildLayout; resizeEvent later overrides the
    // designation column's.
    int width;
    Qt::Alignment alignment;
    // An invalid colour, the {} default, makes data answer nothing for ForegroundRole, so the
    // grid's own text colour applies.
    QColor colour;
    bool bold = false;
    bool plain = false; // the number as it is, without the amount format
};

// Builds the grid's nine columns in display order; DesigColumn must stay the index of the DESIG
// entry. With plainQuantities the three quantities are centred, and only the returned and net
// ones, not the ordered one, skip the amount format.
std::vector<LineColumn> ColumnsOf(const SupplierOrderLook& look)
{
    const Qt::Alignment quantity = look.plainQuantities ? Qt::AlignHCenter : Qt::AlignRight;
    return {
        {QStringLiteral("Ident."), QStringLiteral("ID_ART"), 50, Qt::AlignRight, {}},
        {look.designationTitle, QStringLiteral("DESIG"), 250, Qt::AlignLeft, {}},
        {QStringLiteral("Qté Cmdée"), QStringLiteral("QTE"), 80, quantity, {}},
        {QStringLiteral("Qté rendue"), QStringLiteral("QTE_R"), 80, quantity, Red, false, look.plainQuantities},
        {QStringLiteral("Qté Nette"), QStringLiteral("QTE_N"), 80, quantity, Green, false, look.plainQuantities},
        {QStringLiteral("Px Unitaire"), QStringLiteral("P_UNIT"), 85, Qt::AlignRight, {}},
        {QStringLiteral("Total Cmd "), QStringLiteral("TOT_LINE"), 95, Qt::AlignRight, {}, true},
        {QStringLiteral("Total Rendu"), QStringLiteral("TOT_LINE_R"), 95, Qt::AlignRight, Red},
        {QStringLiteral("Total Net "), QStringLiteral("TOT_LINE_N"), 95, Qt::AlignRight, Green},
    };
}

// The index of DESIG in ColumnsOf; resizeEvent gives this column whatever width the others leave.
constexpr int DesigColumn = 1;

// A sunken, centred label at least width pixels wide; the totals use it and then set their own
// alignment and font.
QLabel* Framed(QWidget* parent, const QString& name, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Today's date in the same dd/MM/yyyy form that Save parses the date field with.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Built once on first call; every flag left out here keeps SupplierOrderLook's default, including
// each one the complementary look sets.
const SupplierOrderLook& GlobalOrderLook()
{
    static const SupplierOrderLook look = [] {
        SupplierOrderLook l;
        l.name = QStringLiteral("frmBC_G");
        l.caption = QStringLiteral("Bon de Commande");
        l.banner = QStringLiteral("BON DE COMMANDE GLOBAL");
        l.tableEnt = QStringLiteral("FENT_CG");
        l.tableDet = QStringLiteral("FDET_CG");
        l.kind = &purchasing::GlobalOrderTables();
        l.designationTitle = QStringLiteral("Désignatio,");
        // Each print entry is a caption and the kind handed to Print; buildMenus takes each
        // entry's object name by position from a table of three names, so a look holds at most
        // three.
        l.prints = {{QStringLiteral("Bon de Commande - Global"), QStringLiteral("G")},
                    {QStringLiteral("Bon de Commande - Net"), QStringLiteral("N")},
                    {QStringLiteral("Bon de Restitution"), QStringLiteral("R")}};
        l.workbookPrefix = QStringLiteral("BC_");
        return l;
    }();
    return look;
}

// The complementary order's look: no rebuild (a modify-line button and line moves instead), a
// taken number refused rather than confirmed, no family, the supplier passed as not saved, plain
// quantities, article entries, and generation progress in the status bar with pauses per step and
// at the end.
const SupplierOrderLook& ComplementaryOrderLook()
{
    static const SupplierOrderLook look = [] {
        SupplierOrderLook l;
        l.name = QStringLiteral("frmBC_Comp_G");
        l.caption = QStringLiteral("Bon de Commande Complémentaire");
        l.banner = QStringLiteral("B.C COMPLEMNTAIRE GLOBAL");
        l.tableEnt = QStringLiteral("FENT_C_COMP_G");
        l.tableDet = QStringLiteral("FDET_C_COMP_G");
        l.kind = &purchasing::ComplementaryOrderTables();
        l.designationTitle = QStringLiteral("Désignation");
        l.hasRebuild = false;
        l.duplicateRefused = true;
        l.savesSupplier = false;
        l.keepsFamily = false;
        l.plainQuantities = true;
        l.supplierFrameFollowsMode = false;
        l.articleEntries = true;
        l.progressInStatusBar = true;
        l.stepPauseMs = 2;
        l.endPauseMs = 1000;
        l.prints = {{QStringLiteral("Bon de Commande - Global"), QStringLiteral("M")}};
        l.workbookPrefix = QStringLiteral("BC_COMP_");
        return l;
    }();
    return look;
}

// The lines of the order shown, as the grid shows them.
class TSupplierOrderWindow::LinesModel : public QAbstractTableModel
{
public:
    // Holds a reference to the window's qDet, not a copy, so the model must go before it; the
    // window's destructor deletes the grid, the model's parent, for that reason. fields_ stays
    // empty until refresh.
    LinesModel(const db::Query& lines, std::vector<LineColumn> columns, QObject* parent)
        : QAbstractTableModel(parent), lines_(lines), columns_(std::move(columns))
    {
    }

    // Must follow every reopen or close of qDet: it resolves each column's field to its index in
    // the current result (-1 while closed), which data reads, and resets the model so the view
    // asks again for its rows.
    void refresh()
    {
        beginResetModel();
        fields_.clear();
        for (const LineColumn& c : columns_)
            fields_.push_back(lines_.isOpen() ? lines_.fieldIndex(c.field) : -1);
        endResetModel();
    }
    // Callers keep i below columnCount; data and headerData check it before calling.
    const LineColumn& column(int i) const { return columns_[static_cast<std::size_t>(i)]; }

    // Zero while qDet is closed, so the grid empties as soon as the lines are closed.
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !lines_.isOpen() ? 0 : lines_.recordCount();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // A grid without a current line asks for the invalid index (its Ctrl+C does), and an index
        // kept from another order may be past the lines shown now.
        if (!index.isValid() || index.row() >= rowCount({}) || index.column() >= columnCount({}))
            return {};
        const LineColumn& c = column(index.column());
        switch (role) {
        case Qt::DisplayRole: {
            const int field = fields_[static_cast<std::size_t>(index.column())];
            if (field < 0)
                return {};
            const QVariant& value = lines_.value(index.row(), field);
            // A plain column shows the number's shortest text rather than the amount format the
            // others get through displayText; a null stays blank instead of showing zero.
            if (c.plain)
                return value.isNull() ? QString() : db::Field(value).asMoney().toShortestString();
            return db::QueryModel::displayText(value);
        }
        case Qt::TextAlignmentRole:
            // Vertical centring is added to every column's own horizontal alignment.
            return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return c.colour.isValid() ? QVariant(c.colour) : QVariant();
        // Only TOT_LINE is marked bold in ColumnsOf; every other column keeps the view's font.
        case Qt::FontRole:
            if (c.bold) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }
    // Only horizontal headers have titles; the vertical header is hidden in any case.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({}))
            return {};
        if (role == Qt::DisplayRole)
            return column(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column(section).alignment | Qt::AlignVCenter);
        return {};
    }

private:
    const db::Query& lines_;
    std::vector<LineColumn> columns_;
    std::vector<int> fields_;
};

// All three queries are built on DM->MAIN_DB; nothing is read here, formShow opens the orders on
// the first show. buildMenus must come before setMode, as UpdateControls calls setEnabled on the
// actions it looks up by name.
TSupplierOrderWindow::TSupplierOrderWindow(const SupplierOrderLook& look, QWidget* parent)
    : QDialog(parent), TableEnt(look.tableEnt), TableDet(look.tableDet), look_(look), qEnt(DM->MAIN_DB),
      qDet(DM->MAIN_DB), qFourBC(DM->MAIN_DB)
{
    SetLocaleFormats();
    setObjectName(look_.name);
    setWindowTitle(look_.caption);
    buildLayout();
    buildMenus();
    resize(1010, 620);
    setMode(QLatin1Char('B'));
}

TSupplierOrderWindow::~TSupplierOrderWindow()
{
    // The grid's model reads the lines held here: it goes first.
    delete grdBC_G;
}

// Lays out, top to bottom, the tool bar, the header panel, the detail bar, the grid, the totals
// and the status bar. The optional buttons (btnArticle, and btnRefreshBC or btnModifLine) are
// created only for looks that want them and stay null otherwise, which later code checks.
void TSupplierOrderWindow::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(4, 4, 4, 0);
    btnPrior = BarToolButton(this, QStringLiteral("btnPrior"), QStringLiteral("<"), QStringLiteral("B.C précédent"));
    btnNext = BarToolButton(this, QStringLiteral("btnNext"), QStringLiteral(">"), QStringLiteral("B.C suivant"));
    btnNew = BarToolButton(this, QStringLiteral("btnNew"), QStringLiteral("Nouveau"),
                           QStringLiteral("Nouveau B.C - Global"));
    btnEdit = BarToolButton(this, QStringLiteral("btnEdit"), QStringLiteral("Modifier"),
                            QStringLiteral("Modifier les informations"));
    btnDelFact = BarToolButton(this, QStringLiteral("btnDelFact"), QStringLiteral("Supprimer"),
                               QStringLiteral("Supprimer le B.C - Global"));
    btnSave = BarToolButton(this, QStringLiteral("btnSave"), QStringLiteral("Valider"),
                            QStringLiteral("Valider les informations"));
    btnCancel = BarToolButton(this, QStringLiteral("btnCancel"), QStringLiteral("Annuler"),
                              QStringLiteral("Annuler les modifications"));
    btnFind = BarToolButton(this, QStringLiteral("btnFind"), QStringLiteral("Chercher"),
                            QStringLiteral("Chercher un B.C"));
    btnFour = BarToolButton(this, QStringLiteral("btnFour"), QStringLiteral("Fournis."),
                            QStringLiteral("Afficher l'écran des fournisseurs"));
    if (look_.articleEntries)
        btnArticle = BarToolButton(this, QStringLiteral("btnArticle"), QStringLiteral("A&rticles"),
                                   QStringLiteral("Afficher l'écran des articles"));
    btnMenu = BarToolButton(this, QStringLiteral("btnMenu"), QStringLiteral("&Menu..."),
                            QStringLiteral("Afficher un menu contextuel"));
    btnClose = BarToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"),
                             QStringLiteral("Quitter cet écran"));
    for (QToolButton* b : {btnPrior, btnNext, btnNew, btnEdit, btnDelFact, btnSave, btnCancel, btnFind, btnFour})
        toolBar->addWidget(b);
    if (btnArticle)
        toolBar->addWidget(btnArticle);
    toolBar->addWidget(btnMenu);
    toolBar->addStretch(1);
    toolBar->addWidget(btnClose);
    layout->addLayout(toolBar);
    layout->addWidget(RedLine(this, Qt::white));

    pnlFact = new QWidget(this);
    pnlFact->setObjectName(QStringLiteral("pnlFact"));
    pnlFact->setAutoFillBackground(true);
    auto* header = new QHBoxLayout(pnlFact);
    // Each caption box takes its name from its label's, with the first letter replaced by "gb":
    // "lMonth" gives "gbMonth", "lFour" gives "gbFour".
    const auto framedCaption = [this, header](const QString& caption, QLabel*& label, const QString& name, int width) {
        auto* box = new QGroupBox(caption, pnlFact);
        box->setObjectName(QStringLiteral("gb") + name.mid(1));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(4, 2, 4, 2);
        label = new QLabel(box);
        label->setObjectName(name);
        label->setMinimumWidth(width);
        label->setAutoFillBackground(true);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        boxLayout->addWidget(label);
        header->addWidget(box);
        return box;
    };
    framedCaption(QStringLiteral("Mois"), lMonth, QStringLiteral("lMonth"), 90);
    framedCaption(QStringLiteral("Cantine"), lNum, QStringLiteral("lNum"), 40);
    framedCaption(QStringLiteral("Fournisseur"), lFour, QStringLiteral("lFour"), 260)->setObjectName(QStringLiteral("gbFour"));
    auto* fields = new QGridLayout;
    // Each edit gets the window as its event filter so that Enter moves on (see eventFilter); its
    // label becomes its buddy for keyboard access.
    const auto field = [this, fields](int row, int column, const QString& caption, QLineEdit*& edit, const QString& name) {
        edit = new QLineEdit(pnlFact);
        edit->setObjectName(name);
        edit->installEventFilter(this);
        auto* label = new QLabel(caption, pnlFact);
        label->setBuddy(edit);
        fields->addWidget(label, row, column);
        fields->addWidget(edit, row, column + 1);
    };
    field(0, 0, QStringLiteral("No B.C : "), edNoFact, QStringLiteral("edNoFact"));
    edNoFact->setMaxLength(NoFactLength);
    edNoFact->setFixedWidth(70);
    field(0, 2, QStringLiteral("Date : "), edDFact, QStringLiteral("edDFact"));
    edDFact->setMaxLength(10);
    edDFact->setFixedWidth(100);
    edDFact->setToolTip(QStringLiteral("Double-cliquer pour afficher le calendrier"));
    btnCalend = BarToolButton(pnlFact, QStringLiteral("btnCalend"), QStringLiteral("..."),
                              QStringLiteral("Afficher le calendrier"));
    fields->addWidget(btnCalend, 0, 4);
    field(1, 0, QStringLiteral("N.B : "), edNB, QStringLiteral("edNB"));
    fields->addWidget(edNB, 1, 1, 1, 4);
    edNB->setMaxLength(60);
    header->addLayout(fields, 1);
    layout->addWidget(pnlFact);
    layout->addWidget(RedLine(this, Qt::white));

    // The detail bar: its buttons and the banner over a black and silver band.
    auto* detailBar = new QWidget(this);
    detailBar->setObjectName(QStringLiteral("pnlDetail"));
    detailBar->setFixedHeight(40);
    NewReversedBand(detailBar, Qt::black, QColor(192, 192, 192))->SetAlign(alClient);
    auto* detail = new QHBoxLayout(detailBar);
    detail->setContentsMargins(4, 4, 4, 4);
    // A look with rebuild gets Refresh in the detail bar and hides the line moves; one without
    // gets Modify and shows them.
    if (look_.hasRebuild) {
        btnRefreshBC = BarToolButton(detailBar, QStringLiteral("btnRefreshBC"), QStringLiteral("Raffraichir"),
                                     QStringLiteral("Raffraichir le B.C"));
        detail->addWidget(btnRefreshBC);
    } else {
        btnModifLine = BarToolButton(detailBar, QStringLiteral("btnModifLine"), QStringLiteral("Modifier"),
                                     QStringLiteral("Modifier la ligne du Bon"));
        detail->addWidget(btnModifLine);
    }
    btnDecal_Up = BarToolButton(detailBar, QStringLiteral("btnDecal_Up"), QStringLiteral("Monter"),
                                QStringLiteral("Décaler la ligne vers le haut"));
    btnDecal_Down = BarToolButton(detailBar, QStringLiteral("btnDecal_Down"), QStringLiteral("Descendre"),
                                  QStringLiteral("Décaler la ligne vers le bas"));
    detail->addWidget(btnDecal_Up);
    detail->addWidget(btnDecal_Down);
    btnDecal_Up->setVisible(!look_.hasRebuild);
    btnDecal_Down->setVisible(!look_.hasRebuild);
    lBC = new TLabel3D(look_.banner, detailBar);
    lBC->setObjectName(QStringLiteral("lBC"));
    lBC->SetTextStyle(TLabel3D::tsRecessed);
    lBC->SetLightTextStyle(true);
    lBC->SetTransparent(true);
    QFont bannerFont(QStringLiteral("Arial"), 14);
    bannerFont.setBold(true);
    lBC->setFont(bannerFont);
    QPalette bannerPalette = lBC->palette();
    bannerPalette.setColor(QPalette::WindowText, Qt::white);
    lBC->setPalette(bannerPalette);
    // The banner is at least as wide as its text in the bold 14-point font plus 20 pixels, so the
    // stretches on either side never squeeze it.
    lBC->setMinimumWidth(QFontMetrics(bannerFont).horizontalAdvance(look_.banner) + 20);
    detail->addStretch(1);
    detail->addWidget(lBC);
    detail->addStretch(1);
    btnPrint = BarToolButton(detailBar, QStringLiteral("btnPrint"), QStringLiteral("&Imprimer"),
                             QStringLiteral("Imprimer la facture ou le bon de livraison"));
    detail->addWidget(btnPrint);
    layout->addWidget(detailBar);

    grdBC_G = new QTableView(this);
    grdBC_G->setObjectName(QStringLiteral("grdBC_G"));
    grdBC_G->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBC_G->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBC_G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBC_G->verticalHeader()->setDefaultSectionSize(20);
    grdBC_G->verticalHeader()->hide();
    // Being the grid's child, the model goes when the destructor deletes the grid; refresh runs
    // before setModel so the view starts from resolved fields.
    model_ = new LinesModel(qDet, ColumnsOf(look_), grdBC_G);
    model_->refresh();
    grdBC_G->setModel(model_);
    for (int i = 0; i < model_->columnCount({}); ++i)
        grdBC_G->setColumnWidth(i, model_->column(i).width);
    grdBC_G->horizontalHeader()->setSectionsClickable(true);
    // A header click hands the column to SortLines, which records its field in sort_ and reopens
    // the lines with it.
    connect(grdBC_G->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunAction([this, column] { SortLines(column); }); });
    layout->addWidget(grdBC_G, 1);
    layout->addWidget(RedLine(this, Qt::white));

    auto* totals = new QHBoxLayout;
    totals->setContentsMargins(4, 0, 4, 0);
    const auto total = [this, totals](const QString& caption, QLabel*& label, const QString& name) {
        auto* title = new QLabel(caption, this);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        totals->addWidget(title);
        label = Framed(this, name, 120);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(font);
        totals->addWidget(label);
    };
    total(QStringLiteral("Total Global "), lTot_G, QStringLiteral("lTot_G"));
    totals->addStretch(1);
    total(QStringLiteral("Total Restitué "), lTot_R, QStringLiteral("lTot_R"));
    totals->addStretch(1);
    total(QStringLiteral("Total Net "), lTot_N, QStringLiteral("lTot_N"));
    layout->addLayout(totals);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // Widths in pixels of the login, exercise year, today's date and line count panels, filled in
    // that order just below and in CalcTotals.
    const int widths[PanelCount] = {120, 60, 90, 120};
    for (int width : widths) {
        auto* panel = new TStatusPanel(width, Qt::AlignLeft, stBar);
        stBar->addWidget(panel);
        panels_.push_back(panel);
    }
    // Hidden until a generation starts in a look with progressInStatusBar; it is then placed over
    // the whole status bar.
    pBar = new QProgressBar(stBar);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->hide();
    layout->addWidget(stBar);

    for (QLabel* label : {lMonth, lNum, lFour})
        label->setText(QString());
    panels_[0]->setText(global::CurrentLogin);
    panels_[1]->setText(QString::number(global::ExerciseYear));
    panels_[2]->setText(Today());

    // run accepts only member functions returning void, so Save, which returns a bool, is wrapped
    // in its own lambda.
    connect(btnPrior, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Prior); });
    connect(btnNext, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Next); });
    connect(btnNew, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::New); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Edit); });
    connect(btnDelFact, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Delete); });
    connect(btnSave, &QToolButton::clicked, this, [this] { RunAction([this] { Save(); }); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Cancel); });
    // reject ends in done, which asks about unsaved changes before closing.
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    if (btnRefreshBC)
        connect(btnRefreshBC, &QToolButton::clicked, this, [this] { run(&TSupplierOrderWindow::Rebuild); });
    connect(btnDecal_Up, &QToolButton::clicked, this, [this] { RunAction([this] { MoveLine(true); }); });
    connect(btnDecal_Down, &QToolButton::clicked, this, [this] { RunAction([this] { MoveLine(false); }); });
}

// Every action is parented to the window, which is what lets command() find it by name among the
// window's direct children.
QAction* TSupplierOrderWindow::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                          const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // Entries without an action stay disabled until they are given one.
    action->setEnabled(false);
    menu->addAction(action);
    addAction(action); // the shortcut works anywhere in the window
    return action;
}

void TSupplierOrderWindow::buildMenus()
{
    PopMnFact = new QMenu(this);
    PopMnFact->setObjectName(QStringLiteral("PopMnFact"));
    QMenu* order = PopMnFact->addMenu(QStringLiteral("Bon de Commande"));
    order->setObjectName(QStringLiteral("mnBC"));
    const auto wire = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    wire(addCommand(order, QStringLiteral("mnNew"), QStringLiteral("Nou&veau B.C"), QKeySequence(Qt::CTRL | Qt::Key_N)),
         [this] { run(&TSupplierOrderWindow::New); });
    wire(addCommand(order, QStringLiteral("mnEdit"), QStringLiteral("Modifier le B.C")),
         [this] { run(&TSupplierOrderWindow::Edit); });
    wire(addCommand(order, QStringLiteral("mnDelete"), QStringLiteral("Supprimer le B.C")),
         [this] { run(&TSupplierOrderWindow::Delete); });
    wire(addCommand(order, QStringLiteral("mnSave"), QStringLiteral("Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S)),
         [this] { RunAction([this] { Save(); }); });
    wire(addCommand(order, QStringLiteral("mnCancel"), QStringLiteral("Annuler les modifications")),
         [this] { run(&TSupplierOrderWindow::Cancel); });
    order->addSeparator();
    if (look_.hasRebuild) {
        wire(addCommand(order, QStringLiteral("mnRefreshBC"), QStringLiteral("Raffraichir le Bon")),
             [this] { run(&TSupplierOrderWindow::Rebuild); });
    } else {
        addCommand(order, QStringLiteral("mnConfirm"), QStringLiteral("Confirmer le B.C"));
        addCommand(order, QStringLiteral("mnAddArt"), QStringLiteral("Ajouter un article"));
        addCommand(order, QStringLiteral("mnModifLine"), QStringLiteral("Modifier la ligne"));
        addCommand(order, QStringLiteral("mnDelLine"), QStringLiteral("Supprimer une &ligne"),
                   QKeySequence(Qt::CTRL | Qt::Key_Delete));
    }
    wire(addCommand(order, QStringLiteral("mnDecal_Up"), QStringLiteral("Décaler la ligne vers le haut"),
                    QKeySequence(Qt::CTRL | Qt::Key_Up)),
         [this] { RunAction([this] { MoveLine(true); }); });
    wire(addCommand(order, QStringLiteral("mnDecal_Down"), QStringLiteral("Décaler la ligne vers le bas"),
                    QKeySequence(Qt::CTRL | Qt::Key_Down)),
         [this] { RunAction([this] { MoveLine(false); }); });
    order->addSeparator();
    addCommand(order, QStringLiteral("mnFind"), QStringLiteral("Chercher un B.C"));
    addCommand(order, QStringLiteral("mnExport"), QStringLiteral("Exporter le B.C"));
    addCommand(order, QStringLiteral("mnImport"), QStringLiteral("Importer"));
    order->addSeparator();
    addCommand(order, QStringLiteral("mnGridSetup"), QStringLiteral("Configurer la grille"));
    addCommand(order, QStringLiteral("mnGridColumns"), QStringLiteral("Sélectionner les colonnes à afficher"));
    addCommand(order, QStringLiteral("mnGridDefault"), QStringLiteral("Afficher la grille par défaut"));

    // The print entries, in the popup menu's "&Imprimer" and under the print button.
    static const char* const printNames[] = {"mnPrintBC_Glob", "mnPrintBC_Net", "mnPrintBC_Rest"};
    QMenu* print = PopMnFact->addMenu(QStringLiteral("&Imprimer"));
    print->setObjectName(QStringLiteral("mnPrint"));
    PopMenuPrint = new QMenu(this);
    PopMenuPrint->setObjectName(QStringLiteral("PopMenuPrint"));
    // Each print entry appears twice, under the popup's Imprimer with the suffix "1" and under the
    // print button without it; for the second entry of the global look that gives "mnPrintBC_Net1"
    // and "mnPrintBC_Net", both printing kind "N". UpdateControls enables both forms.
    for (std::size_t i = 0; i < look_.prints.size(); ++i) {
        const SupplierOrderLook::Print& entry = look_.prints[i];
        const QString name = QString::fromLatin1(printNames[i]);
        for (auto [menu, suffix] : {std::pair{print, QStringLiteral("1")}, std::pair{PopMenuPrint, QString()}})
            wire(addCommand(menu, name + suffix, entry.caption),
                 [this, kind = entry.kind] { RunAction([this, kind] { Print(kind); }); });
    }
    // Same naming as the print entries, so the loop in UpdateControls covers both Excel entries.
    for (auto [menu, name] : {std::pair{print, QStringLiteral("mnToExcel1")}, std::pair{PopMenuPrint, QStringLiteral("mnToExcel")}})
        wire(addCommand(menu, name, QStringLiteral("Vers MS Excel")), [this] { run(&TSupplierOrderWindow::ToExcel); });

    PopMnFour = new QMenu(this);
    PopMnFour->setObjectName(QStringLiteral("PopMnFour"));
    addCommand(PopMnFour, QStringLiteral("mnCAFour"), QStringLiteral("Chiffre d'Affaire du Fournisseur"));
    addCommand(PopMnFour, QStringLiteral("mnSoldeFour"), QStringLiteral("Solde du Fournisseur"));
    addCommand(PopMnFour, QStringLiteral("mnSitFour"), QStringLiteral("Situation Fournisseur"));
    addCommand(PopMnFour, QStringLiteral("mnUpdateFour"), QStringLiteral("Mise à jour des fournisseurs"));
    // The supplier submenu and the Articles entry exist only in looks with article entries.
    if (look_.articleEntries) {
        QMenu* supplier = PopMnFact->addMenu(QStringLiteral("Fournisseur ..."));
        supplier->setObjectName(QStringLiteral("mnFour"));
        addCommand(supplier, QStringLiteral("mnCA"), QStringLiteral("Chiffre d'Affaire"));
        addCommand(supplier, QStringLiteral("mnSolde"), QStringLiteral("Solde"));
        addCommand(supplier, QStringLiteral("mnSituation"), QStringLiteral("Situation"));
        addCommand(supplier, QStringLiteral("mnUpdateFour1"), QStringLiteral("Mise à jour des fournisseurs"));
        addCommand(PopMnFact, QStringLiteral("mnArticles"), QStringLiteral("&Articles"), QKeySequence(Qt::CTRL | Qt::Key_A));
    }
    PopMnFact->addSeparator();
    QAction* close = addCommand(PopMnFact, QStringLiteral("mnClose"), QStringLiteral("&Fermer"),
                                QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The only entry made here that is enabled at once; UpdateControls never touches it, so it
    // stays enabled.
    close->setEnabled(true);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // The keys of the window's operations.
    const auto key = [this](const QKeySequence& sequence, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(sequence);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    key(Qt::Key_F7, [this] {
        if (command(QStringLiteral("mnNew"))->isEnabled())
            run(&TSupplierOrderWindow::New);
    });
    key(Qt::Key_F8, [this] {
        if (command(QStringLiteral("mnSave"))->isEnabled())
            RunAction([this] { Save(); });
    });
    key(Qt::Key_F9, [this] {
        if (command(QStringLiteral("mnCancel"))->isEnabled())
            run(&TSupplierOrderWindow::Cancel);
    });
    key(Qt::Key_F5, [] { RunCalculator(); });
    key(Qt::Key_F6, [] { ShowDeskCalendar(); });

    connect(btnMenu, &QToolButton::clicked, this, [this] { popup(PopMnFact, btnMenu); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        SetLocaleFormats();
        popup(PopMenuPrint, btnPrint);
    });
    connect(btnFour, &QToolButton::clicked, this, [this] { popup(PopMnFour, btnFour); });
}

// The menu opens under the button's bottom-left corner; the point is also kept in
// global::MenuPoint.
void TSupplierOrderWindow::popup(QMenu* menu, QToolButton* under)
{
    global::MenuPoint = under->mapToGlobal(under->rect().bottomLeft());
    menu->popup(global::MenuPoint);
}

// Lets a void member function run through RunAction.
void TSupplierOrderWindow::run(void (TSupplierOrderWindow::*operation)())
{
    RunAction([this, operation] { (this->*operation)(); });
}

// Null when no action of that name was added, such as mnRefreshBC in a look without rebuild;
// callers ask only for names the look has, or check the result.
QAction* TSupplierOrderWindow::command(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// An out-of-range panel gives the empty text.
QString TSupplierOrderWindow::statusText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

// The window's header and line tables together with the source header and source lines of its
// look's kind.
OrderTables TSupplierOrderWindow::tables() const
{
    return {TableEnt, TableDet, look_.kind->sourceHeader, look_.kind->sourceLines};
}

// formShow runs only on the first show, so a window hidden and shown again keeps the order it was
// on.
void TSupplierOrderWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

// The saved geometry is restored before the status progress bar is sized, so the bar takes the
// status bar's final width. The order in IdFact is sought first, else the last one by number.
void TSupplierOrderWindow::formShow()
{
    RestoreFormPosition(this);
    if (look_.progressInStatusBar)
        pBar->setGeometry(stBar->rect());
    // The supplier's name recorded for a supplier, month and operation; Display binds the three
    // parameters for each order.
    qFourBC.setSql(QStringLiteral("SELECT * FROM FFR_BC WHERE (ID_FOUR=:ID_FOUR) AND       (MM=:MM) AND       "
                                  "(NO_OPER=:NO_OPER)"));
    reopenOrders();
    if (!locate(IdFact) && qEnt.recordCount() > 0)
        qEnt.last();
    Display();
}

// Headers come in NO_FACT order, so Prior and Next walk by number and the last header has the
// highest number. ID_FACT must stay the first column because locate reads column 0; ID_FAM is
// selected only when the look keeps a family, as Display expects.
void TSupplierOrderWindow::reopenOrders()
{
    qEnt.setSql(QStringLiteral("SELECT ID_FACT, NO_FACT, DFACT, ID_FOUR,        ")
                + (look_.keepsFamily ? QStringLiteral("ID_FAM, ") : QString())
                + QStringLiteral("MM, NO_OPER, MT_G, MT_R, NB FROM ") + SqlName(TableEnt) + QStringLiteral(" ORDER BY NO_FACT"));
    qEnt.open();
}

// A linear search of the loaded headers by ID_FACT; on a miss the cursor stays where it was and
// false tells the caller to pick another order.
bool TSupplierOrderWindow::locate(std::int32_t key)
{
    for (int row = 0; row < qEnt.recordCount(); ++row) {
        if (qEnt.value(row, 0).toInt() == key) {
            qEnt.moveTo(row);
            return true;
        }
    }
    return false;
}

// The one place an order is loaded: the fields, lines, totals and mode are all rebuilt from qEnt's
// current header, and any edit under way is dropped, which is why Cancel is just Display. With no
// header, IdFact becomes -1, the value the commands and UpdateControls take as no order.
void TSupplierOrderWindow::Display()
{
    WaitCursor wait;
    lineCount_ = 0;
    qDet.close();
    if (!qEnt.isOpen() || qEnt.eof()) {
        IdFact = -1;
        idFam_ = -1;
        mm_ = noOper_ = 255;
        idFour_ = -1;
        for (QLineEdit* edit : {edNoFact, edDFact, edNB})
            edit->clear();
        for (QLabel* label : {lMonth, lNum, lFour})
            label->clear();
    } else {
        IdFact = static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_FACT")).asInteger());
        idFam_ = look_.keepsFamily ? static_cast<std::int32_t>(qEnt.field(QStringLiteral("ID_FAM")).asInteger()) : -1;
        mm_ = static_cast<std::uint8_t>(qEnt.field(QStringLiteral("MM")).asInteger());
        noOper_ = static_cast<std::uint8_t>(qEnt.field(QStringLiteral("NO_OPER")).asInteger());
        edNoFact->setText(qEnt.field(QStringLiteral("NO_FACT")).asString());
        edDFact->setText(qEnt.field(QStringLiteral("DFACT")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
        // MonthNames is read at mm_ itself, so January is at index 1; a month outside 1 to 12
        // shows nothing.
        lMonth->setText(mm_ >= 1 && mm_ <= 12 ? global::MonthNames[mm_] : QString());
        lNum->setText(QString::number(noOper_));
        idFour_ = qEnt.field(QStringLiteral("ID_FOUR")).value();
        qFourBC.setParam(QStringLiteral("ID_FOUR"), idFour_);
        qFourBC.setParam(QStringLiteral("MM"), mm_);
        qFourBC.setParam(QStringLiteral("NO_OPER"), noOper_);
        // The supplier's name is read for each order and the query closed at once; no matching row
        // leaves lFour blank.
        qFourBC.open();
        lFour->setText(qFourBC.eof() ? QString() : qFourBC.field(QStringLiteral("NOM")).asString());
        qFourBC.close();
        edNB->setText(qEnt.field(QStringLiteral("NB")).asString());
        openLines();
        // lineCount_ is taken from the reopened lines, and UpdateControls decides the line
        // commands from it.
        lineCount_ = qDet.recordCount();
    }
    // Runs in both branches, after qDet was closed or reopened, so the model never keeps field
    // indices of an earlier result.
    model_->refresh();
    CalcTotals();
    // Display always ends in browse mode, whatever mode it was called in.
    setMode(QLatin1Char('B'));
}

void TSupplierOrderWindow::openLines()
{
    // Each amount cut as the order's totals cut it, so that every amount column adds up to its
    // total; the net is the difference of the two cut amounts.
    qDet.setSql(QStringLiteral("SELECT ID_FACT, A.ID_ART,  NUM, DESIG, ")
                + (look_.keepsFamily ? QStringLiteral("ID_FAM, ") : QString())
                + QStringLiteral("       P_UNIT, %1 AS TOT_LINE,        QTE, QTE_R, (QTE-QTE_R) AS QTE_N,        "
                                 "%2 AS TOT_LINE_R,        (%1 - %2) AS TOT_LINE_N FROM ")
                      .arg(LineAmountSql(QStringLiteral("QTE")), LineAmountSql(QStringLiteral("QTE_R")))
                + SqlName(TableDet) + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ")
                + QStringLiteral("ORDER BY ") + sort_.tail());
    // IdFact must already name the order shown, and sort_ gives the ORDER BY tail set by header
    // clicks. NUM is selected though not shown in the grid, since MoveLine reads it.
    qDet.setParam(QStringLiteral("ID_FACT"), IdFact);
    qDet.open();
}

// Totals come from the open lines, or are zero when none are open; the net is derived from the
// ordered and returned amounts. ToExcel reuses totals_ and lTot_N, so they must be current before
// an export.
void TSupplierOrderWindow::CalcTotals()
{
    totals_ = qDet.isOpen() ? purchasing::LineTotals(qDet) : purchasing::OrderTotals{};
    lTot_G->setText(totals_.ordered.format().trimmed());
    lTot_R->setText(totals_.returned.format().trimmed());
    lTot_N->setText(totals_.net().format().trimmed());
    // Seven lines, for example, give "7 Articles".
    panels_[3]->setText(QString::number(lineCount_) + QStringLiteral(" Articles"));
}

void TSupplierOrderWindow::setMode(QChar mode)
{
    mode_ = mode;
    UpdateControls();
}

// Editing covers insert and edit; editable means browsing with an order loaded, and the line moves
// also need two lines or more. Browsing an order of one line thus enables Edit, Delete and
// printing but not the moves.
void TSupplierOrderWindow::UpdateControls()
{
    const bool browsing = mode_ == QLatin1Char('B');
    const bool editing = !browsing;
    const bool hasOrder = IdFact >= 0;
    const bool editable = browsing && hasOrder;
    const bool hasLines = lineCount_ > 0;
    const auto enable = [this](const QString& name, QToolButton* button, bool on) {
        command(name)->setEnabled(on);
        if (button)
            button->setEnabled(on);
    };
    enable(QStringLiteral("mnNew"), btnNew, browsing);
    enable(QStringLiteral("mnEdit"), btnEdit, editable);
    enable(QStringLiteral("mnDelete"), btnDelFact, editable);
    enable(QStringLiteral("mnSave"), btnSave, editing);
    enable(QStringLiteral("mnCancel"), btnCancel, editing);
    if (look_.hasRebuild)
        enable(QStringLiteral("mnRefreshBC"), btnRefreshBC, editable && hasLines);
    enable(QStringLiteral("mnDecal_Up"), btnDecal_Up, editable && lineCount_ > 1);
    enable(QStringLiteral("mnDecal_Down"), btnDecal_Down, editable && lineCount_ > 1);
    btnPrint->setEnabled(editable);
    // The print submenu is a child of PopMnFact, not of the window, so command() cannot find it
    // and it is looked up under the popup.
    PopMnFact->findChild<QMenu*>(QStringLiteral("mnPrint"))->setEnabled(editable);
    // Names a look lacks, such as the net and return prints of the complementary look, are passed
    // over by the null check.
    for (const QString& name : {QStringLiteral("mnPrintBC_Glob"), QStringLiteral("mnPrintBC_Net"),
                                QStringLiteral("mnPrintBC_Rest"), QStringLiteral("mnToExcel")})
        for (const QString& suffix : {QString(), QStringLiteral("1")})
            if (QAction* action = command(name + suffix))
                action->setEnabled(editable);
    // The entries not decided yet, and their buttons, stay disabled.
    for (QToolButton* idle : {btnFind, btnCalend, btnModifLine, btnArticle})
        if (idle)
            idle->setEnabled(false);

    // The panel stays enabled in every mode; browsing only makes its edits read-only, so their
    // text can still be selected and copied.
    pnlFact->setEnabled(true);
    for (QLineEdit* edit : {edNoFact, edDFact, edNB})
        edit->setReadOnly(browsing);
    ColorEditors(pnlFact, editing);
    QPalette panel = pnlFact->palette();
    panel.setColor(QPalette::Window, editing ? global::EditColor : global::ReadOnlyColor);
    pnlFact->setPalette(panel);
    // Only when the look asks for it does the supplier's frame take the edit or read-only colour
    // too.
    if (look_.supplierFrameFollowsMode) {
        QPalette frame = lFour->palette();
        frame.setColor(QPalette::Window, editing ? global::EditColor : global::ReadOnlyColor);
        lFour->setPalette(frame);
    }
}

// Clears the window into insert mode, then asks the family picker for the month, operation and
// family. If the picker is cancelled, the window stays blank in insert mode until Save or Cancel
// shows the earlier order again, as qEnt's cursor has not moved.
void TSupplierOrderWindow::New()
{
    const std::int32_t shown = IdFact;
    setMode(QLatin1Char('I'));
    qDet.close();
    model_->refresh();
    lineCount_ = 0;
    IdFact = -1;
    mm_ = noOper_ = 255;
    lMonth->clear();
    lNum->clear();
    // Only a proposal: GenerateBC_G passes the field's text on as the new order's number.
    edNoFact->setText(purchasing::ProposedNumber(*DM, TableEnt));
    edDFact->setText(Today());
    idFour_ = -1;
    lFour->clear();
    edNB->clear();
    totals_ = {};
    // The totals show "0.00" directly, not through the amount format.
    for (QLabel* label : {lTot_G, lTot_R, lTot_N})
        label->setText(QStringLiteral("0.00"));

    TfrmGetFam picker(this);
    if (picker.exec() == QDialog::Accepted) {
        // GenerateBC_G sets IdFact only when a key comes back; otherwise it stays -1 and the
        // locate below falls back to shown, then to the last order.
        GenerateBC_G(picker.MM, picker.NoOper, picker.IdFam);
        reopenOrders();
        // Nothing written: the order shown before comes back.
        if (!locate(IdFact) && !locate(shown) && qEnt.recordCount() > 0)
            qEnt.last();
        Display();
    }
    grdBC_G->setFocus();
}

// The scope guard hides the status-bar progress and pauses endPauseMs however generation ends, an
// exception included. window keeps the progress window alive for the whole generation, as the
// callbacks progress builds use its bar.
void TSupplierOrderWindow::GenerateBC_G(std::uint8_t mm, std::uint8_t noOper, std::int32_t idFam)
{
    WaitCursor wait;
    std::unique_ptr<TfrmInfos> window;
    const auto hideBar = qScopeGuard([this] {
        if (look_.progressInStatusBar) {
            pBar->hide();
            Pause(look_.endPauseMs);
        }
    });
    purchasing::GenerationRequest request;
    request.mm = mm;
    request.noOper = noOper;
    request.idFam = idFam;
    request.noFact = edNoFact->text();
    // The new order is dated today by the code, not from edDFact.
    request.date = QDate::currentDate();
    request.login = global::CurrentLogin;
    if (const auto key = purchasing::GenerateOrder(*DM, tables(), request, progress(window)))
        IdFact = *key;
    Modified = true;
}

// Builds the callbacks the generator reports through. With progressInStatusBar they drive the
// status bar's pBar; otherwise a progress window is opened and handed back in window, which the
// caller must keep alive while the callbacks can run. steps is shared by both callbacks and lives
// on through their copies of it.
purchasing::Progress TSupplierOrderWindow::progress(std::unique_ptr<TfrmInfos>& window)
{
    if (!look_.progressInStatusBar)
        window = TfrmInfos::ShowProgress(QStringLiteral("Traitement en cours ... Patientez."), 0);
    QProgressBar* bar = look_.progressInStatusBar ? pBar : window->pBar;
    // Drawing the bar and letting the interface run cost more than writing a line: the count of
    // lines done reaches the bar, and the interface runs, every few hundredths of a second.
    struct Steps
    {
        // Time since the bar was last drawn; start starts it.
        QElapsedTimer sinceShown;
        // Steps counted so far, including those not yet drawn.
        int done = 0;
    };
    const auto steps = std::make_shared<Steps>();
    purchasing::Progress shown;
    shown.start = [this, bar, steps](int groups) {
        if (look_.progressInStatusBar) {
            bar->setGeometry(stBar->rect());
            bar->show();
            bar->raise();
        }
        // At least 1, so that zero groups give an empty bar rather than the 0 to 0 range that
        // QProgressBar draws as busy.
        bar->setRange(0, std::max(groups, 1));
        bar->setValue(0);
        PumpMessages();
        steps->sinceShown.start();
    };
    // Counts every step but draws only once ProgressRefreshMs has passed since the last drawing:
    // 1000 steps spread over two seconds draw about 50 times.
    shown.step = [this, bar, steps] {
        ++steps->done;
        Pause(look_.stepPauseMs);
        if (steps->sinceShown.elapsed() >= ProgressRefreshMs) {
            bar->setValue(steps->done);
            PumpMessages();
            steps->sinceShown.restart();
        }
    };
    return shown;
}

// Only a loaded order can be edited; setMode makes the fields writable, and the focus goes to the
// date.
void TSupplierOrderWindow::Edit()
{
    if (IdFact < 0)
        return;
    setMode(QLatin1Char('E'));
    edDFact->setFocus();
}

// Returns whether the change was committed. The number, duplicate, date and exercise year checks
// run in that order, and the first that fails puts the focus on its field and leaves the mode as
// it was.
bool TSupplierOrderWindow::Save()
{
    // Only an order already written has a header to save: in insert mode the picker was
    // cancelled or nothing was generated, and the order shown before comes back.
    if (mode_ == QLatin1Char('I')) {
        Display();
        return true;
    }
    if (mode_ != QLatin1Char('E'))
        return false;
    const QString number = edNoFact->text().trimmed();
    edNoFact->setText(number);
    if (number.isEmpty()) {
        ShowInfo(QStringLiteral("le N° du B.C est manquant !"));
        edNoFact->setFocus();
        return false;
    }
    // The padded number goes back into the field before the duplicate check, so what the user sees
    // is what is checked and saved.
    const QString padded = PadLeft(number, QStringLiteral("0"), 4);
    edNoFact->setText(padded);
    if (purchasing::NumberTaken(DM->MAIN_DB, TableEnt, IdFact, padded)) {
        if (look_.duplicateRefused) {
            ShowInfo(QStringLiteral("Ce N° de B.C est déjà attribué !"));
            edNoFact->setFocus();
            return false;
        }
        // Without duplicateRefused, a taken number is accepted only after Yes.
        if (ShowMessageBox(QStringLiteral("Ce N° de B.C est déjà attribué !\rVoulez-vous continuer"),
                           MsgKind::Confirmation, mbYes | mbNo) != mrYes) {
            edNoFact->setFocus();
            return false;
        }
    }
    const QDate date = QDate::fromString(edDFact->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        ShowInfo(QStringLiteral("La date B.C est invalide !"));
        edDFact->setFocus();
        return false;
    }
    // The date must fall in the exercise year the program runs in.
    if (YearOfDate(date) != global::ExerciseYear) {
        ShowInfo(QStringLiteral("La date B.C ne correspond pas à l'exercice en cours !"));
        edDFact->setFocus();
        return false;
    }

    WaitCursor wait;
    SetLocaleFormats();
    CalcTotals();
    purchasing::HeaderChange change;
    change.idFact = IdFact;
    change.noFact = padded;
    change.date = date;
    change.idFour = idFour_;
    change.nb = edNB->text();
    change.login = global::CurrentLogin;
    // Only a header deleted meanwhile (RowGone) is handled here, by abandoning the work and
    // reloading the orders; any other database error is thrown on to the caller.
    try {
        purchasing::UpdateHeader(DM->MAIN_DB, TableEnt, change, look_.savesSupplier);
    } catch (const db::Error& e) {
        if (e.kind() != db::ErrorKind::RowGone)
            throw;
        // Deleted by another workstation meanwhile: said, and the orders shown as they are now.
        DM->AbandonWork(e);
        reopenOrders();
        Display();
        return false;
    }
    // The headers are reopened and the same key located whether the commit succeeded or not, so
    // the cursor follows an order whose new number moved it in NO_FACT order; Modified is set only
    // after a commit.
    const bool committed = DM->CommitWork();
    const std::int32_t key = IdFact;
    reopenOrders();
    locate(key);
    Display();
    if (committed)
        Modified = true;
    Pause(1000);
    return committed;
}

// In insert mode this brings back the order current before New, as its header is still qEnt's
// current record.
void TSupplierOrderWindow::Cancel()
{
    Display();
}

// Two confirmations come first. When the commit fails nothing is reloaded, so the order stays on
// screen.
void TSupplierOrderWindow::Delete()
{
    if (IdFact < 0)
        return;
    if (ShowMessageBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce B.C global ?"), MsgKind::Warning,
                       mbYes | mbNo) != mrYes
        || ShowMessageBox(QStringLiteral("Confirmer la suppression définitive de ce B.C global ?"),
                          MsgKind::Confirmation, mbYes | mbNo) != mrYes)
        return;
    purchasing::DeleteOrder(DM->MAIN_DB, tables(), IdFact);
    if (!DM->CommitWork())
        return;
    reopenOrders();
    Display();
    Modified = true;
}

// Moves only when not already on the first header; Display runs in either case, reloading the
// current order.
void TSupplierOrderWindow::Prior()
{
    if (qEnt.isOpen() && qEnt.recNo() > 0)
        qEnt.prior();
    Display();
}

void TSupplierOrderWindow::Next()
{
    // recNo() >= 0 also keeps the cursor still when it is on no record.
    if (qEnt.isOpen() && qEnt.recNo() >= 0 && qEnt.recNo() < qEnt.recordCount() - 1)
        qEnt.next();
    Display();
}

// Regenerates the current order's lines from its month, operation and family; RebuildOrder reports
// whether it committed. The progress window is closed before the lines are reopened and counted,
// and the header is not reloaded.
void TSupplierOrderWindow::Rebuild()
{
    if (!look_.hasRebuild || IdFact < 0)
        return;
    WaitCursor wait;
    std::unique_ptr<TfrmInfos> window;
    const bool committed =
        purchasing::RebuildOrder(*DM, tables(), purchasing::OrderHeader{IdFact, mm_, noOper_, idFam_}, progress(window));
    window.reset();
    openLines();
    model_->refresh();
    if (committed)
        Modified = true;
    lineCount_ = qDet.recordCount();
    CalcTotals();
    UpdateControls();
}

// Acts on the line under the grid's current index, by its NUM. MoveLine gives the NUM the line
// ends at, which equals num when nothing moved; nothing is reloaded then, nor when the commit
// fails.
void TSupplierOrderWindow::MoveLine(bool up)
{
    const QModelIndex current = grdBC_G->currentIndex();
    if (mode_ != QLatin1Char('B') || !current.isValid() || !qDet.isOpen())
        return;
    const int num = static_cast<int>(qDet.value(current.row(), qDet.fieldIndex(QStringLiteral("NUM"))).toLongLong());
    const int moved = purchasing::MoveLine(DM->MAIN_DB, TableDet, IdFact, num, lineCount_, up);
    if (moved == num || !DM->CommitWork())
        return;
    openLines();
    model_->refresh();
    const int numField = qDet.fieldIndex(QStringLiteral("NUM"));
    // After reopening, the line is found again by its new NUM so the current row follows it.
    for (int row = 0; row < qDet.recordCount(); ++row)
        if (qDet.value(row, numField).toInt() == moved)
            grdBC_G->setCurrentIndex(model_->index(row, 0));
}

// The report reads the order by IdFact from the window's two tables; kind is the entry's kind from
// the look ("G", "N", "R" or "M").
void TSupplierOrderWindow::Print(const QString& kind)
{
    if (IdFact < 0)
        return;
    TfrmRptBC_G form;
    form.IdFact = IdFact;
    form.TableEnt = TableEnt;
    form.TableDet = TableDet;
    form.Kind = kind;
    form.RptBC_G.preview();
}

// The sheet follows the grid as the user sees it: columns in their visual order with their current
// widths and hidden state, and the lines read from qDet for those columns. The inner block ends
// the wait cursor before any message box appears.
void TSupplierOrderWindow::ToExcel()
{
    if (IdFact < 0)
        return;
    purchasing::WorkbookFile file;
    {
        WaitCursor wait;
        purchasing::SupplierOrderSheet sheet;
        sheet.establishment = global::Establishment;
        sheet.number = edNoFact->text();
        sheet.date = edDFact->text();
        sheet.supplier = lFour->text();
        sheet.supplierAddress = purchasing::SnapshotAddress(DM->MAIN_DB, idFour_, mm_, noOper_);
        const QHeaderView* header = grdBC_G->horizontalHeader();
        for (int place = 0; place < header->count(); ++place) {
            const int i = header->logicalIndex(place);
            sheet.columns.push_back({model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(),
                                     grdBC_G->columnWidth(i), !grdBC_G->isColumnHidden(i), model_->column(i).field});
        }
        sheet.lines = purchasing::SheetLines(qDet, sheet.columns);
        sheet.totalOrdered = totals_.ordered;
        sheet.totalReturned = totals_.returned;
        // The net goes over as the label's text, the other two totals as amounts.
        sheet.net = lTot_N->text();
        file = purchasing::ExportWorkbook(sheet, global::TempDir, look_.workbookPrefix, QDateTime::currentDateTime());
    }
    // An export error is shown as given; when no program opens the saved workbook, its path is
    // shown instead.
    if (!file.error.isEmpty())
        ShowMessageBox(file.error, MsgKind::Error, mbOK);
    else if (!OpenDocument(file.path))
        ShowMessageBox(QStringLiteral("Aucun programme n'a pu ouvrir le classeur.\rIl est enregistré sous :\r") + file.path,
                       MsgKind::Information, mbOK);
}

// The field is recorded in sort_ even with no lines open, so the next openLines uses it; open
// lines are reopened at once and the first row made current.
void TSupplierOrderWindow::SortLines(int column)
{
    if (column < 0 || column >= model_->columnCount({}))
        return;
    sort_.click(model_->column(column).field);
    if (!qDet.isOpen())
        return;
    WaitCursor wait;
    openLines();
    model_->refresh();
    if (qDet.recordCount() > 0)
        grdBC_G->setCurrentIndex(model_->index(0, 0));
}

// The designation takes the width the other columns leave.
void TSupplierOrderWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    int others = 0;
    for (int i = 0; i < model_->columnCount({}); ++i)
        if (i != DesigColumn)
            others += grdBC_G->columnWidth(i);
    // With the starting widths, the other eight columns take 50 + 3×80 + 85 + 3×95 = 660 pixels,
    // so at the starting window width of 1010 the designation gets 1010 − 660 − 48 = 302; it never
    // drops below 100.
    grdBC_G->setColumnWidth(DesigColumn, std::max(100, width() - others - 48));
}

void TSupplierOrderWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click anywhere in the window opens the order menu at the pointer.
    PopMnFact->popup(event->globalPos());
}

bool TSupplierOrderWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the number, date or note moves on to the next field.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && (watched == edNoFact || watched == edDFact || watched == edNB)) {
            focusNextChild();
            // Consumed here, Enter neither reaches the edit nor triggers the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc cancels a change under way, else closes.
void TSupplierOrderWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && command(QStringLiteral("mnCancel"))->isEnabled()) {
        run(&TSupplierOrderWindow::Cancel);
        return;
    }
    // Esc with nothing to cancel reaches QDialog, which rejects and so goes through done.
    QDialog::keyPressEvent(event);
}

// Closing by the Close button, the menu or Esc ends here. With a change under way the user is
// asked: Yes runs Save and keeps the window open, and any answer other than Yes or No keeps it
// open too. The queries are closed and the model refreshed before the dialog ends, so the grid
// holds no rows of closed results.
void TSupplierOrderWindow::done(int result)
{
    if (mode_ != QLatin1Char('B')) {
        const int answer = AskToSaveChanges();
        if (answer == mrYes) {
            RunAction([this] { Save(); });
            return;
        }
        if (answer != mrNo)
            return;
    }
    SaveFormPosition(this);
    qEnt.close();
    qDet.close();
    qFourBC.close();
    model_->refresh();
    QDialog::done(result);
}

/*
 * Builds the detainee statement window: a period, a detainee picked from the detainee list, a grid
 * of the statement lines with totals below it, and a status bar. The detainee and period are read
 * from the settings file at construction and written back in done. Showing fills the work table
 * through PrepareStatementTable and FillStatement, commits, then opens qSit on StatementLinesSql
 * and feeds it to the grid through Model. Printing passes the last shown balance, prisoner number,
 * name and period to the report form. Every command is a menu action; the buttons trigger those
 * actions and follow their enabled state.
 */
#include "canteen/USitDetenu.h"

#include "canteen/Captions.h"
#include "canteen/OrderLogic.h"
#include "canteen/URptSitClient.h"
#include "controls/Label3D.h"
#include "core/Action.h"
#include "core/ListViewModel.h"
#include "core/StatusPanel.h"
#include "core/ToolButton.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/QueryModel.h"
#include "platform/IniFile.h"
#include "refdata/UListDet.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace cantine;

namespace {

// The settings section that holds DEB, FIN, CODE_DET, NO_ECROU and DETENU.
const QString Section = QStringLiteral("SIT_DET");
// The date format used to read the boxes for the calendar and to write a picked or default date
// into them.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");
// The label column takes what the other columns leave of the window's width.
constexpr int OtherColumnsWidth = 490;
// The longest label: a payment's note.
constexpr int NoteLength = 60;

platform::IniFile SettingsFile()
{
    // Each call gives an IniFile on PELMORA.INI in global::DataDir; loadSettings reads through it
    // and saveSettings writes through it.
    return platform::IniFile(global::DataDir + QStringLiteral("PELMORA.INI"));
}

QLineEdit* DateBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Ten characters fit dd/MM/yyyy; the width is measured on an eleven-character sample plus 12
    // pixels.
    box->setMaxLength(10);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    box->setToolTip(QStringLiteral("Double-cliquez pour choisir la date dans le calendrier"));
    return box;
}

} // namespace

// The statement's lines: those of an order on light grey, those without a date in bold on white.
class TfrmSitDetenu::Model : public ListViewModel
{
public:
    // Holds references to the source model and the query without owning them, so both must outlive
    // the model; this is why the dialog's destructor deletes it explicitly.
    Model(db::QueryModel& source, const std::vector<ListColumn>& columns, const db::Query& query, QObject* parent)
        : ListViewModel(source, columns, parent), source_(source), query_(query)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant base = ListViewModel::data(index, role);
        // Only the background and font roles change; every other role, and any invalid index,
        // keeps the base model's value.
        if (!index.isValid() || (role != Qt::BackgroundRole && role != Qt::FontRole))
            return base;
        // The view row is mapped to the query's row; a row outside the query keeps the base value.
        const int row = source_.queryRow(index.row());
        if (row < 0 || row >= query_.recordCount())
            return base;
        // A line counts as dated when its DATE_SIT is not null.
        const bool dated = !query_.value(row, query_.fieldIndex(QStringLiteral("DATE_SIT"))).isNull();
        if (role == Qt::FontRole) {
            if (dated)
                return base;
            // Starts from the base font when there is one, so that only the weight changes.
            QFont font = base.isValid() ? base.value<QFont>() : QFont();
            font.setBold(true);
            return font;
        }
        // Undated lines get white. Dated lines with a debit above zero get light grey. A dated
        // line with MT_DB 0 and only a credit keeps the base background.
        if (!dated)
            return QColor(Qt::white);
        if (db::Field(query_.value(row, query_.fieldIndex(QStringLiteral("MT_DB")))).asMoney() > Money())
            return QColor(0xF5, 0xF5, 0xF5);
        return base;
    }

private:
    db::QueryModel& source_;
    const db::Query& query_;
};

TfrmSitDetenu::TfrmSitDetenu(QWidget* parent) : QDialog(parent), qSit(DM->MAIN_DB)
{
    setObjectName(QStringLiteral("frmSitDetenu"));
    setWindowTitle(QStringLiteral("Situation Détenu"));
    // The columns in grid order. fitColumns addresses the label as column 1; the four other
    // columns total 450 pixels.
    columns_ = {ListColumn(QStringLiteral("DATE_SIT"), QStringLiteral("Date"), 90).centred(),
                ListColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 300),
                ListColumn(QStringLiteral("MT_DB"), QStringLiteral("Débit"), 120).right(),
                ListColumn(QStringLiteral("MT_CR"), QStringLiteral("Crédit"), 120).right(),
                ListColumn(QStringLiteral("MT_SLD"), QStringLiteral("Solde"), 120).right().bold()};
    buildLayout();
    buildMenus();
    // A payment's note shows whole at the first opening.
    resize(OtherColumnsWidth + grdSit->fontMetrics().horizontalAdvance(QString(NoteLength, QLatin1Char('E'))) + 12,
           560);
    // loadSettings must come after buildMenus: setting the date texts fires updateOk, which looks
    // up the mnOk action created there.
    loadSettings();
}

TfrmSitDetenu::~TfrmSitDetenu()
{
    // The grid's models refer to the query and the columns held here: they go first.
    delete grdSit;
    // model_ has no Qt parent, so it is freed here; the view goes first so that it never holds a
    // freed model.
    delete model_;
}

// Puts the period and detainee rows beside the button column, then the grid, the totals row and
// the status bar, and creates the query model and Model that feed the grid.
void TfrmSitDetenu::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(6);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    DateDeb = DateBox(this, QStringLiteral("DateDeb"));
    DateFin = DateBox(this, QStringLiteral("DateFin"));
    auto* period = new QHBoxLayout;
    period->addWidget(DateDeb);
    period->addSpacing(8);
    period->addWidget(EngravedLabel(this, QStringLiteral("au")));
    period->addSpacing(4);
    period->addWidget(DateFin);
    period->addStretch(1);
    top->addWidget(EngravedLabel(this, QStringLiteral("Période du")), 0, 0);
    top->addLayout(period, 0, 1);

    auto* detainee = new QHBoxLayout;
    edCd_Det = new QLineEdit(this);
    edCd_Det->setObjectName(QStringLiteral("edCd_Det"));
    // The code changes only through the picker, the settings or formShow; the read-only colour
    // shows that it cannot be typed.
    edCd_Det->setReadOnly(true);
    edCd_Det->setFixedWidth(90);
    QPalette readOnly = edCd_Det->palette();
    readOnly.setColor(QPalette::Base, global::ReadOnlyColor);
    edCd_Det->setPalette(readOnly);
    btnFindClient = BarToolButton(this, QStringLiteral("btnFindClient"), QStringLiteral("Détenu..."),
                                  QStringLiteral("Sélectionner un détenu"));
    lDetenu = new QLabel(this);
    lDetenu->setObjectName(QStringLiteral("lDetenu"));
    lDetenu->setFrameShape(QFrame::StyledPanel);
    lDetenu->setMinimumWidth(300);
    // The name is in Arabic: a font with Arabic glyphs.
    QFont arabic(QStringLiteral("DejaVu Sans"));
    arabic.setBold(true);
    arabic.setPointSize(lDetenu->font().pointSize() + 3);
    lDetenu->setFont(arabic);
    detainee->addWidget(edCd_Det);
    detainee->addWidget(btnFindClient);
    detainee->addWidget(lDetenu, 1);
    top->addWidget(EngravedLabel(this, QStringLiteral("Détenu")), 1, 0);
    top->addLayout(detainee, 1, 1);
    top->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    btnOk = BarToolButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"), QStringLiteral("Afficher la situation"));
    btnPrint = BarToolButton(this, QStringLiteral("btnPrint"), QStringLiteral("Imprimer..."),
                             QStringLiteral("Imprimer la situation"));
    // A click opens the menu that buildMenus attaches, with the plain print and the detailed
    // print.
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    btnClose = BarToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    for (QToolButton* b : {btnOk, btnPrint, btnClose}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    auto* head = new QHBoxLayout;
    head->addLayout(top, 1);
    head->addLayout(buttons);
    layout->addLayout(head);

    grdSit = new QTableView(this);
    grdSit->setObjectName(QStringLiteral("grdSit"));
    // source_ wraps qSit, and Model adds the row colours on top of it.
    source_ = std::make_unique<db::QueryModel>(qSit);
    model_ = new Model(*source_, columns_, qSit, nullptr);
    grdSit->setModel(model_);
    grdSit->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSit->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSit->verticalHeader()->hide();
    grdSit->verticalHeader()->setDefaultSectionSize(grdSit->fontMetrics().height() + 6);
    grdSit->horizontalHeader()->setHighlightSections(false);
    grdSit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Starting widths from the column list; fitColumns then overrides the width of the label
    // column.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        grdSit->setColumnWidth(static_cast<int>(i), columns_[i].width);
    layout->addWidget(grdSit, 1);

    auto* totals = new QGridLayout;
    // Each call puts a caption over an amount label in the next free column. With lSoldde in
    // column 0, lDB lands in column 1, lCr in column 2 and lSolde in column 3.
    const auto addTotal = [&](QLabel*& label, const QString& name, const QString& caption) {
        const int column = totals->columnCount();
        label = AmountLabel(this, name);
        totals->addWidget(EngravedLabel(this, caption), 0, column);
        totals->addWidget(label, 1, column);
    };
    // Column 0 takes the spare width, which pushes the three totals to the right.
    totals->setColumnStretch(0, 1);
    lSoldde = new QLabel(QStringLiteral("0.00"), this);
    lSoldde->setObjectName(QStringLiteral("lSoldde"));
    totals->addWidget(lSoldde, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    addTotal(lDB, QStringLiteral("lDB"), QStringLiteral("Total Débit"));
    addTotal(lCr, QStringLiteral("lCr"), QStringLiteral("Total Crédit"));
    addTotal(lSolde, QStringLiteral("lSolde"), QStringLiteral("Solde"));
    layout->addLayout(totals);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // Two panels, 120 and 80 pixels wide. formShow writes the login into the first and the
    // exercise year into the second; statusText reads them back.
    for (int width : {120, 80}) {
        auto* panel = new TStatusPanel(width, Qt::AlignHCenter, stBar);
        stBar->addWidget(panel);
        panels_.push_back(panel);
    }
    layout->addWidget(stBar);

    // The filter sends double-clicks to the calendar, and any edit re-evaluates whether OK can
    // run.
    for (QLineEdit* box : {DateDeb, DateFin}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &TfrmSitDetenu::updateOk);
    }
}

void TfrmSitDetenu::buildMenus()
{
    // Each action runs its work through RunAction. The buttons trigger these same actions, so a
    // click and a menu choice follow one path.
    const auto entry = [this](const char* name, const QString& text, auto run) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [run] { RunAction(run); });
        return action;
    };
    QAction* mnFindClient = entry("mnFindClient", QStringLiteral("Sélectionner un client"), [this] { pickDetainee(); });
    QAction* mnOk = entry("mnOk", QStringLiteral("Afficher la situation"), [this] { showStatement(); });
    QAction* mnPrint = entry("mnPrint", QStringLiteral("Imprimer la situation"), [this] { printStatement(false); });
    QAction* mnPrintDetail = entry("mnPrintDetail", QStringLiteral("Imprimer la situation - avec le détail"),
                                   [this] { printStatement(true); });
    QAction* mnClose = entry("mnClose", QStringLiteral("Fermer"), [this] { close(); });

    PopMnPrint = new QMenu(this);
    PopMnPrint->setObjectName(QStringLiteral("PopMnPrint"));
    PopMnPrint->addAction(mnPrint);
    PopMnPrint->addAction(mnPrintDetail);
    btnPrint->setMenu(PopMnPrint);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMenu->addAction(mnFindClient);
    PopMenu->addAction(mnOk);
    PopMenu->addSeparator();
    PopMenu->addAction(mnPrint);
    PopMenu->addAction(mnPrintDetail);
    PopMenu->addSeparator();
    PopMenu->addAction(mnClose);

    connect(btnFindClient, &QToolButton::clicked, mnFindClient, &QAction::trigger);
    connect(btnOk, &QToolButton::clicked, mnOk, &QAction::trigger);
    connect(btnClose, &QToolButton::clicked, mnClose, &QAction::trigger);
    // The buttons follow the enabled state of their actions, and the detailed print follows the
    // plain one, so enabling mnPrint alone also drives btnPrint and mnPrintDetail.
    connect(mnOk, &QAction::enabledChanged, btnOk, &QWidget::setEnabled);
    connect(mnPrint, &QAction::enabledChanged, btnPrint, &QWidget::setEnabled);
    connect(mnPrint, &QAction::enabledChanged, mnPrintDetail, &QAction::setEnabled);
    // The grid reports positions in its viewport's coordinates, hence the viewport's mapToGlobal;
    // the rest of the dialog uses its own.
    connect(grdSit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopMenu->popup(grdSit->viewport()->mapToGlobal(pos)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopMenu->popup(mapToGlobal(pos)); });
    // Nothing can be printed until showStatement finds more than one line.
    mnPrint->setEnabled(false);
    btnPrint->setEnabled(false);
    mnPrintDetail->setEnabled(false);
}

QAction* TfrmSitDetenu::menuEntry(const QString& name) const
{
    // Looks the action up by object name among the dialog's children. updateOk, showStatement and
    // closeStatement reach mnOk and mnPrint this way, so those actions must already exist.
    return findChild<QAction*>(name);
}

QString TfrmSitDetenu::statusText(int panel) const
{
    // An index outside the panels gives an empty string.
    return panel >= 0 && panel < static_cast<int>(panels_.size()) ? panels_[static_cast<std::size_t>(panel)]->text()
                                                                   : QString();
}

void TfrmSitDetenu::loadSettings()
{
    const platform::IniFile ini = SettingsFile();
    const QString start = ini.ReadString(Section, QStringLiteral("DEB"), {}).trimmed();
    const QString end = ini.ReadString(Section, QStringLiteral("FIN"), {}).trimmed();
    // When a key is empty, the period starts at "01/01/" followed by global::ExerciseYear and ends
    // today, in dd/MM/yyyy.
    DateDeb->setText(start.isEmpty() ? QStringLiteral("01/01/") + QString::number(global::ExerciseYear) : start);
    DateFin->setText(end.isEmpty() ? QDate::currentDate().toString(DateFormat) : end);
    const QString code = ini.ReadString(Section, QStringLiteral("CODE_DET"), {});
    edCd_Det->setText(code);
    // The detainee key comes from the code only when IsNumber accepts it trimmed; otherwise no
    // detainee is selected and OK stays disabled.
    IdDet = IsNumber(code.trimmed()) ? code.trimmed().toInt() : -1;
    noEcrou_ = ini.ReadString(Section, QStringLiteral("NO_ECROU"), {});
    lDetenu->setText(ini.ReadString(Section, QStringLiteral("DETENU"), {}));
}

// Writes the texts as shown, without any check, so a bad date comes back at the next opening.
void TfrmSitDetenu::saveSettings()
{
    platform::IniFile ini = SettingsFile();
    ini.WriteString(Section, QStringLiteral("DEB"), DateDeb->text());
    ini.WriteString(Section, QStringLiteral("FIN"), DateFin->text());
    ini.WriteString(Section, QStringLiteral("CODE_DET"), edCd_Det->text());
    ini.WriteString(Section, QStringLiteral("NO_ECROU"), noEcrou_);
    ini.WriteString(Section, QStringLiteral("DETENU"), lDetenu->text());
}

void TfrmSitDetenu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // formShow runs on the first show only; later shows change nothing.
    if (shown_)
        return;
    shown_ = true;
    formShow();
}

void TfrmSitDetenu::formShow()
{
    // A caller that sets another detainee than the one remembered gives his key only: his
    // prisoner number and name are read.
    if (IdDet != -1 && edCd_Det->text().trimmed() != QString::number(IdDet)) {
        RunAction([this] {
            const DetaineeText detainee = ReadDetainee(DM->MAIN_DB, IdDet);
            edCd_Det->setText(QString::number(IdDet));
            noEcrou_ = detainee.noEcrou;
            lDetenu->setText(detainee.nomAr);
        });
    }
    panels_[0]->setText(global::CurrentLogin);
    panels_[1]->setText(QString::number(global::ExerciseYear));
    // Enables OK for a detainee set by the caller and sizes the label column to the window's first
    // width.
    updateOk();
    fitColumns();
}

void TfrmSitDetenu::updateOk()
{
    // OK needs a detainee and two non-empty date boxes; the dates themselves are only checked when
    // OK runs, through checkPeriod.
    menuEntry(QStringLiteral("mnOk"))
        ->setEnabled(IdDet != -1 && !DateDeb->text().trimmed().isEmpty() && !DateFin->text().trimmed().isEmpty());
}

bool TfrmSitDetenu::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the double-click from reaching the box, so it does not also select a
    // word.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == DateDeb || watched == DateFin)) {
        pickDate(static_cast<QLineEdit*>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSitDetenu::pickDate(QLineEdit* box)
{
    TfrmCalendar calendar(this);
    // The calendar opens on the box's date when that date parses as dd/MM/yyyy; cancelling leaves
    // the box unchanged.
    const QDate shown = QDate::fromString(box->text().trimmed(), DateFormat);
    if (shown.isValid())
        calendar.myCalend->setSelectedDate(shown);
    if (calendar.exec() == QDialog::Accepted)
        box->setText(calendar.myCalend->selectedDate().toString(DateFormat));
}

void TfrmSitDetenu::pickDetainee()
{
    TfrmListDet picker(this);
    picker.PickMode = true;
    const QString shown = edCd_Det->text().trimmed();
    // The picker receives the shown code as its key, or -1 when the code is not a number.
    picker.IdDet = IsNumber(shown) ? shown.toInt() : -1;
    // The detainee shown goes, whatever the picker's answer, and his statement with him.
    IdDet = -1;
    edCd_Det->clear();
    noEcrou_.clear();
    lDetenu->clear();
    closeStatement();
    // On cancel no detainee remains, and updateOk disables OK.
    if (picker.exec() == QDialog::Accepted) {
        IdDet = picker.IdDet;
        edCd_Det->setText(QString::number(IdDet));
        noEcrou_ = picker.NoEcrou;
        lDetenu->setText(picker.NomAr);
    }
    updateOk();
}

bool TfrmSitDetenu::checkPeriod(bool printing, Period& period)
{
    // Only printing passes the exercise year to CheckPeriod; showing passes 0.
    const PeriodCheck check = CheckPeriod(DateDeb->text(), DateFin->text(), printing ? global::ExerciseYear : 0, period);
    if (check == PeriodCheck::Passed)
        return true;
    // The message comes from PeriodCheckMessage. The focus then goes to the end date for BadEnd
    // and to the start date for every other failure.
    ShowInfo(PeriodCheckMessage(check));
    (check == PeriodCheck::BadEnd ? DateFin : DateDeb)->setFocus();
    return false;
}

void TfrmSitDetenu::showStatement()
{
    Period period;
    if (!checkPeriod(false, period))
        return;
    // WaitCursor lasts to the end of the method, through the commits and the opening of the query.
    WaitCursor wait;
    // The old statement is cleared first, so a failure or a refused commit below leaves an empty
    // grid and printing disabled rather than the previous lines.
    closeStatement();
    StatementTotals totals;
    try {
        // When PrepareStatementTable returns true, its work is committed before filling, and a
        // refused commit stops here.
        if (PrepareStatementTable(DM->MAIN_DB) && !DM->CommitWork())
            return;
        totals = FillStatement(DM->MAIN_DB, IdDet, period);
    } catch (const db::Error& e) {
        // Errors of any kind other than Other pass through unchanged; errors of kind Other are
        // rethrown with a leading line in front of the server's text.
        if (e.kind() != db::ErrorKind::Other)
            throw;
        // The operator reads what failed before the server's text.
        throw db::Error(("La situation du détenu n'a pas pu être établie.\r" + e.text()).toStdString(), e.kind());
    }
    // The filled lines are committed before qSit reads them back.
    if (!DM->CommitWork())
        return;
    // Opens the lines, refreshes the source model over the new rows, and binds the columns to the
    // opened query, in that order.
    qSit.setSql(StatementLinesSql());
    qSit.open();
    source_->refresh();
    model_->bindFields(qSit);
    showTotals(totals);
    if (model_->rowCount() > 0)
        grdSit->setCurrentIndex(model_->index(0, 0));
    // A statement of one line has nothing to print beyond what the window shows.
    menuEntry(QStringLiteral("mnPrint"))->setEnabled(totals.lines > 1);
}

// Used before each build and whenever the detainee changes; it empties the grid and totals and
// leaves printing disabled.
void TfrmSitDetenu::closeStatement()
{
    qSit.close();
    source_->refresh();
    showTotals({});
    menuEntry(QStringLiteral("mnPrint"))->setEnabled(false);
}

void TfrmSitDetenu::showTotals(const StatementTotals& totals)
{
    // balance_ keeps the shown balance for printStatement.
    balance_ = totals.balance();
    lDB->setText(totals.debit.format().trimmed());
    lCr->setText(totals.credit.format().trimmed());
    lSolde->setText(balance_.format().trimmed());
    // lSolde shows the formatted amount, and lSoldde the plain number with two decimals.
    lSoldde->setText(balance_.toPlainString(2));
}

void TfrmSitDetenu::printStatement(bool withDetail)
{
    Period period;
    // The period is checked again, this time with the exercise year, because the boxes may have
    // changed since the statement was shown.
    if (!checkPeriod(true, period))
        return;
    TfrmRptSitClient frm;
    // The report receives the balance of the last statement shown, not a balance recomputed for
    // the boxes' current period.
    frm.Balance = balance_;
    frm.WithDetail = withDetail;
    frm.lDetenu->setCaption(QStringLiteral("Détenu : ") + noEcrou_ + QStringLiteral(" - ") + lDetenu->text());
    frm.lblMois->setCaption(QStringLiteral("Période du ") + DateDeb->text().trimmed() + QStringLiteral("  au ")
                            + DateFin->text().trimmed());
    frm.RptSitClient.preview();
}

void TfrmSitDetenu::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TfrmSitDetenu::fitColumns()
{
    // The label column takes the width left over after 490 pixels, but never less than 120. At the
    // opening width, that leaves sixty E's plus 12 pixels; a 560-pixel window would leave 70,
    // which is raised to 120.
    grdSit->setColumnWidth(1, std::max(120, width() - OtherColumnsWidth));
}

void TfrmSitDetenu::done(int result)
{
    // accept and reject both end here, so closing through either one saves the detainee and the
    // period.
    saveSettings();
    QDialog::done(result);
}

/*
 * Runs the SQL text typed or loaded into Memo1 against DM->MAIN_DB in three ways: as a query whose
 * rows fill grdSQL through dsQuery1, as a single statement that is then committed, or as a script.
 * Each run goes through TimedRun, which shows the hourglass, writes start, end and duration into
 * status panels 1 to 3 and then refreshes the grid. Open and Exec first pass through
 * PrepareStatement, which records the text in History. UpdateControls follows every text change
 * and history move to enable the buttons and menu entries.
 */
#include "core/USQL.h"

#include "core/Action.h"
#include "core/FileDialogs.h"
#include "core/StatusPanel.h"
#include "core/ToolButton.h"
#include "core/UDM.h"
#include "core/URptDyn_List.h"
#include "core/global.h"
#include "db/QueryModel.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The end of a run is shown however the run ends, before any error it raised.
class RunClock
{
public:
    // Panel 1 gets the start time, and the events are pumped so that it paints before the run
    // blocks the loop.
    explicit RunClock(TStatusPanel* const (&panels)[4]) : panels_(panels), start_(QDateTime::currentDateTime())
    {
        panels_[1]->setText(LongTimeText(start_.time()));
        PumpMessages();
    }
    // This also runs while an exception unwinds out of the run, so the end and duration are
    // written before RunAction reports the error.
    ~RunClock()
    {
        const QDateTime end = QDateTime::currentDateTime();
        panels_[2]->setText(LongTimeText(end.time()));
        panels_[3]->setText(ElapsedText(start_, end));
        PumpMessages();
    }
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;

private:
    // This holds a reference to the dialog's own array, so the clock must not outlive the dialog;
    // TimedRun keeps it inside its lambda.
    TStatusPanel* const (&panels_)[4];
    QDateTime start_;
};

} // namespace

TfrmSql::TfrmSql(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("SQL"));
    resize(700, 520);

    btnOpen = TextToolButton(this, QStringLiteral("btnOpen"), QStringLiteral("Open"), QString());
    btnExec = TextToolButton(this, QStringLiteral("btnExec"), QStringLiteral("Exec"), QString());
    btnSqlProc = TextToolButton(this, QStringLiteral("btnSqlProc"), QStringLiteral("SqlProc"), QString());
    btnPrior = TextToolButton(this, QStringLiteral("btnPrior"), QStringLiteral("<"), QStringLiteral("Localiser la PPO précédente"));
    btnNext = TextToolButton(this, QStringLiteral("btnNext"), QStringLiteral(">"), QStringLiteral("Localiser la PPO suivante"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->viewport()->installEventFilter(this);

    // The model is built over *myQuery, so the query has to exist before it.
    myQuery = std::make_unique<db::Query>(DM->MAIN_DB);
    dsQuery1 = new db::QueryModel(*myQuery, this);
    grdSQL = new QTableView(this);
    grdSQL->setObjectName(QStringLiteral("grdSQL"));
    grdSQL->setModel(dsQuery1);
    grdSQL->setContextMenuPolicy(Qt::NoContextMenu);
    // Arial for the Latin letters; the Arabic names (NOM_AR) need a face with Arabic glyphs.
    QFont cells(QStringLiteral("Arial"), 10);
    // The second family is the fallback for glyphs that Arial lacks.
    cells.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    grdSQL->setFont(cells);
    grdSQL->horizontalHeader()->setFont(QApplication::font());
    QPalette colours = grdSQL->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    grdSQL->setPalette(colours);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // Panel 1 holds the start time, panel 2 the end time and panel 3 the duration, as RunClock
    // writes them.
    const int widths[4] = {150, 100, 100, 100};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new TStatusPanel(widths[i], Qt::AlignLeft, StatusBar);
        StatusBar->addWidget(Panels[i]);
    }

    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {btnOpen, btnExec, btnSqlProc, btnPrior, btnNext})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(Memo1, 1);
    layout->addWidget(grdSQL, 2);
    layout->addWidget(StatusBar);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    const auto item = [this](const QString& name, const QString& caption) {
        QAction* a = PopMenu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnOpen = item(QStringLiteral("mnOpen"), QStringLiteral("Ouvrir"));
    mnExec = item(QStringLiteral("mnExec"), QStringLiteral("Exécuter"));
    mnProcessor = item(QStringLiteral("mnProcessor"), QStringLiteral("Processor"));
    PopMenu->addSeparator();
    mnLoad = item(QStringLiteral("mnLoad"), QStringLiteral("Charger un fichier"));
    mnSave = item(QStringLiteral("mnSave"), QStringLiteral("Sauvegarder"));
    mnPrint = item(QStringLiteral("mnPrint"), QStringLiteral("Imprimer"));

    connect(btnOpen, &QToolButton::clicked, this, &TfrmSql::OpenClick);
    connect(mnOpen, &QAction::triggered, this, &TfrmSql::OpenClick);
    connect(btnExec, &QToolButton::clicked, this, &TfrmSql::ExecClick);
    connect(mnExec, &QAction::triggered, this, &TfrmSql::ExecClick);
    connect(btnSqlProc, &QToolButton::clicked, this, &TfrmSql::SqlProcClick);
    connect(mnProcessor, &QAction::triggered, this, &TfrmSql::SqlProcClick);
    connect(btnPrior, &QToolButton::clicked, this, &TfrmSql::PriorClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmSql::NextClick);
    connect(mnLoad, &QAction::triggered, this, &TfrmSql::LoadClick);
    connect(mnPrint, &QAction::triggered, this, &TfrmSql::PrintClick);
    // Each edit of the text re-evaluates which commands are enabled.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TfrmSql::UpdateControls);

    Memo1->setFocus();
    UpdateControls();
}

TfrmSql::~TfrmSql()
{
    // The unique_ptr members, myQuery among them, are destroyed before the base destructor deletes
    // the child widgets, so the grid is detached from the model here while the query still exists.
    grdSQL->setModel(nullptr);
}

void TfrmSql::UpdateControls()
{
    // Text made only of spaces or line breaks counts as empty, so Open, Exec and SqlProc stay
    // disabled; Load and Print are never disabled.
    const bool hasText = !Memo1->toPlainText().trimmed().isEmpty();
    for (QToolButton* b : {btnOpen, btnExec, btnSqlProc})
        b->setEnabled(hasText);
    for (QAction* a : {mnOpen, mnExec, mnProcessor})
        a->setEnabled(hasText);
    btnNext->setEnabled(History.CanNext());
    btnPrior->setEnabled(History.CanPrior());
}

void TfrmSql::TimedRun(const std::function<void()>& run)
{
    // The clock is destroyed before the wait cursor, so the end time is written while the
    // hourglass is still showing.
    RunAction([&] {
        const WaitCursor wait;
        const RunClock clock(Panels);
        run();
    });
    // A failed run leaves no rows to show.
    dsQuery1->refresh();
    // Each column as wide as its title and texts, up to a third of the window.
    grdSQL->resizeColumnsToContents();
    // The cap is a third of the dialog's current width: at the starting width of 700, no column is
    // wider than 233.
    for (int column = 0; column < dsQuery1->columnCount(); ++column)
        grdSQL->setColumnWidth(column, std::min(grdSQL->columnWidth(column), width() / 3));
}

void TfrmSql::PrepareStatement()
{
    const QString text = Memo1->toPlainText();
    // Every Open or Exec appends the text before it runs, even when it repeats the last entry or
    // later fails.
    History.Append(text);
    UpdateControls();
    // Closing first releases the previous result before the statement is replaced.
    myQuery->close();
    myQuery->setSql(text);
}

void TfrmSql::OpenClick()
{
    TimedRun([this] {
        PrepareStatement();
        myQuery->open();
    });
}

void TfrmSql::ExecClick()
{
    TimedRun([this] {
        PrepareStatement();
        myQuery->execSql();
        // This is reached only when execSql returns without throwing.
        DM->CommitWork();
    });
}

void TfrmSql::SqlProcClick()
{
    TimedRun([this] {
        // The script does not go through PrepareStatement: it is not recorded in History and
        // myQuery is left as it was, so the grid keeps its last result.
        db::ScriptRunner(DM->MAIN_DB).run(Memo1->toPlainText());
        // The half-second pause follows only a commit that reported success.
        if (DM->CommitWork())
            Pause(500);
    });
}

void TfrmSql::PriorClick()
{
    // The position does not move past either end of the history.
    if (History.CanPrior())
        Memo1->setPlainText(History.Prior());
    UpdateControls();
}

void TfrmSql::NextClick()
{
    if (History.CanNext())
        Memo1->setPlainText(History.Next());
    UpdateControls();
}

void TfrmSql::LoadClick()
{
    // The dialog starts in the program's folder; a cancelled dialog returns an empty path and
    // nothing changes.
    const QString path = ChooseOpenFile(this, QString(), global::AppDir, QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty())
        LoadFile(path);
}

void TfrmSql::LoadFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A script saved on Windows with accents is often in code page 1252, not UTF-8.
        const QByteArray bytes = file.readAll();
        // An open that fails and a read error after opening both end at the same message, and the
        // text stays as it was.
        if (file.error() == QFileDevice::NoError) {
            Memo1->setPlainText(platform::DecodeUtf8OrCp1252(bytes));
            UpdateControls();
            return;
        }
    }
    ShowInfo(QStringLiteral("Mauvais format de fichier !"));
}

void TfrmSql::PrintClick()
{
    // The printout takes the grid's visible columns and all the rows of its model.
    TfrmRptDyn_List::PrintGrid(this, grdSQL, QStringLiteral("Listing des ..."));
}

void TfrmSql::contextMenuEvent(QContextMenuEvent* event)
{
    // The memo and the grid use Qt::NoContextMenu, which passes their right-clicks up to this
    // dialog, so the menu opens over them too.
    PopMenu->popup(event->globalPos());
}

bool TfrmSql::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events of a QPlainTextEdit arrive at its viewport; returning true keeps the
    // double-click from also selecting a word.
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        LoadClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

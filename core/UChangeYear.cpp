/*
 * Moves the main database connection to another financial year and provides the dialog that picks
 * it. ExerciseYearLocation derives a year's path from the start-up globals. ChangeExerciseYear
 * asks when needed, then takes the local or the server route depending on whether ServerAddress is
 * empty; either way the global paths end up naming the year that is actually open. TUpDown holds a
 * clamped position and signals each move. The dialog shows that position as the year, greys it
 * when its local file is missing, and on OK calls ChangeExerciseYear.
 */
#include "core/UChangeYear.h"

#include "controls/Label3D.h"
#include "core/Action.h"
#include "core/DialogButtons.h"
#include "core/StatusPanel.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/global.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How long, in milliseconds, the message naming the new year stays up after a successful switch.
constexpr int SwitchedMessageMs = 1500;

// The three globals are always written together, so work folder, data folder and path describe one
// file.
void setLocation(const DatabaseLocation& location)
{
    global::DbWorkDir = location.workDir;
    global::DbDataDir = location.dataDir;
    global::DbPath = location.path;
}

DatabaseLocation currentLocation()
{
    return {global::DbWorkDir, global::DbDataDir, global::DbPath};
}

// Server: the new year's file on the same server, with the same account. A failure opens the
// old year again.
bool switchOnServer(TDM& dm, const DatabaseLocation& location)
{
    using namespace global;
    // The globals are written only after connect succeeds, so a failure leaves them naming the old
    // year for the reopen.
    dm.CloseDatabase();
    dm.MAIN_DB.setDatabase(location.path);
    dm.MAIN_DB.setPassword(DbPassword);
    dm.MAIN_DB.setUser(DbUser);
    try {
        dm.MAIN_DB.connect();
    } catch (const db::Error&) {
        dm.OpenDatabase();
        return false;
    }
    setLocation(location);
    return true;
}

// This machine: the opening creates the missing file and fills it from the year still in
// ExerciseYear. A creation or copy that failed (and was shown) leaves no database open: the
// old year is opened again rather than leaving the program on nothing. A failed connection
// has ended the program.
bool switchLocal(TDM& dm, const DatabaseLocation& location)
{
    // The old location is saved before the globals change, because it is the only way back after a
    // failed open.
    const DatabaseLocation old = currentLocation();
    // OpenDatabase is given no location, so the new paths must be in the globals before it runs.
    setLocation(location);
    dm.CloseDatabase();
    if (dm.OpenDatabase())
        return true;
    // No reopen is tried once the program is ending.
    if (!ApplicationTerminated()) {
        setLocation(old);
        dm.OpenDatabase();
    }
    return false;
}

} // namespace

DatabaseLocation ExerciseYearLocation(int year)
{
    using namespace global;
    // YearDatabaseFileName takes a 16-bit year, hence the cast; every other input comes from the
    // start-up globals.
    return DatabasePathRule(NetworkMode, ServerAddress, DbWorkDir, AppDir, DataDir,
                            YearDatabaseFileName(static_cast<std::int16_t>(year)));
}

bool ExerciseYearMissing(const DatabaseLocation& location)
{
    // Only a local installation, with an empty ServerAddress, can answer "missing": a year with no
    // file on disk gives true locally and false as soon as an address is set.
    return global::ServerAddress.isEmpty() && !QFileInfo::exists(location.path);
}

void ChangeExerciseYear(TDM& dm, int year, const QDate& today)
{
    using namespace global;
    DbFileName = YearDatabaseFileName(static_cast<std::int16_t>(year));
    const DatabaseLocation location = ExerciseYearLocation(year);
    // The warning comes only for a missing file outside January; any answer but Yes returns before
    // the switch.
    if (ExerciseYearMissing(location) && today.month() != 1
        && ShowMessageBox(QStringLiteral("Vous êtes sur le point d'initialiser un nouvel exercie !\r\r"
                                         "Cette opération devrait se faire début janvier. Si vous le faites "
                                         "maintenant, vous aurez des problèmes de manque d'informations dans "
                                         "l'exercice prochain.\r\rVoulez-vous continuer, malgré tout ?"),
                          MsgKind::Warning, mbYes | mbNo)
               != mrYes)
        return;

    bool switched = false;
    {
        const WaitCursor wait;
        // An empty ServerAddress chooses the local route, which can create the file; otherwise the
        // server route is taken, which can only connect.
        switched = ServerAddress.isEmpty() ? switchLocal(dm, location) : switchOnServer(dm, location);
        if (switched) {
            // ExerciseYear is written only here, after a successful switch, so the failure message
            // below names the year still open.
            ExerciseYear = static_cast<std::int16_t>(year);
            // The progress window lives in this block; the pause keeps it up for SwitchedMessageMs
            // before it goes with the block.
            const auto progress =
                TfrmInfos::ShowProgress(QStringLiteral("Vous êtes sur l'exercice ") + QString::number(year), -1);
            PumpMessages();
            Pause(SwitchedMessageMs);
        }
    }
    // Nothing is said when the program is ending; otherwise the message names the year still in
    // ExerciseYear.
    if (!switched && !ApplicationTerminated())
        ShowInfo(QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r"
                                "Vous êtes remis sur l'exercice ")
                 + QString::number(ExerciseYear));
}

// Starts at the minimum without emitting anything; the first setPosition to another value does
// emit.
TUpDown::TUpDown(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), position_(minimum)
{
    btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::LeftArrow);
    // Holding an arrow down repeats its step.
    btnDown->setAutoRepeat(true);
    // NoFocus keeps keyboard focus in the dialog, where the arrow-key shortcuts step the year.
    btnDown->setFocusPolicy(Qt::NoFocus);
    btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::RightArrow);
    btnUp->setAutoRepeat(true);
    btnUp->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(btnDown);
    row->addWidget(btnUp);
    connect(btnDown, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(btnUp, &QToolButton::clicked, this, [this] { stepBy(1); });
}

void TUpDown::setPosition(int position)
{
    // Requests outside the range are clamped: with range 1 to 10, setPosition(12) becomes 10, and
    // if the position is already 10 nothing is emitted.
    position = std::clamp(position, minimum_, maximum_);
    if (position == position_)
        return;
    position_ = position;
    Q_EMIT positionChanged(position_);
}

TfrmChangeYear::TfrmChangeYear(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmChangeYear"));
    setWindowTitle(QStringLiteral("Changer l'Exercice"));

    auto* instruction = new QLabel(QStringLiteral("Cliquer sur les flèches pour changer l'exercice"), this);

    // The year in large digits with a deep shadow, inside a framed box.
    auto* yearBox = new QFrame(this);
    yearBox->setFrameShape(QFrame::Box);
    yearBox->setMinimumWidth(140);
    lYear = new TLabel3D(yearBox);
    lYear->setObjectName(QStringLiteral("lYear"));
    lYear->SetAlignment(TLabel3D::taCenter);
    lYear->SetTextStyle(TLabel3D::tsShadow);
    lYear->SetShadowDepth(3);
    lYear->SetTransparent(true);
    QFont big = lYear->font();
    big.setPointSize(28);
    big.setBold(true);
    lYear->setFont(big);
    // lYear's events go through eventFilter, where left and right clicks step the year.
    lYear->installEventFilter(this);
    auto* yearLayout = new QHBoxLayout(yearBox);
    yearLayout->setContentsMargins(4, 2, 4, 2);
    yearLayout->addWidget(lYear, 0, Qt::AlignCenter);

    UpDown1 = new TUpDown(FirstExerciseYear, LastExerciseYear, this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));

    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;

    auto* stBar = new QStatusBar(this);
    stBar->setSizeGripEnabled(false);
    pnlUser = new TStatusPanel(80, Qt::AlignLeft, stBar);
    pnlYear = new TStatusPanel(50, Qt::AlignHCenter, stBar);
    stBar->addWidget(pnlUser);
    stBar->addWidget(pnlYear, 1);

    auto* yearRow = new QHBoxLayout;
    yearRow->addStretch();
    yearRow->addWidget(yearBox);
    yearRow->addWidget(UpDown1);
    yearRow->addStretch();
    auto* column = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take its layout's size and stops it from being resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(instruction);
    column->addLayout(yearRow);
    column->addLayout(buttons.row);
    column->addWidget(stBar);

    // Left and Down step back, Up and Right forward; the shortcuts belong to the dialog, so they
    // work whichever child has focus.
    for (const auto& [key, steps] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Down, -1},
                                     std::pair{Qt::Key_Up, 1}, std::pair{Qt::Key_Right, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, UpDown1, [this, steps] { UpDown1->stepBy(steps); });
    }
    connect(UpDown1, &TUpDown::positionChanged, this, &TfrmChangeYear::showYear);
    connect(btnOk, &QPushButton::clicked, this, &TfrmChangeYear::btnOkClick);

    pnlUser->setText(global::DbUser);
    pnlYear->setText(QString::number(global::ExerciseYear));
    // If the position moves, positionChanged runs showYear and colours the year; the lines below
    // then set the text again and force black.
    UpDown1->setPosition(global::ExerciseYear);
    // Black when the dialog opens; the colour tells the file apart only once the year moves.
    lYear->setText(QString::number(UpDown1->position()));
    QPalette palette = lYear->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    lYear->setPalette(palette);
}

void TfrmChangeYear::showYear(int year)
{
    lYear->setText(QString::number(year));
    QPalette palette = lYear->palette();
    // Silver means the local file for that year is not there and OK would create it; black means
    // the file exists or lies on a server.
    palette.setColor(QPalette::WindowText, ExerciseYearMissing(ExerciseYearLocation(year)) ? QColor(192, 192, 192)
                                                                                            : QColor(Qt::black));
    lYear->setPalette(palette);
}

bool TfrmChangeYear::eventFilter(QObject* watched, QEvent* event)
{
    // Only a button release counts: left steps forward, right steps back, and the event is still
    // passed on.
    if (watched == lYear && event->type() == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton)
            UpDown1->stepBy(1);
        else if (button == Qt::RightButton)
            UpDown1->stepBy(-1);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmChangeYear::btnOkClick()
{
    // accept follows whatever the switch's result; ChangeExerciseYear has already told the user
    // about any failure, and it says nothing when the program is ending.
    ChangeExerciseYear(dm_, UpDown1->position(), QDate::currentDate());
    accept();
}

/*
 * Holds the login decisions of TLogin and the modal dialog that drives them. The constructor
 * builds the widgets and then calls prepare. prepare runs TLogin::Start to reset the failure count
 * and seed a supervisor account, then fills the greeting, code field, caption and status bar. Each
 * OK click passes the typed code and password to Submit, and its outcome accepts the dialog,
 * leaves it open or closes it as rejected. Esc, Annuler and the close box go through reject, which
 * clears the current user id. Database errors from Start and Submit are caught here and shown in a
 * message box.
 */
#include "core/UPassWord.h"

#include "controls/Label3D.h"
#include "core/Action.h"
#include "core/DialogButtons.h"
#include "core/PasswordEdits.h"
#include "core/StatusPanel.h"
#include "core/UDM.h"
#include "core/Users.h"
#include "core/global.h"
#include "db/Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Formats today as a two-digit day, a two-digit month and a four-digit year. The greeting and the
// status bar both use this text.
QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Panels are appended left to right in the order of the calls, each left-aligned with the given
// width.
QLabel* statusPanel(QStatusBar* bar, int width)
{
    auto* panel = new TStatusPanel(width, Qt::AlignLeft, bar);
    bar->addWidget(panel);
    return panel;
}

void showDatabaseError(const db::Error& error)
{
    ShowMessageBox(DatabaseErrorMessage(error), MsgKind::Error, mbOK);
}

} // namespace

void TLogin::Start()
{
    failedAttempts_ = 0;
    blocked_ = false;
    // A year can always be entered and its accounts kept: a new database, or one of an earlier
    // build whose supervisor needed no account and that has no administrator either, receives
    // the supervisor's account.
    db::Query keepers(dm_.MAIN_DB);
    // A row of either kind is enough: a count above zero skips the seeding entirely.
    keepers.setSql(QStringLiteral("SELECT COUNT(*) AS NBRE FROM T_USERS WHERE USER_ID=:SUPERVISOR OR TYPE_USER=0"));
    keepers.setParam(QStringLiteral("SUPERVISOR"), SupervisorLogin);
    keepers.open();
    if (keepers.field(QStringLiteral("NBRE")).asInteger() > 0)
        return;
    // On a database error the open transaction is rolled back before the error goes on to prepare,
    // so no half-made account remains.
    try {
        users::AddSupervisorAccount(dm_.MAIN_DB, QString());
    } catch (const db::Error&) {
        dm_.MAIN_DB.rollback();
        throw;
    }
    // CurrentLogin becomes the supervisor's code only after a successful commit, so prepare then
    // proposes that code in the user field.
    if (dm_.CommitWork())
        global::CurrentLogin = SupervisorLogin;
}

bool TLogin::CheckLogin(const QString& login, const QString& password)
{
    const WaitCursor wait;
    // Both rights flags are cleared before the look-up, so a failed check never keeps the rights
    // of an earlier login.
    global::IsSupervisor = false;
    global::IsAdmin = false;
    const users::AccountMatch account = users::MatchAccount(dm_.MAIN_DB, login, password);
    // blocked_ is kept for Submit, which tests it only for a simple user whose code and password
    // matched.
    blocked_ = account.blocked;
    PumpMessages();
    return account.exact;
}

TLogin::Outcome TLogin::Submit(const QString& login, const QString& password)
{
    // The code is recorded even when the check fails, so the next showing proposes the last code
    // typed.
    global::CurrentLogin = login;
    if (!CheckLogin(login, password)) {
        ShowInfo(QStringLiteral("Combinaison Utilisateur et Mot de Passe incorrecte !"));
        // The first two wrong pairs give counts 1 and 2 and return Refused; the third gives 3 and
        // returns Cancelled. Only Start sets the count back to zero.
        return ++failedAttempts_ >= 3 ? Outcome::Cancelled : Outcome::Refused;
    }
    // The supervisor and administrators skip the already-connected and blocked checks, and they
    // are not marked connected.
    if (global::IsSupervisor || global::IsAdmin)
        return Outcome::Accepted;
    const QString name = global::CurrentUserNom + QLatin1Char(' ') + global::CurrentUserPrenom;
    if (dm_.IsUserConnected(global::CurrentUserId)) {
        ShowInfo(name + QStringLiteral(" est déjà connecté(e) !"));
        return Outcome::Refused;
    }
    if (blocked_) {
        ShowInfo(name + QStringLiteral(" : Utilisateur bloqué ") + QStringLiteral("par l'administrateur !"));
        return Outcome::Refused;
    }
    // The mark is set only after both refusals have been passed, so a refused user leaves no
    // connection mark.
    dm_.MarkUserConnected(global::CurrentUserId);
    return Outcome::Accepted;
}

void TLogin::Cancel()
{
    global::CurrentUserId = -1;
}

TfrmPassWord::TfrmPassWord(TDM& dm, QWidget* parent) : QDialog(parent), login_(dm)
{
    Q_INIT_RESOURCE(UPassWord);
    setObjectName(QStringLiteral("frmPassWord"));
    // Removes the context-help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* welcome = new TLabel3D(QStringLiteral("Bienvenu dans Pelmora, la gestion de la cantine !"), this);
    QFont welcomeFont = welcome->font();
    welcomeFont.setBold(true);
    welcomeFont.setPointSize(welcomeFont.pointSize() + 2);
    welcome->setFont(welcomeFont);
    welcome->SetTextStyle(TLabel3D::tsShadow);
    welcome->SetTransparent(true);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/login.jpg")));
    lDate = new QLabel(this);

    edUserId = new QLineEdit(this);
    edUserId->setObjectName(QStringLiteral("edUserId"));
    ForceAsciiUpper(edUserId);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    ForceAsciiUpper(edPassword);
    // The password field takes at most ten characters.
    edPassword->setMaxLength(10);
    MaskWithDegrees(edPassword);

    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TfrmPassWord::btnOkClick);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Utilisateur : "), this), 0, 0);
    fields->addWidget(edUserId, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Mot de passe : "), this), 1, 0);
    fields->addWidget(edPassword, 1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(lDate);
    side->addLayout(fields);
    auto* body = new QHBoxLayout;
    body->addWidget(picture, 0, Qt::AlignTop);
    body->addLayout(side, 1);

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    // Pixel widths of the date, year, version and path panels, placed left to right.
    pnlDate = statusPanel(bar, 65);
    pnlYear = statusPanel(bar, 35);
    pnlVersion = statusPanel(bar, 80);
    pnlPath = statusPanel(bar, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addLayout(body);
    layout->addLayout(buttons.row);
    layout->addWidget(bar);
    // SetFixedSize gives the dialog its layout's size hint and keeps it at that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called last, once every widget that prepare fills exists.
    prepare();
}

// The dialog is made for one showing: what its showing needs is done as it is made, so that
// the seeding's commit does not pump messages in the middle of the showing.
void TfrmPassWord::prepare()
{
    try {
        login_.Start();
    } catch (const db::Error& error) {
        showDatabaseError(error);
    }
    lDate->setText(QStringLiteral("Nous sommes le ") + todayText());
    const QString lastLogin = global::CurrentLogin.trimmed();
    // A blank or whitespace-only last code falls back to the supervisor's code; otherwise the
    // stored code is shown untrimmed.
    edUserId->setText(lastLogin.isEmpty() ? SupervisorLogin : global::CurrentLogin);
    setWindowTitle(global::NetworkMode ? QStringLiteral("Mot de passe - NT") : QStringLiteral("Mot de passe - MN"));
    pnlDate->setText(todayText());
    pnlYear->setText(QString::number(global::ExerciseYear));
    pnlVersion->setText(global::VersionText);
    pnlPath->setText(global::DbPath);
    // The code field is already filled, so typing starts in the password field.
    edPassword->setFocus();
}

void TfrmPassWord::btnOkClick()
{
    TLogin::Outcome outcome = TLogin::Outcome::Refused;
    try {
        outcome = login_.Submit(edUserId->text(), edPassword->text());
    } catch (const db::Error& error) {
        // A database error leaves the dialog open for another try.
        showDatabaseError(error);
        return;
    }
    // Refused leaves the dialog open with its fields as typed; Cancelled closes it with the
    // Rejected result.
    if (outcome == TLogin::Outcome::Accepted)
        accept();
    else if (outcome == TLogin::Outcome::Cancelled)
        done(QDialog::Rejected);
}

void TfrmPassWord::reject()
{
    // The user id is cleared before the base class ends the dialog, so the caller sees no user
    // once the dialog returns.
    login_.Cancel();
    QDialog::reject();
}

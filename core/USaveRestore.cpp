#include "core/USaveRestore.h"

#include "core/Action.h"
#include "core/Backup.h"
#include "core/Establishment.h"
#include "core/FileDialogs.h"
#include "core/UDM.h"
#include "core/Users.h"
#include "core/global.h"

#include <QDate>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString Failed = QStringLiteral("La sauvegarde a échoué !");
const QString RestoreFailed = QStringLiteral("La restauration a échoué !");

QString withLog(const QString& headline, const QString& logTail)
{
    return logTail.isEmpty() ? headline : headline + QStringLiteral("\r\r") + logTail;
}

// The action's button and the close button are off while gbak works; the bar goes when it ends,
// however it ends.
auto whileBusy(QPushButton* action, QPushButton* close, QProgressBar* bar)
{
    action->setEnabled(false);
    close->setEnabled(false);
    return qScopeGuard([=] {
        bar->hide();
        action->setEnabled(true);
        close->setEnabled(true);
    });
}

} // namespace

TfrmSaveRestore::TfrmSaveRestore(TDM& dm, Mode mode, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSaveRestore"));
    setWindowTitle(mode == Mode::Save ? QStringLiteral("Sauvegarde") : QStringLiteral("Restaure"));

    btnSave = new QPushButton(QStringLiteral("&Sauvegarder"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Préparer la sauvegarde"));
    btnRestore = new QPushButton(QStringLiteral("&Restaurer"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setToolTip(QStringLiteral("Préparer la restauration"));
    btnClose = new QPushButton(QStringLiteral("&Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    btnSave->setVisible(mode == Mode::Save);
    btnRestore->setVisible(mode == Mode::Restore);
    for (QPushButton* b : {btnSave, btnRestore, btnClose})
        b->setAutoDefault(false);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    pBar = new QProgressBar(stBar);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    stBar->addWidget(pBar, 1);
    pBar->hide();

    // The two action buttons share one spot; the opener's mode shows one of them.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->addLayout(buttons);
    column->addSpacing(24);
    column->addWidget(stBar);
    setFixedSize(360, 110);

    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { btnSaveClick(); }); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { RunAction([this] { btnRestoreClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    if (!GbakFound())
        ShowMessageBox(QStringLiteral("L'utilitaire de sauvegarde/Restaure est introuvable!"), MsgKind::Information, mbOK);
}

void TfrmSaveRestore::btnSaveClick()
{
    if (!global::ServerAddress.isEmpty()) {
        ShowMessageBox(QStringLiteral("La sauvegarde de la base de données ne se fait que sur le serveur !"),
                       MsgKind::Information, mbOK);
        return;
    }
    const QString folder = ChooseFolder(this, QStringLiteral("Choisir l'endroit où sauvegarder."), QString());
    if (folder.isEmpty())
        return;
    BackupDatabase(WithTrailingSlash(folder) + ManualBackupFileName(QDate::currentDate()));
}

void TfrmSaveRestore::btnRestoreClick()
{
    // A restore replaces the whole year.
    users::RequireAccountManager();
    if (!global::ServerAddress.isEmpty()) {
        ShowMessageBox(QStringLiteral("La restauration de la base de données ne se fait que sur le serveur !"),
                       MsgKind::Information, mbOK);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Etes-vous sûr de vouloir procéder à la restauration ?"), MsgKind::Confirmation,
                       mbYes | mbNo)
        != mrYes)
        return;
    // The name as chosen: file names differ by case here.
    const QString file =
        ChooseOpenFile(this, QString(), QString(), QStringLiteral("Fichiers Backup FB (*.fbk);;Tous (*)"));
    if (!file.isEmpty())
        RestoreDatabase(file);
}

void TfrmSaveRestore::startProgress(int maximum, int steps)
{
    pBar->setRange(0, maximum);
    pBar->setValue(0);
    pBar->show();
    for (int i = 0; i < steps; ++i) {
        PumpMessages();
        step(500);
    }
}

void TfrmSaveRestore::step(int pauseMs)
{
    pBar->setValue(pBar->value() + 1);
    PumpMessages();
    Pause(pauseMs);
}

bool TfrmSaveRestore::reopenDatabase(QString* failure)
{
    if (!dm_.OpenDatabase(failure))
        return false;
    try {
        if (global::CurrentUserId > 0)
            dm_.MarkUserConnected(global::CurrentUserId);
        // The printouts' letterhead is the one of the database now open, a restored one included.
        ReadEstablishment(dm_.MAIN_DB);
    } catch (const db::Error&) {
        // A connection lost again at once names nobody; the next statement reports it.
    }
    return true;
}

void TfrmSaveRestore::waitWhileYearHeld()
{
    const int maximum = pBar->maximum();
    const int value = pBar->value();
    WaitWhileHeld(global::DbPath, YearHeldWait, [this] {
        pBar->setRange(0, 0);
        PumpMessages();
    });
    pBar->setRange(0, maximum);
    pBar->setValue(value);
}

bool TfrmSaveRestore::BackupDatabase(const QString& file, Tell tell)
{
    GbakOutcome outcome;
    bool reopened = true;
    QString notReopened;
    {
        const WaitCursor wait;
        const auto busy = whileBusy(btnSave, btnClose, pBar);
        startProgress(5, 4);
        // The embedded engine keeps the file to this process while the main connection is open:
        // gbak, another process, could not read it.
        const bool reopen = !global::NetworkMode && dm_.MAIN_DB.connected();
        if (reopen)
            dm_.CloseDatabase();
        outcome = BackupYearDatabase(global::DbPath, file, PumpMessages);
        if (reopen) {
            waitWhileYearHeld();
            reopened = reopenDatabase(&notReopened);
        }
        step(100);
    }
    // A backup changes nothing in the year, however it ends.
    if (!outcome.succeeded)
        ShowMessageBox(withLog(Failed, WithYearKept(outcome.logTail)), MsgKind::Error, mbOK);
    else if (tell == Tell::Always)
        ShowMessageBox(QStringLiteral("Sauvegarde terminée avec succès :\r") + file, MsgKind::Information, mbOK);
    // The program runs on without a connection, as after a lost one: the windows over the year
    // close, and the main window offers "Connexion" to open it again.
    if (!reopened)
        TellConnectionLost(QStringLiteral("L'exercice n'a pas pu être rouvert après la sauvegarde.\r")
                           + ConnectionLostMessage(notReopened));
    return outcome.succeeded;
}

bool TfrmSaveRestore::RestoreDatabase(const QString& file)
{
    if (ShowMessageBox(QStringLiteral("La base de données ne doit pas être en utilisation pendant la restauration."
                                      "\r\rEtes-vous sûr de vouloir procéder à la restauration ?"),
                       MsgKind::Confirmation, mbYes | mbNo)
        != mrYes)
        return false;
    if (ShowMessageBox(QStringLiteral("Toutes les données actuelles seront remplacées par celles contenues dans le "
                                      "fichier sélectionné !")
                           + "\r" + "\r" + "Procéder à la restauration ?",
                       MsgKind::Confirmation, mbYes | mbNo)
        != mrYes)
        return false;
    // Another workstation would go on working on the database replaced, and lose its work.
    if (const int others = dm_.OtherAttachmentCount(); others > 0) {
        ShowMessageBox(WithYearKept(DatabaseInUseMessage(others)), MsgKind::Warning, mbOK);
        return false;
    }
    // The supervisor's password stays his own: a restore does not give it back as a backup
    // holds it. It is carried into the restored file before that file takes the year's place.
    std::optional<QVariant> supervisorPassword;
    try {
        supervisorPassword = users::SupervisorPassword(dm_.MAIN_DB);
    } catch (const db::Error&) {
        // A year too damaged to be read is what a restore is for: it goes on without.
        dm_.MAIN_DB.rollback();
    }

    GbakOutcome outcome;
    bool reopened = false;
    {
        const WaitCursor wait;
        const auto busy = whileBusy(btnRestore, btnClose, pBar);
        startProgress(7, 5);
        dm_.CloseDatabase();
        outcome = RestoreYearDatabase(
            file, global::DbPath, [] { return OtherAttachments(global::DbPath); },
            [this, &supervisorPassword](const QString& restored) {
                return VetRestoredYear(dm_.MAIN_DB.protocol(), restored, supervisorPassword);
            },
            [this](QString& failure) { return reopenDatabase(&failure); }, PumpMessages);
        step(500);
        // The old year, untouched, when the restore failed.
        reopened = dm_.MAIN_DB.connected() || reopenDatabase();
        step(100);
    }
    // A failed restore is told even when no year could be opened again (that the opening has
    // reported): its text may say where the old year was kept.
    if (!outcome.succeeded) {
        ShowMessageBox(withLog(RestoreFailed, outcome.logTail), MsgKind::Error, mbOK);
        return false;
    }
    if (!reopened)
        return false;
    ShowMessageBox(QStringLiteral("Restauration terminée avec succès."), MsgKind::Information, mbOK);
    return true;
}

/*
 * Builds the small automatic backup window and runs its one backup. The data folder's folder for
 * the given day is made first, a file name is chosen in it, and the bar steps forward while the
 * wait lasts. A save-mode TfrmSaveRestore then writes the database to that file.
 */
#include "core/UAutoSave.h"

#include "core/Action.h"
#include "core/Backup.h"
#include "core/USaveRestore.h"
#include "core/global.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmAutoSave::TfrmAutoSave(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmAutoSave"));
    setWindowTitle(QStringLiteral("Sauvegarde"));
    lInfos = new QLabel(QStringLiteral("Sauvegarde en cours... Patientez"), this);
    lInfos->setObjectName(QStringLiteral("lInfos"));
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lInfos);
    column->addWidget(pBar);
    setFixedSize(320, 90);
}

bool TfrmAutoSave::AutoBackup(const QDate& today)
{
    const QString folder = AutoBackupFolder(global::DataDir, today);
    if (!MakeAutoBackupFolder(folder, global::DbPath)) {
        ShowMessageBox(QStringLiteral("Impossible de créer le répertoire : ") + folder + QLatin1Char('\r'),
                       MsgKind::Error, mbOK);
        return false;
    }
    const QString file = folder + AutoBackupFileName(folder, GbakFound());

    const WaitCursor wait;
    pBar->setRange(0, 5);
    pBar->setValue(0);
    PumpMessages();
    pBar->show();
    // Four half-second steps take the bar from 0 to 4 of its 5 before the backup starts; the last
    // step is set once the backup returns.
    for (int i = 0; i < 4; ++i) {
        PumpMessages();
        pBar->setValue(pBar->value() + 1);
        Pause(500);
    }
    {
        // The save window lives only in this block, so it is gone before the bar fills; it is told
        // to report a failure only.
        TfrmSaveRestore backup(dm_, TfrmSaveRestore::Mode::Save, this);
        backup.BackupDatabase(file, TfrmSaveRestore::Tell::FailureOnly);
    }
    pBar->setValue(pBar->maximum());
    PumpMessages();
    Pause(100);
    pBar->hide();
    return true;
}

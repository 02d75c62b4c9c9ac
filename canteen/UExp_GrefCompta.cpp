/*
 * A dialog that writes the spending export of one month and one operation into a folder the
 * operator picks. The caller sets MM and NoOper before showing it, and showEvent copies them into
 * the two labels. runExport checks both values and builds the path with spending::FileName. It
 * asks before replacing an existing file, then runs spending::Write inside RunAction with a
 * progress callback. Each setBusy(true) is matched by a setBusy(false) on every exit path after
 * it, so the application's override-cursor stack stays balanced.
 */
#include "canteen/UExp_GrefCompta.h"

#include "canteen/Captions.h"
#include "canteen/SpendingExport.h"
#include "core/Action.h"
#include "core/FileDialogs.h"
#include "core/ToolButton.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The operation number of a whole month (-1) as the byte field holds it.
constexpr std::uint8_t WholeMonth = 255;

} // namespace

TfrmExp_GrefCompta::TfrmExp_GrefCompta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExp_GrefCompta"));
    setWindowTitle(QStringLiteral("Exporter vers le greffier comptable"));

    auto* layout = new QVBoxLayout(this);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* grid = new QGridLayout(pnlMain);
    grid->addWidget(EngravedLabel(pnlMain, QStringLiteral("Exporter les dépenses pour le greffier comptable")), 0, 0, 1,
                    2, Qt::AlignCenter);
    grid->addWidget(RedLine(pnlMain, Qt::white), 1, 0, 1, 2);
    grid->addWidget(EngravedLabel(pnlMain, QStringLiteral("Mois")), 2, 0, Qt::AlignCenter);
    grid->addWidget(EngravedLabel(pnlMain, QStringLiteral("Cantine")), 2, 1, Qt::AlignCenter);
    lMonth = ValueLabel(pnlMain, QStringLiteral("lMonth"), 120);
    lNum = ValueLabel(pnlMain, QStringLiteral("lNum"), 120);
    grid->addWidget(lMonth, 3, 0);
    grid->addWidget(lNum, 3, 1);
    layout->addWidget(pnlMain);

    pBar = WorkProgressBar(this);
    layout->addWidget(pBar);
    layout->addWidget(RedLine(this, Qt::white));

    auto* buttons = new QHBoxLayout;
    btnExport = TextToolButton(this, QStringLiteral("btnExport"), QStringLiteral("&Exporter"),
                               QStringLiteral("Lancer la procédure d'exportation des dépenses"));
    btnClose = TextToolButton(this, QStringLiteral("btnClose"), QStringLiteral("&Fermer"), QString());
    buttons->addWidget(btnExport);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // The button and the context-menu entries lead to the same two slots, so both ways behave the
    // same.
    connect(btnExport, &QToolButton::clicked, this, &TfrmExp_GrefCompta::runExport);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    connect(PopMenu->addAction(QStringLiteral("Exporter")), &QAction::triggered, this, &TfrmExp_GrefCompta::runExport);
    connect(PopMenu->addAction(QStringLiteral("Fermer")), &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens where the right click happened; pos is in this widget's coordinates and popup
    // needs screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopMenu->popup(mapToGlobal(pos)); });
}

void TfrmExp_GrefCompta::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs at every showing, so values the caller sets after construction but before exec()
    // still appear.
    lMonth->setText(MonthName(MM));
    lNum->setText(QString::number(NoOper));
}

void TfrmExp_GrefCompta::setBusy(bool busy)
{
    // Qt stacks override cursors, so a restore without an earlier set would pop a cursor pushed by
    // someone else.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    for (QWidget* control : {static_cast<QWidget*>(btnExport), static_cast<QWidget*>(btnClose), pnlMain})
        control->setEnabled(!busy);
}

bool TfrmExp_GrefCompta::runExport()
{
    // The fields are bytes: a month outside 1..12 is no month, and the whole month's -1
    // arrives as 255.
    if (MM < 1 || MM > 12) {
        ShowInfo(QStringLiteral("Veuillez choisir un mois SVP !"));
        btnExport->setFocus();
        return false;
    }
    // The export is written per operation, so neither "no operation" (0) nor the whole month
    // (WholeMonth) is accepted.
    if (NoOper == 0 || NoOper == WholeMonth) {
        ShowInfo(QStringLiteral("Veuillez choisir un numéro de cantine SVP !"));
        btnExport->setFocus();
        return false;
    }
    const QString folder = ChooseFolder(this, QStringLiteral("Choisir l'emplacement"), global::AppDir);
    // An empty folder ends the export quietly, with no message.
    if (folder.isEmpty())
        return false;
    // exportFile_ is set before the overwrite question, so exportFile() returns this path even
    // when the operator declines.
    exportFile_ = QDir(folder).filePath(spending::FileName(MM, NoOper));

    setBusy(true);
    if (QFileInfo::exists(exportFile_)
        && ShowMessageBox(QStringLiteral("Le fichier Import/Export Existe déjà sur le support.\rVoulez-vous le remplacer ?"),
                          MsgKind::Confirmation, mbYes | mbNo)
               != mrYes) {
        // The busy state ends before the message, so the message box appears with the normal
        // cursor and the controls enabled again.
        setBusy(false);
        ShowInfo(QStringLiteral("Opération interrompue par l'utilisateur !"));
        return false;
    }

    // A range of 0..0 shows an indeterminate bar until the first callback sets the real maximum.
    pBar->setRange(0, 0);
    pBar->setValue(0);
    pBar->show();
    QString fileError;
    // A FileError is caught inside the action and kept as text, so it is shown only after the bar
    // is hidden and the controls are enabled again.
    const bool ran = RunAction([&] {
        try {
            spending::Write(DM->MAIN_DB, exportFile_, MM, NoOper, [this](int done, int total) {
                pBar->setMaximum(total);
                pBar->setValue(done);
                // PumpMessages runs between progress steps, while the write is still in progress.
                PumpMessages();
            });
        } catch (const spending::FileError& e) {
            fileError = e.text();
        }
    });
    // Success needs both conditions. For example, RunAction returns true but a FileError left its
    // text: written is false, the error box appears, and "terminée" does not.
    const bool written = ran && fileError.isEmpty();
    if (written)
        Pause(1000);
    pBar->hide();
    setBusy(false);
    if (!fileError.isEmpty())
        ShowMessageBox(fileError, MsgKind::Error, mbOK);
    if (written)
        ShowInfo(QStringLiteral("Exportation terminée !"));
    return written;
}

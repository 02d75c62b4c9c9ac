#include "canteen/UImp_Solde.h"

#include "canteen/BalanceImport.h"
#include "canteen/Captions.h"
#include "core/Action.h"
#include "core/FileDialogs.h"
#include "core/ToolButton.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor Yellow(255, 255, 0);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

// Why the file is refused: a file that breaks the format is unreadable; a file that contradicts
// itself is readable, and its refusal says all there is to say.
QString refusalOf(const QString& path, const balance::FileError& e)
{
    if (dynamic_cast<const balance::InconsistentFile*>(&e))
        return e.text();
    return QStringLiteral("Le fichier d'import ") + path.toUpper() + QStringLiteral(" est illisible !\r") + e.text();
}

// A file whose end is no whole record may have been cut, a detainee with it, or altered: the
// operator decides whether its whole records are imported, and Enter pressed out of habit does
// not import them. Asked under the normal cursor.
bool goesOnDespiteItsEnd(const balance::File& file)
{
    const QString question = balance::CutEndQuestion(file);
    if (question.isEmpty())
        return true;
    QApplication::restoreOverrideCursor();
    const bool yes = ShowMessageBox(question, MsgKind::Confirmation, mbYes | mbNo, mbNo) == mrYes;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return yes;
}

QLabel* valueLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(120);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TfrmImp_Solde::TfrmImp_Solde(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImp_Solde"));
    setWindowTitle(QStringLiteral("Importation des soldes "));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RedLine(this, Qt::black));
    auto* grid = new QGridLayout;
    grid->addWidget(EngravedLabel(this, QStringLiteral("Cantine en cours")), 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(EngravedLabel(this, QStringLiteral("Soldes pour la cantine suivante")), 0, 2, 1, 2, Qt::AlignCenter);
    grid->addWidget(RedLine(this, Qt::black), 1, 0, 1, 2);
    grid->addWidget(RedLine(this, Qt::black), 1, 2, 1, 2);
    lMonth_ = valueLabel(this, QStringLiteral("lMonth"));
    lNum_ = valueLabel(this, QStringLiteral("lNum"));
    lMonth_1_ = valueLabel(this, QStringLiteral("lMonth_1"));
    lNum_1_ = valueLabel(this, QStringLiteral("lNum_1"));
    for (QLabel* label : {lMonth_1_, lNum_1_})
        label->setAutoFillBackground(true);
    grid->addWidget(lMonth_, 2, 0);
    grid->addWidget(lNum_, 2, 1);
    grid->addWidget(lMonth_1_, 2, 2);
    grid->addWidget(lNum_1_, 2, 3);
    layout->addLayout(grid);

    pBar_ = WorkProgressBar(this);
    layout->addWidget(pBar_);
    layout->addWidget(RedLine(this, Qt::black));

    auto* buttons = new QHBoxLayout;
    btnOpen_ = TextToolButton(this, QStringLiteral("btnOpen"), QStringLiteral("Ouvrir"),
                          QStringLiteral("Ouvrir le fichier d'importation"));
    btnImport_ = TextToolButton(this, QStringLiteral("btnImport"), QStringLiteral("&Appliquer"), QString());
    btnImport_->setEnabled(false);
    btnClose_ = TextToolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran"));
    buttons->addWidget(btnOpen_);
    buttons->addWidget(btnImport_);
    buttons->addStretch(1);
    buttons->addWidget(btnClose_);
    layout->addLayout(buttons);

    connect(btnOpen_, &QToolButton::clicked, this, &TfrmImp_Solde::openClicked);
    connect(btnImport_, &QToolButton::clicked, this, &TfrmImp_Solde::applyImport);
    connect(btnClose_, &QToolButton::clicked, this, &QDialog::reject);

    auto* importEntry = new QAction(QStringLiteral("Importer"), this);
    connect(importEntry, &QAction::triggered, this, &TfrmImp_Solde::openClicked);
    auto* closeEntry = new QAction(QStringLiteral("Fermer"), this);
    connect(closeEntry, &QAction::triggered, this, &QDialog::reject);
    addAction(importEntry);
    addAction(closeEntry);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfrmImp_Solde::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lMonth_->setText(MonthName(MM));
    lNum_->setText(QString::number(NoOper));
    setFileLabels(QString(), QString(), Yellow);
}

void TfrmImp_Solde::setFileLabels(const QString& month, const QString& number, const QColor& colour)
{
    for (QLabel* label : {lMonth_1_, lNum_1_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
    }
    lMonth_1_->setText(month);
    lNum_1_->setText(number);
}

void TfrmImp_Solde::setBusy(bool busy)
{
    // What the operator typed or clicked while the window was busy was held back; it arrives
    // now, while every button is still disabled, so that only a close request comes through.
    if (!busy)
        QCoreApplication::processEvents();
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    btnClose_->setEnabled(!busy);
    btnOpen_->setEnabled(!busy);
    if (busy)
        btnImport_->setEnabled(false); // the caller enables it again as the file allows
    setContextMenuPolicy(busy ? Qt::NoContextMenu : Qt::ActionsContextMenu);
}

void TfrmImp_Solde::reject()
{
    if (busy_) {
        closeAsked_ = true;
        return;
    }
    QDialog::reject();
}

void TfrmImp_Solde::closeIfAsked()
{
    if (!closeAsked_)
        return;
    closeAsked_ = false;
    reject();
}

void TfrmImp_Solde::openClicked()
{
    const QString path = ChooseOpenFile(this, QString(), QString(), QStringLiteral("Dat files (*.dat *.DAT)"));
    if (!path.isEmpty())
        chooseFile(path);
}

void TfrmImp_Solde::chooseFile(const QString& path)
{
    setBusy(true);
    Pause(1000);
    importFile_ = path;
    QString refusal;
    const bool importable = readFile(refusal).has_value();
    setBusy(false);
    btnImport_->setEnabled(importable);
    if (!refusal.isEmpty())
        ShowInfo(refusal);
    closeIfAsked();
}

std::optional<balance::File> TfrmImp_Solde::readFile(QString& refusal)
{
    try {
        balance::File file = balance::Read(importFile_);
        refusal = balance::ImportRefusal(file, MM, NoOper);
        const QColor colour = refusal.isEmpty() ? Lime : Red;
        if (file.firstHeader)
            setFileLabels(MonthName(file.firstHeader->mm), QString::number(file.firstHeader->noOper), colour);
        else
            setFileLabels(QString(), QStringLiteral("0"), colour);
        if (refusal.isEmpty())
            return file;
    } catch (const balance::FileError& e) {
        refusal = refused(e);
    }
    return std::nullopt;
}

QString TfrmImp_Solde::refused(const balance::FileError& e)
{
    setFileLabels(QString(), QString(), Red);
    return refusalOf(importFile_, e);
}

bool TfrmImp_Solde::applyImport()
{
    const QString question = QStringLiteral("Importation des soldes des détenus pour : \r\rMois    : ") + MonthName(MM)
                             + QStringLiteral("\r") + QStringLiteral("Cantine : ") + QString::number(NoOper)
                             + QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral("Voulez-vous continuer ?");
    if (ShowMessageBox(question, MsgKind::Confirmation, mbYes | mbNo) != mrYes)
        return false;

    setBusy(true);
    bool committed = false;
    // Read and checked again: the file may have changed since it was chosen. Nothing is written
    // unless the whole of it is sound and the operator accepts how it ends; a file refused now
    // is shown as refused, as it would have been when chosen.
    QString refusal;
    std::optional<balance::File> file = readFile(refusal);
    if (file && goesOnDespiteItsEnd(*file)) {
        pBar_->setRange(0, std::max(0, file->recordCount - 1));
        pBar_->setValue(0);
        pBar_->show();
        try {
            RunAction([&] {
                balance::WriteBalances(DM->MAIN_DB, *file, MM, NoOper, [this](int done, int total) {
                    // The bar repaints at once when it moves: it moves by hundredths, which
                    // is all it can show, instead of at every one of thousands of records.
                    if ((done - pBar_->value()) * 100 >= total || done == total)
                        pBar_->setValue(done);
                    Pause(1);
                    PumpMessages();
                });
                committed = DM->CommitWork();
            });
        } catch (const balance::FileError& e) {
            // Changed again while it was being written.
            refusal = refused(e);
            file.reset();
        }
    }
    pBar_->hide();
    setBusy(false);
    btnImport_->setEnabled(file.has_value());
    const bool done = refusal.isEmpty() && committed;
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
    } else if (done) {
        RunAction([] { DM->LoadLastOperation(); });
        ShowInfo(QStringLiteral("Importation terminée !"));
    }
    closeIfAsked();
    return done;
}

/*
 * Builds the dialog used to search for an order. It has a prisoner-number field of at most 7
 * characters, a month list, and an operation list numbered from 1 to global::NbCantDefault. Only
 * OK is wired here, to accept(); the caller reads the three controls after exec().
 */
#include "canteen/UFindFact.h"

#include "core/ComboKeys.h"
#include "core/DialogButtons.h"
#include "core/global.h"
#include "refdata/UListDet.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFindFact::TfrmFindFact(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindFact"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNoEcrou = new QLineEdit(this);
    edNoEcrou->setObjectName(QStringLiteral("edNoEcrou"));
    edNoEcrou->setMaxLength(7);
    cmbMonth = new PickAgainComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbMonth->addItems(MonthItems());
    cmbNum = new PickAgainComboBox(this);
    cmbNum->setObjectName(QStringLiteral("cmbNum"));
    // The labels are plain numbers, so item i holds operation i+1. If NbCantDefault is 0 or less,
    // the list stays empty.
    for (int n = 1; n <= global::NbCantDefault; ++n)
        cmbNum->addItem(QString::number(n));
    form->addRow(QStringLiteral("Taper le N° d'écrou : "), edNoEcrou);
    form->addRow(QStringLiteral("Mois : "), cmbMonth);
    form->addRow(QStringLiteral("Cantine : "), cmbNum);
    layout->addLayout(form);

    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    layout->addLayout(buttons.row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFindFact::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The width is recomputed at each caption change, so a title the caller sets after
    // construction still widens the window.
    if (event->type() == QEvent::WindowTitleChange)
        setMinimumWidth(CaptionWidth(windowTitle()));
}

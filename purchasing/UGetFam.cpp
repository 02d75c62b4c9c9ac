/*
 * Builds the dialog that picks a family, a month and an operation number for a new supplier order,
 * and checks them on OK. The family list is read from T_FAM on the first show; each entry carries
 * its ID_FAM as data and its supplier's name under Qt::UserRole + 1, which the supplier label
 * shows as the family changes. Choosing a month re-counts the numbers offered from F_OPER. OK
 * checks the month and number against F_OPER before the family, and only then sets MM, NoOper and
 * IdFam and accepts.
 */
#include "purchasing/UGetFam.h"

#include "core/DialogButtons.h"
#include "core/UDM.h"
#include "core/global.h"
#include "core/Action.h"
#include "refdata/UListDet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmGetFam::TfrmGetFam(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetFam"));
    setWindowTitle(QStringLiteral("Sélection d'une famille"));
    setMinimumWidth(440); // the caption shows whole

    auto* grid = new QGridLayout;
    const auto row = [this, grid](int r, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };
    cmbFam = new QComboBox(this);
    cmbFam->setObjectName(QStringLiteral("cmbFam"));
    cmbFam->setMinimumWidth(260);
    row(0, QStringLiteral("Famille : "), cmbFam);
    lFour = new QLabel(this);
    lFour->setObjectName(QStringLiteral("lFour"));
    lFour->setFrameShape(QFrame::Panel);
    lFour->setFrameShadow(QFrame::Sunken);
    row(1, QStringLiteral("Fournisseur : "), lFour);
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbMonth->addItems(MonthItems());
    // No month is chosen at first; the month signal is connected only further down, so this does
    // not run monthChosen.
    cmbMonth->setCurrentIndex(-1);
    row(2, QStringLiteral("Mois : "), cmbMonth);
    cmbNum = new QComboBox(this);
    cmbNum->setObjectName(QStringLiteral("cmbNum"));
    // Until a month is chosen, the numbers run from 1 to the default count.
    fillNumbers(global::NbCantDefault);
    row(3, QStringLiteral("Cantine : "), cmbNum);

    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    connect(cmbFam, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared family list (index -1) empties the supplier label.
        lFour->setText(index >= 0 ? cmbFam->itemData(index, Qt::UserRole + 1).toString() : QString());
    });
    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] { RunAction([this] { monthChosen(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
}

void TfrmGetFam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The families are read on the first show only; later shows keep the list and the choice.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TfrmGetFam::formShow()
{
    lFour->clear();
    db::ReadOnlyQuery qFam(DM->MAIN_DB);
    qFam.setSql(QStringLiteral("SELECT ID_FAM, A.ID_FOUR, LIBELLE, NOM FROM T_FAM A LEFT JOIN FFR  B ON A.ID_FOUR= "
                               "B.ID_FOUR ORDER BY LIBELLE"));
    qFam.open();
    // Filling and resetting the list must not reach the slot above, so the label cleared above
    // stays empty until a family is picked.
    const QSignalBlocker quiet(cmbFam);
    cmbFam->clear();
    for (; !qFam.eof(); qFam.next()) {
        cmbFam->addItem(qFam.field(QStringLiteral("LIBELLE")).asString(), qFam.field(QStringLiteral("ID_FAM")).asInteger());
        cmbFam->setItemData(cmbFam->count() - 1, qFam.field(QStringLiteral("NOM")).asString(), Qt::UserRole + 1);
    }
    cmbFam->setCurrentIndex(-1);
}

// A month whose balance imports opened more operations than the default offers them all.
void TfrmGetFam::monthChosen()
{
    db::ReadOnlyQuery q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT MAX(NB_CANT), MAX(NO_OPER) FROM F_OPER WHERE MM=:MM"));
    // The combo index is zero-based and months start at 1, so index 0 is month 1.
    q.setParam(QStringLiteral("MM"), cmbMonth->currentIndex() + 1);
    q.open();
    // Worked: a default of 3, MAX(NB_CANT) 4 and MAX(NO_OPER) 5 offer the numbers 1 to 5.
    fillNumbers(std::max<int>({global::NbCantDefault, static_cast<int>(q.field(0).asInteger()),
                               static_cast<int>(q.field(1).asInteger())}));
}

void TfrmGetFam::fillNumbers(int count)
{
    const int chosen = cmbNum->currentIndex();
    cmbNum->clear();
    for (int n = 1; n <= count; ++n)
        cmbNum->addItem(QString::number(n));
    // A chosen number is kept while it is still offered: index 4 (number 5) survives a count of 5
    // but becomes -1 with a count of 4.
    cmbNum->setCurrentIndex(chosen < count ? chosen : -1);
}

void TfrmGetFam::btnOkClick()
{
    // A missing month or number (index -1) becomes 0 here and reaches only the lookup below.
    const int mm = cmbMonth->currentIndex() + 1;
    const int noOper = cmbNum->currentIndex() + 1;
    db::ReadOnlyQuery q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT MM, NO_OPER FROM F_OPER WHERE (MM=:MM) AND       (NO_OPER=:NO_OPER)"));
    q.setParam(QStringLiteral("MM"), mm);
    q.setParam(QStringLiteral("NO_OPER"), noOper);
    q.open();
    if (q.eof()) {
        ShowInfo(QStringLiteral("Cette cantine n'est pas encore ouverte !"));
        cmbMonth->setFocus();
        return;
    }
    // The family is checked after the operation, so a form missing both reports the operation
    // first.
    if (cmbFam->currentIndex() < 0) {
        ShowInfo(QStringLiteral("La famille est manquante !"));
        cmbFam->setFocus();
        return;
    }
    MM = static_cast<std::uint8_t>(mm);
    NoOper = static_cast<std::uint8_t>(noOper);
    IdFam = cmbFam->currentData().toInt();
    accept();
}

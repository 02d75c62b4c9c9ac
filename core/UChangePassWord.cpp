/*
 * Builds the password change dialog and hands its three fields to a users::PasswordChange, which
 * decides the outcome; the dialog only reacts to that outcome. The count of wrong old passwords is
 * one static int shared by every instance, so failures add up across dialogs for the whole run.
 */
#include "core/UChangePassWord.h"

#include "controls/Gradient.h"
#include "core/Action.h"
#include "core/DialogButtons.h"
#include "core/PasswordEdits.h"
#include "core/global.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace users;

// A function-local static is created on the first call and then shared, so each dialog's
// PasswordChange is given a reference to the same counter.
int& TfrmChangePassWord::FailureCount()
{
    static int failures = 0;
    return failures;
}

TfrmChangePassWord::TfrmChangePassWord(TDM& dm, QWidget* parent)
    : QDialog(parent), change_(dm, FailureCount())
{
    setObjectName(QStringLiteral("frmChangePassWord"));
    setWindowTitle(QStringLiteral("Changement du Mot de passe"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The whole face: white down the middle, fading to silver at the left and right edges.
    auto* background = new TGradient(this);
    background->setObjectName(QStringLiteral("Gradient1"));
    background->SetStyle(gsReflectedV);
    background->SetColorBegin(Qt::white);
    background->SetColorEnd(QColor(192, 192, 192));
    background->SetAlign(alClient);

    // All three edits get the same input rule and the PasswordLength limit; only the two
    // new-password fields are then given MaskWithDegrees.
    const auto passwordEdit = [this](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        ForceAsciiUpper(edit);
        edit->setMaxLength(PasswordLength);
        return edit;
    };
    edOldPW = passwordEdit(QStringLiteral("edOldPW"));
    edNewPW = passwordEdit(QStringLiteral("edNewPW"));
    MaskWithDegrees(edNewPW);
    edNewPW1 = passwordEdit(QStringLiteral("edNewPW1"));
    MaskWithDegrees(edNewPW1);

    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TfrmChangePassWord::btnOkClick);

    auto* fields = new QGridLayout;
    const std::pair<QString, QLineEdit*> rows[] = {{QStringLiteral("Ancien mot de passe"), edOldPW},
                                                   {QStringLiteral("Nouveau mot de passe"), edNewPW},
                                                   {QStringLiteral("Retapez le nouveau mot"), edNewPW1}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(edit);
        fields->addWidget(caption, row, 0);
        fields->addWidget(edit, row++, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.row);
    edOldPW->setFocus();
}

void TfrmChangePassWord::btnOkClick()
{
    // Spaces at either end are cut and written back into the fields, so what is submitted is also
    // what the user sees afterwards.
    for (QLineEdit* edit : {edOldPW, edNewPW, edNewPW1})
        edit->setText(edit->text().trimmed());
    // Refused is only a fallback: when RunAction reports failure the method returns before reading
    // it, and otherwise Submit has overwritten it.
    PasswordChange::Outcome outcome = PasswordChange::Outcome::Refused;
    if (!RunAction([&] { outcome = change_.Submit(edOldPW->text(), edNewPW->text(), edNewPW1->text()); }))
        return;
    switch (outcome) {
    // The two new entries differ: the cursor goes back to the first new field and the dialog stays
    // open.
    case PasswordChange::Outcome::Mismatch:
        edNewPW->setFocus();
        return;
    // The dialog stays open with the fields as they are, for another try.
    case PasswordChange::Outcome::Refused:
    case PasswordChange::Outcome::NotSaved:
        return;
    case PasswordChange::Outcome::Cancelled:
        reject();
        return;
    // A new password equal to the old one still closes the dialog as a success.
    case PasswordChange::Outcome::Unchanged:
    case PasswordChange::Outcome::Changed:
        accept();
        return;
    }
}

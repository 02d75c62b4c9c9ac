/*
 * Provides a base dialog that browses and edits the rows of one query, one row at a time. The
 * constructor builds a button bar, a main panel of editors and a status bar with four panels. It
 * wires up to five commands (Nouveau, Modifier, optional Supprimer, Enregistrer, Annuler) as
 * actions shared by the popup menu, tool buttons and shortcuts. On the first showing, formShow
 * reads the rows and shows the row whose key equals key_, or a fallback chosen by the settings. A
 * mode character decides which commands are enabled: 'B' while browsing, 'I' while inserting and
 * 'E' while editing. Saving, deleting and closing go through DM's commit and abandon calls, and
 * then read and show the rows again.
 */
#include "core/URecordBase.h"

#include "controls/Gradient.h"
#include "core/Action.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Panel 0 shows the user, panel 1 the year and panel 3 the mode text; statusText accepts only
// indexes 0 to 3.
constexpr int PanelCount = 4;

} // namespace

TRecordBase::TRecordBase(RecordSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), rows_(DM->MAIN_DB)
{
    setObjectName(settings_.name);
    setWindowTitle(settings_.caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buttonBar_ = new QHBoxLayout;
    layout->addLayout(buttonBar_);
    if (settings_.barGradient)
        barBand_ = NewReversedBand(this, Qt::white, QColor(192, 192, 192)); // first: beneath the buttons
    pnlMain_ = new QWidget(this);
    pnlMain_->setObjectName(QStringLiteral("pnlMain"));
    layout->addWidget(pnlMain_, 1);
    auto* stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        auto* panel = new QLabel(stBar);
        panel->setMinimumWidth(60);
        stBar->addWidget(panel);
        panels_.push_back(panel);
    }
    layout->addWidget(stBar);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopMenu"));
    // Without shortcuts each command gets an empty key sequence, so only its menu entry and its
    // button run it.
    const bool keys = settings_.shortcuts;
    connect(addCommand(QStringLiteral("actAdd"), QStringLiteral("&Nouveau"), QStringLiteral("btnAdd"),
                       QStringLiteral("Nouveau"), QStringLiteral("Nouveau"), keys ? settings_.newShortcut : QKeySequence()),
            &QAction::triggered, this, &TRecordBase::newRecord);
    connect(addCommand(QStringLiteral("actEdit"), QStringLiteral("Modifier"), settings_.editButtonName,
                       QStringLiteral("Modifier"), QStringLiteral("Modifier les informations"),
                       keys ? QKeySequence(Qt::Key_F2) : QKeySequence()),
            &QAction::triggered, this, &TRecordBase::editRecord);
    // When deletion is off no actDelete object exists. action("actDelete") then returns null,
    // which is why the loop below and setMode test the pointer.
    if (settings_.canDelete)
        connect(addCommand(QStringLiteral("actDelete"), QStringLiteral("&Supprimer"), QStringLiteral("btnDelete"),
                           QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'enregistrement courant"),
                           keys ? QKeySequence(Qt::CTRL | Qt::Key_Delete) : QKeySequence()),
                &QAction::triggered, this, &TRecordBase::deleteRecord);
    connect(addCommand(QStringLiteral("actPost"), QStringLiteral("&Enregistrer"), QStringLiteral("btnPost"),
                       QStringLiteral("Enregistrer"), QStringLiteral("Valider les informations"),
                       keys ? QKeySequence(Qt::CTRL | Qt::Key_S) : QKeySequence()),
            &QAction::triggered, this, &TRecordBase::saveRecord);
    connect(addCommand(QStringLiteral("actCancel"), QStringLiteral("&Annuler"), QStringLiteral("btnCancel"),
                       QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"),
                       keys ? QKeySequence(Qt::CTRL | Qt::Key_Z) : QKeySequence()),
            &QAction::triggered, this, &TRecordBase::cancelEdit);

    auto* btnMenu = new QToolButton(this);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setText(settings_.menuCaption);
    btnMenu->setFocusPolicy(Qt::NoFocus);
    // The popup opens under the menu button's bottom-left corner, and that screen point is also
    // kept in global::MenuPoint.
    connect(btnMenu, &QToolButton::clicked, this, [this, btnMenu] {
        global::MenuPoint = btnMenu->mapToGlobal(btnMenu->rect().bottomLeft());
        menu_->popup(global::MenuPoint);
    });
    // The bar ends up as the command buttons, then the menu button, then a stretch that pushes the
    // close button to the right end.
    buttonBar_->addWidget(btnMenu);
    buttonBar_->addStretch(1);

    auto* close = new QAction(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("actClose"));
    // Fermer is the menu's last entry, after every command.
    menu_->addAction(close);
    // reject is virtual, so this connection and the close button's both reach TRecordBase::reject
    // and its questions about unsaved changes.
    connect(close, &QAction::triggered, this, &QDialog::reject);
    auto* btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(settings_.buttonAccelerators ? close->text() : QStringLiteral("Fermer"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    btnClose->setFocusPolicy(Qt::NoFocus);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    buttonBar_->addWidget(btnClose);

    // Nothing to add to, change or delete until the rows are read: a window whose rows cannot
    // be read offers only its close.
    for (const char* name : {"actAdd", "actEdit", "actDelete", "actPost", "actCancel"}) {
        if (QAction* command = action(QString::fromLatin1(name)))
            command->setEnabled(false);
    }
    pnlMain_->setEnabled(false);
}

TRecordBase::~TRecordBase() = default;

QAction* TRecordBase::addCommand(const QString& actionName, const QString& text, const QString& buttonName,
                                 const QString& buttonText, const QString& hint, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setObjectName(actionName);
    action->setShortcut(shortcut);
    menu_->addAction(action);
    // Added to the window as well, so the shortcut fires wherever the focus is in the dialog and
    // not only while the menu is open.
    addAction(action); // the shortcut works anywhere in the window
    auto* button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(settings_.buttonAccelerators ? text : buttonText);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    // The button triggers the action and follows its enabled state, so enabling or disabling the
    // action is all the rest of the code does.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    buttonBar_->addWidget(button);
    return action;
}

QAction* TRecordBase::action(const QString& objectName) const
{
    // Only direct children are searched; commands and buttons are created with the dialog as their
    // parent, so they are found.
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

QToolButton* TRecordBase::button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName, Qt::FindDirectChildrenOnly);
}

QString TRecordBase::statusText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

db::Field TRecordBase::value(const QString& field) const
{
    // With no current row this returns an empty Field without reading rows_.
    return row_ >= 0 ? rows_.field(field) : db::Field();
}

void TRecordBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout has placed the bar for the new size before this runs.
    if (barBand_)
        barBand_->setGeometry(0, 0, width(), buttonBar_->geometry().bottom() + 1);
}

void TRecordBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The guard runs formShow only on the first showing; hiding and showing the window again skips
    // it.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TRecordBase::formShow()
{
    // Only widgets that exist at the first showing get the filter; widgets created later are not
    // watched.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // An empty rights item grants writing without asking DM.
    canWrite_ = settings_.rightsItem.isEmpty() || DM->CanWrite(settings_.rightsItem, global::CurrentUserId);
    if (settings_.keepsPosition)
        RestoreFormPosition(this);
    panels_[0]->setText(settings_.userIsDbAccount ? global::DbUser : global::CurrentLogin);
    if (settings_.showYear)
        panels_[1]->setText(QString::number(global::ExerciseYear));
    readRows();
    // When key_ is not found the setting picks the fallback. With LastRow and no rows, showRow(-1)
    // sees a count of 0 and shows no row.
    if (locate(key_))
        showRow(row_);
    else if (settings_.whenNotFound == WhenNotFound::NoRow)
        showNoRow();
    else
        showRow(settings_.whenNotFound == WhenNotFound::LastRow ? rows_.recordCount() - 1 : 0);
}

void TRecordBase::readRows()
{
    WaitCursor wait;
    rows_.setSql(settings_.rowsSql);
    rows_.open();
    // The reread rows keep no position, so every caller follows this with locate or showRow.
    row_ = -1;
}

bool TRecordBase::locate(int key)
{
    // A key field missing from the query gives index -1 and the loop never runs. The first
    // matching row wins, and row_ is left unchanged when nothing matches.
    const int keyField = rows_.fieldIndex(settings_.keyField);
    for (int row = 0; keyField >= 0 && row < rows_.recordCount(); ++row) {
        if (rows_.value(row, keyField).toInt() == key) {
            row_ = row;
            rows_.moveTo(row);
            return true;
        }
    }
    return false;
}

void TRecordBase::showRow(int row)
{
    // A query that is not open counts as having no rows.
    const int count = rows_.isOpen() ? rows_.recordCount() : 0;
    if (count == 0) {
        showNoRow();
        return;
    }
    // Out-of-range rows are clamped: with 5 rows, 7 becomes 4 and -1 becomes 0.
    row_ = std::clamp(row, 0, count - 1);
    rows_.moveTo(row_);
    // key_ follows the shown row; locate, cancelEdit's return and deletion all rely on it.
    key_ = static_cast<int>(rows_.field(settings_.keyField).asInteger());
    showRecord();
    setMode(QLatin1Char('B'));
}

void TRecordBase::showNoRow()
{
    row_ = -1;
    key_ = -1;
    clearEditors();
    setMode(QLatin1Char('B'));
}

void TRecordBase::setMode(QChar mode)
{
    mode_ = mode;
    const bool browsing = mode == QLatin1Char('B');
    // With rightDisablesButtons off, commands stay enabled without the right, and requireRight in
    // each handler checks it when the command runs.
    const bool right = canWrite_ || !settings_.rightDisablesButtons;
    const auto enable = [this](const QString& name, bool enabled) {
        if (QAction* a = action(name))
            a->setEnabled(enabled);
    };
    enable(QStringLiteral("actAdd"), browsing && right);
    enable(QStringLiteral("actEdit"), browsing && right && hasRecord());
    enable(QStringLiteral("actDelete"), browsing && right && hasRecord());
    enable(QStringLiteral("actPost"), !browsing);
    enable(QStringLiteral("actCancel"), !browsing);
    // The editors take input only outside browse mode, and ColorEditors colors them to match.
    pnlMain_->setEnabled(!browsing);
    ColorEditors(pnlMain_, !browsing);
    if (settings_.showModeText)
        panels_[3]->setText(browsing ? QStringLiteral("Affichage")
                                     : (mode == QLatin1Char('I') ? QStringLiteral("Insertion") : QStringLiteral("Edition")));
}

void TRecordBase::requireRight() const
{
    if (!canWrite_)
        DenyWrite();
}

void TRecordBase::newRecord()
{
    RunAction([this] {
        requireRight();
        // key_ -1 marks the insertion, while row_ keeps the row shown before, so Annuler can
        // return to it.
        key_ = -1;
        setMode(QLatin1Char('I'));
        clearEditors();
        focusForNew();
    });
}

void TRecordBase::editRecord()
{
    RunAction([this] {
        requireRight();
        setMode(QLatin1Char('E'));
        focusForEdit();
    });
}

void TRecordBase::cancelEdit()
{
    // Over a lost connection the rows read before are no longer the database's to show: what
    // was typed is given up and the window closes.
    if (!DM->MAIN_DB.connected()) {
        done(QDialog::Rejected);
        return;
    }
    // The row shown before "Nouveau" or "Modifier" is still the current one.
    RunAction([this] {
        // With row_ below zero and a fallback other than NoRow, showRow(-1) clamps to the first
        // row.
        if (row_ < 0 && settings_.whenNotFound == WhenNotFound::NoRow)
            showNoRow();
        else
            showRow(row_);
    });
}

bool TRecordBase::saveRecord()
{
    bool saved = false;
    RunAction([this, &saved] {
        requireRight();
        if (!checkRecord())
            return;
        // The mode is read before anything below changes it.
        const bool inserting = mode_ == QLatin1Char('I');
        int key = key_;
        try {
            WaitCursor wait;
            if (inserting) {
                // The new key is taken from the generator named in the settings before the insert
                // uses it.
                key = DM->NextGeneratorValue(settings_.generator);
                insertRecord(key);
            } else {
                updateRecord(key);
            }
        } catch (const db::Error& e) {
            DM->AbandonWork(e);
            // A record that another workstation deleted is gone from the rows read again.
            if (settings_.rereadAfterRefusal || e.kind() == db::ErrorKind::RowGone) {
                readRows();
                // A changed row whose key is still found, say at row 3, is shown again at row 3.
                // An insert, or a key no longer found, lands on row 0.
                showRow(inserting || !locate(key_) ? 0 : row_);
            }
            return;
        }
        // A failed commit returns with saved false and the mode unchanged, so the typed values
        // stay in the editors.
        if (!DM->CommitWork())
            return;
        saved = true;
        // Saved, even when the rows cannot be read back (the connection lost right after the
        // commit): no longer a change under way.
        setMode(QLatin1Char('B'));
        readRows();
        // When the key is not found, row_ stays at -1 from readRows and showRow clamps it to the
        // first row.
        locate(key);
        showRow(row_);
    });
    return saved;
}

void TRecordBase::deleteRecord()
{
    bool allowed = false;
    RunAction([this, &allowed] {
        requireRight();
        // If requireRight stops this lambda, allowed stays false and nothing is deleted.
        allowed = hasRecord();
    });
    if (!allowed)
        return;
    RunAction([this] { settings_.deletion.run(key_); });
    // In this case the rows are not read again; only the current key and row are cleared and the
    // mode set to browse.
    if (settings_.noRecordAfterDelete) {
        key_ = -1;
        row_ = -1;
        setMode(QLatin1Char('B'));
        return;
    }
    // Whatever came of it, the window reads its rows again and shows the row it lands on.
    RunAction([this] {
        readRows();
        showRow(0);
    });
}

void TRecordBase::reject()
{
    // Browse mode has nothing pending, so the window closes without a question.
    if (mode_ == QLatin1Char('B')) {
        done(QDialog::Rejected);
        return;
    }
    if (settings_.closeStyle == CloseStyle::SaveAndClose) {
        switch (ShowMessageBox(settings_.closeQuestion, MsgKind::Warning, mbYes | mbNo | mbCancel)) {
        case mrYes:
            // The window closes only when the save succeeded; a failed save keeps it open in its
            // editing mode.
            if (saveRecord())
                done(QDialog::Rejected);
            return;
        case mrNo:
            // Over a lost connection cancelEdit would call done itself, so it is skipped and done
            // runs once, here.
            if (DM->MAIN_DB.connected())
                cancelEdit();
            done(QDialog::Rejected);
            return;
        default:
            return;
        }
    }
    // With the other close style, Yes saves but keeps the window open, No closes without saving,
    // and Cancel keeps everything as it is.
    switch (AskToSaveChanges()) {
    case mrYes:
        saveRecord();
        return;
    case mrNo:
        done(QDialog::Rejected);
        return;
    default:
        return;
    }
}

int AskToSaveChanges()
{
    // Returns the answer's button code: mrYes, mrNo or mrCancel.
    return ShowMessageBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                         "Voulez-vous les enregistrer maintenant ?"),
                          MsgKind::Warning, mbYes | mbNo | mbCancel);
}

void TRecordBase::done(int result)
{
    // Every close comes through here, including reject, Esc and Fermer, so the position is saved
    // each time the window closes.
    if (settings_.keepsPosition)
        SaveFormPosition(this);
    QDialog::done(result);
}

// An editor claims some keys before the window's shortcuts see them (Ctrl+Z for its own undo).
// The window's commands go first, as their popup entries do: a key of an enabled command is
// left unclaimed, so that its shortcut runs.
bool TRecordBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The pressed key and its modifiers form a one-key sequence. It is compared with each
        // action's primary shortcut, so a multi-key shortcut never matches.
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        const QList<QAction*> commands = actions();
        // Returning true keeps the event from the editor, which then never claims the key, so the
        // shortcut fires its command. Disabled commands do not count: Ctrl+Z while browsing still
        // reaches the editor's undo.
        if (std::any_of(commands.begin(), commands.end(),
                        [&key](const QAction* a) { return a->isEnabled() && a->shortcut() == key; }))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRecordBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // actCancel always exists. Esc while inserting or editing abandons the change and keeps
        // the window open; Esc while browsing goes to reject and closes the window.
        if (action(QStringLiteral("actCancel"))->isEnabled())
            cancelEdit();
        else
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

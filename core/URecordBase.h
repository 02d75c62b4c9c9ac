#pragma once
// The shared base of every record window: one row shown in the editors of pnlMain, added,
// changed and deleted under the three modes "B" (browse), "I" (insert) and "E" (edit), with the
// buttons and popup entries new, edit, delete, save, cancel, menu and close, the write right,
// the close question and the keys.
//
// How to derive a record window:
//  1. Fill a RecordSettings (window name and caption, the statement of the rows it works on,
//     the key column and its generator, the write right's menu item, the close style, the
//     delete rules, the status bar) and pass it to the constructor.
//  2. Put the editors in mainPanel() and implement:
//     - showRecord(): the current row (value(field)) into the editors;
//     - clearEditors(): the editors of a new record (also shown when there is no row);
//     - checkRecord(): trim the texts and run the checks in their order; on a failure show
//       the message (ShowInfo), put the focus on the editor and give false;
//     - insertRecord(key) and updateRecord(key): the statement on DM->MAIN_DB, no commit.
//     Optionally focusForNew(), focusForEdit() and readRows().
//  3. Expose the key under the subject's name for the caller, as a reference to recordKey():
//     `int& IdQuart = recordKey();`, set before exec() and read afterwards.
//
// Saving draws the key from the generator ("I") or takes the current record ("E"), runs the
// statement, commits through DM->CommitWork and shows the saved row in "B". A statement refused
// by the database is rolled back and its text shown; the window stays in its mode (or, with
// rereadAfterRefusal, shows the rows read again in "B"). A failed commit keeps the mode too.

#include "core/DeleteRule.h"
#include "db/Query.h"

#include <QDialog>
#include <QKeySequence>
#include <QStringList>

#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TGradient;

// The close question of a window whose changes are not saved yet ("Les informations modifiées
// n'ont pas été enregistrées ! ..."): Yes saves and stays, No closes, Cancel stays.
int AskToSaveChanges();

// The row a window shows when the key it was given is not among its rows.
enum class WhenNotFound {
    FirstRow,
    LastRow,
    NoRow, // empty editors: only "Nouveau" and the close are offered
};

enum class CloseStyle {
    SaveAndClose, // closeQuestion
    SaveAndStay,  // "Les informations modifiées n'ont pas été enregistrées !..."
};

struct RecordSettings
{
    QString name;    // the window's name, under which its place and size are kept
    QString caption;
    QString rowsSql; // the rows the window works on
    QString keyField;
    QString generator;   // where the key of a new row comes from
    QString rightsItem;  // main-menu item name given to CanWrite; empty: may always write
    bool rightDisablesButtons = false; // add, edit and delete disabled without the right
    CloseStyle closeStyle = CloseStyle::SaveAndClose;
    QString closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à cet élément ?");
    WhenNotFound whenNotFound = WhenNotFound::FirstRow;
    bool rereadAfterRefusal = false;
    bool keepsPosition = false;        // else opened centred

    // Status bar: panel 0 the operator (or the database account), then the year in panel 1
    // or the mode text in panel 3.
    bool showYear = false;
    bool showModeText = true;
    bool userIsDbAccount = false;

    bool barGradient = false;          // the button bar over a white and silver band
    bool buttonAccelerators = false;   // the buttons carry their popup entries' captions, "&" included

    QString editButtonName = QStringLiteral("btnEdit");
    QString menuCaption = QStringLiteral("&Menu");
    bool shortcuts = true;
    QKeySequence newShortcut = QKeySequence(Qt::Key_Insert);

    bool canDelete = true;
    DeleteRule deletion;
    // After a delete, asked and confirmed or not: no current record any more, the editors keep
    // their texts (else the rows are read again and the first one is shown).
    bool noRecordAfterDelete = false;
};

class TRecordBase : public QDialog
{
    Q_OBJECT
public:
    // "B", "I" or "E".
    QChar EditMode() const { return mode_; }
    QWidget* mainPanel() const { return pnlMain_; }
    QString statusText(int panel) const;
    // The actions "actAdd", "actEdit", "actDelete", "actPost", "actCancel", "actClose" and the
    // buttons, by object name.
    QAction* action(const QString& objectName) const;
    QToolButton* button(const QString& objectName) const;
    bool writeRight() const { return canWrite_; }
    bool hasRecord() const { return row_ >= 0; }

    // The window's commands, as the buttons run them.
    void newRecord();
    void editRecord();
    void cancelEdit();
    bool saveRecord();
    void deleteRecord();

    void reject() override;
    void done(int result) override;

protected:
    TRecordBase(RecordSettings settings, QWidget* parent);
    ~TRecordBase() override;

    virtual void showRecord() = 0;
    virtual void clearEditors() = 0;
    virtual bool checkRecord() = 0;
    virtual void insertRecord(int key) = 0;
    virtual void updateRecord(int key) = 0;
    virtual void focusForNew() {}
    virtual void focusForEdit() {}
    // Reads the rows the window works on (by default settings.rowsSql).
    virtual void readRows();

    int& recordKey() { return key_; }
    const db::Query& rows() const { return rows_; }
    db::Query& rows() { return rows_; }
    // A field of the current row.
    db::Field value(const QString& field) const;
    // Shows a row of rows() (clamped), or empty editors when there is none, in "B".
    void showRow(int row);
    // Shows no record: empty editors, in "B".
    void showNoRow();
    // Stands on the row of that key; false when it is not among the rows.
    bool locate(int key);
    const RecordSettings& settings() const { return settings_; }
    QHBoxLayout* buttonBar() const { return buttonBar_; }
    QMenu* popupMenu() const { return menu_; }
    void setMode(QChar mode);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formShow();
    void requireRight() const;
    QAction* addCommand(const QString& actionName, const QString& text, const QString& buttonName,
                        const QString& buttonText, const QString& hint, const QKeySequence& shortcut);

    RecordSettings settings_;
    db::Query rows_;
    int key_ = -1;
    int row_ = -1;
    QChar mode_ = QLatin1Char('B');
    bool canWrite_ = true;
    bool shown_ = false;
    QWidget* pnlMain_ = nullptr;
    TGradient* barBand_ = nullptr;
    QHBoxLayout* buttonBar_ = nullptr;
    QMenu* menu_ = nullptr;
    std::vector<QLabel*> panels_;
};

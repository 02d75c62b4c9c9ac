#pragma once
// The shared base of every list window: a read-only grid over one statement, sorted by a click
// on a column title, narrowed by a type-ahead filter or a search box, with open, delete, print
// and close, a popup menu repeating them, a status bar, and an optional pick mode.
//
// How to derive a list window:
//  1. Fill a ListSettings (window name and caption, the statement without its ORDER BY, the
//     list's own order, the key column, the grid's columns, the count text of the status bar,
//     the search kind, the write right's menu item, the delete rules) and pass it to the
//     constructor. Everything the settings describe is done here: the caller only creates
//     the window, sets its public fields, exec()s it and reads its outputs.
//  2. Override what the subject adds:
//     - openRecord(key): create the record window on that key (0 on an empty list), exec()
//       it and free it; the list then reads its rows again and goes back to that key;
//     - searchCondition(): the WHERE clause of a search-box list or of a type-ahead list that
//       queries again, with the typed text bound as a parameter, never put in the statement;
//     - prepareShow() to set the subject's controls before the rows are first read,
//       initialKey() for the row to stand on at show, keyAfterRecord() for the row to stand
//       on once the record window closed, setOutputs(ok) for a picker, print(), countText(),
//       updateStatus() for another status bar, adjustColumns(), startSearch() and
//       escapeFilter() for another search behaviour.
//  3. Put the subject's controls in buttonBar(), topArea() or bottomArea(); a search box comes
//     from createSearchBox(), in a row of the caller's choosing.
//
// The statement is settings.select + searchCondition() + " ORDER BY " + the sort tail (see
// ListSort). Every action runs through RunAction: a DenyWrite or a database error ends it
// without leaving the handler, and a database error rolls back what it wrote.

#include "core/DeleteRule.h"
#include "core/ListSort.h"
#include "db/Query.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TGradient;

namespace db {
class QueryModel;
}
class ListViewModel;

// A grid column: ListColumn("DEP_MAX", "Dép. Max ", 90).right().bold().lookup()
struct ListColumn
{
    ListColumn(QString field, QString title, int width = 100)
        : field(std::move(field)), title(std::move(title)), width(width)
    {
    }
    // Cell and title right-aligned.
    ListColumn& right()
    {
        align = titleAlign = Qt::AlignRight;
        return *this;
    }
    ListColumn& centred()
    {
        align = Qt::AlignHCenter;
        return *this;
    }
    ListColumn& bold()
    {
        isBold = true;
        return *this;
    }
    // A font family of its own (one with Arabic glyphs for the Arabic name).
    ListColumn& family(const QString& name)
    {
        fontFamily = name;
        return *this;
    }
    ListColumn& painted(const QColor& colour)
    {
        background = colour;
        return *this;
    }
    // A lookup or calculated column: a click on its title does nothing.
    ListColumn& lookup()
    {
        sortable = false;
        return *this;
    }
    // A column computed on the client from a row of the query (given the query and the row's
    // index in it); a lookup for the sort.
    using Compute = std::function<QVariant(const db::Query& rows, int row)>;
    ListColumn& computed(Compute fn)
    {
        compute = std::move(fn);
        sortable = false;
        return *this;
    }

    QString field; // the query's field, upper case
    QString title;
    int width = 100;
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment titleAlign = Qt::AlignLeft;
    bool isBold = false;
    QString fontFamily;
    QColor background; // invalid: the grid's own colour
    bool sortable = true;
    Compute compute; // empty: the query's field
};

enum class ListSearch {
    None,           // Esc closes at once
    TypeAheadLocal, // characters typed in the grid keep the rows whose filterField starts with them
    TypeAheadQuery, // characters typed in the grid query again through searchCondition()
    SearchBox,      // the text of edSearch queries again through searchCondition()
    Locate,         // the text of edSearch moves the cursor to the first row whose filterField
                    // begins with it (case counts); the rows stay all listed, Esc closes
};

enum class DeleteEnabled { Always, WithRows, WithRightAndRows };

struct ListSettings
{
    QString name; // the window's name, under which its place and size are kept
    bool keepsPosition = true;
    QString caption;
    QString gridName = QStringLiteral("grdTable");
    QString select; // the statement up to its ORDER BY clause
    QString order;  // the list's own order: a column name, or an expression
    QString keyField;
    std::vector<ListColumn> columns;
    QString countSuffix; // the status bar shows the row count followed by this
    bool showYear = true;
    bool shading = false; // rows painted oddRows and evenRows, counting from 1
    QColor oddRows = Qt::white;
    QColor evenRows = QColor(0xF5, 0xF5, 0xF5);
    ListSearch search = ListSearch::None;
    QString filterField; // TypeAheadLocal, Locate: the column the typed text applies to
    QString rightsItem;  // main-menu item name given to CanWrite; empty: may always write

    bool hasRecordWindow = true;
    QString openButtonName = QStringLiteral("btnEdit");
    QString openHint = QStringLiteral("Modifier les informations");
    QString openEntry = QStringLiteral("Ajouter/Modifier");

    bool canDelete = true;
    DeleteEnabled deleteEnabled = DeleteEnabled::Always;
    DeleteRule deletion;
    bool firstRowAfterDelete = false;

    bool prints = false;
    bool printButton = true; // else printing is a popup entry only
    bool printNeedsRows = false;
    QString printHint = QStringLiteral("Imprimer le listing");
    QString printEntry = QStringLiteral("Imprimer le listing");

    bool hasMenu = true;
    QString menuCaption = QStringLiteral("Menu");
    bool canPick = false;
    // The button bar over a band of silver fading to white at its top and bottom edges.
    bool barGradient = false;

    QString stretchField; // the column that takes the width left: window width - stretchMargin
    int stretchMargin = 0;
};

// A WHERE clause whose text holds only :NAME markers; the values are bound.
struct SqlCondition
{
    QString sql;
    QVariantMap params;
};

// The rows whose column begins with the text as typed (accents folded) or whose upperColumn
// begins with it in upper case; an empty text finds all. STARTING WITH has no wildcards: a
// quote or a "%" in the text is an ordinary character.
SqlCondition StartingWithCondition(const QString& column, const QString& upperColumn, const QString& text);

class TListBase : public QDialog
{
    Q_OBJECT
public:
    bool PickMode = false;

    QTableView* grid() const { return grid_; }
    QString statusText(int panel) const;
    const QString& filterText() const { return filterText_; }
    QLineEdit* searchBox() const { return edSearch_; }
    // The actions of the popup menu ("actOpen", "actDelete", "actPrint", "actCancelFilter",
    // "actClose") and the buttons, by object name; null when the list has none.
    QAction* action(const QString& objectName) const;
    QToolButton* button(const QString& objectName) const;
    // The statement the rows were last read with.
    const QString& statement() const { return statement_; }
    const db::Query& rows() const { return *rows_; }
    int rowCount() const;
    // The query row under the grid's cursor, -1 on an empty list.
    int currentRow() const;
    // The key of the current row; 0 when the list is empty.
    int currentKey() const;
    bool writeRight() const { return canWrite_; }

    void done(int result) override;

protected:
    TListBase(ListSettings settings, QWidget* parent);
    ~TListBase() override;

    virtual void prepareShow() {}
    virtual int initialKey() const { return -1; }
    virtual void openRecord(int key);
    // The key of the row to stand on once the rows are read again after openRecord(key); a key
    // that is not listed leaves the list on its first row.
    virtual int keyAfterRecord(int key) const { return key; }
    virtual SqlCondition searchCondition() const { return {}; }
    virtual void print() {}
    virtual void setOutputs(bool /*ok*/) {}
    virtual QString countText(int count) const;
    virtual void adjustColumns();
    // A character typed in the grid of a search-box list; true when it started a search.
    virtual bool startSearch(const QString& text);
    // Esc: true when it undid a filter or a search instead of closing.
    virtual bool escapeFilter();

    // Reads the rows again with the current search and sort and stands on the row of that key
    // (the first row when it is not listed).
    void reload(int key);
    // Stands on the row of that key; false when it is not listed.
    bool locate(int key);
    // "Annuler le filtre": empties the filter or search text and lists every row again.
    virtual void cancelFilter();
    // Panel 0 the user, then the year where the list shows it, then the row count, then the
    // filter panels of a type-ahead list.
    virtual void updateStatus();
    void setStatusText(int panel, const QString& text);
    void updateActions();
    // The search box "edSearch" under its label, at the end of row (a new row of the top area
    // when none is given).
    QLineEdit* createSearchBox(const QString& label, QHBoxLayout* row = nullptr);
    // Reads a field of a query row; a null value for a field the statement does not have.
    QVariant value(int queryRow, const QString& field) const;

    QVBoxLayout* topArea() const { return topArea_; }
    // Between the grid and the status bar (a search panel, say).
    QVBoxLayout* bottomArea() const { return bottomArea_; }
    QHBoxLayout* buttonBar() const { return buttonBar_; }
    QMenu* popupMenu() const { return menu_; }
    const ListSettings& settings() const { return settings_; }
    ListSettings& settings() { return settings_; }
    ListSort& sort() { return sort_; }
    db::QueryModel& model() const { return *model_; }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formShow();
    void openCurrent();
    void deleteCurrent();
    void pick();
    void columnClicked(int section);
    void filterChanged();
    void locatePrefix(const QString& text);
    void standOnRow(int modelRow);
    bool gridKey(QKeyEvent* event);
    bool searchKey(QKeyEvent* event);
    QSize designedSize() const;
    QAction* addMenuAction(const QString& name, const QString& text);
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint, QAction* action = nullptr);

    ListSettings settings_;
    std::unique_ptr<db::ReadOnlyQuery> rows_;
    db::QueryModel* model_ = nullptr;
    ListViewModel* view_ = nullptr;
    QTableView* grid_ = nullptr;
    QVBoxLayout* topArea_ = nullptr;
    QVBoxLayout* bottomArea_ = nullptr;
    QHBoxLayout* buttonBar_ = nullptr;
    TGradient* barBand_ = nullptr;
    QLineEdit* edSearch_ = nullptr;
    QMenu* menu_ = nullptr;
    QStatusBar* stBar_ = nullptr;
    std::vector<QLabel*> panels_;
    QString filterText_;
    ListSort sort_;
    QString statement_;
    bool canWrite_ = true;
    bool shown_ = false;
};

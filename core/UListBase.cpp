/*
 * Builds a list window from its ListSettings and keeps its grid, query, status bar and actions in
 * step. The constructor lays out the top area with the button bar, the grid, the bottom area and a
 * five-panel status bar, then creates the popup actions and mirrors the main ones in tool buttons.
 * Rows flow from the owned read-only query through db::QueryModel and ListViewModel into the grid.
 * reload rebuilds the statement, reopens the query, refreshes both models, then resizes the
 * columns, places the cursor and updates the status panels and action states. Keys reach the class
 * through eventFilter on the grid and the search box, and Esc through keyPressEvent. formShow runs
 * once, on first show, and does the first read; done stores the outputs and the window position
 * and closes the query before the dialog ends.
 */
#include "core/UListBase.h"

#include "controls/Gradient.h"
#include "core/Action.h"
#include "core/AsciiText.h"
#include "core/ListViewModel.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/QueryModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// updateStatus writes panels 3 and 4 directly, so this count must stay at five or more.
constexpr int PanelCount = 5;
// About twenty rows.
constexpr int DesignedListHeight = 460;

// A character that may start or extend a search: the blank and above for a search box,
// "0" and above (accented letters included) for a type-ahead filter.
bool typedCharacter(const QKeyEvent* event, char16_t lowest)
{
    // Only one character with neither Ctrl nor Alt counts, so shortcuts such as Ctrl+F for close
    // never feed a filter or a search; Shift is allowed.
    if (event->text().size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = event->text().front();
    // With lowest u'0' a typed blank (0x20) is refused, so the space key never extends a
    // type-ahead filter; with u' ' it does start a search. isPrint rejects control characters such
    // as Tab.
    return c.unicode() >= lowest && c.isPrint();
}

} // namespace

SqlCondition StartingWithCondition(const QString& column, const QString& upperColumn, const QString& text)
{
    // An empty text gives an empty clause and no parameters, so reload appends nothing and every
    // row is listed.
    if (text.isEmpty())
        return {};
    // The clause begins with WHERE, so a select used with it must not have a WHERE of its own.
    // TEXT is matched against column and UPPER_TEXT against upperColumn, and a row matching either
    // one is kept.
    return {QStringLiteral(" WHERE (") + column + QStringLiteral(" STARTING WITH :TEXT) OR (") + upperColumn
                + QStringLiteral(" STARTING WITH :UPPER_TEXT)"),
            {{QStringLiteral("TEXT"), AsciiFold(text)}, {QStringLiteral("UPPER_TEXT"), AsciiUpper(text)}}};
}

// sort_ is built from settings_.order, which works only because settings_ is declared before sort_
// in the class.
TListBase::TListBase(ListSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), sort_(settings_.order)
{
    setObjectName(settings_.name);
    setWindowTitle(settings_.caption);
    // model_ and view_ hold references to *rows_ and *model_, so the query must be created before
    // them.
    rows_ = std::make_unique<db::ReadOnlyQuery>(DM->MAIN_DB);
    model_ = new db::QueryModel(*rows_, this);
    view_ = new ListViewModel(*model_, settings_.columns, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    topArea_ = new QVBoxLayout;
    buttonBar_ = new QHBoxLayout;
    if (settings_.barGradient)
        barBand_ = NewReversedBand(this, Qt::white, QColor(192, 192, 192)); // first: beneath the buttons
    topArea_->addLayout(buttonBar_);
    layout->addLayout(topArea_);

    grid_ = new QTableView(this);
    grid_->setObjectName(settings_.gridName);
    grid_->setModel(view_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed at the font height plus 6 pixels. A 16-pixel font gives 22-pixel
    // rows, and about twenty of them fit in DesignedListHeight.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    if (settings_.shading) {
        QPalette palette = grid_->palette();
        palette.setColor(QPalette::Base, settings_.oddRows);
        palette.setColor(QPalette::AlternateBase, settings_.evenRows);
        grid_->setPalette(palette);
        grid_->setAlternatingRowColors(true);
    }
    // The filter sees key presses before QTableView handles them, which lets gridKey take Enter,
    // Backspace and typed characters.
    grid_->installEventFilter(this);
    // The vertical scroll bar comes and goes with the rows: the columns follow the room left.
    grid_->viewport()->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TListBase::columnClicked);
    // A double click picks only in pick mode of a list that can pick. Otherwise it opens the
    // record if the list has a record window, and does nothing if it has none.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (PickMode && settings_.canPick)
            pick();
        else if (settings_.hasRecordWindow)
            openCurrent();
    });
    layout->addWidget(grid_, 1);
    bottomArea_ = new QVBoxLayout;
    layout->addLayout(bottomArea_);

    stBar_ = new QStatusBar(this);
    stBar_->setObjectName(QStringLiteral("stBar"));
    stBar_->setSizeGripEnabled(false);
    // Every panel is a plain label. statusText and setStatusText check their index against
    // PanelCount before touching panels_.
    for (int i = 0; i < PanelCount; ++i) {
        auto* panel = new QLabel(stBar_);
        panel->setMinimumWidth(60);
        stBar_->addWidget(panel);
        panels_.push_back(panel);
    }
    layout->addWidget(stBar_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopMenu"));
    if (settings_.hasRecordWindow) {
        // The menu and the button share one action, so disabling the action in updateActions also
        // disables the button.
        QAction* open = addMenuAction(QStringLiteral("actOpen"), settings_.openEntry);
        connect(open, &QAction::triggered, this, &TListBase::openCurrent);
        addButton(settings_.openButtonName, QStringLiteral("Modifier"), settings_.openHint, open);
    }
    if (settings_.canDelete) {
        QAction* del = addMenuAction(QStringLiteral("actDelete"), QStringLiteral("Supprimer l'enregistrement"));
        connect(del, &QAction::triggered, this, &TListBase::deleteCurrent);
        addButton(QStringLiteral("btnDelete"), QStringLiteral("Supprimer"),
                  QStringLiteral("Supprimer l'enregistrement courant"), del);
    }
    if (settings_.search != ListSearch::None) {
        // Cancel filter exists only for lists that have some kind of search.
        connect(addMenuAction(QStringLiteral("actCancelFilter"), QStringLiteral("Annuler le filtre")), &QAction::triggered,
                this, [this] { RunAction([this] { cancelFilter(); }); });
    }
    if (settings_.prints) {
        QAction* prt = addMenuAction(QStringLiteral("actPrint"), settings_.printEntry);
        connect(prt, &QAction::triggered, this, [this] { RunAction([this] { print(); }); });
        if (settings_.printButton)
            addButton(QStringLiteral("btnPrint"), QStringLiteral("Imprimer"), settings_.printHint, prt);
    }
    if (settings_.hasMenu) {
        QToolButton* btnMenu = addButton(QStringLiteral("btnMenu"), settings_.menuCaption,
                                         QStringLiteral("Afficher le menu contextuel"));
        connect(btnMenu, &QToolButton::clicked, this, [this, btnMenu] {
            // The popup opens at the button's bottom-left corner in screen coordinates.
            global::MenuPoint = btnMenu->mapToGlobal(btnMenu->rect().bottomLeft());
            menu_->popup(global::MenuPoint);
        });
    }
    QAction* close = addMenuAction(QStringLiteral("actClose"), QStringLiteral("Fermer"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The action is also added to the dialog, so Ctrl+F still closes the window when menu_ is
    // cleared below.
    QWidget::addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    // Everything after this stretch goes to the right: a picker's OK button sits between two
    // stretches, and Close is at the right end.
    buttonBar_->addStretch(1);
    if (settings_.canPick) {
        QToolButton* ok = addButton(QStringLiteral("btnOk"), QStringLiteral("OK"), QString());
        ok->hide();
        connect(ok, &QToolButton::clicked, this, &TListBase::pick);
        buttonBar_->addStretch(1); // OK in the middle of the bar
    }
    connect(addButton(QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer cet écran")),
            &QToolButton::clicked, this, &QDialog::reject);
    // Clearing only removes the actions from the menu. They remain children of the dialog, so
    // action() still finds them and their buttons still trigger them.
    if (!settings_.hasMenu)
        menu_->clear();
    // designedSize reads the grid's frame and scroll-bar metrics, so it has to run after the grid
    // exists.
    resize(designedSize());
}

// Wide enough for every column beside the vertical scroll bar; a list whose column takes the
// width left opens with that column at its own width.
QSize TListBase::designedSize() const
{
    int columns = 0;
    int stretched = 0;
    for (const ListColumn& column : settings_.columns) {
        columns += column.width;
        if (column.field == settings_.stretchField)
            stretched = column.width + settings_.stretchMargin;
    }
    const int chrome = 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // Example: columns 100+200+90 = 390, a frame of 1 on each side and a 16-pixel scroll bar give
    // 408. A stretch column of 200 with a margin of 300 gives 500, so the window opens 500 wide.
    return {std::max(columns + chrome, stretched), DesignedListHeight};
}

// The grid still reads its rows while the dialog hides it: it goes before the query that keeps
// them.
TListBase::~TListBase()
{
    delete grid_;
}

QAction* TListBase::addMenuAction(const QString& name, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    menu_->addAction(action);
    return action;
}

QToolButton* TListBase::addButton(const QString& name, const QString& text, const QString& hint, QAction* action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    // Clicking a button leaves keyboard focus on the grid or the search box, where the event
    // filters handle typing.
    button->setFocusPolicy(Qt::NoFocus);
    if (action) {
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        // Enabled state flows only from the action to the button, so the code enables and disables
        // actions, never buttons.
        connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    }
    buttonBar_->addWidget(button);
    return button;
}

QAction* TListBase::action(const QString& objectName) const
{
    // Only direct children of the dialog are searched; null when no action has that name.
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

QToolButton* TListBase::button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName, Qt::FindDirectChildrenOnly);
}

QLineEdit* TListBase::createSearchBox(const QString& label, QHBoxLayout* row)
{
    if (!row) {
        row = new QHBoxLayout;
        topArea_->addLayout(row);
    }
    auto* pair = new QVBoxLayout;
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("lSearch"));
    edSearch_ = new QLineEdit(this);
    edSearch_->setObjectName(QStringLiteral("edSearch"));
    // The buddy lets the label's mnemonic move focus to the box.
    caption->setBuddy(edSearch_);
    pair->addWidget(caption);
    pair->addWidget(edSearch_);
    row->addLayout(pair, 1);
    edSearch_->installEventFilter(this);
    // setText in startSearch and clear in cancelFilter also emit textChanged, so both of them
    // re-query or relocate through this handler.
    connect(edSearch_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (settings_.search == ListSearch::Locate) {
            locatePrefix(text);
            return;
        }
        // A new search lists in the list's own order again.
        sort_.reset();
        // Key -1 asks for no particular row, so in the usual case locate fails and reload stands
        // on the first row.
        RunAction([this] { reload(-1); });
    });
    return edSearch_;
}

QString TListBase::statusText(int panel) const
{
    return panel >= 0 && panel < PanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

int TListBase::rowCount() const
{
    return model_->rowCount();
}

int TListBase::currentRow() const
{
    // The grid row is a model row; queryRow maps it back to the query, since a type-ahead filter
    // can hide rows.
    return model_->queryRow(grid_->currentIndex().row());
}

int TListBase::currentKey() const
{
    const int row = currentRow();
    return row < 0 ? 0 : value(row, settings_.keyField).toInt();
}

QVariant TListBase::value(int queryRow, const QString& field) const
{
    const int index = rows_->fieldIndex(field);
    // A missing field and a negative row both give a null QVariant instead of reading out of
    // range.
    return index < 0 || queryRow < 0 ? QVariant() : rows_->value(queryRow, index);
}

void TListBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // shown_ limits formShow to the first show, so showing the window again later does not reread
    // its rows.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TListBase::formShow()
{
    // The write right is read once, at first show; actions check canWrite_ afterwards.
    canWrite_ = settings_.rightsItem.isEmpty() || DM->CanWrite(settings_.rightsItem, global::CurrentUserId);
    if (QToolButton* ok = button(QStringLiteral("btnOk")))
        ok->setVisible(PickMode);
    if (settings_.keepsPosition)
        RestoreFormPosition(this);
    // prepareShow runs before the first reload, so controls it sets can already shape
    // searchCondition.
    prepareShow();
    reload(initialKey());
    grid_->setFocus();
}

void TListBase::reload(int key)
{
    // Only SearchBox and TypeAheadQuery lists put a condition into the SQL. TypeAheadLocal filters
    // inside the model, and Locate only moves the cursor.
    const SqlCondition condition = settings_.search == ListSearch::SearchBox || settings_.search == ListSearch::TypeAheadQuery
                                       ? searchCondition()
                                       : SqlCondition{};
    statement_ = settings_.select + condition.sql + QStringLiteral(" ORDER BY ") + sort_.tail();
    {
        WaitCursor wait;
        rows_->setSql(statement_);
        for (auto it = condition.params.cbegin(); it != condition.params.cend(); ++it)
            rows_->setParam(it.key(), it.value());
        try {
            rows_->open();
        } catch (const db::Error&) {
            model_->refresh(); // no rows rather than rows of a closed query
            // The rethrow lets the surrounding RunAction end the action, with the grid already
            // emptied.
            throw;
        }
        // Fields are bound after open, because their indexes are known only once the query has
        // run.
        view_->bindFields(*rows_);
        model_->refresh();
    }
    adjustColumns();
    // An unlisted key, including -1, leaves the cursor on the first row, or on no row when the
    // list is empty.
    if (!locate(key))
        standOnRow(0);
    updateStatus();
    updateActions();
}

bool TListBase::locate(int key)
{
    const int keyField = rows_->fieldIndex(settings_.keyField);
    if (keyField < 0)
        return false;
    // This is a linear scan over every query record; the first row carrying the key wins.
    for (int row = 0; row < rows_->recordCount(); ++row) {
        if (rows_->value(row, keyField).toInt() == key) {
            const int modelRow = model_->modelRow(row);
            // A row hidden by the model's filter has no model row, so locate reports it as not
            // listed.
            if (modelRow < 0)
                return false;
            standOnRow(modelRow);
            return true;
        }
    }
    return false;
}

void TListBase::standOnRow(int modelRow)
{
    const int count = model_->rowCount();
    if (count == 0) {
        grid_->setCurrentIndex(QModelIndex());
        return;
    }
    // Rows past the end are clamped: asking for row 12 in an 11-row list stands on row 10, the
    // last one.
    const QModelIndex index = view_->index(std::clamp(modelRow, 0, count - 1), 0);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
}

QString TListBase::countText(int count) const
{
    return QString::number(count) + settings_.countSuffix;
}

void TListBase::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < PanelCount)
        panels_[static_cast<std::size_t>(panel)]->setText(text);
}

void TListBase::updateStatus()
{
    panels_[0]->setText(global::CurrentLogin);
    int next = 1;
    // With the year, panel 1 shows the year and panel 2 the count. Without it, the count is in
    // panel 1 and panel 2 is left untouched.
    if (settings_.showYear)
        panels_[next++]->setText(QString::number(global::ExerciseYear));
    panels_[static_cast<std::size_t>(next)]->setText(countText(rowCount()));
    if (settings_.search == ListSearch::TypeAheadLocal || settings_.search == ListSearch::TypeAheadQuery) {
        panels_[3]->setText(filterText_.isEmpty() ? QString() : QStringLiteral("Filtre ..."));
        panels_[4]->setText(filterText_);
    }
}

void TListBase::updateActions()
{
    const bool hasRows = rowCount() > 0;
    if (QAction* del = action(QStringLiteral("actDelete"))) {
        bool enabled = true;
        // Always ignores both rows and rights; deleteCurrent still refuses to delete without the
        // write right.
        if (settings_.deleteEnabled == DeleteEnabled::WithRows)
            enabled = hasRows;
        else if (settings_.deleteEnabled == DeleteEnabled::WithRightAndRows)
            enabled = hasRows && canWrite_;
        del->setEnabled(enabled);
    }
    if (QAction* prt = action(QStringLiteral("actPrint"))) {
        // A print action stays enabled on an empty list unless printNeedsRows is set.
        const bool enabled = hasRows || !settings_.printNeedsRows;
        prt->setEnabled(enabled);
    }
}

// The column that takes the width left never makes the rows wider than the grid shows, which
// would only add a horizontal scroll bar for the grid's frame and vertical bar.
void TListBase::adjustColumns()
{
    const auto& columns = settings_.columns;
    int others = 0;
    for (const ListColumn& column : columns)
        if (column.field != settings_.stretchField)
            others += column.width;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        int width = columns[i].width;
        // Example: window width 600, margin 100, viewport 560, other columns 300. min(500, 260) =
        // 260 and max(200, 260) = 260, so the stretch column grows to fill the viewport but never
        // shrinks below its own width.
        if (columns[i].field == settings_.stretchField)
            width = std::max(columns[i].width,
                             std::min(this->width() - settings_.stretchMargin, grid_->viewport()->width() - others));
        grid_->setColumnWidth(static_cast<int>(i), width);
    }
}

void TListBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout has placed the bar for the new size before this runs.
    if (barBand_)
        barBand_->setGeometry(0, 0, width(), buttonBar_->geometry().bottom() + 1);
    // Columns are recomputed for the new width after the layout has resized the grid.
    adjustColumns();
}

void TListBase::columnClicked(int section)
{
    // Header sections are matched to settings_.columns by position, so an out-of-range section is
    // ignored.
    if (section < 0 || section >= static_cast<int>(settings_.columns.size()))
        return;
    const ListColumn& column = settings_.columns[static_cast<std::size_t>(section)];
    // A column absent from the query's fields cannot be sorted on, even when it is marked
    // sortable.
    if (!column.sortable || view_->fieldIndex(section) < 0)
        return;
    RunAction([this, &column] {
        // sort_ receives the upper-case SQL name; the reread then stands on the first row.
        sort_.click(SqlName(column.field.toUpper()));
        reload(-1);
    });
}

// By default nothing opens, but openCurrent still rereads the rows.
void TListBase::openRecord(int /*key*/) {}

void TListBase::openCurrent()
{
    RunAction([this] {
        const int key = currentKey();
        openRecord(key);
        // The rows are reread whatever the record window did, and the cursor goes back to the key
        // chosen by keyAfterRecord.
        reload(keyAfterRecord(key));
    });
}

void TListBase::deleteCurrent()
{
    RunAction([this] {
        // Under the RunAction rule, DenyWrite ends the action here, so nothing is deleted without
        // the write right.
        if (!canWrite_)
            DenyWrite();
        if (rowCount() == 0)
            return;
        const int key = currentKey();
        // The grid row is saved before reload, because reload moves the cursor to the first row.
        const int place = grid_->currentIndex().row();
        // When the deletion rule refuses or fails, the rows are not reread.
        if (!settings_.deletion.run(key))
            return;
        reload(-1);
        if (!settings_.firstRowAfterDelete)
            standOnRow(place);
    });
}

void TListBase::pick()
{
    accept();
}

void TListBase::done(int result)
{
    // Outputs are taken while the query is still open, so setOutputs can read the current row.
    setOutputs(result == QDialog::Accepted);
    if (settings_.keepsPosition)
        SaveFormPosition(this);
    // The model is refreshed after the query closes, so the grid shows no rows of a closed query.
    rows_->close();
    model_->refresh();
    QDialog::done(result);
}

void TListBase::cancelFilter()
{
    if (settings_.search == ListSearch::SearchBox) {
        if (edSearch_)
            edSearch_->clear(); // its change reads the rows again
        grid_->setFocus();
        return;
    }
    // For type-ahead lists the filter text is emptied and the rows are filtered or reread again.
    filterText_.clear();
    filterChanged();
}

void TListBase::filterChanged()
{
    if (settings_.search == ListSearch::TypeAheadLocal) {
        const int field = rows_->fieldIndex(settings_.filterField);
        // An empty text or a filterField missing from the query lists every row.
        if (filterText_.isEmpty() || field < 0)
            model_->clearFilter();
        else
            model_->setPrefixFilter(field, filterText_);
        standOnRow(0);
        updateStatus();
        updateActions();
    } else {
        reload(-1);
    }
}

void TListBase::locatePrefix(const QString& text)
{
    // Read-only while the cursor moves, so that nothing typed meanwhile is lost or half-applied.
    edSearch_->setReadOnly(true);
    const int field = rows_->fieldIndex(settings_.filterField);
    // The search walks the model's rows in display order and stops at the first case-sensitive
    // prefix match; no match leaves the cursor where it was.
    for (int row = 0; field >= 0 && row < model_->rowCount(); ++row) {
        if (rows_->value(model_->queryRow(row), field).toString().startsWith(text, Qt::CaseSensitive)) {
            standOnRow(row);
            break;
        }
    }
    // Pending events are processed while the box is still read-only.
    PumpMessages();
    edSearch_->setReadOnly(false);
    edSearch_->setFocus();
}

bool TListBase::startSearch(const QString& text)
{
    // Only the typed character is passed in; a control character, or a list without a search box,
    // lets the key go on to the grid.
    if (!edSearch_ || text.front().unicode() < 0x20)
        return false;
    edSearch_->setText(text);
    // The caret goes to the end, so the next keystroke typed into the box appends to it.
    edSearch_->setCursorPosition(static_cast<int>(text.size()));
    edSearch_->setFocus();
    return true;
}

bool TListBase::escapeFilter()
{
    const bool active = settings_.search == ListSearch::SearchBox ? edSearch_ && !edSearch_->text().isEmpty()
                                                                   : !filterText_.isEmpty();
    if (active)
        cancelFilter();
    return active;
}

void TListBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bool undone = false;
        // If the action ends on an error, undone stays false and the window closes.
        RunAction([&] { undone = settings_.search != ListSearch::None && escapeFilter(); });
        if (!undone)
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TListBase::gridKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (settings_.hasRecordWindow)
            openCurrent();
        // Enter is consumed even when there is no record window, so it never reaches the dialog's
        // default handling.
        return true;
    }
    switch (settings_.search) {
    case ListSearch::TypeAheadLocal:
    case ListSearch::TypeAheadQuery:
        if (key == Qt::Key_Backspace) {
            if (!filterText_.isEmpty()) {
                filterText_.chop(1);
                RunAction([this] { filterChanged(); });
            }
            // Backspace is consumed even when the filter is already empty.
            return true;
        }
        if (typedCharacter(event, u'0')) {
            // Example: typing "D" and then "U" gives the filter "DU", and the rows are filtered or
            // reread after each keystroke.
            filterText_ += event->text();
            RunAction([this] { filterChanged(); });
            return true;
        }
        return false;
    case ListSearch::SearchBox:
        // The first printable character moves into the search box, and its textChanged then runs
        // the query.
        return typedCharacter(event, u' ') && startSearch(event->text());
    case ListSearch::Locate:
    case ListSearch::None:
        return false;
    }
    return false;
}

bool TListBase::searchKey(QKeyEvent* event)
{
    if (settings_.search != ListSearch::SearchBox)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up on the first row or Down on the last only moves focus to the grid.
        const int row = grid_->currentIndex().row() + (event->key() == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < rowCount())
            standOnRow(row);
        grid_->setFocus();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the box does what a double click on the grid does.
        if (PickMode && settings_.canPick)
            pick();
        else if (settings_.hasRecordWindow)
            openCurrent();
        return true;
    default:
        return false;
    }
}

bool TListBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == grid_->viewport())
        adjustColumns();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == grid_ && gridKey(key))
            return true;
        if (watched == edSearch_ && edSearch_ && searchKey(key))
            return true;
    }
    // Keys that no handler consumed go on to normal handling.
    return QDialog::eventFilter(watched, event);
}

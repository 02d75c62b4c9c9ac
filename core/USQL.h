#pragma once
// The SQL console: statements typed or loaded, sent as they stand to the year's database over
// the data module's connection, as a query whose rows fill the grid, as a statement that is
// committed, or as a script of several statements. It keeps what was run during its life,
// times each run in its status bar and prints its result grid.

#include "core/USQLHistory.h"
#include "db/Query.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTableView;
class QToolButton;
class TStatusPanel;

namespace db {
class QueryModel;
}

class TfrmSql : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSql(QWidget* parent = nullptr);
    ~TfrmSql() override;

    QPlainTextEdit* Memo1 = nullptr;
    QTableView* grdSQL = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnSqlProc = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QMenu* PopMenu = nullptr;
    QAction* mnOpen = nullptr;
    QAction* mnExec = nullptr;
    QAction* mnProcessor = nullptr;
    QAction* mnLoad = nullptr;
    QAction* mnPrint = nullptr;
    QAction* mnSave = nullptr;
    QStatusBar* StatusBar = nullptr;
    TStatusPanel* Panels[4] = {};

    std::unique_ptr<db::Query> myQuery;
    db::QueryModel* dsQuery1 = nullptr;
    TSqlHistory History;

    // Replaces the statement text with the file's, read as UTF-8 when it is valid UTF-8, else
    // as Windows code page 1252; a file that cannot be read shows "Mauvais format de fichier !"
    // and leaves the text as it was.
    void LoadFile(const QString& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    // Times the run in the status bar under the hourglass; a database error rolls back what
    // the run wrote and is shown once its end and duration are.
    void TimedRun(const std::function<void()>& run);
    // The text goes to the history and becomes the query's statement.
    void PrepareStatement();
    void OpenClick();
    void ExecClick();
    void SqlProcClick();
    void PriorClick();
    void NextClick();
    void LoadClick();
    void PrintClick();
};

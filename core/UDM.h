#pragma once
// The data module: the one connection MAIN_DB to the financial year's database through which
// every window reads and writes, the opening (creation from the schema script, copy of the
// previous year's reference data, seed) and closing of that database, and the services all
// windows share: commits, keys, document numbers, the current operation, quarters, write
// rights, grid layouts and the tracking of connected users.

#include "db/Connection.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A name built into the text of a statement (table, generator): only A-Z, 0-9 and "_" pass;
// anything else throws db::Error before the statement is sent.
QString SqlName(const QString& name);

// What the operator reads when the connection to the database is lost: what happened and how
// to get it back, with the server's text below.
QString ConnectionLostMessage(const QString& serverText);
// The line above the client's text when no connection could be made to the server at address
// (empty: this machine's; a port may follow the address after "/"): what failed and where to
// look, for a server that took the connection and never answered (NoAnswer), an address where
// no server takes it (NoServer), a host name that is not known (UnknownHost), a refused
// password (LoginRefused) and a database file that another program of this machine holds
// (Held). Empty for the other kinds.
QString ConnectionFailureLine(db::ErrorKind kind, const QString& address);
// What the operator reads for a failed statement: the server's text, below what it means when
// another workstation is changing the same rows or the connection is lost; for a record that
// another workstation deleted, what became of the change.
QString DatabaseErrorMessage(const db::Error& error);

// A connection of its own to a database, with the program's account. The monitoring tables show
// a snapshot kept until the end of the transaction that first read them: their questions are
// asked on such a connection, so that the answer is always fresh. A database that someone else
// made is attached without its own triggers running (databaseTriggers false), and given a
// setting of the program's years by forcedWrites (db::Connection::setForcedWrites). Throws
// db::Error.
std::unique_ptr<db::Connection> ConnectWithProgramAccount(const QString& protocol, const QString& database,
                                                          bool databaseTriggers = true, bool forcedWrites = false);

// A tool that has just ended (gbak) may leave the database held a moment by the engine of a
// process still ending. Waits while the database is held by another process (db::ErrorKind::Held),
// trying to attach every tenth of a second, whileWaiting called between the tries, for at most
// bound, and no more once the program is ending. It returns when the database is free (the trial
// attachment is gone again), when the attachment fails for another reason (the opening that
// follows tells it), or when the wait is over.
void WaitWhileHeld(const QString& database, std::chrono::milliseconds bound, const std::function<void()>& whileWaiting);

// Creates an empty year database at path with the engine that protocol names, with the program's
// account, and gives it the program's schema and the order lines' indices by article. Throws
// db::Error.
void CreateYearFile(const QString& protocol, const QString& path);

// The attachments to the database besides the one that counts them and the attachment except
// (0: none): the other workstations, programs and tools at work on it. The engine's own
// attachments (garbage collector, cache writer) do not count. Throws db::Error.
int OtherAttachments(const QString& database, qint64 except = 0);

// Advances the generator of the connection's database by one and gives its new value. A key of the
// program's that would not fit its columns (NoRoomAfter) is refused before the generator moves,
// with a French db::Error.
std::int32_t NextGeneratorValue(db::Connection& connection, const QString& generator);

// One column of a grid as the layout table keeps it.
struct GridColumnLayout
{
    QString fieldName;
    QString title;
    int width = 0;
    bool visible = true;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft;
    QFont font;
    QColor fontColor;
};

class QTableView;

struct GridLayout
{
    QString gridName; // the grid's component name ("grdBC")
    std::vector<GridColumnLayout> columns; // in the grid's order, hidden ones included
};

// A grid's layout as it shows: its columns in their visual order with the field name the
// window gives for each column of the model, the title, width and colour, and the alignment and
// font of their cells.
GridLayout GridLayoutOf(const QTableView& grid, const QStringList& fieldNames);

class TDM
{
public:
    // Creating the data module opens the year's database (OpenDatabase), after removing the work
    // file that a restore killed midway left beside a database of this machine, and the gbak
    // script's folders that a program killed meanwhile left in the temporary folder.
    TDM();
    // Destroying it closes the database (CloseDatabase).
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    db::Connection MAIN_DB;

    // Opens global::DbPath, creating it from the schema script when it is missing and local
    // and filling a new file from the open year's file (beside it, else in the application's
    // data folder); seeds the wilayas and the establishment record. True when connected. A
    // failed creation, copy or seed is shown with the server's text, leaves no connection and
    // no half-made file, and gives false. A failed connection is shown and ends the program
    // (TerminateApplication). Given failure (the trial opening of a restored database), a
    // failure is neither shown nor ends the program: it is handed back there (the server's
    // text), and the database is left closed.
    bool OpenDatabase(QString* failure = nullptr);
    // Before the disconnection: MarkUserDisconnected, commit of what is pending (a failure of
    // that commit ignored). A lost connection has nothing left to commit.
    void CloseDatabase();
    // Creates an empty database at path on a connection of its own and runs the schema script
    // in it. Throws db::Error.
    static void CreateDatabase(const QString& path);
    // Copies articles, suppliers, families, wilayas, quarters, rights and users from the
    // database at sourcePath into the open main database and restarts their generators.
    // Throws db::Error.
    void CopyPreviousYearData(const QString& sourcePath, const QString& message);
    // "INSERT INTO T ( C1, C2 ) VALUES ( :C1, :C2 )" from the columns of an open query; any
    // mode other than "I" gives the empty text. The names are checked (SqlName).
    static QString BuildInsertSql(const db::Query& query, const QString& tableName, const QString& mode);
    // "Activer les index": every index of the schema made active again, failures ignored.
    void ReactivateIndexes();

    // Commits MAIN_DB. A failure shows the server's text with "Les informations n'ont pas
    // été enregistrées ! Elles ont été restaurées.", rolls back and gives false; when the
    // rollback cannot be made either, the connection is lost and the operator is told so.
    // A commit that went through gives true even when the connection is lost right after it
    // (the next transaction could not start): the operator is told of the loss only. A loss
    // is told through TellConnectionLost.
    bool CommitWork();
    // Ends an operator action that a database error stopped: everything the action wrote on
    // MAIN_DB is rolled back and the error shown (DatabaseErrorMessage); when the connection
    // is lost (by this error, or by a rollback that cannot be made), that is what the operator
    // reads (TellConnectionLost).
    void AbandonWork(const db::Error& error);
    // Rolls MAIN_DB back; a connection that is closed, or already lost, has nothing left to roll
    // back.
    void RollBack();
    // Advances the generator by one and gives its new value, the key of the row to insert.
    std::int32_t NextGeneratorValue(const QString& generator);
    // The greatest NO_FACT of the table (in text order) plus one when it is a number, else 1
    // (also for a number below 0 or beyond the 32-bit range).
    std::int32_t NextDocumentNumber(const QString& table);
    // global::CurrentOperation := the newest operation with balances, 255/255 when none.
    void LoadLastOperation();
    QString QuarterLabel(int idQuart);
    Money QuarterSpendingLimit(int idQuart);
    bool ArticleIsUsed(int idArt);
    // Rewrites the user's layout of the grid: one row per visible column, NUM its position
    // among all the columns. Commits. A statement that fails rolls the whole rewrite back (the
    // old layout stays) and its db::Error goes to the caller.
    void SaveGridLayout(const QString& userName, const GridLayout& grid);
    // The write right of the user in the window opened by the main-menu item objectName.
    bool CanWrite(const QString& objectName, std::int32_t userId);
    static bool MenuItemExists(const QString& name);
    // The server's date and time: "DD/MM/YYYY hh:mm:ss".
    QString ServerTimestampText();
    // The session of MAIN_DB names the logged-in user; the name vanishes with the attachment,
    // so a program that ended without closing leaves nothing behind.
    void MarkUserConnected(std::int32_t userId);
    void MarkUserDisconnected(std::int32_t userId);
    // True when another attachment to the database names this user.
    bool IsUserConnected(std::int32_t userId);
    // The attachments to the open database other than MAIN_DB (OtherAttachments).
    int OtherAttachmentCount();
    // Gives a year made before the detainees' order lines were indexed by article those indices,
    // so that a supplier order reads only its family's lines. Only while no other workstation is
    // attached: making an index waits until every transaction writing to its table has ended,
    // and a workstation in the middle of an order would hold this one up as long. Best effort:
    // a year where they cannot be made (another workstation, another account owning it, a full
    // disk) works as before, only slower, and they are tried again at the next session. While
    // it makes them, the progress window tells the operator that the year is being prepared.
    void AddArticleIndices();

private:
    bool FailOpening(const QString& message, bool removeFile, QString* failure);
    // MAIN_DB's attachment as the monitoring tables number it.
    qint64 mainAttachment();

    db::Query query_;
};

// The process-wide data module, created at start right after the main window.
inline TDM* DM = nullptr;

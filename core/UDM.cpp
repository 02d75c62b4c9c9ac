/*
 * Opens, prepares and closes the program's main year database connection (MAIN_DB) and offers the
 * small database services the rest of the program calls on it. The constructor clears stale work
 * files and calls OpenDatabase, which creates a missing local year file, connects, copies the
 * reference tables of the previous year into a new file, seeds empty tables, writes the
 * establishment title and commits; any failure on the way goes through FailOpening. Most TDM
 * methods share the one scratch query query_, each setting, opening and closing it in turn. Helper
 * connections opened with the program's account count attachments and sessions without touching
 * MAIN_DB's transaction. Database errors are turned into operator text by ConnectionFailureLine
 * and DatabaseErrorMessage.
 */
#include "core/UDM.h"

#include "core/Action.h"
#include "core/AppSettings.h"
#include "core/AsciiText.h"
#include "core/Backup.h"
#include "core/MainMenu.h"
#include "core/UInfos.h"
#include "core/YearKeys.h"
#include "core/global.h"
#include "schema/Schema.h"
#include "schema/YearAdditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

// The session variable that names the logged-in user of an attachment.
const QString UserSessionVariable = QStringLiteral("PELMORA_USER");

// One table copied from the previous year: after its rows, the named generator is restarted with
// the greatest value of the key column. A slot with a null table only steps the progress bar.
struct CopySlot
{
    const char* table;
    const char* generator;
    const char* key;
};

// Nine slots: the progress bar counts the two empty ones too.
const std::array<CopySlot, 9> CopyList{{
    {"FART", "GEN_ID_ART", "ID_ART"},
    {"FFR", "GEN_ID_TABLE", "ID_FOUR"},
    {"T_FAM", "GEN_ID_TABLE", "ID_FAM"},
    {"T_WIL", "GEN_ID_TABLE", "ID_WIL"},
    {"T_QUART", "GEN_ID_TABLE", "ID_QUART"},
    {"T_SECUR", "GEN_ID_SECUR", "ID_SECUR"},
    {"T_USERS", "GEN_ID_USERS", "ID_USER"},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
}};

// Makes an SQL string literal by doubling each single quote, e.g. l'an becomes 'l''an'.
QString Quoted(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Runs one statement on a query of its own and reads no result.
void ExecSql(db::Connection& connection, const QString& sql)
{
    db::Query statement(connection);
    statement.setSql(sql);
    statement.execSql();
}

// The client protocol follows the network mode: remote when it is set, embedded otherwise.
QString Protocol()
{
    return QString::fromLatin1(global::NetworkMode ? db::RemoteProtocol : db::EmbeddedProtocol);
}

// Delphi's colour order, 0x00BBGGRR, as the layout table has always held it.
std::int32_t ColorValue(const QColor& color)
{
    // Red ends in the low byte and blue in the third: pure red (255,0,0) gives 0x0000FF, pure blue
    // gives 0xFF0000.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Right is tested before centre, so a flag set holding both gives 2; anything else, left included,
// gives 0.
int AlignmentValue(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return 2;
    if (alignment & Qt::AlignHCenter)
        return 1;
    return 0;
}

// One character per flag in the order bold, italic, underline, strike-out: a bold italic font
// gives "1100".
QString FontStyleValue(const QFont& font)
{
    QString style;
    for (bool on : {font.bold(), font.italic(), font.underline(), font.strikeOut()})
        style += on ? QLatin1Char('1') : QLatin1Char('0');
    return style;
}

// A font sized in pixels has no point size, so it is converted at 96 pixels to the inch: 16 px
// gives 12 pt.
int FontPointSize(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return qRound(font.pixelSize() * 72.0 / 96.0);
}

} // namespace

// The caller owns the returned connection; a failure to connect is not caught here, so callers
// that expect one catch the db::Error themselves.
std::unique_ptr<db::Connection> ConnectWithProgramAccount(const QString& protocol, const QString& database,
                                                          bool databaseTriggers, bool forcedWrites)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setProtocol(protocol);
    connection->setDatabase(database);
    connection->setUser(global::DbUser);
    connection->setPassword(global::DbPassword);
    connection->setDatabaseTriggers(databaseTriggers);
    connection->setForcedWrites(forcedWrites);
    connection->connect();
    return connection;
}

// The schema is committed before the article indices are added, so the additions run against
// tables that already exist; the connection is closed at the end, leaving the file free for
// MAIN_DB.
void CreateYearFile(const QString& protocol, const QString& path)
{
    const QString statement = "CREATE DATABASE " + Quoted(path) + "  USER  " + Quoted(global::DbUser) + "  PASSWORD  "
                              + Quoted(global::DbPassword) + "   PAGE_SIZE 4096";
    db::Connection::createDatabase(protocol, statement);
    const std::unique_ptr<db::Connection> connection = ConnectWithProgramAccount(protocol, path);
    db::ScriptRunner(*connection).run(SchemaScript());
    connection->commit();
    // A new year is indexed as an older one comes to be at its first session.
    for (const YearAddition& index : ArticleIndexAdditions())
        MakeAddition(*connection, index);
    connection->commit();
    connection->disconnect();
}

// Counts user attachments on a probe connection of its own, leaving out the probe itself
// (CURRENT_CONNECTION) and the attachment id given in except; system attachments (flag other than
// 0) are not counted.
int OtherAttachments(const QString& database, qint64 except)
{
    const auto probe = ConnectWithProgramAccount(Protocol(), database);
    db::Query attachments(*probe);
    attachments.setSql(QStringLiteral("SELECT COUNT(*) AS NBRE FROM MON$ATTACHMENTS "
                                      "WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                      "AND MON$ATTACHMENT_ID <> :EXCEPT"));
    attachments.setParam(QStringLiteral("EXCEPT"), except);
    attachments.open();
    const int count = static_cast<int>(attachments.field(QStringLiteral("NBRE")).asInteger());
    attachments.close();
    probe->disconnect();
    return count;
}

// Tries to connect every 100 ms while the failure is Held. It returns on the first success (that
// connection is dropped at once), on any other failure, when one more wait would pass the
// deadline, or when the application is terminating. With a bound of 1 second that is at most about
// ten tries; whileWaiting runs between tries.
void WaitWhileHeld(const QString& database, std::chrono::milliseconds bound, const std::function<void()>& whileWaiting)
{
    constexpr std::chrono::milliseconds Retry(100);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!ApplicationTerminated()) {
        try {
            ConnectWithProgramAccount(Protocol(), database);
            return;
        } catch (const db::Error& e) {
            if (e.kind() != db::ErrorKind::Held || std::chrono::steady_clock::now() + Retry > deadline)
                return;
        }
        if (whileWaiting)
            whileWaiting();
        std::this_thread::sleep_for(Retry);
    }
}

// Names spliced into SQL text must be uppercase letters, digits and underscores only: "F_SOLDE"
// passes, "fact" or "A;B" throws a db::Error.
QString SqlName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]+$"));
    if (!valid.match(name).hasMatch())
        throw db::Error(("Nom invalide dans une requête : " + name).toStdString());
    return name;
}

// The fixed advice comes first, then the client's own text on the line after.
QString ConnectionLostMessage(const QString& serverText)
{
    return QStringLiteral("La connexion à la base de données est perdue !\r"
                          "Reconnectez-vous par Fichier > Connexion ou redémarrez le programme.\r")
           + serverText;
}

QString ConnectionFailureLine(db::ErrorKind kind, const QString& address)
{
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    const QString port = slash < 0 ? QStringLiteral("3050") : address.mid(slash + 1);
    const QString host = address.isEmpty() ? QStringLiteral("localhost") : slash < 0 ? address : address.left(slash);
    switch (kind) {
    case db::ErrorKind::NoAnswer:
        // Here the address is shown as typed, port included, and only an empty one becomes
        // localhost.
        return QStringLiteral("Le serveur de base de données à l'adresse ")
               + (address.isEmpty() ? host : address) + QStringLiteral(" ne répond pas : vérifiez IP_ADR dans ")
               + global::IniFileName + QStringLiteral(" et que le port ") + port
               + QStringLiteral(" du serveur est ouvert.");
    case db::ErrorKind::NoServer:
        return QStringLiteral("Aucun serveur de base de données n'écoute à l'adresse ") + host
               + QStringLiteral(" (port ") + port + QStringLiteral(") : vérifiez IP_ADR dans ") + global::IniFileName
               + QStringLiteral(", que le serveur Firebird est démarré et que son port est ouvert.");
    case db::ErrorKind::UnknownHost:
        return QStringLiteral("L'adresse du serveur de base de données ") + host
               + QStringLiteral(" est introuvable : vérifiez IP_ADR dans ") + global::IniFileName
               + QLatin1Char('.');
    case db::ErrorKind::LoginRefused:
        return QStringLiteral("Le serveur de base de données a refusé le mot de passe de ") + global::DbUser
               + QStringLiteral(" : vérifiez DB_PASSWORD dans ") + global::IniFileName + QLatin1Char('.');
    case db::ErrorKind::Held:
        return QStringLiteral("La base de données est ouverte par un autre programme de ce poste (Pelmora lancé une "
                              "seconde fois, gbak) : fermez-le, puis recommencez.");
    case db::ErrorKind::Other:
    case db::ErrorKind::Conflict:
    case db::ErrorKind::ConnectionLost:
    case db::ErrorKind::RowGone:
        break;
    }
    return {};
}

// The connection failures are explained against the saved server address, then the client's text;
// a plain Other error gives the client's text alone.
QString DatabaseErrorMessage(const db::Error& error)
{
    switch (error.kind()) {
    case db::ErrorKind::Conflict:
        return QStringLiteral("Un autre poste modifie les mêmes informations.\rRéessayez dans un instant.\r")
               + error.text();
    case db::ErrorKind::ConnectionLost:
        return ConnectionLostMessage(error.text());
    case db::ErrorKind::RowGone:
        return QStringLiteral("Cet élément n'existe plus : un autre poste l'a supprimé.\r"
                              "Les modifications n'ont pas été enregistrées.");
    case db::ErrorKind::NoAnswer:
    case db::ErrorKind::NoServer:
    case db::ErrorKind::UnknownHost:
    case db::ErrorKind::LoginRefused:
    case db::ErrorKind::Held:
        return ConnectionFailureLine(error.kind(), global::ServerAddress) + QLatin1Char('\r') + error.text();
    case db::ErrorKind::Other:
        break;
    }
    return error.text();
}

namespace {

// A failure to reach the year's database: the client's text, below what failed and where to look
// when the failure tells it.
QString openingFailureText(const db::Error& error)
{
    // So a conflict, lost row or lost connection met while opening shows only the client's text,
    // not the in-session advice that DatabaseErrorMessage gives.
    return ConnectionFailureLine(error.kind(), global::ServerAddress).isEmpty() ? error.text()
                                                                               : DatabaseErrorMessage(error);
}

} // namespace

// Columns are walked in visual order, so the layout lists them as the operator arranged them,
// while names, widths and titles are read by logical index; a column with no field name gets an
// empty one. Alignment and font come from the first row's cell when there is a row and it sets
// them, else left alignment and the grid's font; colours come from the grid's palette.
GridLayout GridLayoutOf(const QTableView& grid, const QStringList& fieldNames)
{
    GridLayout layout{grid.objectName(), {}};
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        GridColumnLayout entry{fieldNames.value(column),
                               model->headerData(column, Qt::Horizontal).toString(),
                               grid.columnWidth(column),
                               !grid.isColumnHidden(column),
                               grid.palette().color(QPalette::Base),
                               Qt::AlignLeft,
                               grid.font(),
                               grid.palette().color(QPalette::Text)};
        if (model->rowCount() > 0) {
            const QModelIndex cell = model->index(0, column);
            if (const QVariant align = cell.data(Qt::TextAlignmentRole); align.isValid())
                entry.alignment = Qt::Alignment(align.toInt());
            if (const QVariant font = cell.data(Qt::FontRole); font.isValid())
                entry.font = font.value<QFont>();
        }
        layout.columns.push_back(entry);
    }
    return layout;
}

// query_ is bound to MAIN_DB before the database is opened. Only a local database (no server
// address) has its stale work file removed.
TDM::TDM() : query_(MAIN_DB)
{
    if (global::ServerAddress.isEmpty())
        RemoveStaleWorkFile(global::DbPath);
    RemoveStaleScriptFolders(global::TempDir);
    OpenDatabase();
}

TDM::~TDM()
{
    CloseDatabase();
}

// With failure given, a failed opening hands its text back and the program goes on; without it, a
// failed connect shows the text and ends the program. Steps run in order: close any previous
// connection, create a missing local file, connect, load the last operation, fill a new file from
// the previous year, seed, write the title, commit.
bool TDM::OpenDatabase(QString* failure)
{
    using namespace global;
    // Cleared first, so every early return leaves the program marked as not connected.
    DbConnected = false;
    if (MAIN_DB.connected())
        CloseDatabase();

    bool newFile = false;
    // A file is created only when there is no server address; a missing file on a server is left
    // for the connect to report.
    if (!QFileInfo::exists(DbPath) && ServerAddress.isEmpty()) {
        // When the folder cannot be made the message is shown and the opening goes on to the
        // connect with newFile still false, so nothing is removed afterwards.
        if (!QDir().mkpath(DbDataDir)) {
            ShowMessageBox("Impossible de créer le dossier : " + DbDataDir + "\r", MsgKind::Error, mbOK);
        } else {
            newFile = true;
            try {
                CreateDatabase(DbPath);
            } catch (const db::Error& e) {
                // newFile is already true, so a file that was partly created is removed.
                return FailOpening(openingFailureText(e), newFile, failure);
            }
        }
    }

    MAIN_DB.setDatabase(DbPath);
    MAIN_DB.setPassword(DbPassword);
    MAIN_DB.setUser(DbUser);
    MAIN_DB.setProtocol(Protocol());
    try {
        MAIN_DB.connect();
    } catch (const db::Error& e) {
        const QString text = openingFailureText(e);
        if (failure) {
            *failure = text;
            return false;
        }
        ShowInfo(text + "\r" + "Impossible de se connecter à la base de données !");
        // Without a year database the program cannot go on, so it ends with its own exit status.
        TerminateApplication(ExitStatus::NoYearOpened);
        return false;
    }
    DbConnected = true;

    try {
        LoadLastOperation();
        if (newFile) {
            // The year still in ExerciseYear: its file beside the new one (a change of year in
            // a work folder), else the one in the application's data folder (also a work
            // folder's first file taking over this machine's year).
            for (const QString& folder : {DbDataDir, DataDir}) {
                const QString source = folder + YearDatabaseFileName(ExerciseYear);
                if (QFileInfo::exists(source) && source != DbPath) {
                    CopyPreviousYearData(source, "Initialisation de l'exercice " + QString::number(ExerciseYear + 1)
                                                     + " en cours ... Patientez");
                    break;
                }
            }
        }

        query_.setSql(QStringLiteral("SELECT * FROM T_WIL"));
        query_.open();
        const bool noWilaya = query_.eof();
        query_.close();
        if (noWilaya)
            db::ScriptRunner(MAIN_DB).run(WilayaSeedScript());

        const QString title = AsciiFold(EstablishmentTitle, 200);
        query_.setSql(QStringLiteral("SELECT STATUT FROM FDOS"));
        query_.open();
        const bool noEstablishment = query_.eof();
        query_.close();
        db::Query write(MAIN_DB);
        // A file with no FDOS row gets one, holding the title, the label prefixes and a stamp of
        // 0.
        if (noEstablishment) {
            write.setSql(QStringLiteral("INSERT INTO FDOS       (STATUT, RC, RIB, MF,        AI, NIS, TIMBRE) "
                                        "VALUES(:STATUT, :RC, :RIB, :MF,        :AI, :NIS, :TIMBRE)"));
            write.setParam(QStringLiteral("RC"), QStringLiteral("R.C : "));
            write.setParam(QStringLiteral("RIB"), QStringLiteral("R.I.B : "));
            write.setParam(QStringLiteral("MF"), QStringLiteral("M.F : "));
            write.setParam(QStringLiteral("AI"), QStringLiteral("A.I : "));
            write.setParam(QStringLiteral("NIS"), QStringLiteral("N.I.S : "));
            write.setParam(QStringLiteral("TIMBRE"), QStringLiteral("0"));
            write.setParam(QStringLiteral("STATUT"), title);
            write.execSql();
        } else {
            // Every workstation writes the title at its start: a row that holds it already is
            // left alone (its last committed version is compared, so no other start's change
            // is waited for), and when a workstation starting at the same moment changed it
            // first (the wait ends in a conflict), the title stays as it wrote it. A start never
            // fails because another one starts.
            write.setSql(QStringLiteral("UPDATE FDOS SET STATUT=:STATUT WHERE STATUT IS DISTINCT FROM :STATUT"));
            write.setParam(QStringLiteral("STATUT"), title);
            try {
                write.execSql();
            } catch (const db::Error& e) {
                // Only a conflict is swallowed; any other error goes to the outer catch and fails
                // the opening.
                if (e.kind() != db::ErrorKind::Conflict)
                    throw;
            }
        }
    } catch (const db::Error& e) {
        // Errors after the connect go here too, so a new file that could not be seeded or copied
        // is rolled back, closed and removed.
        return FailOpening(e.text(), newFile, failure);
    }
    // Commits the seeds and the title; the copied data is already committed by
    // CopyPreviousYearData.
    CommitWork();
    return true;
}

// A database that could not be made ready is closed again; a file this opening created is
// removed, so that the next opening creates and fills it anew instead of finding it half made.
bool TDM::FailOpening(const QString& message, bool removeFile, QString* failure)
{
    // The rollback comes before the close so that nothing of the failed opening is committed, and
    // the close releases the file before it is removed.
    if (MAIN_DB.connected()) {
        RollBack();
        CloseDatabase();
    }
    if (removeFile)
        QFile::remove(global::DbPath);
    global::DbConnected = false;
    if (failure)
        *failure = message;
    else
        ShowMessageBox(message, MsgKind::Error, mbOK);
    return false;
}

// The session variable is cleared while the connection is still up, so IsUserConnected on other
// workstations stops counting this one.
void TDM::CloseDatabase()
{
    if (MAIN_DB.connected())
        MarkUserDisconnected(global::CurrentUserId);
    MAIN_DB.disconnect();
    PumpMessages();
}

// The scope guard also runs when CreateYearFile throws, so the window is paused and closed and the
// exception still reaches OpenDatabase.
void TDM::CreateDatabase(const QString& path)
{
    auto progress = TfrmInfos::ShowProgress(QStringLiteral("Création de la base de données ..."), -1);
    // However the creation ends, the window stays two seconds before it goes.
    const auto cleanUp = qScopeGuard([&progress] {
        Pause(2000);
        progress.reset();
        PumpMessages();
    });

    CreateYearFile(Protocol(), path);
    PumpMessages();
}

// Gives a statement only for mode "I", else an empty string. Columns and parameters take the
// query's field names: fields ID_FAM and LIBELLE of T_FAM give "INSERT INTO T_FAM ( ID_FAM,
// LIBELLE ) VALUES ( :ID_FAM, :LIBELLE )"; a field or table name SqlName refuses throws.
QString TDM::BuildInsertSql(const db::Query& query, const QString& tableName, const QString& mode)
{
    if (mode != QLatin1String("I"))
        return {};
    QStringList columns, params;
    for (int i = 0; i < query.fieldCount(); ++i) {
        columns << SqlName(query.fieldName(i));
        params << QLatin1Char(':') + query.fieldName(i);
    }
    return "INSERT INTO " + SqlName(tableName) + " ( " + columns.join(QLatin1String(", ")) + " ) VALUES ( "
           + params.join(QLatin1String(", ")) + " )";
}

// Copies each slot's table row by row from the source file into MAIN_DB, keeping the key values,
// then restarts its generator; the progress bar steps once per slot, the empty ones included. The
// source connection is opened before the window is shown, so a source that cannot be reached
// throws with no window left behind.
void TDM::CopyPreviousYearData(const QString& sourcePath, const QString& message)
{
    std::unique_ptr<TfrmInfos> progress;
    const auto cleanUp = qScopeGuard([&progress] {
        progress.reset();
        Pause(200);
        PumpMessages();
    });

    const std::unique_ptr<db::Connection> source = ConnectWithProgramAccount(MAIN_DB.protocol(), sourcePath);
    progress = TfrmInfos::ShowProgress(message, static_cast<int>(CopyList.size()));

    for (const CopySlot& slot : CopyList) {
        if (slot.table) {
            const QString table = QString::fromLatin1(slot.table);
            db::Query read(*source);
            read.setSql("SELECT * FROM " + table);
            read.open();
            db::Query insert(MAIN_DB);
            insert.setSql(BuildInsertSql(read, table, QStringLiteral("I")));
            for (; !read.eof(); read.next()) {
                for (int i = 0; i < read.fieldCount(); ++i)
                    insert.setParam(read.fieldName(i), read.field(i).value());
                insert.execSql();
            }
            db::Query max(MAIN_DB);
            max.setSql("SELECT MAX(" + QString::fromLatin1(slot.key) + ") AS ID_MAX FROM  " + table);
            max.open();
            // Restarted with the greatest key copied into the table, so later keys go on from the
            // copied ones.
            ExecSql(MAIN_DB, "ALTER SEQUENCE " + QString::fromLatin1(slot.generator) + " RESTART WITH "
                                 + QString::number(max.field(QStringLiteral("ID_MAX")).asInteger()));
        }
        progress->StepIt();
    }

    // The shared key sequence goes on from the old year's: the old file gives up one value, and
    // the new year's first key is the one after it.
    db::Query next(*source);
    next.setSql(QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 1) AS NUM FROM  RDB$DATABASE"));
    next.open();
    // This runs after the per-table restarts of FFR, T_FAM, T_WIL and T_QUART, which share
    // GEN_ID_TABLE, so the old file's value is the one that stays.
    ExecSql(MAIN_DB, "ALTER SEQUENCE GEN_ID_TABLE RESTART WITH "
                         + QString::number(next.field(QStringLiteral("NUM")).asInteger()));
    // Committing the source keeps the value it gave up, so the old year does not hand it out
    // again.
    source->commit();
    source->disconnect();
    MAIN_DB.commit();
}

// Builds one ALTER INDEX statement per non-system index, indices that back no foreign key first,
// and runs them one at a time; the bar's maximum is set once the count is known.
void TDM::ReactivateIndexes()
{
    auto progress = TfrmInfos::ShowProgress(QStringLiteral("Activation en cours, patientez ..."), 0);
    db::Query list(MAIN_DB);
    list.setSql(QStringLiteral(
        "SELECT 'ALTER INDEX '||rdb$index_name ||' ACTIVE;' AS LIGNE FROM rdb$indices "
        "WHERE (rdb$system_flag is null or rdb$system_flag = 0) ORDER BY rdb$foreign_key nulls first"));
    list.open();
    progress->pBar->setMaximum(list.recordCount());
    PumpMessages();
    db::Query statement(MAIN_DB);
    for (; !list.eof(); list.next()) {
        try {
            statement.setSql(list.field(QStringLiteral("LIGNE")).asString());
            statement.execSql();
        } catch (const db::Error&) {
            // An index that cannot be activated (one behind a key) is left as it is.
        }
        progress->StepIt();
        Pause(50);
        PumpMessages();
    }
    CommitWork();
}

// Returns whether the commit went through. A commit that succeeds but finds the connection lost is
// still told to the operator; a failed one is rolled back and told either as a lost connection or
// with DatabaseErrorMessage.
bool TDM::CommitWork()
{
    bool committed = true;
    try {
        MAIN_DB.commit();
        if (MAIN_DB.lost())
            TellConnectionLost(ConnectionLostMessage(MAIN_DB.lossText()));
    } catch (const db::Error& e) {
        committed = false;
        RollBack();
        const QString notSaved = QStringLiteral("Les informations n'ont pas été enregistrées !");
        if (MAIN_DB.lost())
            TellConnectionLost(notSaved + "\r" + ConnectionLostMessage(e.text()));
        else
            ShowMessageBox(DatabaseErrorMessage(e) + "\r" + notSaved + " " + "Elles ont été restaurées.", MsgKind::Error,
                           mbOK);
    }
    PumpMessages();
    return committed;
}

// Rolls the work back and tells the operator, with the lost-connection text when the connection is
// gone.
void TDM::AbandonWork(const db::Error& error)
{
    RollBack();
    if (MAIN_DB.lost())
        TellConnectionLost(ConnectionLostMessage(error.text()));
    else
        ShowMessageBox(DatabaseErrorMessage(error), MsgKind::Error, mbOK);
}

// The generator's current value is checked before a value is drawn, then the value before the
// drawn one is checked again. If the generator stands at 41 and has room, the draw gives 42 and 41
// is checked again; if another workstation drew meanwhile, the draw gives a higher value and the
// check covers that one.
std::int32_t NextGeneratorValue(db::Connection& connection, const QString& generator)
{
    const QString name = SqlName(generator);
    const auto refuseWithout = [&name](qint64 value) {
        if (const QString noRoom = NoRoomAfter(name, value); !noRoom.isEmpty())
            throw db::Error((QStringLiteral("Impossible de numéroter le nouvel enregistrement : ") + noRoom
                             + QStringLiteral(".\rAucune modification n'est faite."))
                                .toStdString());
    };
    // Looked at first, so that a generator without room is not moved further by every try.
    refuseWithout(GeneratorValue(connection, name));
    db::Query query(connection);
    query.setSql(" SELECT GEN_ID(" + name + ", 1) AS NUM FROM  RDB$DATABASE");
    query.open();
    const qint64 drawn = query.field(QStringLiteral("NUM")).asInteger();
    // Another workstation drew the last one meanwhile.
    refuseWithout(drawn - 1);
    return static_cast<std::int32_t>(drawn);
}

std::int32_t TDM::NextGeneratorValue(const QString& generator)
{
    return ::NextGeneratorValue(MAIN_DB, generator);
}

// The greatest NO_FACT is read as text: "41" gives 42 and "12.7" gives 13, while text that is not
// a number, a negative value or one at or beyond the 32-bit maximum gives 1.
std::int32_t TDM::NextDocumentNumber(const QString& table)
{
    query_.setSql("SELECT MAX(NO_FACT) AS NEXT_NUM FROM " + SqlName(table));
    query_.open();
    const QString greatest = query_.field(QStringLiteral("NEXT_NUM")).asString();
    query_.close();
    if (!IsNumber(greatest))
        return 1;
    // A number typed in the exponent form ("9E9") may lie beyond the numbers: it counts as none.
    const double number = std::floor(greatest.trimmed().toDouble());
    if (number < 0 || number >= std::numeric_limits<std::int32_t>::max())
        return 1;
    return static_cast<std::int32_t>(number) + 1;
}

// The operation is zeroed first, so a year with no F_SOLDE row leaves month and operation number
// at their defaults.
void TDM::LoadLastOperation()
{
    global::CurrentOperation = CanteenOperation{};
    query_.setSql(QStringLiteral("SELECT FIRST 1 DISTINCT MM, NO_OPER FROM F_SOLDE  ORDER BY MM DESC, NO_OPER DESC"));
    query_.open();
    if (!query_.eof()) {
        global::CurrentOperation.mm = static_cast<std::uint8_t>(query_.field(QStringLiteral("MM")).asInteger());
        global::CurrentOperation.noOper =
            static_cast<std::uint8_t>(query_.field(QStringLiteral("NO_OPER")).asInteger());
    }
    query_.close();
}

QString TDM::QuarterLabel(int idQuart)
{
    query_.setSql(QStringLiteral("SELECT LIBELLE FROM T_QUART WHERE ID_QUART=:ID_QUART"));
    query_.setParam(QStringLiteral("ID_QUART"), idQuart);
    query_.open();
    const QString label = query_.eof() ? QStringLiteral("????") : query_.field(QStringLiteral("LIBELLE")).asString();
    query_.close();
    return label;
}

// An unknown quarter id gives a default Money value.
Money TDM::QuarterSpendingLimit(int idQuart)
{
    query_.setSql(QStringLiteral("SELECT DEP_MAX FROM T_QUART WHERE ID_QUART=:ID_QUART"));
    query_.setParam(QStringLiteral("ID_QUART"), idQuart);
    query_.open();
    const Money limit = query_.eof() ? Money{} : query_.field(QStringLiteral("DEP_MAX")).asMoney();
    query_.close();
    return limit;
}

// Looks at the four detail tables in turn and stops at the first that holds the article.
bool TDM::ArticleIsUsed(int idArt)
{
    for (const char* table : {"FDET_C", "FDET_C_COMP", "FDET_CG", "FDET_C_COMP_G"}) {
        query_.setSql("SELECT COUNT(ID_ART) AS NBRE FROM " + QString::fromLatin1(table) + " WHERE ID_ART=:ID_ART");
        query_.setParam(QStringLiteral("ID_ART"), idArt);
        query_.open();
        const bool used = query_.field(QStringLiteral("NBRE")).asInteger() > 0;
        query_.close();
        if (used)
            return true;
    }
    return false;
}

namespace {

// Deletes the user's old rows for the grid, then inserts one row per visible column. NUM is the
// column's position in the layout, hidden columns included in the count, so with three columns and
// the second hidden the rows get NUM 0 and 2.
void WriteGridLayout(db::Connection& connection, const QString& user, const QString& gridName, const GridLayout& grid)
{
    db::Query write(connection);
    write.setSql(QStringLiteral("DELETE FROM T_GRID WHERE USER_NAME=:USER_NAME AND GRID_NAME=:GRID_NAME"));
    write.setParam(QStringLiteral("USER_NAME"), user);
    write.setParam(QStringLiteral("GRID_NAME"), gridName);
    write.execSql();

    write.setSql(QStringLiteral(
        "INSERT INTO T_GRID       (USER_NAME, GRID_NAME, NUM, FLD_NAME, FLD_ALIGN,        FLD_WIDTH, FLD_COLOR, "
        "FLD_TITLE,        FLD_FONT_CHARSET, FLD_FONT_COLOR, FLD_FONT_NAME,        FLD_FONT_SIZE, FLD_FONT_STYLE) "
        "VALUES(:USER_NAME, :GRID_NAME, :NUM, :FLD_NAME, :FLD_ALIGN,        :FLD_WIDTH, :FLD_COLOR, :FLD_TITLE,        "
        ":FLD_FONT_CHARSET, :FLD_FONT_COLOR, :FLD_FONT_NAME,        :FLD_FONT_SIZE, :FLD_FONT_STYLE) "));
    for (std::size_t num = 0; num < grid.columns.size(); ++num) {
        const GridColumnLayout& column = grid.columns[num];
        if (!column.visible)
            continue;
        write.setParam(QStringLiteral("USER_NAME"), user);
        write.setParam(QStringLiteral("GRID_NAME"), gridName);
        write.setParam(QStringLiteral("NUM"), static_cast<int>(num));
        write.setParam(QStringLiteral("FLD_NAME"), AsciiUpper(column.fieldName, 20));
        write.setParam(QStringLiteral("FLD_ALIGN"), AlignmentValue(column.alignment));
        write.setParam(QStringLiteral("FLD_WIDTH"), column.width);
        write.setParam(QStringLiteral("FLD_COLOR"), ColorValue(column.color));
        write.setParam(QStringLiteral("FLD_TITLE"), AsciiFold(column.title, 40));
        // The font's character set as the layout table has always held it: the default one.
        write.setParam(QStringLiteral("FLD_FONT_CHARSET"), 1);
        write.setParam(QStringLiteral("FLD_FONT_COLOR"), ColorValue(column.fontColor));
        write.setParam(QStringLiteral("FLD_FONT_NAME"), AsciiFold(column.font.family(), 40));
        write.setParam(QStringLiteral("FLD_FONT_SIZE"), FontPointSize(column.font));
        write.setParam(QStringLiteral("FLD_FONT_STYLE"), FontStyleValue(column.font));
        write.execSql();
    }
}

} // namespace

// Names are uppercased and cut to 20 characters, the same form WriteGridLayout stores, so a new
// layout replaces the old one for the same user and grid.
void TDM::SaveGridLayout(const QString& userName, const GridLayout& grid)
{
    const QString user = AsciiUpper(userName, 20);
    const QString gridName = AsciiUpper(grid.gridName, 20);
    try {
        WriteGridLayout(MAIN_DB, user, gridName, grid);
    } catch (const db::Error&) {
        // The old layout stays: its delete goes back with the rows that could not be written.
        RollBack();
        // The error is passed on after the rollback, so the caller still learns that the layout
        // was not saved.
        throw;
    }
    CommitWork();
}

// Never throws, so it can be called from catch blocks and from FailOpening.
void TDM::RollBack()
{
    try {
        MAIN_DB.rollback();
    } catch (const db::Error&) {
        // The transaction is dropped with the connection, which is now lost.
    }
}

// Searches the menu three levels deep, names compared without regard to case.
bool TDM::MenuItemExists(const QString& name)
{
    const auto matches = [&name](const MainMenuItem& item) {
        return item.name.compare(name, Qt::CaseInsensitive) == 0;
    };
    for (const MainMenuItem& top : MainMenuItems()) {
        if (matches(top))
            return true;
        for (const MainMenuItem& sub : top.items) {
            if (matches(sub))
                return true;
            for (const MainMenuItem& leaf : sub.items)
                if (matches(leaf))
                    return true;
        }
    }
    return false;
}

// A name that is neither known to the menu nor starts with "REP" is reported but still checked.
// The supervisor may do everything; otherwise a user with no T_SECUR row for the object is
// allowed, and a user with a row only when TYPE_ACCES is 2.
bool TDM::CanWrite(const QString& objectName, std::int32_t userId)
{
    if (!objectName.startsWith(QLatin1String("REP")) && !MenuItemExists(objectName))
        ShowInfo("Menu inconnu ... " + objectName);
    if (global::IsSupervisor)
        return true;
    query_.setSql(QStringLiteral("SELECT TYPE_ACCES FROM T_SECUR WHERE OBJECT_NAME=:OBJECT_NAME AND ID_USER=:ID_USER"));
    query_.setParam(QStringLiteral("OBJECT_NAME"), AsciiUpper(objectName));
    query_.setParam(QStringLiteral("ID_USER"), userId);
    query_.open();
    const bool allowed = query_.eof() || query_.field(QStringLiteral("TYPE_ACCES")).asInteger() == 2;
    query_.close();
    return allowed;
}

// The time is the server's, not this workstation's, formatted as day/month/year and 24-hour time.
QString TDM::ServerTimestampText()
{
    query_.setSql(QStringLiteral("SELECT (CAST('NOW' AS TIMESTAMP)) AS FB_DATE FROM RDB$DATABASE "));
    query_.open();
    const QDateTime now = query_.field(QStringLiteral("FB_DATE")).asDateTime();
    query_.close();
    return now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The id is stored as text, the same form IsUserConnected compares against.
void TDM::MarkUserConnected(std::int32_t userId)
{
    query_.setSql("SELECT RDB$SET_CONTEXT('USER_SESSION', '" + UserSessionVariable
                  + "', :ID_USER) AS DONE FROM RDB$DATABASE");
    query_.setParam(QStringLiteral("ID_USER"), QString::number(userId));
    query_.open();
    query_.close();
}

// The variable is cleared whatever id is given; errors are swallowed so CloseDatabase can still
// disconnect.
void TDM::MarkUserDisconnected(std::int32_t userId)
{
    Q_UNUSED(userId);
    try {
        query_.setSql("SELECT RDB$SET_CONTEXT('USER_SESSION', '" + UserSessionVariable
                      + "', NULL) AS DONE FROM RDB$DATABASE");
        query_.open();
        query_.close();
    } catch (const db::Error&) {
        // A connection that is already broken names nobody any more.
    }
}

qint64 TDM::mainAttachment()
{
    query_.setSql(QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
    query_.open();
    const qint64 id = query_.field(QStringLiteral("ID")).asInteger();
    query_.close();
    return id;
}

// The count runs on a probe connection of its own and leaves out MAIN_DB's attachment, so only
// sessions of the same user elsewhere count; the probe sets no session variable, so it is never
// counted.
bool TDM::IsUserConnected(std::int32_t userId)
{
    const qint64 main = mainAttachment();
    const auto probe = ConnectWithProgramAccount(MAIN_DB.protocol(), MAIN_DB.database());
    db::Query sessions(*probe);
    sessions.setSql("SELECT COUNT(*) AS NBRE FROM MON$CONTEXT_VARIABLES V "
                    "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = V.MON$ATTACHMENT_ID "
                    "WHERE V.MON$VARIABLE_NAME = '" + UserSessionVariable + "' AND V.MON$VARIABLE_VALUE = :ID_USER "
                    "AND A.MON$ATTACHMENT_ID <> :MAIN_ATTACHMENT");
    sessions.setParam(QStringLiteral("ID_USER"), QString::number(userId));
    sessions.setParam(QStringLiteral("MAIN_ATTACHMENT"), main);
    sessions.open();
    const bool connected = sessions.field(QStringLiteral("NBRE")).asInteger() > 0;
    sessions.close();
    probe->disconnect();
    return connected;
}

// Counts attachments other than MAIN_DB's and the probe's own.
int TDM::OtherAttachmentCount()
{
    return OtherAttachments(MAIN_DB.database(), mainAttachment());
}

// The committed checks end the read transaction before anything is built. Indices are added only
// when some are missing and no other attachment exists; each one is committed on its own, a
// failing one is rolled back and skipped, and any other database error leaves the year as it is.
void TDM::AddArticleIndices()
{
    try {
        std::vector<const YearAddition*> missing;
        for (const YearAddition& index : ArticleIndexAdditions())
            if (!HoldsAddition(MAIN_DB, index))
                missing.push_back(&index);
        MAIN_DB.commit();
        if (missing.empty() || OtherAttachmentCount() > 0)
            return;
        // Seconds on a large year, between the login and the main window: the operator sees why.
        const auto progress = TfrmInfos::ShowProgress(QStringLiteral("Préparation de l'exercice en cours ... Patientez"),
                                                      static_cast<int>(missing.size()));
        for (const YearAddition* index : missing) {
            try {
                MakeAddition(MAIN_DB, *index);
                MAIN_DB.commit();
            } catch (const db::Error&) {
                RollBack();
            }
            progress->StepIt();
        }
    } catch (const db::Error&) {
        RollBack();
    }
}

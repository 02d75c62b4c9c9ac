/*
 * Builds a throwaway installation for tests. The constructor points the program's global folders,
 * database account and year at a fresh temporary folder, makes pauses take no time and routes
 * every message box to `messages`; the destructor removes that responder. DataModuleTest uses a
 * YearFolder in SetUp to open a data module on the year's file. The free helpers run statements,
 * read a single value, and insert or read back order lines on a given connection; only
 * ExecElsewhere commits.
 */
#include "support/YearFolder.h"

#include <QDir>
#include <QFile>

YearFolder::YearFolder(test::Engine engine)
{
    using namespace global;
    if (engine == test::Engine::Server)
        test::ensureServer();
    // The temporary folder and its Data subfolder are opened to every user, so a server running as
    // its own user can create the year's file there; Temp is not opened this way.
    LetServerWrite(dir_.path());
    AppDir = dir_.path() + "/";
    DataDir = AppDir + "Data/";
    QDir().mkpath(DataDir);
    LetServerWrite(DataDir);
    TempDir = AppDir + "Temp/";
    QDir().mkpath(TempDir);
    DbWorkDir = AppDir;
    DbDataDir = DataDir;
    NetworkMode = engine == test::Engine::Server;
    ServerAddress.clear();
    DbUser = QStringLiteral("SYSDBA");
    DbPassword = BuiltInDbPassword;
    EstablishmentTitle = QStringLiteral("ETABLISSEMENT DE REEDUCATION");
    ExerciseYear = 2026;
    CurrentUserId = 0;
    IsSupervisor = false;
    IsAdmin = false;
    // This runs after ExerciseYear is set, so DbPath names <temp>/Data/PELMORA_2026.DAT from the
    // start.
    pointAt(ExerciseYear);
    SetPauseScale(0);
    // The lambda reads `answer` at each call, so a test can change the reply between two
    // questions; because it captures this, it must be removed before the folder is destroyed.
    SetMessageResponder([this](const ShownMessage& message) {
        messages.push_back(message);
        return answer;
    });
}

void LetServerWrite(const QString& folder)
{
    // A server writes its files as its own user.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                      | QFile::ExeOther);
}

YearFolder::~YearFolder()
{
    // Removing the responder first keeps a message box shown later from reaching `messages` after
    // it is destroyed.
    SetMessageResponder(nullptr);
}

QString YearFolder::pathOf(int year) const
{
    // For example, year 2026 gives DataDir + "PELMORA_2026.DAT".
    return global::DataDir + "PELMORA_" + QString::number(year) + ".DAT";
}

void YearFolder::pointAt(int year)
{
    global::DbFileName = "PELMORA_" + QString::number(year) + ".DAT";
    global::DbPath = pathOf(year);
}

QStringList YearFolder::texts() const
{
    QStringList list;
    for (const ShownMessage& message : messages)
        list << message.text;
    return list;
}

void DataModuleTest::SetUp()
{
    // The folder must exist first: TDM's constructor reads the globals it has just set to create
    // and open the database.
    folder = std::make_unique<YearFolder>(engine);
    dm = std::make_unique<TDM>();
    // When the connection failed, the messages recorded while opening tell why.
    ASSERT_TRUE(global::DbConnected) << folder->texts().join('\n').toStdString();
    DM = dm.get();
    // Messages shown while opening are dropped, so each test compares only its own.
    folder->messages.clear();
}

void DataModuleTest::TearDown()
{
    // DM is cleared before the module it points at is destroyed, and the module goes before the
    // folder, so its connection closes before the temporary folder and the responder do.
    DM = nullptr;
    dm.reset();
    folder.reset();
}

void DataModuleTest::exec(const QString& sql)
{
    Exec(dm->MAIN_DB, sql);
}

QVariant DataModuleTest::scalar(const QString& sql)
{
    return Scalar(dm->MAIN_DB, sql);
}

void Exec(db::Connection& connection, const QString& sql)
{
    db::Query query(connection);
    query.setSql(sql);
    query.execSql();
}

void ExecElsewhere(const db::Connection& like, const QString& sql)
{
    // A second connection with the program's account, on the protocol and database of `like`; its
    // commit does not depend on the transaction of `like`.
    const auto other = ConnectWithProgramAccount(like.protocol(), like.database());
    Exec(*other, sql);
    other->commit();
}

QVariant Scalar(db::Connection& connection, const QString& sql)
{
    db::Query query(connection);
    query.setSql(sql);
    query.open();
    return query.field(0).value();
}

void InsertLine(db::Connection& connection, const QString& lineTable, int idFact, int num, int idArt, const QString& qte,
                const QString& qteR, const QString& price)
{
    // The quantities and the price go into the statement unquoted, so they must be written as SQL
    // numbers, for example "2.5".
    Exec(connection, QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) VALUES (%2, %3, %4, %5, %6, %7)")
                         .arg(lineTable)
                         .arg(idFact)
                         .arg(num)
                         .arg(idArt)
                         .arg(qte, qteR, price));
}

QStringList CommittedLines(db::Connection& connection, const QString& lineTable, int idFact)
{
    // The rollback drops everything uncommitted on this connection, the caller's own pending
    // writes included, before the lines are read; a line NUM 1 of article 7 gives a string
    // starting "1:7:".
    connection.rollback();
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT NUM, ID_ART, QTE, QTE_R, P_UNIT FROM ") + lineTable
             + QStringLiteral(" WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
    q.setParam(QStringLiteral("ID_FACT"), idFact);
    q.open();
    QStringList found;
    for (; !q.eof(); q.next())
        found << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(q.field(QStringLiteral("NUM")).asInteger())
                     .arg(q.field(QStringLiteral("ID_ART")).asInteger())
                     .arg(q.field(QStringLiteral("QTE")).asMoney().toPlainString(),
                          q.field(QStringLiteral("QTE_R")).asMoney().toPlainString(),
                          q.field(QStringLiteral("P_UNIT")).asMoney().toPlainString());
    return found;
}

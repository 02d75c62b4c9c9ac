#pragma once
// An installation whose data folder and temporary folder ("Temp/") lie in a fresh temporary
// folder, for tests of the data module and of every window that reads and writes the year's
// database.
//
//   YearFolder folder;               // embedded engine; test::Engine::Server: the local server
//   folder.pointAt(2026);            // DbPath := <data folder>/PELMORA_2026.DAT
//   TDM dm;                          // creates and opens it, as at start
//
// While it lives, pauses take no time and every message box is recorded in `messages` and
// answered with `answer` instead of being shown. Derive from DataModuleTest to get a data
// module `DM` already open on a new database of the year 2026.

#include "core/UDM.h"
#include "core/global.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class YearFolder
{
public:
    explicit YearFolder(test::Engine engine = test::Engine::Embedded);
    ~YearFolder();
    YearFolder(const YearFolder&) = delete;
    YearFolder& operator=(const YearFolder&) = delete;

    // The path of a year's file in the data folder.
    QString pathOf(int year) const;
    // DbFileName and DbPath name that year's file; ExerciseYear is left as it is (a change of
    // year opens the new file while it still holds the old year).
    void pointAt(int year);
    // The texts of the messages shown so far.
    QStringList texts() const;

    std::vector<ShownMessage> messages;
    int answer = mrOk;

private:
    QTemporaryDir dir_;
};

// Lets the user of the local Firebird server write in that folder, as a server's folders must.
void LetServerWrite(const QString& folder);

// A statement on a connection, not committed.
void Exec(db::Connection& connection, const QString& sql);
// A statement run and committed on a connection of its own to the same database, as another
// workstation would.
void ExecElsewhere(const db::Connection& like, const QString& sql);
// The first column of the first row of a select.
QVariant Scalar(db::Connection& connection, const QString& sql);
// A line of an order in a line table ("FDET_C", "FDET_CG", ...), not committed.
void InsertLine(db::Connection& connection, const QString& lineTable, int idFact, int num, int idArt, const QString& qte,
                const QString& qteR, const QString& price);
// The lines of an order in a line table as "NUM:ID_ART:QTE:QTE_R:P_UNIT", in NUM order, read
// after a rollback, so only what was committed shows.
QStringList CommittedLines(db::Connection& connection, const QString& lineTable, int idFact);

// A data module open on a new database of the year 2026 (embedded engine, or the local server
// when a derived fixture sets `engine` before SetUp), installed as DM.
class DataModuleTest : public ::testing::Test
{
protected:
    test::Engine engine = test::Engine::Embedded;

    void SetUp() override;
    void TearDown() override;

    // A statement on DM's connection, not committed.
    void exec(const QString& sql);
    // The first column of the first row of a select on DM's connection.
    QVariant scalar(const QString& sql);

    std::unique_ptr<YearFolder> folder;
    std::unique_ptr<TDM> dm;
};

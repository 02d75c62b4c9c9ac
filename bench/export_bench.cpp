// Accountant export timings, run by hand with the tests' own server (scripts/test-server):
//   scripts/test-server build/bench/export_bench [detainees]
// A year database of N detainees (20,000 by default) on the embedded engine and another on the
// server at 127.0.0.1, filled alike: every detainee with an order in an earlier operation, two
// in three with one in the exported operation (one in five of those given back whole), one in
// ten with a complementary order in it. The export of the operation is written from each, best
// of three rounds; the two files must be byte for byte the same. Prints both times and the
// ratio of the server to the embedded engine.

#include "bench/BenchFolder.h"
#include "canteen/SpendingExport.h"
#include "db/Query.h"
#include "schema/Schema.h"
#include "tests/support/TextFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::uint8_t Month = 9;
constexpr std::uint8_t Operation = 2;
constexpr int Rounds = 3;

// An order header of the detainee in one table and operation.
void order(db::Query& insert, int idFact, int idDet, int noOper, Money total, Money totR)
{
    insert.setParam(QStringLiteral("ID_FACT"), idFact);
    insert.setParam(QStringLiteral("NO_OPER"), noOper);
    insert.setParam(QStringLiteral("ID_DET"), idDet);
    insert.setParam(QStringLiteral("TOTAL"), total);
    insert.setParam(QStringLiteral("TOT_R"), totR);
    insert.execSql();
}

void fill(db::Connection& connection, int detainees)
{
    db::ScriptRunner(connection).run(SchemaScript());
    connection.commit();
    db::Query detainee(connection), detaineeOrder(connection), complementary(connection);
    detainee.setSql(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM) VALUES (:ID_DET, :NO_ECROU, :NOM)"));
    const QString columns = QStringLiteral(" (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE, TOTAL, TOT_R) VALUES "
                                           "(:ID_FACT, %1, :NO_OPER, :ID_DET, 2500, :TOTAL, :TOT_R)")
                                .arg(Month);
    detaineeOrder.setSql(QStringLiteral("INSERT INTO FENT_C") + columns);
    complementary.setSql(QStringLiteral("INSERT INTO FENT_C_COMP") + columns);
    int idFact = 0;
    for (int d = 1; d <= detainees; ++d) {
        detainee.setParam(QStringLiteral("ID_DET"), d);
        detainee.setParam(QStringLiteral("NO_ECROU"), QStringLiteral("E%1").arg(d));
        detainee.setParam(QStringLiteral("NOM"), QStringLiteral("DETENU %1").arg(d));
        detainee.execSql();
        const Money total = Money::fromCents(1000 + (d % 997) * 25);
        order(detaineeOrder, ++idFact, d, Operation - 1, total, Money());
        if (d % 3 != 0)
            order(detaineeOrder, ++idFact, d, Operation, total, d % 5 == 0 ? total : Money::fromCents(d % 300));
        if (d % 10 == 0)
            order(complementary, ++idFact, d, Operation, Money::fromCents(3050), Money());
    }
    connection.commit();
}

// The best time of a few exports into the file, in milliseconds.
double bestExport(db::Connection& connection, const QString& path)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        spending::Write(connection, path, Month, Operation);
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// A new year database of the detainees on one engine, and its export timed.
double run(const char* protocol, const QString& database, int detainees, const QString& exportPath)
{
    CreateBenchDatabase(QString::fromLatin1(protocol), database);
    db::Connection connection;
    connection.setProtocol(QString::fromLatin1(protocol));
    connection.setDatabase(database);
    connection.setUser(global::DbUser);
    connection.setPassword(global::DbPassword);
    connection.connect();
    fill(connection, detainees);
    return bestExport(connection, exportPath);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int detainees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    try {
        const QTemporaryDir dir = ServerBenchFolder();
        const QString embeddedFile = dir.filePath(QStringLiteral("EMBEDDED.DAT"));
        const QString serverFile = dir.filePath(QStringLiteral("SERVER.DAT"));
        const double embedded = run(db::EmbeddedProtocol, dir.filePath(QStringLiteral("PELMORA_EMBEDDED.DAT")), detainees,
                                    embeddedFile);
        const double server = run(db::RemoteProtocol, QStringLiteral("127.0.0.1:") + dir.filePath(QStringLiteral("PELMORA_SERVER.DAT")),
                                  detainees, serverFile);
        const QByteArray bytes = ReadFileBytes(embeddedFile);
        if (bytes != ReadFileBytes(serverFile))
            throw std::runtime_error("the two files differ");
        std::printf("%d detainees, %lld records, best of %d exports\n", detainees,
                    static_cast<long long>(bytes.size() / spending::RecordSize), Rounds);
        std::printf("embedded engine        %9.1f ms\n", embedded);
        std::printf("server at 127.0.0.1    %9.1f ms  (%.2fx the embedded engine)\n", server, server / embedded);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Lays out a 10,000-row report grouped on three levels from an embedded database, then renders it
// to a PDF file; prints the time of each step and the pages per second.
//   QT_QPA_PLATFORM=offscreen build/bench/report_bench [rows]

#include "bench/BenchFolder.h"
#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace report;

namespace {

// CreateBenchDatabase creates the embedded file at path, then a new connection opens it with the
// global user and password. main disconnects it before returning, and it is destroyed before the
// temporary folder that holds it.
std::unique_ptr<db::Connection> createDatabase(const QString& path)
{
    CreateBenchDatabase(QString::fromLatin1(db::EmbeddedProtocol), path);
    auto connection = std::make_unique<db::Connection>();
    connection->setProtocol(db::EmbeddedProtocol);
    connection->setDatabase(path);
    connection->setUser(global::DbUser);
    connection->setPassword(global::DbPassword);
    connection->connect();
    return connection;
}

// The table is created and committed first. One prepared insert is then reused for every row, with
// a single commit after the last.
void fill(db::Connection& connection, int rows)
{
    db::Query q(connection);
    q.setSql("CREATE TABLE LINES (ID INTEGER, QUART VARCHAR(20), DETENU VARCHAR(20), FACT INTEGER, "
             "DESIG VARCHAR(60), QTE DECIMAL(15,2), P_UNIT DECIMAL(15,2))");
    q.execSql();
    connection.commit();
    q.setSql("INSERT INTO LINES VALUES (:ID, :QUART, :DETENU, :FACT, :DESIG, :QTE, :P_UNIT)");
    for (int n = 0; n < rows; ++n) {
        q.setParam("ID", n);
        // With 10,000 rows, QUART gives 4 quarters of 2,500 rows, DETENU changes every 50 rows and
        // FACT every 10. DETENU is padded to six digits so that the text order matches the
        // numbers: n = 125 gives "000002", which sorts before "000010".
        q.setParam("QUART", QStringLiteral("QUARTIER %1").arg(n / 2500 + 1));
        q.setParam("DETENU", QStringLiteral("%1").arg(n / 50, 6, 10, QLatin1Char('0')));
        q.setParam("FACT", n / 10);
        q.setParam("DESIG", QStringLiteral("ARTICLE DE CANTINE NUMERO %1").arg(n % 97));
        // QTE runs from 1 to 5 units and P_UNIT from 25 to 1024 cents.
        q.setParam("QTE", Money::fromUnits(n % 5 + 1));
        q.setParam("P_UNIT", Money::fromCents(n % 1000 + 25));
        q.execSql();
    }
    connection.commit();
}

void buildReport(Report& rpt, QueryDataSource& rows)
{
    rpt.setTitle("Banc d'essai");
    rpt.setDataSource(&rows);
    const double width = rpt.printableWidth();
    Band& header = rpt.addBand(BandKind::PageHeader, "pgHeader", 40);
    header.addLabel("lTitle", "ETAT DES COMMANDES", {0, 0, width, 20}).setAlignment(Qt::AlignHCenter);
    header.addShape("HeaderShape", ShapeKind::Rectangle, {0, 22, width, 16}).setFill(QColor(242, 242, 242));

    // The group levels follow the ORDER BY of the statement in main: QUART, then DETENU, then
    // FACT.
    const char* levels[] = {"QUART", "DETENU", "FACT"};
    std::vector<Band*> groups;
    for (const char* field : levels) {
        Band& group = rpt.addGroup(QStringLiteral("grp") + field, 22, QString::fromLatin1(field));
        group.addDataText(QStringLiteral("db") + field, &rows, field, {10, 3, 200, 16}).setFont(QFont("Arial", 10, QFont::Bold));
        groups.push_back(&group);
    }
    Band& detail = rpt.addBand(BandKind::Detail, "detail", 18);
    detail.addDataText("dbId", &rows, "ID", {0, 1, 50, 16}).setAlignment(Qt::AlignRight);
    detail.addDataText("dbDesig", &rows, "DESIG", {60, 1, 300, 16});
    detail.addDataText("dbQte", &rows, "QTE", {370, 1, 80, 16}).setMask("### ### ##0.00");
    detail.addDataText("dbPU", &rows, "P_UNIT", {460, 1, 100, 16}).setMask("### ### ##0.00");
    detail.addShape("rule", ShapeKind::HorLine, {0, 17, width, 1});
    // Footers are added from the innermost group outward: FACT, then DETENU, then QUART. Each one
    // sums the detail band's P_UNIT.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        Band& footer = rpt.addGroupFooter(**it, (*it)->name() + "End", 20);
        footer.addSum((*it)->name() + "Sum", detail, "P_UNIT", {460, 2, 100, 16}).setMask("### ### ##0.00");
    }
    rpt.addBand(BandKind::PageFooter, "pgFooter", 20)
        .addSysData("SysPgNumber", SysDataKind::PageNumber, {width / 2 - 50, 2, 100, 16}, "Page : ");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A missing argument gives 10,000 rows. A non-numeric argument gives 0 through atoi, so no
    // rows are inserted.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QElapsedTimer clock;

    clock.start();
    auto connection = createDatabase(dir.filePath("BENCH.DAT"));
    fill(*connection, rows);
    std::printf("database of %d rows:   %8lld ms\n", rows, static_cast<long long>(clock.elapsed()));

    db::Query query(*connection);
    query.setSql("SELECT * FROM LINES ORDER BY QUART, DETENU, FACT, ID");
    QueryDataSource source(query);
    Report rpt;
    buildReport(rpt, source);
    qint64 openMs = 0;
    // The query is opened inside the report's hook, so that its time is also measured on its own
    // and printed as openMs.
    rpt.beforePrint = [&](Report&) {
        QElapsedTimer open;
        open.start();
        query.open();
        openMs = open.elapsed();
    };

    // Restarted so that the layout time leaves out creating and filling the database.
    clock.restart();
    const auto pages = rpt.prepare();
    const qint64 layoutMs = clock.elapsed();

    clock.restart();
    const QString pdf = dir.filePath("bench.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setTitle(rpt.title());
        PrintPages(writer, pages->pages(), 1, pages->pageCount(), 1);
    }
    const qint64 renderMs = clock.elapsed();

    const double count = pages->pageCount();
    // Guards against 0 ms. For example, 200 pages in 400 ms gives 500 pages/s.
    const auto perSecond = [&](qint64 ms) { return ms > 0 ? count * 1000.0 / static_cast<double>(ms) : 0.0; };
    std::printf("pages:                  %8d\n", pages->pageCount());
    std::printf("layout (query + pages): %8lld ms  %8.0f pages/s  (query %lld ms)\n", static_cast<long long>(layoutMs),
                perSecond(layoutMs), static_cast<long long>(openMs));
    std::printf("render to PDF:          %8lld ms  %8.0f pages/s  (%lld KB)\n", static_cast<long long>(renderMs),
                perSecond(renderMs), static_cast<long long>(QFileInfo(pdf).size() / 1024));
    std::printf("together:               %8lld ms  %8.0f pages/s\n", static_cast<long long>(layoutMs + renderMs),
                perSecond(layoutMs + renderMs));
    connection->disconnect();
    return 0;
}

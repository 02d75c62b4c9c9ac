// Balance import and detainee list timings, run by hand (QT_QPA_PLATFORM=offscreen):
//   build/bench/import_bench [detainees]
// 1. A balance file of N detainees imported through the import window (pauses off) into a new
//    embedded year database, against a bare loop of the same rows inserted through db/ with two
//    prepared statements (T_DETENU and F_SOLDE) in one transaction, into another new one.
// 2. The detainee list opened on those rows, then one keystroke in the grid (a search on "1")
//    and a second one in the search box ("12").
// Each measure is the best of three rounds.

#include "canteen/UImp_Solde.h"
#include "bench/BenchFolder.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/UListDet.h"
#include "tests/support/BalanceFileBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

BalanceFileBuilder makeFile(int detainees)
{
    BalanceFileBuilder b;
    b.header(3, 2, 5);
    for (int i = 1; i <= detainees; ++i)
        b.detainee(i, QByteArray::number(i), "DETENU NUMERO " + QByteArray::number(i),
                   "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf " + QByteArray::number(i), 10000LL * (i % 5000));
    return b;
}

double millis(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The time of the inserts and their commit, on the data module's connection as the import.
double bareLoop(db::Connection& connection, int detainees)
{
    db::Query det(connection), solde(connection);
    det.setSql(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (:ID_DET, :NO_ECROU, :NOM, :NOM_AR)"));
    solde.setSql(QStringLiteral("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (:ID_DET, :MM, :NO_OPER, :MT_SOLDE)"));
    const QString nomAr = QString::fromUtf8("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf ");
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= detainees; ++i) {
        det.setParam(QStringLiteral("ID_DET"), i);
        det.setParam(QStringLiteral("NO_ECROU"), QString::number(i));
        det.setParam(QStringLiteral("NOM"), QStringLiteral("DETENU NUMERO ") + QString::number(i));
        det.setParam(QStringLiteral("NOM_AR"), nomAr + QString::number(i));
        det.execSql();
        solde.setParam(QStringLiteral("ID_DET"), i);
        solde.setParam(QStringLiteral("MM"), 3);
        solde.setParam(QStringLiteral("NO_OPER"), 2);
        solde.setParam(QStringLiteral("MT_SOLDE"), Money::fromUnits(i % 5000));
        solde.execSql();
    }
    connection.commit();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A new year database opened by the data module, as at start.
std::unique_ptr<TDM> openYear(int year)
{
    global::DbFileName = QStringLiteral("PELMORA_%1.DAT").arg(year);
    global::DbPath = global::DataDir + global::DbFileName;
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    return dm;
}

// The statement the detainee list opens with.
QString makeListStatement()
{
    TfrmListDet list;
    list.MM = 3;
    list.NoOper = 2;
    list.show();
    return list.statement();
}

void typeIn(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int detainees = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    UseBenchFolder(dir);
    SetControlsEnvironment();
    SetMessageResponder([](const ShownMessage&) { return mrYes; });

    const QString filePath = dir.path() + QStringLiteral("/cantine.dat");
    makeFile(detainees).save(filePath);

    double best[6] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
    for (int round = 1; round <= 3; ++round) {
        {
            const auto dm = openYear(2100 + round);
            best[0] = std::min(best[0], bareLoop(dm->MAIN_DB, detainees));
        }
        const auto dm = openYear(2000 + round);
        {
            TfrmImp_Solde window;
            window.MM = 3;
            window.NoOper = 2;
            window.show();
            window.chooseFile(filePath);
            best[1] = std::min(best[1], millis([&] {
                                   if (!window.applyImport())
                                       std::fprintf(stderr, "the import failed\n");
                               }));
        }
        const QString statement = makeListStatement();
        best[5] = std::min(best[5], millis([&] {
                               db::Query rows(dm->MAIN_DB);
                               rows.setSql(statement);
                               rows.setParam(QStringLiteral("MM"), 3);
                               rows.setParam(QStringLiteral("NO_OPER"), 2);
                               rows.open();
                           }));
        {
            TfrmListDet list;
            list.MM = 3;
            list.NoOper = 2;
            best[2] = std::min(best[2], millis([&] { list.show(); }));
            if (list.rowCount() != detainees)
                std::fprintf(stderr, "the list shows %d rows\n", list.rowCount());
            best[3] = std::min(best[3], millis([&] { typeIn(list.grid(), Qt::Key_1, QStringLiteral("1")); }));
            best[4] = std::min(best[4], millis([&] { list.searchBox()->insert(QStringLiteral("2")); }));
            std::printf("round %d: search \"12\" lists %d rows\n", round, list.rowCount());
        }
        DM = nullptr;
    }
    std::printf("%d detainees\n", detainees);
    std::printf("bare insert loop through db/  %9.1f ms\n", best[0]);
    std::printf("import through the window     %9.1f ms  (%.2fx the bare loop)\n", best[1], best[1] / best[0]);
    std::printf("detainee list opened          %9.1f ms  (its statement alone %.1f ms)\n", best[2], best[5]);
    std::printf("keystroke in the grid (\"1\")   %9.1f ms\n", best[3]);
    std::printf("keystroke in the box (\"12\")   %9.1f ms\n", best[4]);
    return 0;
}

// Supplier order generation timings, run by hand (QT_QPA_PLATFORM=offscreen):
//   build/bench/supplier_bench [orders]
// An operation of N detainee orders with five lines each over 200 articles in 10 families (some
// articles at two prices), in a new embedded year database. Then, round after round:
// 1. the bare work, as a careful client would write it: the operation summed by one grouped
//    statement read once, then for each family its groups inserted as lines with one prepared
//    statement and a header, one commit;
// 2. the ten supplier orders generated through the global supplier order window (progress
//    window and all, pauses off).
// Also timed: the operation's one summing statement alone, and the generation's own summing
// statement run once for each family, the least that ten separate generations read.
// Each measure is the best of five rounds: other developers load the machine too.

#include "bench/BenchFolder.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/Query.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/UBC_G.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int Families = 10;
constexpr int Articles = 200;
constexpr int LinesPerOrder = 5;

double millis(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void exec(db::Connection& connection, const QString& sql)
{
    db::Query q(connection);
    q.setSql(sql);
    q.execSql();
}

// Families 1..10, article a in family (a - 1) / 20 + 1, supplier f for family f.
void fill(TDM& dm, int orders)
{
    db::Connection& c = dm.MAIN_DB;
    for (int f = 1; f <= Families; ++f) {
        exec(c, QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ACTIVITE, ADR, ID_WIL) VALUES (%1, 'FOURNISSEUR %1', 'GROS', "
                               "'ADRESSE', 16)")
                    .arg(f));
        exec(c, QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (%1, 'FAMILLE %1', %1)").arg(f));
    }
    for (int a = 1; a <= Articles; ++a)
        exec(c, QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, %2, %3.25, 'U', "
                               "'ARTICLE %1')")
                    .arg(a)
                    .arg((a - 1) / (Articles / Families) + 1)
                    .arg(a % 40 + 1));
    exec(c, QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (3, 2, 5, 0)"));
    db::Query header(c), line(c);
    header.setSql(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, NO_FACT, ID_DET, MT_SOLDE, TOTAL, TOT_R) "
                                 "VALUES (:ID_FACT, 3, 2, :ID_FACT, :ID_FACT, 5000, 0, 0)"));
    line.setSql(QStringLiteral("INSERT INTO FDET_C (ID_FACT, NUM, ID_ART, QTE, QTE_R, P_UNIT) "
                               "VALUES (:ID_FACT, :NUM, :ID_ART, :QTE, :QTE_R, :P_UNIT)"));
    for (int o = 1; o <= orders; ++o) {
        header.setParam(QStringLiteral("ID_FACT"), o);
        header.execSql();
        for (int n = 1; n <= LinesPerOrder; ++n) {
            const int article = (o * 7 + n * 13) % Articles + 1;
            line.setParam(QStringLiteral("ID_FACT"), o);
            line.setParam(QStringLiteral("NUM"), n);
            line.setParam(QStringLiteral("ID_ART"), article);
            line.setParam(QStringLiteral("QTE"), Money::fromCents(100 * (n % 3 + 1) + (o % 2) * 50));
            line.setParam(QStringLiteral("QTE_R"), Money::fromUnits(o % 10 == 0 ? 1 : 0));
            // A price update half-way: the later orders pay a little more.
            line.setParam(QStringLiteral("P_UNIT"), Money::fromCents((article % 40 + 1) * 100 + 25 + (o > orders / 2 ? 10 : 0)));
            line.execSql();
        }
    }
    c.commit();
}

std::set<int> familyArticles(int family)
{
    std::set<int> articles;
    for (int a = 1; a <= Articles; ++a)
        if ((a - 1) / (Articles / Families) + 1 == family)
            articles.insert(a);
    return articles;
}

// The same rows as a generation, written without the window, its progress or its checks.
void bareWork(TDM& dm)
{
    db::Connection& c = dm.MAIN_DB;
    db::Query sums(c), header(c);
    sums.setSql(QStringLiteral("SELECT ID_ART, P_UNIT,        SUM(QTE) AS TOT_QTE,        SUM(QTE_R) AS TOT_QTE_R FROM "
                               "FDET_C WHERE ID_FACT IN       (SELECT ID_FACT FROM FENT_C        WHERE (MM=:MM)AND      "
                               "        (NO_OPER=:NO_OPER)) GROUP BY ID_ART, P_UNIT ORDER BY ID_ART, P_UNIT"));
    sums.setParam(QStringLiteral("MM"), 3);
    sums.setParam(QStringLiteral("NO_OPER"), 2);
    sums.open();
    std::vector<purchasing::SummedGroup> groups;
    for (; !sums.eof(); sums.next())
        groups.push_back({static_cast<std::int32_t>(sums.field(0).asInteger()), sums.field(1).asMoney(),
                          sums.field(2).asMoney(), sums.field(3).asMoney()});

    header.setSql(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, NO_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) "
                                 "VALUES (:ID_FACT, '9999', 3, 2, :ID_FAM, :ID_FAM)"));
    for (int f = 1; f <= Families; ++f) {
        const std::set<int> articles = familyArticles(f);
        std::vector<purchasing::SummedGroup> family;
        std::copy_if(groups.begin(), groups.end(), std::back_inserter(family),
                     [&articles](const purchasing::SummedGroup& group) { return articles.contains(group.idArt); });
        const int key = dm.NextGeneratorValue(QStringLiteral("GEN_ID_CG"));
        purchasing::WriteLines(c, QStringLiteral("FDET_CG"), key, family, {});
        header.setParam(QStringLiteral("ID_FACT"), key);
        header.setParam(QStringLiteral("ID_FAM"), f);
        header.execSql();
        c.commit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int orders = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    UseBenchFolder(dir);
    global::DbFileName = QStringLiteral("PELMORA_2026.DAT");
    global::DbPath = global::DataDir + global::DbFileName;
    SetMessageResponder([](const ShownMessage& m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return mrOk;
    });
    auto dm = std::make_unique<TDM>();
    DM = dm.get();
    std::printf("filling %d orders of %d lines... %.0f ms\n", orders, LinesPerOrder,
                millis([&] { fill(*dm, orders); }));

    double bare = 1e300, generated = 1e300, summing = 1e300, families = 1e300;
    for (int round = 1; round <= 5; ++round) {
        summing = std::min(summing, millis([&] {
                               db::Query sums(dm->MAIN_DB);
                               sums.setSql(QStringLiteral("SELECT ID_ART, P_UNIT, SUM(QTE), SUM(QTE_R) FROM FDET_C WHERE "
                                                          "ID_FACT IN (SELECT ID_FACT FROM FENT_C WHERE (MM=3) AND "
                                                          "(NO_OPER=2)) GROUP BY ID_ART, P_UNIT"));
                               sums.open();
                           }));
        families = std::min(families, millis([&] {
                                for (int f = 1; f <= Families; ++f)
                                    purchasing::SumFamily(dm->MAIN_DB, purchasing::GlobalOrderTables(), 3, 2, f);
                                dm->MAIN_DB.commit();
                            }));
        bare = std::min(bare, millis([&] { bareWork(*dm); }));
        TfrmBC_G window;
        window.show();
        generated = std::min(generated, millis([&] {
                                 for (int f = 1; f <= Families; ++f) {
                                     window.edNoFact->setText(purchasing::ProposedNumber(*dm, QStringLiteral("FENT_CG")));
                                     window.GenerateBC_G(3, 2, f);
                                 }
                             }));
        std::printf("round %d: bare %.1f ms, generated %.1f ms\n", round, bare, generated);
    }
    db::Query lines(dm->MAIN_DB);
    lines.setSql(QStringLiteral("SELECT COUNT(*) FROM FDET_CG"));
    lines.open();
    std::printf("%d detainee orders, %d lines, %d articles in %d families; %lld supplier lines written\n", orders,
                orders * LinesPerOrder, Articles, Families, lines.field(0).asInteger());
    std::printf("one summing statement                %9.1f ms\n", summing);
    std::printf("each family summed on its own        %9.1f ms\n", families);
    std::printf("bare: summing once + 10 x inserts    %9.1f ms\n", bare);
    std::printf("10 orders through the window         %9.1f ms  (%.2fx the bare work)\n", generated, generated / bare);
    DM = nullptr;
    return 0;
}

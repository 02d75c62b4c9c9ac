// Supplier orders without a window: the sums of a family's articles over an operation, the
// running-total rule, the header and the supplier snapshot, one unit per generation and rebuild,
// the proposed numbers, the header's save, the delete and the line moves.

#include "purchasing/SupplierOrders.h"

#include "support/SupplierOrderData.h"

#include "db/Query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace purchasing;
using namespace std::chrono_literals;

namespace {

// Generates orders straight into the database through the purchasing routines and reads back what
// they committed or left pending.
class SupplierOrders : public SupplierOrderData
{
protected:
    // Month 3, operation 2 and today's date, the operation the fixture's detainee orders belong
    // to; the number is "0001" unless given.
    GenerationRequest request(int idFam, const QString& noFact = QStringLiteral("0001"))
    {
        GenerationRequest r;
        r.mm = 3;
        r.noOper = 2;
        r.idFam = idFam;
        r.noFact = noFact;
        r.date = QDate::currentDate();
        r.login = QStringLiteral("MANAGER");
        return r;
    }

    // Builds "num:article:quantity:given back:price", the form the committed lines are compared
    // in.
    QString line(int num, int idArt, const char* qte, const char* qteR, const char* price) const
    {
        // The three-string arg fills %3, %4 and %5 in one pass.
        return QStringLiteral("%1:%2:%3:%4:%5").arg(num).arg(idArt).arg(QLatin1String(qte), QLatin1String(qteR),
                                                                           QLatin1String(price));
    }

    // Reads one column of one header; table and field go into the statement as text.
    QVariant headerField(const QString& table, int idFact, const QString& field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID_FACT=%3").arg(field, table).arg(idFact));
    }

    // A step of 0 reads the generator without advancing it, so the read itself spends no key.
    int generatorValue() { return scalar(QStringLiteral("SELECT GEN_ID(GEN_ID_CG, 0) FROM RDB$DATABASE")).toInt(); }

    // Every row of the supplier order tables and snapshots, committed or pending.
    int supplierRows()
    {
        int rows = 0;
        for (const char* table : {"FENT_CG", "FDET_CG", "FENT_C_COMP_G", "FDET_C_COMP_G", "FFR_BC"})
            rows += scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
        return rows;
    }

    // A trigger that refuses the rows of a table the condition picks.
    void refuse(const QString& table, const QString& condition)
    {
        // The exception is committed before the trigger that raises it is created.
        exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'Ligne refusee'"));
        ASSERT_TRUE(DM->CommitWork());
        // Raises before each insert whose new row meets the condition, so the insert fails with
        // "Ligne refusee".
        exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT AS BEGIN IF (%2) THEN EXCEPTION E_REFUSED; "
                            "END")
                 .arg(table, condition));
        ASSERT_TRUE(DM->CommitWork());
    }
};

TEST_F(SupplierOrders, AFamilysOrderSumsItsArticlesAtEachPriceOverTheOperation)
{
    const auto first = GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    ASSERT_TRUE(first.has_value());
    // Article A shows on two lines because it was ordered at two prices; each line sums the
    // quantities of one article at one price.
    const QStringList expected = {line(1, artA, "7.00", "1.00", "19.99"), line(2, artA, "1.00", "0.00", "21.50"),
                                  line(3, artB, "1.50", "0.00", "0.25")};
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *first), expected);

    // 7 x 19.99 = 139.93, 21.50, 1.50 x 0.25 = 0.37 cut; 1 x 19.99 given back.
    const QString header = QStringLiteral("FENT_CG");
    // 7 x 19.99 = 139.93 plus 21.50 plus 0.37 makes 161.80.
    EXPECT_EQ(headerField(header, *first, QStringLiteral("MT_G")).value<Money>(), *Money::parse(QStringLiteral("161.80")));
    EXPECT_EQ(headerField(header, *first, QStringLiteral("MT_R")).value<Money>(), *Money::parse(QStringLiteral("19.99")));
    EXPECT_EQ(headerField(header, *first, QStringLiteral("NO_FACT")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(headerField(header, *first, QStringLiteral("MM")).toInt(), 3);
    EXPECT_EQ(headerField(header, *first, QStringLiteral("NO_OPER")).toInt(), 2);
    EXPECT_EQ(headerField(header, *first, QStringLiteral("ID_FOUR")).toInt(), s1);
    EXPECT_EQ(headerField(header, *first, QStringLiteral("ID_FAM")).toInt(), f1);
    // A generation writes no note.
    EXPECT_EQ(headerField(header, *first, QStringLiteral("NB")).toString(), QString());
    EXPECT_EQ(headerField(header, *first, QStringLiteral("USERID")).toString(), QStringLiteral("MANAGER"));
    // Order date, change date and creation date are all the request's date.
    for (const char* date : {"DFACT", "DATE_M", "DATE_C"})
        EXPECT_EQ(headerField(header, *first, QLatin1String(date)).toDate(), QDate::currentDate()) << date;

    // The snapshot copies the supplier's name, activity, address and ID_WIL at generation, keyed
    // by supplier, month and operation.
    db::Query snapshot(DM->MAIN_DB);
    snapshot.setSql(QStringLiteral("SELECT * FROM FFR_BC"));
    snapshot.open();
    ASSERT_EQ(snapshot.recordCount(), 1);
    EXPECT_EQ(snapshot.field(QStringLiteral("ID_FOUR")).asInteger(), s1);
    EXPECT_EQ(snapshot.field(QStringLiteral("NOM")).asString(), QStringLiteral("EPICERIE CENTRALE"));
    EXPECT_EQ(snapshot.field(QStringLiteral("ACTIVITE")).asString(), QStringLiteral("VENTE EN GROS"));
    EXPECT_EQ(snapshot.field(QStringLiteral("ADR")).asString(), QStringLiteral("12 RUE DES ORANGERS"));
    EXPECT_EQ(snapshot.field(QStringLiteral("ID_WIL")).asInteger(), 16);
    EXPECT_EQ(snapshot.field(QStringLiteral("MM")).asInteger(), 3);
    EXPECT_EQ(snapshot.field(QStringLiteral("NO_OPER")).asInteger(), 2);

    // A second generation writes a second order with the same lines, and no second snapshot.
    const auto second = GenerateOrder(*DM, GlobalOrderTables(), request(f1, QStringLiteral("0002")));
    ASSERT_TRUE(second.has_value());
    // Each generation takes its own key.
    EXPECT_NE(*second, *first);
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *second), expected);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 2);
    // The operation already has s1's snapshot, so the second generation adds none.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
    EXPECT_TRUE(folder->messages.empty());
}

// The catalogue accepts an article twice: it belongs to each family that lists it, and its
// detainee lines count once in each.
TEST_F(SupplierOrders, AnArticleListedTwiceCountsOnceForEachFamilyListingIt)
{
    // Lists article A a second time under f1, and article B also under f2.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, %2, 19.99, 'U', 'CAFE')")
             .arg(artA)
             .arg(f1));
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, %2, 0.25, 'U', 'SUCRE')")
             .arg(artB)
             .arg(f2));
    ASSERT_TRUE(DM->CommitWork());

    const auto first = GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    ASSERT_TRUE(first.has_value());
    // The second listing under f1 does not double article A's quantities.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *first),
              (QStringList{line(1, artA, "7.00", "1.00", "19.99"), line(2, artA, "1.00", "0.00", "21.50"),
                           line(3, artB, "1.50", "0.00", "0.25")}));
    EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *first, QStringLiteral("MT_G")).value<Money>(),
              *Money::parse(QStringLiteral("161.80")));

    const auto second = GenerateOrder(*DM, GlobalOrderTables(), request(f2, QStringLiteral("0002")));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *second),
              (QStringList{line(1, artB, "1.50", "0.00", "0.25"), line(2, artC, "2.00", "0.00", "5.00")}));
    // 1.50 x 0.25 = 0.37 cut plus 2 x 5.00 makes 10.37.
    EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *second, QStringLiteral("MT_G")).value<Money>(),
              *Money::parse(QStringLiteral("10.37")));
}

TEST_F(SupplierOrders, TheComplementaryKindSumsOnlyComplementaryOrdersAndSharesTheSnapshot)
{
    // The global order writes s1's snapshot first.
    ASSERT_TRUE(GenerateOrder(*DM, GlobalOrderTables(), request(f1)).has_value());
    const auto id = GenerateOrder(*DM, ComplementaryOrderTables(), request(f1));
    ASSERT_TRUE(id.has_value());
    // Only the complementary detainee line of article A counts: 10 ordered, 2 given back.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_C_COMP_G"), *id),
              QStringList{line(1, artA, "10.00", "2.00", "19.99")});
    // 10 x 19.99 = 199.90 and 2 x 19.99 = 39.98.
    EXPECT_EQ(headerField(QStringLiteral("FENT_C_COMP_G"), *id, QStringLiteral("MT_G")).value<Money>(),
              *Money::parse(QStringLiteral("199.90")));
    EXPECT_EQ(headerField(QStringLiteral("FENT_C_COMP_G"), *id, QStringLiteral("MT_R")).value<Money>(),
              *Money::parse(QStringLiteral("39.98")));
    // The complementary generation adds no global order and reuses the global order's snapshot.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
    // F2 has no complementary order: nothing is written.
    EXPECT_FALSE(GenerateOrder(*DM, ComplementaryOrderTables(), request(f2)).has_value());
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_C_COMP_G")), 1);
}

// A family without a supplier row gets the snapshot of supplier 0 once per operation, however
// many orders it has: an order of a family whose supplier is stored as 0 is listed once.
TEST_F(SupplierOrders, AFamilyWithoutSupplierHasOneSnapshotPerOperation)
{
    // -1 is passed as the family's supplier; article C is moved into the new family so it has
    // something ordered.
    const int orphan = addFamily(QStringLiteral("SANS FOURNISSEUR"), -1);
    exec(QStringLiteral("UPDATE FART SET ID_FAM=%1 WHERE ID_ART=%2").arg(orphan).arg(artC));
    ASSERT_TRUE(DM->CommitWork());
    for (const char* number : {"0001", "0002"}) {
        const auto id = GenerateOrder(*DM, GlobalOrderTables(), request(orphan, QLatin1String(number)));
        ASSERT_TRUE(id.has_value());
        // The header stores the family's -1 while the snapshot is written for supplier 0.
        EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *id, QStringLiteral("ID_FOUR")).toInt(), -1);
    }
    // The snapshot of supplier 0 holds empty name and address and 0 for ID_WIL.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC WHERE ID_FOUR=0 AND MM=3 AND NO_OPER=2 "
                                            "AND NOM='' AND ADR='' AND ID_WIL=0")),
              1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
}

TEST_F(SupplierOrders, AGroupOfZeroAmountGetsALineOnlyAfterAnAmount)
{
    const int f3 = addFamily(QStringLiteral("DIVERS"), s1);
    const int x = addArticle(f3, QStringLiteral("X"), QStringLiteral("0"));
    const int y = addArticle(f3, QStringLiteral("Y"), QStringLiteral("3.10"));
    const int z = addArticle(f3, QStringLiteral("Z"), QStringLiteral("0"));
    addLine(QStringLiteral("FDET_C"), order1, 3, x, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"));
    addLine(QStringLiteral("FDET_C"), order1, 4, y, QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("3.10"));
    addLine(QStringLiteral("FDET_C"), order1, 5, z, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"));

    const auto id = GenerateOrder(*DM, GlobalOrderTables(), request(f3));
    ASSERT_TRUE(id.has_value());
    // X comes before any amount and gets no line; Z comes after Y's amount and keeps its line
    // though its price is 0.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *id),
              (QStringList{line(1, y, "4.00", "0.00", "3.10"), line(2, z, "1.00", "0.00", "0.00")}));
    // Only Y counts: 4 x 3.10 = 12.40.
    EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *id, QStringLiteral("MT_G")).value<Money>(),
              *Money::parse(QStringLiteral("12.40")));
}

TEST_F(SupplierOrders, NothingOfTheFamilyWritesNothingAndSpendsTheKey)
{
    const int f3 = addFamily(QStringLiteral("DIVERS"), s1);
    // The only article ordered in this family is free, and the family VIDE has no article at all.
    const int free = addArticle(f3, QStringLiteral("OFFERT"), QStringLiteral("0"));
    addLine(QStringLiteral("FDET_C"), order1, 3, free, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"));
    const int empty = addFamily(QStringLiteral("VIDE"), s2);

    for (int idFam : {f3, empty}) {
        const int before = generatorValue();
        EXPECT_FALSE(GenerateOrder(*DM, GlobalOrderTables(), request(idFam)).has_value());
        // Even when nothing is written the generation draws one key from the generator.
        EXPECT_EQ(generatorValue(), before + 1);
    }
    // Neither family left a header, a line or a snapshot, committed or pending.
    EXPECT_EQ(supplierRows(), 0);
    EXPECT_TRUE(folder->messages.empty());
}

TEST_F(SupplierOrders, ALongLoginIsCutToTheColumn)
{
    GenerationRequest r = request(f1);
    r.login = QStringLiteral("ADMINISTRATEUR");
    const auto id = GenerateOrder(*DM, GlobalOrderTables(), r);
    ASSERT_TRUE(id.has_value());
    // USERID keeps the first 10 characters of the 14-character login.
    EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *id, QStringLiteral("USERID")).toString(), QStringLiteral("ADMINISTRA"));
}

// A statement refused in the middle of a generation: the routine rolls back all it wrote, so
// neither a later commit nor anything else can keep a part of the order.
struct Refusal
{
    // The table whose trigger refuses the row.
    const char* table;
    // The trigger's condition on the new row.
    const char* condition;
};

// Names the case in test output by its refused table.
void PrintTo(const Refusal& refusal, std::ostream* os)
{
    *os << refusal.table << " refused";
}

class GenerationFailure : public SupplierOrders, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(GenerationFailure, LeavesNoRow)
{
    // Installs the refusing trigger before the generation, so it fires inside it.
    refuse(QLatin1String(GetParam().table), QLatin1String(GetParam().condition));
    try {
        // The refusal must reach the caller as a db::Error; a normal return fails the case.
        GenerateOrder(*DM, GlobalOrderTables(), request(f1));
        ADD_FAILURE() << "the refused row went through";
    } catch (const db::Error& e) {
        // The database's message travels inside the error.
        EXPECT_TRUE(e.text().contains(QStringLiteral("Ligne refusee"))) << e.what();
    }
    // Nothing is left pending after the refusal.
    EXPECT_EQ(supplierRows(), 0);
    // Even a commit after the failure leaves no detail line.
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FDET_CG")), 0);
}

// Refuses the second detail line, the header, or the snapshot, so each point of the generation is
// tried.
INSTANTIATE_TEST_SUITE_P(SupplierOrders, GenerationFailure,
                         ::testing::Values(Refusal{"FDET_CG", "NEW.NUM = 2"}, Refusal{"FENT_CG", "1 = 1"},
                                           Refusal{"FFR_BC", "1 = 1"}),
                         [](const auto& info) { return std::string(info.param.table); });

// Two workstations on one database, each with its own connection.
class SupplierOrderRace : public SupplierOrders, public ::testing::WithParamInterface<test::Engine>
{
protected:
    // Chooses the engine in the constructor, which gtest runs before SetUp, where the connection
    // is made.
    SupplierOrderRace() { engine = GetParam(); }

    // Here the generation of F1's order of the first kind has written everything, its snapshot
    // included, and not yet committed, while another workstation generates the family's order of
    // the second kind for the same operation: the other waits until this one commits. The
    // other's key.
    std::optional<std::int32_t> generateMeanwhile(const OrderTables& here, const OrderTables& there, int idFam)
    {
        // A second data module, and with it a second connection to the same database.
        TDM elsewhere;
        EXPECT_TRUE(elsewhere.MAIN_DB.connected());
        // Writes f1's order and snapshot on the first connection without committing.
        EXPECT_TRUE(WriteOrder(*DM, here, request(f1)).has_value());
        // Runs the other generation on its own thread and connection, since it blocks until the
        // first connection commits.
        auto other = std::async(std::launch::async, [&] { return GenerateOrder(elsewhere, there, request(idFam)); });
        // After 400 ms the other generation must still be waiting.
        EXPECT_EQ(other.wait_for(400ms), std::future_status::timeout);
        // The commit lets the other generation go on.
        EXPECT_TRUE(DM->CommitWork());
        // Returns the other's key, or rethrows what it threw.
        return other.get();
    }
};

// Both generate for one supplier and operation, each kind once: the second looks for the
// snapshot only once the first has ended its transaction, finds it and writes none.
TEST_P(SupplierOrderRace, TwoWorkstationsGeneratingAtOnceWriteOneSnapshot)
{
    // A global order here, a complementary one there, both for f1 in operation 3/2.
    EXPECT_TRUE(generateMeanwhile(GlobalOrderTables(), ComplementaryOrderTables(), f1).has_value());
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_C_COMP_G")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
}

// Both generate an order of one kind for one operation under the number both were proposed: the
// second decides its number once the first has committed, finds it taken and gives the next.
TEST_P(SupplierOrderRace, TwoWorkstationsGeneratingAtOnceGiveTwoNumbers)
{
    // Both generations use the default number "0001"; the first commits it, so the second's f2
    // order must take "0002".
    const auto second = generateMeanwhile(GlobalOrderTables(), GlobalOrderTables(), f2);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(headerField(QStringLiteral("FENT_CG"), *second, QStringLiteral("NO_FACT")).toString(), QStringLiteral("0002"));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(DISTINCT NO_FACT) FROM FENT_CG")), 2);
}

// Each race runs once on the embedded engine and once on the server.
INSTANTIATE_TEST_SUITE_P(Engines, SupplierOrderRace, ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

TEST_F(SupplierOrders, ARebuildSumsTheOperationAgainAndKeepsNumberDateAndNote)
{
    const auto id = GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    ASSERT_TRUE(id.has_value());
    HeaderChange change;
    change.idFact = *id;
    change.noFact = QStringLiteral("0042");
    change.date = QDate(2026, 3, 15);
    change.nb = QStringLiteral("livré le lundi");
    change.login = QStringLiteral("MANAGER");
    // The last argument lets the change write the supplier column too, as the global kind does.
    UpdateHeader(DM->MAIN_DB, QStringLiteral("FENT_CG"), change, true);
    ASSERT_TRUE(DM->CommitWork());

    // The detainee lines change: A at 21.50 goes, B is given back, A is ordered once more.
    exec(QStringLiteral("DELETE FROM FDET_C WHERE ID_FACT=%1 AND NUM=2").arg(order2));
    exec(QStringLiteral("UPDATE FDET_C SET QTE_R=1.50 WHERE ID_FACT=%1 AND NUM=3").arg(order2));
    // Article A's quantity in that order becomes 5.
    exec(QStringLiteral("UPDATE FDET_C SET QTE=5 WHERE ID_FACT=%1 AND NUM=1").arg(order2));
    ASSERT_TRUE(DM->CommitWork());

    const OrderHeader order{*id, 3, 2, f1};
    // The order is rebuilt for month 3, operation 2 and family f1.
    ASSERT_TRUE(RebuildOrder(*DM, GlobalOrderTables(), order));
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *id),
              (QStringList{line(1, artA, "8.00", "1.00", "19.99"), line(2, artB, "1.50", "1.50", "0.25")}));
    const QString header = QStringLiteral("FENT_CG");
    // 8 x 19.99 = 159.92 plus 0.37 makes 160.29; given back 19.99 plus 0.37 makes 20.36.
    EXPECT_EQ(headerField(header, *id, QStringLiteral("MT_G")).value<Money>(), *Money::parse(QStringLiteral("160.29")));
    EXPECT_EQ(headerField(header, *id, QStringLiteral("MT_R")).value<Money>(), *Money::parse(QStringLiteral("20.36")));
    EXPECT_EQ(headerField(header, *id, QStringLiteral("NO_FACT")).toString(), QStringLiteral("0042"));
    EXPECT_EQ(headerField(header, *id, QStringLiteral("DFACT")).toDate(), QDate(2026, 3, 15));
    // The note was saved without its accent.
    EXPECT_EQ(headerField(header, *id, QStringLiteral("NB")).toString(), QStringLiteral("livre le lundi"));

    // Once nothing of the family is ordered the order keeps its header, without lines.
    exec(QStringLiteral("DELETE FROM FDET_C WHERE ID_ART IN (%1, %2)").arg(artA).arg(artB));
    ASSERT_TRUE(DM->CommitWork());
    ASSERT_TRUE(RebuildOrder(*DM, GlobalOrderTables(), order));
    EXPECT_TRUE(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *id).isEmpty());
    // With no line both amounts fall to an empty Money.
    EXPECT_EQ(headerField(header, *id, QStringLiteral("MT_G")).value<Money>(), Money());
    EXPECT_EQ(headerField(header, *id, QStringLiteral("MT_R")).value<Money>(), Money());
    EXPECT_EQ(headerField(header, *id, QStringLiteral("NO_FACT")).toString(), QStringLiteral("0042"));
}

TEST_F(SupplierOrders, AFailedRebuildKeepsTheLinesItWouldHaveReplaced)
{
    const auto id = GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    ASSERT_TRUE(id.has_value());
    const QStringList before = CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *id);
    // Refuses the third detail line the rebuild writes.
    refuse(QStringLiteral("FDET_CG"), QStringLiteral("NEW.NUM = 3"));
    EXPECT_THROW(RebuildOrder(*DM, GlobalOrderTables(), OrderHeader{*id, 3, 2, f1}), db::Error);
    ASSERT_TRUE(DM->CommitWork());
    // After a commit the order still has its old lines, so the rebuild's delete and inserts were
    // rolled back.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, QStringLiteral("FDET_CG"), *id), before);
}

TEST_F(SupplierOrders, ProposedNumbersFollowEachKindsOwnTable)
{
    // An empty table proposes "0001".
    EXPECT_EQ(ProposedNumber(*DM, QStringLiteral("FENT_CG")), QStringLiteral("0001"));
    ASSERT_TRUE(GenerateOrder(*DM, GlobalOrderTables(), request(f1, QStringLiteral("0009"))).has_value());
    // The next number after "0009" is "0010", padded to four digits.
    EXPECT_EQ(ProposedNumber(*DM, QStringLiteral("FENT_CG")), QStringLiteral("0010"));
    // The complementary table has its own numbering.
    EXPECT_EQ(ProposedNumber(*DM, QStringLiteral("FENT_C_COMP_G")), QStringLiteral("0001"));

    const int other = *GenerateOrder(*DM, GlobalOrderTables(), request(f2, QStringLiteral("0010")));
    const int comp = *GenerateOrder(*DM, ComplementaryOrderTables(), request(f1, QStringLiteral("0009")));
    // NumberTaken leaves out the order with the given key: "0009" belongs to another global order,
    // "0010" to `other` itself.
    EXPECT_TRUE(NumberTaken(DM->MAIN_DB, QStringLiteral("FENT_CG"), other, QStringLiteral("0009")));
    EXPECT_FALSE(NumberTaken(DM->MAIN_DB, QStringLiteral("FENT_CG"), other, QStringLiteral("0010")));
    // The complementary order's own "0009" is not taken, and "0010" is used only in the global
    // table.
    EXPECT_FALSE(NumberTaken(DM->MAIN_DB, QStringLiteral("FENT_C_COMP_G"), comp, QStringLiteral("0009")));
    EXPECT_FALSE(NumberTaken(DM->MAIN_DB, QStringLiteral("FENT_C_COMP_G"), comp, QStringLiteral("0010")));
}

// Past "9999" the greatest number in text order stays "9999": the proposals go on past the
// numbers given, and a generation under a number given since it was proposed takes the next.
TEST_F(SupplierOrders, NoGenerationGivesANumberTwice)
{
    const QString table = QStringLiteral("FENT_CG");
    ASSERT_TRUE(GenerateOrder(*DM, GlobalOrderTables(), request(f1, QStringLiteral("9999"))).has_value());
    // In text order "9999" comes after "10000", yet the proposal goes on to "10000".
    EXPECT_EQ(ProposedNumber(*DM, table), QStringLiteral("10000"));
    const auto first = GenerateOrder(*DM, GlobalOrderTables(), request(f1, ProposedNumber(*DM, table)));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(headerField(table, *first, QStringLiteral("NO_FACT")).toString(), QStringLiteral("10000"));
    // After "10000" is given the proposal moves on to "10001".
    EXPECT_EQ(ProposedNumber(*DM, table), QStringLiteral("10001"));

    // "10000" is taken by the first order, so this one is given the next number.
    const auto second = GenerateOrder(*DM, GlobalOrderTables(), request(f2, QStringLiteral("10000")));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(headerField(table, *second, QStringLiteral("NO_FACT")).toString(), QStringLiteral("10001"));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(DISTINCT NO_FACT) FROM FENT_CG")), 3);
}

TEST_F(SupplierOrders, SavingWritesTheKindsColumnsAndDeletingKeepsTheSnapshot)
{
    const int global = *GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    const int comp = *GenerateOrder(*DM, ComplementaryOrderTables(), request(f1));
    // The global kind writes the supplier column on save, the complementary kind does not.
    for (const auto& [table, id, writesSupplier] :
         {std::tuple{QStringLiteral("FENT_CG"), global, true}, std::tuple{QStringLiteral("FENT_C_COMP_G"), comp, false}}) {
        HeaderChange change;
        change.idFact = id;
        change.noFact = QStringLiteral("0007");
        change.date = QDate(2026, 4, 1);
        change.idFour = 999;
        change.nb = QStringLiteral("note");
        change.login = QStringLiteral("SAISIE");
        UpdateHeader(DM->MAIN_DB, table, change, writesSupplier);
        ASSERT_TRUE(DM->CommitWork());
        EXPECT_EQ(headerField(table, id, QStringLiteral("NO_FACT")).toString(), QStringLiteral("0007"));
        EXPECT_EQ(headerField(table, id, QStringLiteral("DFACT")).toDate(), QDate(2026, 4, 1));
        EXPECT_EQ(headerField(table, id, QStringLiteral("NB")).toString(), QStringLiteral("note"));
        EXPECT_EQ(headerField(table, id, QStringLiteral("USERID")).toString(), QStringLiteral("SAISIE"));
        // Only the global header takes supplier 999; the complementary keeps s1.
        EXPECT_EQ(headerField(table, id, QStringLiteral("ID_FOUR")).toInt(), writesSupplier ? 999 : s1);
    }

    // Deletes the global order's header and lines only.
    DeleteOrder(DM->MAIN_DB, GlobalOrderTables(), global);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 0);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FDET_CG")), 0);
    // The complementary order's line and the shared snapshot stay.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FDET_C_COMP_G")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
}

TEST_F(SupplierOrders, LineMovesSwapStoredNumbersAndStopAtTheEnds)
{
    const int id = *GenerateOrder(*DM, GlobalOrderTables(), request(f1));
    const QString table = QStringLiteral("FDET_CG");
    // The three lines as generated, in stored order.
    const QString a19 = line(1, artA, "7.00", "1.00", "19.99"), a21 = line(2, artA, "1.00", "0.00", "21.50"),
                  b = line(3, artB, "1.50", "0.00", "0.25");
    // Swaps the number before the first colon, keeping the rest of the line.
    const auto renumbered = [](QString l, int num) { return QString::number(num) + l.mid(l.indexOf(':')); };

    EXPECT_EQ(MoveLine(DM->MAIN_DB, table, id, 1, 3, true), 1);
    EXPECT_EQ(MoveLine(DM->MAIN_DB, table, id, 3, 3, false), 3);
    EXPECT_EQ(MoveLine(DM->MAIN_DB, table, id, 2, 1, true), 2);
    ASSERT_TRUE(DM->CommitWork());
    // None of the three moves changed a line.
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, table, id), (QStringList{a19, a21, b}));

    EXPECT_EQ(MoveLine(DM->MAIN_DB, table, id, 3, 3, true), 2);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, table, id), (QStringList{a19, renumbered(b, 2), renumbered(a21, 3)}));

    EXPECT_EQ(MoveLine(DM->MAIN_DB, table, id, 1, 3, false), 2);
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(CommittedLines(DM->MAIN_DB, table, id), (QStringList{renumbered(b, 1), renumbered(a19, 2), renumbered(a21, 3)}));
}

} // namespace

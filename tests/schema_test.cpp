/*
 * Checks that a database made by TDM::CreateDatabase holds what the program expects: its user
 * tables and generators, the column types behind GeneratedKeys, which duplicates the primary keys
 * refuse, how values come back out of columns, what the wilaya seed script leaves, and the ASCII
 * folding that text columns need. The fixture creates the database once per suite and opens one
 * embedded connection that all its tests share. TearDown rolls back after each test so rows
 * written by one test do not reach the next. Tests read results through column, which gathers the
 * first field of each row.
 */
#include "core/AsciiText.h"
#include "core/UDM.h"
#include "schema/Schema.h"
#include "support/YearFolder.h"

#include <QSet>

#include <map>

#include <gtest/gtest.h>

namespace {

// One new database, straight from the schema script, shared by the tests of this file; the
// tests that write roll back.
class SchemaTest : public ::testing::Test
{
protected:
    // The order matters: the database file must exist before the connection names it, and connect
    // comes only after protocol, database, user and password are set.
    static void SetUpTestSuite()
    {
        folder = new YearFolder;
        TDM::CreateDatabase(folder->pathOf(2026));
        connection = new db::Connection;
        connection->setProtocol(QString::fromLatin1(db::EmbeddedProtocol));
        connection->setDatabase(folder->pathOf(2026));
        connection->setUser(QStringLiteral("SYSDBA"));
        connection->setPassword(QStringLiteral("tarnquill"));
        connection->connect();
    }
    static void TearDownTestSuite()
    {
        // The connection goes first so it is closed before the folder whose path it was opened on.
        delete connection;
        delete folder;
    }
    // Rolling back after each test keeps the empty-table counts and the primary-key cases
    // independent of the order gtest runs them in.
    void TearDown() override { connection->rollback(); }

    // Returns the first field of every row, in query order. An empty result gives an empty list,
    // whose value(0) is an invalid QVariant that reads as 0.
    static QVariantList column(const QString& sql)
    {
        db::Query query(*connection);
        query.setSql(sql);
        query.open();
        QVariantList values;
        for (; !query.eof(); query.next())
            values << query.field(0).value();
        return values;
    }
    static void exec(const QString& sql) { Exec(*connection, sql); }

    static inline YearFolder* folder = nullptr;
    static inline db::Connection* connection = nullptr;
};

// Trims each value because fixed-width system columns such as RDB$RELATION_NAME come back padded
// with trailing spaces.
QSet<QString> Names(const QVariantList& values)
{
    QSet<QString> names;
    for (const QVariant& v : values)
        names << v.toString().trimmed();
    return names;
}

TEST_F(SchemaTest, NewDatabaseHoldsTheEmptyTablesAndGeneratorsStartingAtOne)
{
    const QSet<QString> tables{"FART", "FDET_C", "FDET_CG", "FDET_C_COMP", "FDET_C_COMP_G", "FDOS", "FENT_C",
                               "FENT_CG", "FENT_C_COMP", "FENT_C_COMP_G", "FFR", "FFR_BC", "F_MANDAT", "F_OPER",
                               "F_SOLDE", "SIT_DET_MANAGER", "T_DETENU", "T_FAM", "T_GRID", "T_OPER", "T_PARAMS",
                               "T_QUART", "T_SECUR", "T_SOLDE", "T_USERS", "T_WIL"};
    // RDB$SYSTEM_FLAG = 0 keeps only user tables, so the sets must match exactly: one table too
    // many or too few fails.
    EXPECT_EQ(Names(column("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")), tables);
    for (const QString& table : tables)
        EXPECT_EQ(column("SELECT COUNT(*) FROM " + table).value(0).toInt(), 0) << table.toStdString();

    const QSet<QString> generators{"GEN_ID_ART", "GEN_ID_BC", "GEN_ID_BR", "GEN_ID_CG", "GEN_ID_DET",
                                   "GEN_ID_MDT", "GEN_ID_SECUR", "GEN_ID_TABLE", "GEN_ID_USERS"};
    EXPECT_EQ(Names(column("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0")), generators);
    // GEN_ID(g, 1) adds one and returns the new value, so reading 1 means the generator stood at
    // 0.
    for (const QString& generator : generators)
        EXPECT_EQ(column("SELECT GEN_ID(" + generator + ", 1) FROM RDB$DATABASE").value(0).toInt(), 1)
            << generator.toStdString();
}

// What the program knows of the columns its generators number is what the schema makes of them.
TEST_F(SchemaTest, EachGeneratedKeyKnowsTheLargestValueOfItsColumn)
{
    for (const GeneratedKey& key : GeneratedKeys()) {
        db::Query type(*connection);
        type.setSql("SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                    "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :C");
        type.setParam("T", QString::fromLatin1(key.table));
        type.setParam("C", QString::fromLatin1(key.column));
        type.open();
        ASSERT_FALSE(type.eof()) << key.table << "." << key.column;
        // Maps Firebird's field type codes 7 (SMALLINT) and 8 (INTEGER) to their largest values.
        // Any other type makes at() throw, which fails the test.
        const std::map<qint64, std::int64_t> largest{{7, 32767}, {8, 2147483647}};
        EXPECT_EQ(largest.at(type.field(0).asInteger()), key.largest) << key.table << "." << key.column;
    }
}

// Uniqueness is the business of the writers, except where a primary key holds it.
TEST_F(SchemaTest, PrimaryKeysRefuseOnlyTheirOwnDuplicates)
{
    struct Case
    {
        const char* first;
        const char* second;
        bool accepted;
    };
    // The first row of each case is inserted, then the second; accepted says whether the second
    // must get in. For example, the second FENT_CG row differs from the first only in MM and is
    // still refused.
    const Case cases[] = {
        {"INSERT INTO FART (ID_ART, ID_FAM) VALUES (1, 1)", "INSERT INTO FART (ID_ART, ID_FAM) VALUES (1, 2)", true},
        {"INSERT INTO T_WIL (ID_WIL, CODE) VALUES (1, '01')", "INSERT INTO T_WIL (ID_WIL, CODE) VALUES (2, '01')",
         true},
        {"INSERT INTO FDET_C (ID_FACT, ID_ART, NUM) VALUES (1, 5, 1)",
         "INSERT INTO FDET_C (ID_FACT, ID_ART, NUM) VALUES (1, 5, 2)", true},
        {"INSERT INTO FDET_C_COMP_G (ID_FACT, ID_ART, NUM) VALUES (1, 5, 1)",
         "INSERT INTO FDET_C_COMP_G (ID_FACT, ID_ART, NUM) VALUES (1, 5, 1)", false},
        {"INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER) VALUES (1, 1, 1)",
         "INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER) VALUES (1, 2, 1)", false},
        {"INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER) VALUES (1, 1, 1)",
         "INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER) VALUES (1, 1, 2)", true},
        {"INSERT INTO F_OPER (MM, NO_OPER) VALUES (3, 1)", "INSERT INTO F_OPER (MM, NO_OPER) VALUES (3, 1)", false},
    };
    // Rows from earlier cases stay until TearDown, but each case uses a table of its own.
    for (const Case& c : cases) {
        exec(QString::fromLatin1(c.first));
        bool accepted = true;
        try {
            exec(QString::fromLatin1(c.second));
        } catch (const db::Error&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.second;
    }
}

TEST_F(SchemaTest, ColumnsKeepTheirTypes)
{
    // Amounts exactly, the Arabic name in UTF-8, the blocked flag off by default.
    db::Query write(*connection);
    write.setSql("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (1, :NO_ECROU, :NOM, :NOM_AR)");
    write.setParam("NO_ECROU", QStringLiteral("A123"));
    // AsciiUpper folds before the insert: "Benaïssa Zoé" is saved as "BENAISSA ZOE".
    write.setParam("NOM", AsciiUpper(QStringLiteral("Benaïssa Zoé")));
    write.setParam("NOM_AR", QStringLiteral("بن عيسى"));
    write.execSql();
    EXPECT_EQ(column("SELECT NOM FROM T_DETENU").value(0).toString(), "BENAISSA ZOE");
    EXPECT_EQ(column("SELECT NOM_AR FROM T_DETENU").value(0).toString(), QStringLiteral("بن عيسى"));

    write.setSql("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (1, 1, 1, :MT)");
    // Fifteen digits of cents; the comparison is between Money values, so any rounding in the
    // column would fail it.
    write.setParam("MT", Money::fromCents(999999999999999));
    write.execSql();
    EXPECT_EQ(column("SELECT MT_SOLDE FROM F_SOLDE").value(0).value<Money>(), Money::fromCents(999999999999999));

    // IS_BLOQUED is left out of the insert, so the value read back is the column's default.
    exec("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, TYPE_USER) VALUES (1, 'A', 9, 0)");
    EXPECT_EQ(column("SELECT IS_BLOQUED FROM T_USERS").value(0).toInt(), 0);

    // An ASCII column refuses what the operator may type unless it is folded first.
    write.setSql("INSERT INTO T_QUART (ID_QUART, LIBELLE) VALUES (1, :LIBELLE)");
    // "É" is not folded here, so the ASCII column refuses it and execSql throws db::Error.
    write.setParam("LIBELLE", QStringLiteral("Quartier Él"));
    EXPECT_THROW(write.execSql(), db::Error);
}

TEST_F(SchemaTest, WilayaSeedFillsTheTableAndRestartsTheSharedKeys)
{
    db::ScriptRunner(*connection).run(WilayaSeedScript());
    db::Query rows(*connection);
    rows.setSql("SELECT ID_WIL, CODE, LIBELLE FROM T_WIL ORDER BY ID_WIL");
    rows.open();
    // After the seed, T_WIL holds 48 rows ordered by ID_WIL.
    ASSERT_EQ(rows.recordCount(), 48);
    for (; !rows.eof(); rows.next()) {
        const qint64 id = rows.field("ID_WIL").asInteger();
        // CODE is the id padded to two digits: id 7 gives "07" and id 48 gives "48".
        EXPECT_EQ(rows.field("CODE").asString(), QString::number(id).rightJustified(2, '0'));
    }
    const std::pair<int, const char*> labels[] = {
        {1, "ADRAR"}, {15, "TIZI-OUZOU"}, {22, "SIDI BEL ABBES"}, {31, "O R A N"}, {43, "M I L A"}, {48, "RELIZANE"}};
    for (const auto& [id, label] : labels) {
        // moveTo takes a zero-based row, so wilaya 31 is row 30. This relies on the ids running
        // from 1 with no gap.
        rows.moveTo(id - 1);
        EXPECT_EQ(rows.field("LIBELLE").asString(), QString::fromLatin1(label));
    }
    // Incrementing gives 61, so the seed leaves GEN_ID_TABLE at 60.
    EXPECT_EQ(column("SELECT GEN_ID(GEN_ID_TABLE, 1) FROM RDB$DATABASE").value(0).toInt(), 61);
}

TEST(AsciiText, FoldsWhatTheOperatorTypesToAscii)
{
    // Ligatures expand (Œ to OE, ß to SS), the typographic apostrophe becomes ', each Arabic
    // letter becomes ?, and an empty text stays empty.
    const std::pair<QString, QString> upper[] = {
        {"Élève", "ELEVE"},   {"ça coûte", "CA COUTE"},  {"Œuvre naïve", "OEUVRE NAIVE"},
        {"l’été", "L'ETE"},   {"ABC 12-3", "ABC 12-3"},  {"straße", "STRASSE"},
        {"حي", "??"},         {"", ""},                  {"½ kg", "1/2 KG"},
    };
    for (const auto& [typed, saved] : upper)
        EXPECT_EQ(AsciiUpper(typed), saved) << typed.toStdString();
    EXPECT_EQ(AsciiFold("Désignation « prix »"), "Designation \" prix \"");

    // Folding can lengthen a text: it is cut to the column after folding.
    EXPECT_EQ(AsciiFold(QString(9, QLatin1Char('a')) + "æ", 10), QString(9, QLatin1Char('a')) + "a");
    // "Œuf" folds to "OEUF". A limit of 2 keeps "OE", and a limit past the length changes nothing.
    EXPECT_EQ(AsciiUpper("Œuf", 2), "OE");
    EXPECT_EQ(AsciiUpper("Œuf", 60), "OEUF");
}

} // namespace

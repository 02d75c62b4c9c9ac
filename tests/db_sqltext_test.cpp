/*
 * Tests the SQL text helpers on fixed strings. parseParameters turns named :markers into ?
 * placeholders but leaves literals, quoted identifiers and comments alone. ScriptRunner::split
 * cuts a script into statements at its terminator, and SET TERM changes that terminator.
 * writesOneRow says whether a statement writes a single row.
 */
#include "db/Query.h"
#include "db/SqlText.h"

#include <gtest/gtest.h>

namespace {

using db::sql::parseParameters;

TEST(SqlText, MarkersOutsideLiteralsIdentifiersAndComments)
{
    // Each case gives the input, the text expected once markers become ?, and the marker names in
    // order. A repeated name such as :ID gives two entries. A doubled quote ('it''s :C') does not
    // end a literal. q'{...}' literals and both comment styles hide markers. An unterminated
    // literal leaves the rest of the text unchanged and yields no markers.
    const struct { const char* sql; const char* text; QStringList markers; } cases[] = {
        {"SELECT * FROM T WHERE A=:A AND B = :b_2", "SELECT * FROM T WHERE A=? AND B = ?", {"A", "b_2"}},
        {"UPDATE T SET X=:ID WHERE ID=:ID", "UPDATE T SET X=? WHERE ID=?", {"ID", "ID"}},
        {"SELECT 'a:B', 'it''s :C', \"D:E\" FROM T WHERE F=:F", "SELECT 'a:B', 'it''s :C', \"D:E\" FROM T WHERE F=?", {"F"}},
        {"SELECT q'{x:Y}' FROM T -- :Z\nWHERE A=:A /* :W */", "SELECT q'{x:Y}' FROM T -- :Z\nWHERE A=? /* :W */", {"A"}},
        {"SELECT CAST('10:30' AS TIME) FROM RDB$DATABASE", "SELECT CAST('10:30' AS TIME) FROM RDB$DATABASE", {}},
        {"SELECT 'open :X", "SELECT 'open :X", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseParameters(QString::fromUtf8(c.sql));
        // Streaming c.sql names the failing case in the gtest output.
        EXPECT_EQ(parsed.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(parsed.markers, c.markers) << c.sql;
    }
}

TEST(SqlText, ScriptSplitsOnTheTerminatorAndHonoursSetTerm)
{
    const QString script = QStringLiteral(
        "/* generators */\n"
        "CREATE GENERATOR GEN_ID_T;\n"
        "-- a comment; with a terminator in it\n"
        "INSERT INTO T (A) VALUES ('x;y:z');;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\n"
        "DECLARE VARIABLE V INTEGER;\n"
        "BEGIN\n"
        "  V = 1; /* inner ^ comment */\n"
        "  NEW.ID = :V;\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "SELECT 1 FROM RDB$DATABASE");
    // The script holds a comment that contains the terminator, an empty statement (;;) and a
    // trigger body ended by ^ after SET TERM. Five pieces are expected, so neither the SET TERM
    // lines, the empty piece nor the comments are returned. The last statement counts even with no
    // terminator.
    const QStringList statements = db::ScriptRunner::split(script);
    // Asserting the size before indexing keeps the checks below in range, and the joined pieces
    // show how the split went.
    ASSERT_EQ(statements.size(), 5) << statements.join(QStringLiteral("\n|\n")).toStdString();
    EXPECT_EQ(statements[0], "CREATE GENERATOR GEN_ID_T");
    EXPECT_EQ(statements[1], "INSERT INTO T (A) VALUES ('x;y:z')");
    EXPECT_TRUE(statements[2].startsWith("CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nDECLARE VARIABLE V INTEGER;"));
    EXPECT_TRUE(statements[2].endsWith("NEW.ID = :V;\nEND"));
    // The comment inside the trigger body is dropped, but the body's semicolons stay because ; is
    // not the terminator there.
    EXPECT_FALSE(statements[2].contains("inner"));
    EXPECT_EQ(statements[3], "COMMIT");
    EXPECT_EQ(statements[4], "SELECT 1 FROM RDB$DATABASE");
}

// The text after a SET TERM starts right after the terminator that ended it, whatever the
// length of the new one.
TEST(SqlText, SetTermToATerminatorOfAnotherLength)
{
    const QString script = QStringLiteral("SET TERM !! ;CREATE PROCEDURE P AS BEGIN X = 1; END!!\n"
                                          "SET TERM ; !!COMMIT;");
    EXPECT_EQ(db::ScriptRunner::split(script).join(QStringLiteral("|")),
              "CREATE PROCEDURE P AS BEGIN X = 1; END|COMMIT");
}

TEST(SqlText, SingleRowWrites)
{
    // Only single-row writes are true: INSERT ... VALUES (even with a subquery in the values),
    // DEFAULT VALUES and UPDATE OR INSERT. INSERT ... SELECT, UPDATE, DELETE and MERGE are false.
    // VALUES used as a quoted table name or inside a literal must not count.
    const struct { const char* sql; bool one; } cases[] = {
        {"INSERT INTO T (A) VALUES (?)", true},
        {"insert into T values ((SELECT MAX(A) FROM T) + 1)", true},
        {"INSERT INTO T DEFAULT VALUES", true},
        {"UPDATE OR INSERT INTO T (A) VALUES (?) MATCHING (A)", true},
        {"INSERT INTO T (A) SELECT A FROM U", false},
        {"INSERT INTO \"VALUES\" SELECT 'VALUES' FROM U", false},
        {"UPDATE T SET A = 1", false},
        {"DELETE FROM T", false},
        {"MERGE INTO T USING U ON T.A = U.A WHEN NOT MATCHED THEN INSERT VALUES (U.A)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::sql::writesOneRow(QString::fromUtf8(c.sql)), c.one) << c.sql;
}

} // namespace

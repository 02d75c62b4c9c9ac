/*
 * Tests how the data module opens the year database. It covers creating and seeding a first file,
 * and a new year's file taking over the previous year's reference data. It also covers starting
 * over after a failed copy, taking over a data-folder file from a local work folder, writing the
 * installation title again, and building INSERT statements. Each test sets up a YearFolder, which
 * gathers the messages shown and chooses the year file with pointAt. It then constructs TDM, whose
 * construction opens the database, and reads results back with SQL through the helpers below.
 */
#include "core/UDM.h"
#include "core/global.h"
#include "support/YearFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QVariant Scalar(TDM& dm, const QString& sql)
{
    return Scalar(dm.MAIN_DB, sql);
}

void Exec(TDM& dm, const QString& sql)
{
    Exec(dm.MAIN_DB, sql);
}

// The table name is concatenated into the SQL, and only fixed names are passed here.
int Count(TDM& dm, const QString& table)
{
    return Scalar(dm, "SELECT COUNT(*) FROM " + table).toInt();
}

// The first start of a single-workstation installation, and of a networked one whose work
// folder is local (the file is created through the local server).
class FirstStart : public ::testing::TestWithParam<test::Engine>
{
};

TEST_P(FirstStart, CreatesSeedsAndOpensTheYearDatabase)
{
    YearFolder folder(GetParam());
    // Set to {3, 2} before opening, so that the reset to 255 for a new file can be seen.
    global::CurrentOperation = CanteenOperation{3, 2};
    ASSERT_FALSE(QFileInfo::exists(global::DbPath));

    TDM dm;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    EXPECT_TRUE(folder.messages.empty()) << folder.texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.pathOf(2026)));
    // The new file has 4096-byte pages and 48 seeded wilayas. Articles, users and suppliers start
    // empty.
    EXPECT_EQ(Scalar(dm, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 4096);
    EXPECT_EQ(Count(dm, "T_WIL"), 48);
    EXPECT_EQ(Count(dm, "FART") + Count(dm, "T_USERS") + Count(dm, "FFR"), 0);
    EXPECT_EQ(global::CurrentOperation.mm, 255);
    EXPECT_EQ(global::CurrentOperation.noOper, 255);

    db::Query fdos(dm.MAIN_DB);
    fdos.setSql("SELECT * FROM FDOS");
    fdos.open();
    ASSERT_EQ(fdos.recordCount(), 1);
    EXPECT_EQ(fdos.field("STATUT").asString(), global::EstablishmentTitle);
    // The single FDOS row gets a prefix text in each of these columns and "0" in TIMBRE. The
    // descriptive columns after it stay NULL.
    const std::pair<const char*, const char*> labels[] = {
        {"RC", "R.C : "}, {"RIB", "R.I.B : "}, {"MF", "M.F : "}, {"AI", "A.I : "}, {"NIS", "N.I.S : "}, {"TIMBRE", "0"}};
    for (const auto& [column, label] : labels)
        EXPECT_EQ(fdos.field(column).asString(), QString::fromLatin1(label)) << column;
    for (const char* column : {"ACTIVITE", "ADR", "VILLE", "ID_WIL", "TEL", "NOM"})
        EXPECT_TRUE(fdos.field(column).isNull()) << column;

    // What the seed left: quarters, suppliers and families start above the wilayas.
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_TABLE"), 61);
}

INSTANTIATE_TEST_SUITE_P(Engines, FirstStart,
                         ::testing::Values(test::Engine::Embedded, test::Engine::Server),
                         [](const auto& info) { return std::string(test::engineName(info.param)); });

// The year 2025 as its operators left it: reference data, users and rights, and the work of
// the year that a new year does not take over.
void FillOldYear(TDM& dm, bool withArticles)
{
    // Keys come from GEN_ID_TABLE in call order. Since the seed leaves 61 next, the two quarters
    // get 61 and 62, the supplier 63 and the family lastShared = 64. That is why the family points
    // to supplier 63 and the articles to family 64.
    for (int i = 0; i < 2; ++i)
        Exec(dm, "INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX, NO_ORD) VALUES ("
                     + QString::number(dm.NextGeneratorValue("GEN_ID_TABLE")) + ", 'QUARTIER', 2500.50, 1)");
    Exec(dm, "INSERT INTO FFR (ID_FOUR, NOM) VALUES (" + QString::number(dm.NextGeneratorValue("GEN_ID_TABLE"))
                 + ", 'SARL ALIMENT')");
    const int lastShared = dm.NextGeneratorValue("GEN_ID_TABLE");
    Exec(dm, "INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (" + QString::number(lastShared) + ", 'EPICERIE', 63)");
    if (withArticles) {
        Exec(dm, "INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (3, 64, 139.93, 'KG', 'SUCRE')");
        Exec(dm, "INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (7, 64, 0.01, NULL, 'SEL')");
    } else {
        // Without articles, GEN_ID_ART is still drawn five times. The generator has moved while
        // FART stays empty, and the next test expects the new year to restart at 1.
        for (int i = 0; i < 5; ++i)
            dm.NextGeneratorValue("GEN_ID_ART");
    }
    Exec(dm, "INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, TYPE_USER, NOM, PRENOM) VALUES (4, 'ALI', 'X', 0, 1, "
             "'BEN', 'ALI')");
    Exec(dm, "INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
             "VALUES (9, 4, 'MNUSERS', 1, 0, 0, 0)");
    // The detainee, balance and invoice rows stand for the year's work, which the new file must
    // leave behind.
    Exec(dm, "INSERT INTO T_DETENU (ID_DET, NOM) VALUES (1, 'X')");
    Exec(dm, "INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (1, 12, 5, 10)");
    Exec(dm, "INSERT INTO FENT_C (ID_FACT, MM, NO_OPER) VALUES (1, 12, 5)");
    // The changed label shows later that T_WIL was copied from the old year, not seeded again.
    Exec(dm, "UPDATE T_WIL SET LIBELLE = 'ALGER CENTRE' WHERE ID_WIL = 16");
    ASSERT_TRUE(dm.CommitWork());
}

TEST(ChangeOfYear, NewFileTakesOverTheReferenceDataOfTheOldYear)
{
    YearFolder folder;
    folder.pointAt(2025);
    {
        TDM old;
        ASSERT_TRUE(global::DbConnected);
        FillOldYear(old, true);
    }
    global::ExerciseYear = 2025; // still the year that was open
    // The folder now points at 2026 while ExerciseYear still says 2025; TDM opens the new year in
    // this state.
    folder.pointAt(2026);
    global::EstablishmentTitle = "NOUVEAU TITRE";
    // A site's own password (the embedded engine takes any): the copy goes on with it.
    global::DbPassword = "mot-de-passe-du-site";

    TDM dm;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    EXPECT_TRUE(folder.messages.empty()) << folder.texts().join('\n').toStdString();
    EXPECT_EQ(Count(dm, "T_QUART"), 2);
    EXPECT_EQ(Count(dm, "FFR"), 1);
    EXPECT_EQ(Count(dm, "T_FAM"), 1);
    EXPECT_EQ(Count(dm, "T_USERS"), 1);
    EXPECT_EQ(Count(dm, "T_SECUR"), 1);
    // The old year's wilayas, not a new seed.
    EXPECT_EQ(Count(dm, "T_WIL"), 48);
    EXPECT_EQ(Scalar(dm, "SELECT LIBELLE FROM T_WIL WHERE ID_WIL = 16").toString(), "ALGER CENTRE");
    // Nothing of the old year's work.
    EXPECT_EQ(Count(dm, "T_DETENU") + Count(dm, "F_SOLDE") + Count(dm, "FENT_C"), 0);
    EXPECT_EQ(global::CurrentOperation.mm, 255);

    db::Query articles(dm.MAIN_DB);
    articles.setSql("SELECT * FROM FART ORDER BY ID_ART");
    articles.open();
    ASSERT_EQ(articles.recordCount(), 2);
    // Money comes through the copy exactly: 139.93 reads as 13993 cents, 0.01 as 1 cent, and
    // DEP_MAX 2500.50 as 250050.
    EXPECT_EQ(articles.field("P_VENTE").asMoney(), Money::fromCents(13993));
    EXPECT_EQ(articles.field("DESIG").asString(), "SUCRE");
    articles.next();
    EXPECT_TRUE(articles.field("UM").isNull());
    EXPECT_EQ(articles.field("P_VENTE").asMoney(), Money::fromCents(1));
    EXPECT_EQ(Scalar(dm, "SELECT DEP_MAX FROM T_QUART ROWS 1").value<Money>(), Money::fromCents(250050));
    EXPECT_EQ(Scalar(dm, "SELECT STATUT FROM FDOS").toString(), "NOUVEAU TITRE");
    EXPECT_EQ(global::DbPassword, "mot-de-passe-du-site");

    // Keys go on: the shared sequence two above the old year's last key (64), the others from
    // the highest key copied.
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_TABLE"), 66);
    // The highest copied keys are 7 for articles, 4 for users and 9 for rights, so the next values
    // are 8, 5 and 10.
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_ART"), 8);
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_USERS"), 5);
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_SECUR"), 10);
}

TEST(ChangeOfYear, OldYearWithoutArticlesRestartsArticleKeysAtOne)
{
    YearFolder folder;
    folder.pointAt(2025);
    {
        TDM old;
        FillOldYear(old, false);
    }
    global::ExerciseYear = 2025;
    folder.pointAt(2026);
    TDM dm;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    EXPECT_EQ(dm.NextGeneratorValue("GEN_ID_ART"), 1);
}

TEST(ChangeOfYear, FailedCopyLeavesNoConnectionAndNoHalfMadeFile)
{
    YearFolder folder;
    QFile old(folder.pathOf(2025));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Filling the 2025 file with non-database text makes the copy into 2026 fail.
    old.write("not a database");
    old.close();
    global::ExerciseYear = 2025;
    folder.pointAt(2026);

    TDM dm;
    // The failure leaves no connection, no 2026 file and a single error message, and the
    // application keeps running.
    EXPECT_FALSE(global::DbConnected);
    EXPECT_FALSE(dm.MAIN_DB.connected());
    EXPECT_FALSE(QFileInfo::exists(folder.pathOf(2026)));
    ASSERT_EQ(folder.messages.size(), 1u);
    EXPECT_EQ(folder.messages[0].kind, MsgKind::Error);
    EXPECT_FALSE(ApplicationTerminated());

    // The next opening starts over once the old year is readable.
    QFile::remove(folder.pathOf(2025));
    // With no 2025 file left, opening again creates and seeds a new file, which the 48 wilayas
    // show.
    EXPECT_TRUE(dm.OpenDatabase());
    EXPECT_EQ(Count(dm, "T_WIL"), 48);
}

// A networked installation whose work folder is local: the year's new file in the work folder
// takes over the reference data of the file of the same name in the application's data folder.
TEST(Opening, NewFileInTheWorkFolderTakesOverTheDataFolderFile)
{
    YearFolder folder(test::Engine::Server);
    {
        TDM own;
        ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
        Exec(own, "INSERT INTO FART (ID_ART, ID_FAM, DESIG) VALUES (1, 1, 'SUCRE')");
        ASSERT_TRUE(own.CommitWork());
    }
    global::DbWorkDir = global::AppDir + "Travail/";
    global::DbDataDir = global::DbWorkDir + "Data/";
    ASSERT_TRUE(QDir().mkpath(global::DbDataDir));
    QFile::setPermissions(global::DbDataDir, QFile::permissions(global::DataDir));
    // DbPath now names a file in the work folder's Data folder that does not exist yet. Reading
    // 'SUCRE' from it afterwards shows it took over the data of the file created first.
    global::DbPath = global::DbDataDir + global::DbFileName;

    TDM dm;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(global::DbPath));
    EXPECT_EQ(Scalar(dm, "SELECT DESIG FROM FART").toString(), "SUCRE");
}

TEST(Opening, ExistingDatabaseGetsTheInstallationTitleAgain)
{
    YearFolder folder;
    {
        TDM first;
        Exec(first, "UPDATE FDOS SET STATUT = 'ANCIEN TITRE', VILLE = 'ORAN'");
        ASSERT_TRUE(first.CommitWork());
    }
    global::EstablishmentTitle = "Établissement pénitentiaire";
    TDM dm;
    ASSERT_TRUE(global::DbConnected);
    EXPECT_EQ(Count(dm, "FDOS"), 1);
    // The accents of the title are dropped when it is stored. The row stays single, and its other
    // columns, such as VILLE, keep their values.
    EXPECT_EQ(Scalar(dm, "SELECT STATUT FROM FDOS").toString(), "Etablissement penitentiaire");
    EXPECT_EQ(Scalar(dm, "SELECT VILLE FROM FDOS").toString(), "ORAN");
}

TEST(Opening, BuildInsertSqlNamesEveryColumnOfTheQuery)
{
    YearFolder folder;
    TDM dm;
    db::Query query(dm.MAIN_DB);
    query.setSql("SELECT * FROM FART");
    query.open();
    // The columns are listed in query order, each with a :NAME marker. The "E" mode yields an
    // empty string. A table name or a column alias that carries SQL text throws db::Error instead
    // of giving a statement.
    EXPECT_EQ(TDM::BuildInsertSql(query, "FART", "I"),
              "INSERT INTO FART ( ID_ART, ID_FAM, P_VENTE, UM, DESIG ) VALUES ( :ID_ART, :ID_FAM, :P_VENTE, :UM, "
              ":DESIG )");
    EXPECT_EQ(TDM::BuildInsertSql(query, "FART", "E"), "");
    EXPECT_THROW(TDM::BuildInsertSql(query, "FART (ID_ART) SELECT 1 FROM T_USERS; --", "I"), db::Error);
    query.setSql("SELECT DESIG AS \"a) VALUES (0); --\" FROM FART");
    query.open();
    EXPECT_THROW(TDM::BuildInsertSql(query, "FART", "I"), db::Error) << "a column name is checked too";
}

} // namespace

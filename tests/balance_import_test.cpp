/*
 * Exercises the canteen balance import against the database fixture. Each test seeds rows with
 * exec, builds a balance file with BalanceFileBuilder, passes it through balance::Read and
 * balance::WriteBalances, then reads the tables back. The helpers keep that order: saved writes
 * the builder's bytes to the application folder and reads them back, and import writes the result
 * for one month and operation, then commits. Expectations read whole tables through column, so
 * rows that must be left alone are checked along with the written ones. The last test calls
 * balance::Parse and balance::CutEndQuestion without a database.
 */
#include "canteen/BalanceImport.h"
#include "db/Query.h"
#include "support/BalanceFileBuilder.h"
#include "support/DatabaseFaults.h"
#include "core/global.h"
#include "support/YearFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class BalanceImport : public DataModuleTest
{
protected:
    // ID_DET -> text of the selected column, for a whole table.
    std::map<qint64, QString> column(const QString& sql)
    {
        // Runs any two-column SELECT on the main connection and keys the second column's text by
        // the first column's integer; a repeated first value keeps the last row's text.
        db::Query q(DM->MAIN_DB);
        q.setSql(sql);
        q.open();
        std::map<qint64, QString> values;
        for (; !q.eof(); q.next())
            values[q.field(0).asInteger()] = q.field(1).asString();
        return values;
    }

    std::map<qint64, QString> balances(int mm, int noOper)
    {
        // Month and operation are formatted into the SQL. Balances come back as text such as
        // "2500.00", so amounts are compared as the database renders them.
        return column(QStringLiteral("SELECT ID_DET, MT_SOLDE FROM F_SOLDE WHERE MM=%1 AND NO_OPER=%2").arg(mm).arg(noOper));
    }

    // The file saved in the application folder and read, as the import window reads it.
    balance::File saved(const BalanceFileBuilder& b)
    {
        // Every call overwrites the same file name in global::AppDir.
        const QString path = global::AppDir + QStringLiteral("cantine.dat");
        // EXPECT rather than ASSERT, because a fatal gtest assertion needs a void function and
        // this one returns the read file.
        EXPECT_TRUE(b.save(path));
        return balance::Read(path);
    }

    void import(const BalanceFileBuilder& b, std::uint8_t mm, std::uint8_t noOper)
    {
        // The commit is kept apart from WriteBalances; the tests that call WriteBalances directly
        // commit after a throw to show what the failure left written.
        balance::WriteBalances(DM->MAIN_DB, saved(b), mm, noOper);
        ASSERT_TRUE(DM->CommitWork());
    }
};

TEST_F(BalanceImport, WritesDetaineesBalancesOrdersAndOpensTheOperation)
{
    // Detainee 1 already exists with its own NOM; the import must update its NO_ECROU and NOM_AR
    // and leave that NOM as it is.
    exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM, NOM_AR) VALUES (1, 'OLD1', 'KEPT NAME', 'x')"));
    // F_SOLDE values are ID_DET, MM, NO_OPER, MT_SOLDE. Detainee 9 has a balance in operation (3,
    // 2) but is absent from the file, and the (3, 1) row belongs to another operation.
    exec(QStringLiteral("INSERT INTO F_SOLDE VALUES (1, 3, 2, 10)"));
    exec(QStringLiteral("INSERT INTO F_SOLDE VALUES (9, 3, 2, 90)"));
    exec(QStringLiteral("INSERT INTO F_SOLDE VALUES (1, 3, 1, 31)"));
    // These FENT_C and FENT_C_COMP rows tie detainees to operations, so the test can see which of
    // them the import touches.
    exec(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE) VALUES (100, 3, 2, 1, 10)"));
    exec(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE) VALUES (101, 3, 1, 1, 31)"));
    exec(QStringLiteral("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE) VALUES (102, 3, 2, 9, 90)"));
    exec(QStringLiteral("INSERT INTO FENT_C_COMP (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE) VALUES (200, 3, 2, 1, 10)"));
    ASSERT_TRUE(DM->CommitWork());

    import(BalanceFileBuilder()
               .header(3, 2, 5)
               .detainee(1, "NEW1", "IGNORED NAME", "\xd8\xb9\xd9\x84\xd9\x8a", 25000000)
               .detainee(2, "E2", "S\xc3\x89" "COND", "\xe3\xcd\xe3\xcf", -5000),
           3, 2);

    // Detainee 2, unknown before, is inserted; detainee 1 keeps its row and takes the file's
    // NO_ECROU.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NO_ECROU FROM T_DETENU")),
              (std::map<qint64, QString>{{1, "NEW1"}, {2, "E2"}}));
    // The file's NOM is stored only for the new detainee, folded to the ASCII text expected here.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")),
              (std::map<qint64, QString>{{1, "KEPT NAME"}, {2, "SECOND"}}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM_AR FROM T_DETENU")),
              (std::map<qint64, QString>{{1, QString::fromUtf8("\xd8\xb9\xd9\x84\xd9\x8a")},
                                         {2, QString::fromUtf8("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf")}}));
    // File balances are in ten-thousandths: 25000000 gives 2500.00 and -5000 gives -0.50. Detainee
    // 9's (3, 2) balance is gone, so the operation's balances are replaced, not merged.
    EXPECT_EQ(balances(3, 2), (std::map<qint64, QString>{{1, "2500.00"}, {2, "-0.50"}}));
    // The balance of another operation is untouched.
    EXPECT_EQ(balances(3, 1), (std::map<qint64, QString>{{1, "31.00"}}));
    // Only row 100, of a detainee in the file and in operation (3, 2), takes the new balance; row
    // 102 of detainee 9 keeps 90.00, and the FENT_C_COMP row keeps 10.00.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_FACT, MT_SOLDE FROM FENT_C")),
              (std::map<qint64, QString>{{100, "2500.00"}, {101, "31.00"}, {102, "90.00"}}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_FACT, MT_SOLDE FROM FENT_C_COMP")),
              (std::map<qint64, QString>{{200, "10.00"}}));
    // The key MM * 100 + NO_OPER is 302 for (3, 2); the header's third field, 5, becomes NB_CANT,
    // and DEP_MAX is 0.00.
    EXPECT_EQ(column(QStringLiteral("SELECT MM * 100 + NO_OPER, NB_CANT || '/' || DEP_MAX FROM F_OPER")),
              (std::map<qint64, QString>{{302, "5/0.00"}}));
}

TEST_F(BalanceImport, ReimportReplacesTheOperationAndTheLastHeaderGivesNbCant)
{
    import(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000).detainee(2, "B", "TWO", "", 20000), 3, 2);
    import(BalanceFileBuilder().header(3, 2, 5).detainee(2, "B2", "OTHER", "", 70000).header(3, 2, 6), 3, 2);

    // The second file holds only detainee 2, at 70000, so 7.00 is the operation's only balance.
    EXPECT_EQ(balances(3, 2), (std::map<qint64, QString>{{2, "7.00"}}));
    // The reimport renames no existing detainee, and detainee 1, absent from the second file,
    // keeps its T_DETENU row.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")),
              (std::map<qint64, QString>{{1, "ONE"}, {2, "TWO"}}));
    // The later header's 6 replaces the first header's 5.
    EXPECT_EQ(column(QStringLiteral("SELECT NO_OPER, NB_CANT FROM F_OPER")), (std::map<qint64, QString>{{2, "6"}}));
}

TEST_F(BalanceImport, AFailureLeavesTheOldBalancesEvenAfterALaterCommit)
{
    import(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000), 3, 2);
    // From here on, writing detainee 6's balance fails with db::Error; detainee 5 comes before it
    // in the file.
    test::refuseBalanceOf(DM->MAIN_DB, 6);
    const BalanceFileBuilder refused =
        BalanceFileBuilder().header(3, 2, 5).detainee(5, "E", "FIVE", "", 1).detainee(6, "F", "SIX", "", 2).detainee(7, "G", "SEVEN", "", 3);

    EXPECT_THROW(balance::WriteBalances(DM->MAIN_DB, saved(refused), 3, 2), db::Error);
    // Committing after the throw shows that nothing written for detainee 5 before the failure
    // survives.
    ASSERT_TRUE(DM->CommitWork());

    EXPECT_EQ(balances(3, 2), (std::map<qint64, QString>{{1, "1.00"}}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")), (std::map<qint64, QString>{{1, "ONE"}}));
}

// Names folded to ASCII may grow (ß, Æ, ½): what fits the file's field is folded, then cut to
// the column. The letters of code page 1252 that Latin-1 lacks fold too. A UTF-8 Arabic name
// the producer cut inside a letter is stored as UTF-8.
TEST_F(BalanceImport, NamesThatGrowWhenFoldedOrWereCutInALetterAreStored)
{
    // One character of this name folds to two, so the 61 folded characters are cut to 60 and one B
    // is lost.
    const QByteArray cp1252Nom = "WEI\xdf " + QByteArray(55, 'B'); // 60 characters of code page 1252
    // Folded, this name passes 60 characters, and the cut to 60 drops all of the last character's
    // fold.
    const QByteArray utf8Nom = "\xc2\xbd" + QByteArray(54, 'C') + "\xc2\xbd\xc3\x86"; // 57 characters, 60 bytes
    // Byte 60 is the first byte of a two-byte letter, so the stored text is the 59 whole bytes
    // before it.
    const QByteArray nomAr = "\xd9\x85 " + QByteArray("\xd8\xb9\xd9\x84").repeated(15); // 63 bytes, cut at 60
    import(BalanceFileBuilder()
               .header(3, 2, 5)
               .detainee(1, "\xc6" "123456789", cp1252Nom, nomAr, 10000)
               .detainee(2, "\xc2\xbd" "1234567", utf8Nom, "", 20000)
               .detainee(3, "\x8c\x80", "\x8a\x8c\x8e \x9a\x9c\x9e \x9f\x83\x80", "", 30000),
           3, 2);

    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")),
              (std::map<qint64, QString>{{1, "WEIss " + QString(54, QLatin1Char('B'))},
                                         {2, "1/2" + QString(54, QLatin1Char('C')) + "1/2"},
                                         {3, "SOEZ soez YfEUR"}}));
    // NO_ECROU is kept to 10 characters: detainee 1's 10 input characters grow by one when folded
    // and lose the last digit.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NO_ECROU FROM T_DETENU")),
              (std::map<qint64, QString>{{1, "AE12345678"}, {2, "1/21234567"}, {3, "OEEUR"}}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM_AR FROM T_DETENU WHERE ID_DET=1")),
              (std::map<qint64, QString>{{1, QString::fromUtf8(nomAr.left(59))}}));
}

TEST_F(BalanceImport, AFileWithoutDetaineesIsRefusedAndKeepsTheBalances)
{
    import(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000), 3, 2);
    try {
        // The header matches (3, 2) but no detainee follows; WriteBalances must throw FileError
        // before replacing anything.
        balance::WriteBalances(DM->MAIN_DB, saved(BalanceFileBuilder().header(3, 2, 5)), 3, 2);
        ADD_FAILURE() << "accepted";
    } catch (const balance::FileError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Le fichier ne contient aucun détenu !"));
    }
    ASSERT_TRUE(DM->CommitWork());
    // The earlier balance survives both the refusal and the commit after it.
    EXPECT_EQ(balances(3, 2), (std::map<qint64, QString>{{1, "1.00"}}));
}

TEST_F(BalanceImport, AFileOfAnotherOperationWritesNothing)
{
    // A header of operation (3, 1), and a file with no header at all, are each refused for
    // operation (3, 2).
    for (const BalanceFileBuilder& b : {BalanceFileBuilder().header(3, 1, 5).detainee(1, "A", "ONE", "", 1),
                                        BalanceFileBuilder().detainee(1, "A", "ONE", "", 1)}) {
        EXPECT_THROW(balance::WriteBalances(DM->MAIN_DB, saved(b), 3, 2), balance::FileError);
        ASSERT_TRUE(DM->CommitWork());
        // The fixture starts with no detainee, so an empty T_DETENU shows that the refused file
        // wrote none.
        EXPECT_TRUE(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")).empty());
    }
}

// The records are read again as they are written: a file changed since it was checked, so that
// it breaks the format or belongs to another operation, is refused and writes nothing.
TEST_F(BalanceImport, AFileChangedSinceItWasCheckedWritesNothing)
{
    import(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000), 3, 2);
    // Read once as this sound file, then overwritten on disk by each case before WriteBalances
    // reads it again.
    const BalanceFileBuilder checked = BalanceFileBuilder().header(3, 2, 5).detainee(2, "B", "TWO", "", 20000);
    const struct
    {
        const char* what;
        BalanceFileBuilder changed;
        const char* reason;
    } cases[] = {
        {"a record broken", BalanceFileBuilder(checked).detainee(3, "C", "THREE", "", 30000).poke(2 * 152 + 19, 61),
         "Enregistrement n° 3 : la longueur du champ NOM (61)"},
        {"another operation", BalanceFileBuilder().header(4, 1, 5).detainee(2, "B", "TWO", "", 20000), "est incompatible"},
        {"a detainee repeated", BalanceFileBuilder(checked).detainee(3, "C", "THREE", "", 30000).detainee(2, "B", "TWO", "", 1),
         "Le détenu N° 2 figure deux fois dans le fichier (enregistrements n° 2 et n° 4)."},
        {"a header of another operation after a detainee", BalanceFileBuilder(checked).header(3, 1, 5).detainee(3, "C", "THREE", "", 1),
         "L'enregistrement n° 3 est un en-tête du mois 3, opération 1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const balance::File file = saved(checked);
        // The File keeps its path, so saving over that path swaps the bytes under the read that
        // was already checked.
        ASSERT_TRUE(c.changed.save(file.path));
        try {
            balance::WriteBalances(DM->MAIN_DB, file, 3, 2);
            ADD_FAILURE() << "accepted";
        } catch (const balance::FileError& e) {
            // Only a fragment of each message is matched, and the whole text is printed when it is
            // missing.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << e.text().toStdString();
        }
        ASSERT_TRUE(DM->CommitWork());
        EXPECT_EQ(balances(3, 2), (std::map<qint64, QString>{{1, "1.00"}}));
        EXPECT_EQ(column(QStringLiteral("SELECT ID_DET, NOM FROM T_DETENU")), (std::map<qint64, QString>{{1, "ONE"}}));
    }
}

// Asked before anything is written: how many bytes end the file without making a record.
TEST(BalanceCutEnd, TheQuestionCountsTheBytesAfterTheLastWholeRecord)
{
    const BalanceFileBuilder whole = BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000);
    // A file of whole records asks nothing: the question is an empty string.
    EXPECT_EQ(balance::CutEndQuestion(balance::Parse(whole.bytes())), QString());
    EXPECT_EQ(balance::CutEndQuestion(balance::Parse(BalanceFileBuilder(whole).trailing(1).bytes())),
              QStringLiteral("Le fichier se termine par 1 octet qui ne forme pas un enregistrement entier : il est peut-être "
                             "tronqué ou altéré.\rVoulez-vous continuer l'importation ?"));
    // 151 is one byte short of a 152-byte record, so those bytes are still counted as trailing,
    // with the plural wording.
    EXPECT_EQ(balance::CutEndQuestion(balance::Parse(BalanceFileBuilder(whole).trailing(151).bytes())),
              QStringLiteral("Le fichier se termine par 151 octets qui ne forment pas un enregistrement entier : il est "
                             "peut-être tronqué ou altéré.\rVoulez-vous continuer l'importation ?"));
}

} // namespace

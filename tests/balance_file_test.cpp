/*
 * Tests the balance file reader. BalanceFileBuilder builds each file in memory, and the test
 * either saves it and reads it back through balance::Read or passes its bytes to balance::Parse.
 * In the Read path, a callback collects each detainee. Accepted files are checked for decoded
 * fields, money amounts, header values and trailing bytes. Refused files must throw a
 * balance::FileError whose text holds a given French fragment. Further tests check delivery record
 * by record, memory use on a gigabyte file, a missing file and the code page 1256 decoder against
 * iconv.
 */
#include "canteen/BalanceFile.h"
#include "support/BalanceFileBuilder.h"
#include "support/CodePages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>

namespace {

// What the reader found, with the detainees it handed out one by one.
struct ReadBack : balance::File
{
    // Filled by the read callback in file order, while the inherited File part holds the summary
    // Read returns.
    std::vector<balance::Detainee> detainees;
};

using Check = std::function<void(const ReadBack&)>;

// One file the reader must accept, with the label given to SCOPED_TRACE and the checks run on what
// was read back.
struct AcceptedCase
{
    const char* what;
    BalanceFileBuilder file;
    Check check;
};

// Ten and Sixty fill NO_ECROU and NOM to their whole sizes, so length bytes 10 and 60 are the
// largest a case accepts.
const QByteArray Ten = "1234567890";
const QByteArray Sixty(60, 'N');

// The temporary directory and the file in it are removed when this function returns, after Read
// has finished with the file; a failed save is recorded without stopping the test.
ReadBack readThroughDisk(const BalanceFileBuilder& b)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cantine.dat"));
    EXPECT_TRUE(b.save(path));
    ReadBack read;
    // Only the File base is assigned from Read's result, so the detainees vector, which the
    // callback filled while Read ran, stays as built.
    static_cast<balance::File&>(read) =
        balance::Read(path, [&](const balance::Detainee& d) { read.detainees.push_back(d); });
    // The count the reader reports must equal the number of callbacks, so no detainee is counted
    // without being handed out.
    EXPECT_EQ(read.detaineeCount, static_cast<int>(read.detainees.size()));
    return read;
}

TEST(BalanceFile, ReadsWhatTheProducerWrote)
{
    // Amounts given to detainee() are raw ten-thousandths: 25000000 / 10000 gives 2500 units, and
    // 99999999999999900 formats as 9 999 999 999 999.99, the largest balance accepted.
    const std::vector<AcceptedCase> cases = {
        {"length bytes 0, 10 and 60",
         BalanceFileBuilder().header(3, 2, 5).detainee(7, Ten, Sixty, "", 0).detainee(8, "", "", "", 0),
         [](const ReadBack& f) {
             ASSERT_EQ(f.detainees.size(), 2u);
             EXPECT_EQ(f.detainees[0].noEcrou, QString::fromLatin1(Ten));
             EXPECT_EQ(f.detainees[0].nom, QString::fromLatin1(Sixty));
             EXPECT_EQ(f.detainees[0].nomAr, QString());
             EXPECT_EQ(f.detainees[1].noEcrou, QString());
         }},
        {"25000000 ten-thousandths are 2500.00, a negative amount stays negative",
         BalanceFileBuilder().header(3, 2, 5).detainee(-4, "A", "B", "", 25000000).detainee(5, "C", "D", "", -12345),
         [](const ReadBack& f) {
             ASSERT_EQ(f.detainees.size(), 2u);
             EXPECT_EQ(f.detainees[0].idDet, -4);
             EXPECT_EQ(f.detainees[0].mtSolde, Money::fromUnits(2500));
             EXPECT_EQ(f.detainees[1].mtSolde, Money::fromRaw(-12345));
         }},
        {"trailing bytes that make no whole record are counted, not read as a record",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 10000).trailing(151),
         [](const ReadBack& f) {
             // The header and the single detainee make 2 records; the 151 extra bytes do not fill
             // a record and only add to trailingBytes.
             EXPECT_EQ(f.recordCount, 2);
             EXPECT_EQ(f.detainees.size(), 1u);
             EXPECT_EQ(f.trailingBytes, 151);
         }},
        {"a file of whole records has no trailing bytes",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 10000),
         [](const ReadBack& f) { EXPECT_EQ(f.trailingBytes, 0); }},
        {"a second header of the same operation: the last one gives NB_CANT",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 1).header(3, 2, 7).detainee(2, "2", "Y", "", 2),
         [](const ReadBack& f) {
             EXPECT_EQ(f.firstHeader->mm, 3);
             EXPECT_EQ(f.firstHeader->noOper, 2);
             EXPECT_EQ(f.firstHeader->nbCant, 5);
             // firstHeader keeps the values of the first header, while lastHeader has those of the
             // second, whose NB_CANT of 7 is the one that differs.
             EXPECT_EQ(f.lastHeader->nbCant, 7);
             EXPECT_EQ(f.detainees.size(), 2u);
             // Both headers are month 3 and operation 2, so 3 and 2 match while 3 and 1 do not.
             EXPECT_TRUE(balance::BelongsTo(f, 3, 2));
             EXPECT_FALSE(balance::BelongsTo(f, 3, 1));
         }},
        {"a file of detainee records only belongs to no operation",
         BalanceFileBuilder().detainee(1, "1", "X", "", 1),
         [](const ReadBack& f) {
             EXPECT_FALSE(f.firstHeader.has_value());
             // With no header at all, not even month 0 and operation 0 match.
             EXPECT_FALSE(balance::BelongsTo(f, 0, 0));
         }},
        {"balances up to what the amount columns hold",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 99999999999999900).detainee(2, "2", "Y", "", -99999999999999900),
         [](const ReadBack& f) {
             EXPECT_EQ(f.detainees[0].mtSolde.format(), "9 999 999 999 999.99");
             EXPECT_EQ(f.detainees[1].mtSolde.format(), "-9 999 999 999 999.99");
         }},
        {"a UTF-8 name its producer cut in the middle of its last letter keeps the letters before it",
         BalanceFileBuilder()
             .header(1, 1, 5)
             .detainee(1, "1", QByteArray(59, 'A') + "\xc3\x89", " " + QByteArray("\xd8\xb9").repeated(30), 0)
             .detainee(2, "2", "X", QByteArray(59, 'A') + "\xd8", 0)
             .detainee(3, "3", "X", "ABC\xc7", 0),
         [](const ReadBack& f) {
             // Fifty-nine letters and a two-byte letter come to 61 bytes, one more than the field
             // holds, so only the first byte of the last letter is stored and the reader drops it;
             // the Arabic name loses its thirtieth letter the same way.
             EXPECT_EQ(f.detainees[0].nom, QString(59, QLatin1Char('A')));
             EXPECT_EQ(f.detainees[0].nomAr, QLatin1Char(' ') + QString::fromUtf8("\xd8\xb9").repeated(29));
             // This field is full at 60 bytes and ends with the first byte of a letter alone,
             // which is dropped.
             EXPECT_EQ(f.detainees[1].nomAr, QString(59, QLatin1Char('A')));
             // A field it did not fill was not cut: its last byte is a letter of code page 1256.
             EXPECT_EQ(f.detainees[2].nomAr, QStringLiteral("ABC") + QChar(0x0627));
         }},
        {"the Arabic name as UTF-8 or as code page 1256, Latin names as UTF-8 or code page 1252",
         BalanceFileBuilder()
             .header(1, 1, 5)
             .detainee(1, "1", "B\xc3\x89LA", "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf", 0)
             .detainee(2, "\x8a\x80", "B\xc9LA \x8a\x8c\x8e\x9a\x9c\x9e\x9f\x83\x80", "\xe3\xcd\xe3\xcf", 0),
         [](const ReadBack& f) {
             // Both encodings of the Arabic name must decode to the same string, so the reader has
             // to recognise which encoding each detainee's bytes use.
             const QString mohamed = QString::fromUtf8("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf");
             EXPECT_EQ(f.detainees[0].nomAr, mohamed);
             EXPECT_EQ(f.detainees[1].nomAr, mohamed);
             EXPECT_EQ(f.detainees[0].nom, QString::fromUtf8("B\xc3\x89LA"));
             EXPECT_EQ(f.detainees[1].nom, QString::fromUtf8("BÉLA ŠŒŽšœžŸƒ€"));
             EXPECT_EQ(f.detainees[1].noEcrou, QString::fromUtf8("Š€"));
         }},
    };
    // Each case is saved to disk and read back, and the trace label names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(readThroughDisk(c.file));
    }
}

TEST(BalanceFile, RefusesWhatBreaksTheFormat)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        // A fragment that must appear in the error text; several cases give only the start of the
        // message.
        const char* reason;
    };
    // A 151-byte file is too short for one record, so the header takes 152 bytes and 152 + n pokes
    // byte n of the detainee record after it. Records are numbered from 1 with headers included,
    // so the repeated detainee -5 is found at n° 2 and n° 5. Balances are checked after rounding
    // to hundredths, so -99999999999999950 ten-thousandths becomes -10 000 000 000 000.00 and is
    // refused.
    const std::vector<Case> cases = {
        {"empty file", QByteArray(), "trop court"},
        {"shorter than one record", BalanceFileBuilder().header(3, 2, 5).bytes().left(151), "trop court"},
        {"NO_ECROU length byte 11", BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 0).poke(152 + 8, 11).bytes(),
         "NO_ECROU (11) dépasse sa taille (10)"},
        {"NOM length byte 200", BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 0).poke(152 + 19, 200).bytes(),
         "Enregistrement n° 2 : la longueur du champ NOM (200)"},
        {"NOM_AR length byte 61", BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 0).poke(152 + 80, 61).bytes(),
         "NOM_AR (61)"},
        {"header month 13 in a later header", BalanceFileBuilder().header(3, 2, 5).header(13, 1, 5).bytes(),
         "Enregistrement n° 2 : le mois de l'en-tête (13)"},
        {"header month 0", BalanceFileBuilder().header(0, 2, 5).bytes(), "(0) n'est pas compris entre 1 et 12"},
        {"a balance beyond the amount columns",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 1).detainee(2, "2", "Y", "", 100000000000000000).bytes(),
         "Enregistrement n° 3 : le solde (10 000 000 000 000.00) dépasse le plus grand montant admis (9 999 999 999 999.99)."},
        {"a balance that rounds beyond them", BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", -99999999999999950).bytes(),
         "Enregistrement n° 2 : le solde (-10 000 000 000 000.00)"},
        {"the same detainee twice, a header between",
         BalanceFileBuilder().header(3, 2, 5).detainee(-5, "1", "X", "", 1).detainee(6, "2", "Y", "", 2).header(3, 2, 5)
             .detainee(-5, "3", "Z", "", 3).bytes(),
         "Le détenu N° -5 figure deux fois dans le fichier (enregistrements n° 2 et n° 5).\rImportation impossible."},
        {"a later header of another month",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 1).header(4, 2, 5).detainee(2, "2", "Y", "", 2).bytes(),
         "L'enregistrement n° 3 est un en-tête du mois 4, opération 2, alors que le fichier commence par le mois 3, "
         "opération 2 : le fichier est altéré.\rImportation impossible."},
        {"a later header of another operation", BalanceFileBuilder().header(3, 2, 5).header(3, 1, 5).bytes(),
         "L'enregistrement n° 2 est un en-tête du mois 3, opération 1,"},
        // The line feed in the balance 1 743.70 puts the next record out of step: it begins with
        // the balance's last byte, 0, and reads as a header of month 1 (the kind byte).
        {"a text-mode transfer",
         BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", 17437000).detainee(2, "2", "Y", "", 1).throughTextTransfer().bytes(),
         "L'enregistrement n° 3 est un en-tête du mois 1, opération 0, alors que le fichier commence par le mois 3, opération 2"},
        {"the lowest balance the file can hold", BalanceFileBuilder().header(3, 2, 5).detainee(1, "1", "X", "", INT64_MIN).bytes(),
         "Enregistrement n° 2 : le solde (-922 337 203 685 477.58)"},
    };
    // Parse works on bytes in memory, so these cases need no file, and a case that parses without
    // throwing fails as accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            balance::Parse(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const balance::FileError& e) {
            // An exception of any other type escapes this catch and fails the test as an error.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << e.text().toStdString();
        }
    }
}

// The largest memory the test program has held so far, in kilobytes.
long peakKilobytes()
{
    // ru_maxrss is a high-water mark, so the difference between two calls shows only growth beyond
    // the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each detainee is handed out as soon as its record is read: a fault further on is met after
// the records before it, and a file of a gigabyte whose first record is wrong is refused there
// without being held in memory.
TEST(BalanceFile, ReadsRecordByRecord)
{
    // The month 13 in the third record must throw after detainee 7 has reached the callback and
    // before detainee 8 is read.
    std::vector<std::int32_t> seen;
    try {
        balance::Parse(BalanceFileBuilder().header(3, 2, 5).detainee(7, "1", "X", "", 0).header(13, 1, 5).detainee(8, "2", "Y", "", 0).bytes(),
                       [&](const balance::Detainee& d) { seen.push_back(d.idDet); });
        ADD_FAILURE() << "accepted";
    } catch (const balance::FileError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Enregistrement n° 3 :"))) << e.text().toStdString();
    }
    EXPECT_EQ(seen, std::vector<std::int32_t>{7});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.dat"));
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // The empty file is extended with zeros, so its first record is all zeros and reads as a
        // header of month 0.
        ASSERT_TRUE(huge.resize(qint64(1) << 30)); // zeros, without taking room on the disk
    }
    // The peak is taken after the file is written, so only memory that Read uses beyond it counts.
    const long before = peakKilobytes();
    try {
        balance::Read(path);
        ADD_FAILURE() << "accepted";
    } catch (const balance::FileError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Enregistrement n° 1 : le mois de l'en-tête (0)"))) << e.text().toStdString();
    }
    // The growth must stay under 64 MiB, far below the gigabyte file, so Read cannot have held the
    // file whole.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

TEST(BalanceFile, MissingFileIsReportedNotThrownAsSomethingElse)
{
    QTemporaryDir dir;
    // The directory exists but the file was never created; Read must report this as a FileError,
    // and returning without throwing also fails.
    EXPECT_THROW(balance::Read(dir.filePath(QStringLiteral("absent.dat"))), balance::FileError);
}

// Every byte of the upper half of code page 1256, against the C library's own converter.
TEST(BalanceFile, CodePage1256AgreesWithIconv)
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char in = static_cast<char>(b);
        // An empty optional stops the test at that byte, since every byte from 0x80 to 0xFF must
        // have a reference value to compare with.
        const std::optional<QString> expected = IconvByte("CP1256", static_cast<std::uint8_t>(b));
        ASSERT_TRUE(expected.has_value()) << b;
        EXPECT_EQ(balance::DecodeArabic(QByteArrayView(&in, 1)), *expected) << b;
    }
}

} // namespace

/*
 * Tests the INI reader and writer against files written byte by byte into a temporary folder, then
 * compares the exact bytes on disk after each write. Sections and keys match without regard to
 * case, the first of duplicates wins, and a read falls back to its default when nothing matches. A
 * write replaces one line in place, adds a key after the last key of its section, or adds a new
 * section at the end of the file, and every other line keeps its bytes. A last test checks code
 * page 1252 decoding against iconv for each byte.
 */
#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/CodePages.h"
#include "support/TextFiles.h"

using platform::IniFile;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // dir must be declared before path, because members are initialised in declaration order and
    // path is built from dir; the file itself does not exist until a test writes it.
    QString path = dir.filePath(QStringLiteral("PELMORA.INI"));
};

} // namespace

TEST_F(IniFileTest, ReadsWithoutRegardToCase)
{
    // The file holds a line before any section, blanks around a key and a value, one key in two
    // cases, a quoted value, a commented key and a second section whose name differs only in case.
    ASSERT_TRUE(WriteFileBytes(path, "; settings\n"
                   "top=1\n"
                   "[Param]\n"
                   "  Db_WorkDir = /srv/pelmora/  \n"
                   "EXER=2020\n"
                   "exer=1999\n"
                   "QUOTED=\" padded \"\n"
                   "; USERID=COMMENTED\n"
                   "[param]\n"
                   "USERID=SECOND\n"));
    const IniFile ini(path);
    // Section and key match in any case, and the blanks around the value are trimmed.
    EXPECT_EQ(ini.ReadString("PARAM", "DB_WORKDIR", "x"), "/srv/pelmora/");
    EXPECT_EQ(ini.ReadInteger("param", "Exer", 0), 2020) << "the first of duplicate keys wins";
    // The quotes are removed and the blanks inside them are kept.
    EXPECT_EQ(ini.ReadString("PARAM", "QUOTED", ""), " padded ");
    EXPECT_EQ(ini.ReadString("PARAM", "USERID", "MANAGER"), "MANAGER")
        << "a comment is no key and the second section of the same name is not read";
    EXPECT_EQ(ini.ReadString("PARAM", "TOP", "none"), "none") << "lines before any section belong to none";
    EXPECT_TRUE(ini.ValueExists("PARAM", "db_workdir"));
    EXPECT_FALSE(ini.ValueExists("OTHER", "EXER"));
    // Names come back as the file spells them, and [param] is not listed a second time.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Param"}));
    // Keys come in file order, once each: exer repeats EXER and is not listed, and the commented
    // USERID is no key.
    EXPECT_EQ(ini.ReadSection("PARAM"), QStringList({"Db_WorkDir", "EXER", "QUOTED"}));
}

TEST_F(IniFileTest, ReadIntegerFallsBackOnAnythingButADecimalInteger)
{
    ASSERT_TRUE(WriteFileBytes(path, "[S]\nA=12\nB=-7\nC=+3\nD=12a\nE=\nF=1.5\nG=99999999999\n"));
    const IniFile ini(path);
    // Only A, B and C hold a decimal that fits an int; D has a trailing letter, E is empty, F has
    // a fraction and G is above 2147483647, so each of them and the absent key gives 42.
    const std::pair<const char*, int> cases[] = {{"A", 12}, {"B", -7}, {"C", 3}, {"D", 42},
                                                 {"E", 42}, {"F", 42}, {"G", 42}, {"MISSING", 42}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.ReadInteger("S", key, 42), expected) << key;
}

TEST_F(IniFileTest, AWriteChangesOneKeyAndKeepsEveryOtherLine)
{
    ASSERT_TRUE(WriteFileBytes(path, "; installed by hand\r\n"
                   "[INSTALL]\r\n"
                   "NETWORK=1\r\n"
                   "\r\n"
                   "[PARAM]\r\n"
                   "; the year in use\r\n"
                   "Exer = 2020\r\n"
                   "USERID=ALI\r\n"
                   "\r\n"
                   "[CANTINE]\r\n"
                   "MM=3\r\n"));
    IniFile ini(path);
    // The key matches Exer in any case; the line keeps the file's spelling, loses the blanks
    // around the equals sign, and the comment above it stays.
    ASSERT_TRUE(ini.WriteInteger("param", "EXER", 2021));
    // A new key goes after the last key of its section, before the blank line, and takes the
    // file's CRLF.
    ASSERT_TRUE(ini.WriteString("PARAM", "IP_ADR", "10.0.0.5"));
    // PARAMS matches no section, since names compare whole, so a new section is added at the end
    // of the file.
    ASSERT_TRUE(ini.WriteString("PARAMS", "IMAGE", "fond.bmp"));
    EXPECT_EQ(ReadFileBytes(path), "; installed by hand\r\n"
                             "[INSTALL]\r\n"
                             "NETWORK=1\r\n"
                             "\r\n"
                             "[PARAM]\r\n"
                             "; the year in use\r\n"
                             "Exer=2021\r\n"
                             "USERID=ALI\r\n"
                             "IP_ADR=10.0.0.5\r\n"
                             "\r\n"
                             "[CANTINE]\r\n"
                             "MM=3\r\n"
                             "[PARAMS]\r\n"
                             "IMAGE=fond.bmp\r\n");
}

// A file edited by hand on Windows: a byte order mark, text in code page 1252, ends of line of
// both kinds and none after the last line.
TEST_F(IniFileTest, AWriteKeepsTheBytesOfAHandEditedFile)
{
    const QByteArray before = "\xEF\xBB\xBF[INSTALL]\r\n"
                              "TITRE=Etablissement p\xE9nitentiaire \x8C" "uvre \x80\x9C\x8A\x9A\x8E\x9E\x9F\x83\n"
                              "VILLE=Blida\r\n"
                              "[PARAM]\n"
                              "EXER=2020";
    ASSERT_TRUE(WriteFileBytes(path, before));
    IniFile ini(path);
    // The bytes are read as code page 1252, and the byte order mark is not part of the first
    // section name.
    EXPECT_EQ(ini.ReadString("INSTALL", "TITRE", ""), QString::fromUtf8("Etablissement pénitentiaire Œuvre €œŠšŽžŸƒ"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"INSTALL", "PARAM"}));
    // Only the VILLE line changes: its new value is written as UTF-8, its CRLF stays, and TITRE
    // keeps its code page 1252 bytes.
    ASSERT_TRUE(ini.WriteString("INSTALL", "VILLE", "Médéa"));
    // The last line had no end of line, so it gets one before USERID is added; the expected bytes
    // show CRLF for both lines.
    ASSERT_TRUE(ini.WriteString("PARAM", "USERID", "ALI"));
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF[INSTALL]\r\n"
                                   "TITRE=Etablissement p\xE9nitentiaire \x8C" "uvre \x80\x9C\x8A\x9A\x8E\x9E\x9F\x83\n"
                                   "VILLE=M\xC3\xA9" "d\xC3\xA9" "a\r\n"
                                   "[PARAM]\n"
                                   "EXER=2020\r\n"
                                   "USERID=ALI\r\n");
    // One file can now hold lines in both encodings, and each line reads back as it was written.
    EXPECT_EQ(ini.ReadString("INSTALL", "VILLE", ""), QString::fromUtf8("Médéa"));
}

TEST_F(IniFileTest, WritesCreateTheFileAndEraseRemovesOnlyWhatIsNamed)
{
    // The first write creates the file, with LF ends of line, and each new section goes after the
    // last one.
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("#FB", "RootDirectory", "/opt/pelmora/"));
    ASSERT_TRUE(ini.WriteString("A", "K1", "1"));
    ASSERT_TRUE(ini.WriteString("A", "K2", "2"));
    ASSERT_TRUE(ini.WriteString("B", "K", "3"));
    EXPECT_EQ(ReadFileBytes(path), "[#FB]\nRootDirectory=/opt/pelmora/\n[A]\nK1=1\nK2=2\n[B]\nK=3\n");

    // Both calls match names in any case; deleting from a section that does not exist still
    // returns true and changes nothing.
    ASSERT_TRUE(ini.DeleteKey("a", "k1"));
    ASSERT_TRUE(ini.EraseSection("#fb"));
    ASSERT_TRUE(ini.DeleteKey("missing", "k"));
    EXPECT_EQ(ReadFileBytes(path), "[A]\nK2=2\n[B]\nK=3\n");
    EXPECT_FALSE(ini.SectionExists("#FB"));
}

TEST_F(IniFileTest, AWriteIntoAMissingFolderFails)
{
    // The folder absent is never created, so the write returns false and the read finds no file.
    IniFile ini(dir.filePath("absent/PELMORA.INI"));
    EXPECT_FALSE(ini.WriteString("PARAM", "EXER", "2020"));
    EXPECT_EQ(ini.ReadString("PARAM", "EXER", "none"), "none");
}

// Every byte that code page 1252 assigns, against the C library's own converter; the five it
// leaves unassigned keep their own code.
TEST(CodePage, Cp1252AgreesWithIconv)
{
    // Each byte is decoded alone; where iconv gives no result, value_or expects the byte's own
    // code point.
    for (int b = 0; b <= 0xFF; ++b) {
        const char in = static_cast<char>(b);
        EXPECT_EQ(platform::DecodeCp1252(QByteArrayView(&in, 1)),
                  IconvByte("CP1252", static_cast<std::uint8_t>(b)).value_or(QString(QChar(b))))
            << b;
    }
}

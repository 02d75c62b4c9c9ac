// The accountant's file of an operation, read back byte by byte: which detainees get a record
// and with what amount, the record layout, the file's name, and the export window driven as the
// operator does it (folder picker, replace question, failures) and opened from the workspace.

#include "canteen/SpendingExport.h"
#include "canteen/UCantine.h"
#include "canteen/UExp_GrefCompta.h"
#include "support/Questions.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A record as the accountant's program reads it: only the counted characters of the number.
struct ReadRecord
{
    int mm = 0;
    int noOper = 0;
    std::int32_t idDet = 0;
    QByteArray noEcrou;
    std::int64_t amount = 0;

    bool operator==(const ReadRecord&) const = default;
};

void PrintTo(const ReadRecord& r, std::ostream* os)
{
    *os << r.mm << '/' << r.noOper << ' ' << r.idDet << " \"" << r.noEcrou.toStdString() << "\" " << r.amount;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The records of a file; every byte outside the fields must be zero.
std::vector<ReadRecord> readRecords(const QByteArray& bytes)
{
    EXPECT_EQ(bytes.size() % spending::RecordSize, 0);
    std::vector<ReadRecord> records;
    for (qsizetype at = 0; at + spending::RecordSize <= bytes.size(); at += spending::RecordSize) {
        const char* r = bytes.constData() + at;
        const auto length = static_cast<std::uint8_t>(r[8]);
        EXPECT_LE(length, 10);
        records.push_back({static_cast<std::uint8_t>(r[0]), static_cast<std::uint8_t>(r[1]),
                           qFromLittleEndian<std::int32_t>(r + 4), QByteArray(r + 9, length),
                           qFromLittleEndian<std::int64_t>(r + 24)});
        for (int i : {2, 3, 19, 20, 21, 22, 23})
            EXPECT_EQ(r[i], 0) << "byte " << i << " of record " << records.size();
        for (int i = 9 + length; i < 19; ++i)
            EXPECT_EQ(r[i], 0) << "byte " << i << " of record " << records.size();
    }
    return records;
}

class SpendingData : public DataModuleTest
{
protected:
    void detainee(int id, const char* noEcrou)
    {
        exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM) VALUES (%1, '%2', 'NOM')").arg(id).arg(QLatin1String(noEcrou)));
    }

    // An order header; amounts as SQL literals ("NULL" allowed).
    void order(const char* table, int idFact, int mm, int noOper, int idDet, const char* total, const char* totR)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_DET, MT_SOLDE, TOTAL, TOT_R) VALUES (%2, %3, %4, %5, 1000, %6, %7)")
                 .arg(QLatin1String(table))
                 .arg(idFact)
                 .arg(mm)
                 .arg(noOper)
                 .arg(idDet)
                 .arg(QLatin1String(total), QLatin1String(totR)));
    }

    // September's operation 2, with detainees known in this order: 5, 1, 2, 3, 4, 6, 7.
    void september()
    {
        detainee(5, "A12345");
        order("FENT_C", 1, 9, 2, 5, "130", "10");
        order("FENT_C_COMP", 2, 9, 2, 5, "30.50", "0");
        detainee(1, "0123456789");
        order("FENT_C_COMP", 3, 9, 2, 1, "45.25", "0");
        detainee(2, "B2");
        exec(QStringLiteral("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (2, 9, 2, 500)"));
        // An order without a total: nothing to charge.
        order("FENT_C", 12, 9, 2, 2, "NULL", "0");
        detainee(3, "C3");
        order("FENT_C", 4, 9, 2, 3, "80", "80");
        order("FENT_C_COMP", 5, 9, 2, 3, "12", "12");
        detainee(4, "D4");
        order("FENT_C", 6, 9, 1, 4, "70", "0");
        order("FENT_C", 7, 10, 2, 4, "70", "0");
        detainee(6, "E6");
        order("FENT_C", 8, 9, 2, 6, "10", "20");
        order("FENT_C_COMP", 9, 9, 2, 6, "5", "0");
        detainee(7, "F7");
        // Nothing given back told by an empty restitution total: the order is charged whole.
        order("FENT_C", 10, 9, 2, 7, "40", "NULL");
        order("FENT_C_COMP", 11, 9, 2, 7, "8", "0");
    }

    static std::vector<ReadRecord> septemberRecords()
    {
        return {{9, 2, 5, "A12345", 1505000}, {9, 2, 1, "0123456789", 452500}, {9, 2, 7, "F7", 480000}};
    }

    QString folderPath() const { return global::AppDir; }
};

TEST(SpendingRecord, NameAndLayout)
{
    struct NameCase
    {
        std::uint8_t mm, noOper;
        const char* name;
    };
    for (const NameCase& c : {NameCase{9, 2, "CANTINE_SEPT_2.DAT"}, NameCase{1, 1, "CANTINE_JANV_1.DAT"},
                              NameCase{12, 14, "CANTINE_DEC_14.DAT"}})
        EXPECT_EQ(spending::FileName(c.mm, c.noOper), QLatin1String(c.name));

    // Every byte of one record.
    const QByteArray bytes = spending::Encode({12, 3, -2, QStringLiteral("AB1234"), Money::fromRaw(0x0102030405060708)});
    EXPECT_EQ(bytes.toHex(), QByteArray("0c030000feffffff064142313233340000000000000000000807060504030201"));

    // A number longer than its field keeps its first ten characters.
    EXPECT_EQ(readRecords(spending::Encode({1, 1, 7, QStringLiteral("ABCDEFGHIJKL"), Money::fromCents(1)})),
              std::vector<ReadRecord>({{1, 1, 7, "ABCDEFGHIJ", 100}}));
}

TEST_F(SpendingData, OneRecordPerSpenderInTheDetaineeTablesOrder)
{
    september();
    const QString path = folderPath() + QStringLiteral("out.dat");
    std::vector<std::pair<int, int>> steps;
    EXPECT_EQ(spending::Write(dm->MAIN_DB, path, 9, 2, [&](int done, int total) { steps.emplace_back(done, total); }), 3);
    // The record of F7 follows the one of a ten-character number: nothing of it is left over.
    EXPECT_EQ(readRecords(fileBytes(path)), septemberRecords());
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}));

    // An operation whose orders all came back whole: an empty file, which replaces the old one.
    ASSERT_TRUE(QFile::copy(path, folderPath() + QStringLiteral("empty.dat")));
    order("FENT_C", 20, 11, 1, 5, "99.99", "99.99");
    EXPECT_EQ(spending::Write(dm->MAIN_DB, folderPath() + QStringLiteral("empty.dat"), 11, 1), 0);
    EXPECT_TRUE(fileBytes(folderPath() + QStringLiteral("empty.dat")).isEmpty());
}

class SpendingDataOnServer : public SpendingData
{
protected:
    void SetUp() override
    {
        engine = test::Engine::Server;
        SpendingData::SetUp();
    }
};

// The same file from a database on the server, where the nets come over the network.
TEST_F(SpendingDataOnServer, OneRecordPerSpenderInTheDetaineeTablesOrder)
{
    september();
    const QString path = folderPath() + QStringLiteral("out.dat");
    EXPECT_EQ(spending::Write(dm->MAIN_DB, path, 9, 2), 3);
    EXPECT_EQ(readRecords(fileBytes(path)), septemberRecords());
}

TEST_F(SpendingData, AFileThatCannotBeWrittenSaysWhy)
{
    september();
    for (const QString& path : {folderPath() + QStringLiteral("missing/out.dat"), QStringLiteral("/dev/full")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            spending::Write(dm->MAIN_DB, path, 9, 2);
            ADD_FAILURE() << "no error";
        } catch (const spending::FileError& e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

// Answers the folder choice whenever it is asked: `folder`, or cancelled when that is empty.
class FolderPicker
{
public:
    explicit FolderPicker(QString folder)
        : answers_([this, folder = std::move(folder)](const FileDialogRequest& request) {
              EXPECT_EQ(request.kind, FileDialogKind::Folder);
              ++shown;
              title = request.caption;
              openedOn = request.folder;
              return folder;
          })
    {
    }

    int shown = 0;
    QString title;
    QString openedOn;

private:
    FileDialogAnswers answers_;
};

class ExportWindow : public SpendingData
{
protected:
    void SetUp() override
    {
        SpendingData::SetUp();
        target = folderPath() + QStringLiteral("cle usb");
        QDir().mkpath(target);
        window = std::make_unique<TfrmExp_GrefCompta>();
        window->MM = 9;
        window->NoOper = 2;
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        SpendingData::TearDown();
    }

    bool atRest() const
    {
        return window->btnExport->isEnabled() && window->btnClose->isEnabled() && window->pnlMain->isEnabled()
               && !window->pBar->isVisible() && !QApplication::overrideCursor();
    }

    QString exported() const { return target + QStringLiteral("/CANTINE_SEPT_2.DAT"); }

    QString target;
    std::unique_ptr<TfrmExp_GrefCompta> window;
};

const QString Done = QStringLiteral("Exportation terminée !");
const QString Replace = QStringLiteral("Le fichier Import/Export Existe déjà sur le support.\rVoulez-vous le remplacer ?");

TEST_F(ExportWindow, ExportsIntoThePickedFolderAndAsksBeforeReplacing)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Exporter vers le greffier comptable"));
    EXPECT_EQ(window->lMonth->text(), QStringLiteral("Septembre"));
    EXPECT_EQ(window->lNum->text(), QStringLiteral("2"));
    const QSize designed = window->size();
    const int labelHeight = window->lMonth->height();
    september();

    FolderPicker picker(target);
    QTest::mouseClick(window->btnExport, Qt::LeftButton);
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(picker.title, QStringLiteral("Choisir l'emplacement"));
    EXPECT_EQ(picker.openedOn, global::AppDir);
    EXPECT_EQ(window->exportFile(), exported());
    EXPECT_EQ(folder->texts(), QStringList{Done});
    EXPECT_EQ(readRecords(fileBytes(exported())), septemberRecords());
    EXPECT_TRUE(atRest());

    // Once more, after another order: No leaves the first file as it was.
    order("FENT_C", 30, 9, 2, 2, "1", "0");
    const QByteArray first = fileBytes(exported());
    folder->messages.clear();
    folder->answer = mrNo;
    EXPECT_FALSE(window->runExport());
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_EQ(folder->messages[0].text, Replace);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(folder->messages[0].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(folder->messages[1].text, QStringLiteral("Opération interrompue par l'utilisateur !"));
    EXPECT_EQ(fileBytes(exported()), first);
    EXPECT_TRUE(atRest());

    // Yes replaces it.
    folder->messages.clear();
    folder->answer = mrYes;
    EXPECT_TRUE(window->runExport());
    EXPECT_EQ(folder->texts(), QStringList({Replace, Done}));
    EXPECT_EQ(readRecords(fileBytes(exported())).size(), 4u);
    EXPECT_EQ(picker.shown, 3);

    // The progress bar came and went: the window and its labels kept their size.
    QApplication::processEvents();
    EXPECT_EQ(window->size(), designed);
    EXPECT_EQ(window->lMonth->height(), labelHeight);
}

TEST_F(ExportWindow, StopsBeforeWritingAnything)
{
    FolderPicker cancelled{QString()};
    struct Case
    {
        std::uint8_t mm, noOper;
        const char* message; // none: the picker is cancelled
        int pickerShown;
    };
    const Case cases[] = {
        {0, 2, "Veuillez choisir un mois SVP !", 0},
        {13, 255, "Veuillez choisir un mois SVP !", 0},
        {9, 255, "Veuillez choisir un numéro de cantine SVP !", 0},
        {9, 0, "Veuillez choisir un numéro de cantine SVP !", 0},
        {9, 2, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mm) * 1000 + c.noOper);
        folder->messages.clear();
        cancelled.shown = 0;
        window->MM = c.mm;
        window->NoOper = c.noOper;
        EXPECT_FALSE(window->runExport());
        EXPECT_EQ(folder->texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) {
            EXPECT_EQ(folder->messages[0].kind, MsgKind::Information);
        }
        EXPECT_EQ(cancelled.shown, c.pickerShown);
        EXPECT_TRUE(atRest());
    }
    EXPECT_TRUE(QDir(target).isEmpty());

    // The pop-up menu's entries do what the buttons do.
    const QList<QAction*> entries = window->PopMenu->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Exporter"));
    folder->messages.clear();
    window->MM = 0;
    entries[0]->trigger();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Veuillez choisir un mois SVP !")});
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Fermer"));
    entries[1]->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ExportWindow, AFileThatCannotBeCreatedIsReported)
{
    september();
    QDir().mkpath(exported()); // a folder where the file should be
    FolderPicker picker(target);
    folder->answer = mrYes;
    EXPECT_FALSE(window->runExport());
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_EQ(folder->messages[0].text, Replace);
    EXPECT_EQ(folder->messages[1].kind, MsgKind::Error);
    EXPECT_FALSE(folder->messages[1].text.isEmpty());
    EXPECT_TRUE(atRest());
}

// The operation's nets are read in one statement before the first record is written: a
// database error there stops the export with the server's text and leaves the file empty.
TEST_F(ExportWindow, ADatabaseErrorStopsTheExportBeforeItsFirstRecord)
{
    september();
    // Its net overflows while the statement computes it.
    detainee(8, "G8");
    order("FENT_C", 40, 9, 2, 8, "90000000000000000", "-90000000000000000");
    FolderPicker picker(target);
    EXPECT_FALSE(window->runExport());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(folder->messages[0].text.contains(QStringLiteral("overflow"), Qt::CaseInsensitive))
        << folder->messages[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(exported()));
    EXPECT_TRUE(fileBytes(exported()).isEmpty());
    EXPECT_TRUE(atRest());
}

// The program adds a detainee's two nets: a sum beyond what amounts hold stops the export with a
// message in French instead of leaving him out.
TEST_F(ExportWindow, ANetBeyondWhatAmountsHoldStopsTheExportWithAMessage)
{
    september();
    detainee(8, "G8");
    order("FENT_C", 40, 9, 2, 8, "600000000000000", "0");
    order("FENT_C_COMP", 41, 9, 2, 8, "600000000000000", "0");
    FolderPicker picker(target);
    EXPECT_FALSE(window->runExport());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(folder->messages[0].text.startsWith(QStringLiteral("Montant hors limites"))) << folder->messages[0].text.toStdString();
    EXPECT_EQ(readRecords(fileBytes(exported())), septemberRecords());
    EXPECT_TRUE(atRest());
}

TEST_F(ExportWindow, TheWorkspaceOpensItOnTheSelectedOperation)
{
    window.reset();
    exec(QStringLiteral("INSERT INTO F_OPER (MM, NO_OPER, NB_CANT, DEP_MAX) VALUES (9, 2, 5, 0)"));
    TfrmCantine cantine;
    cantine.show();
    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(cantine::OperationCounts::Read(DM->MAIN_DB), {9, 2})));
    QAction* command = cantine.command(QStringLiteral("mnExporToGrefCom"));
    ASSERT_TRUE(command->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* opened = qobject_cast<TfrmExp_GrefCompta*>(QApplication::activeModalWidget());
        ASSERT_NE(opened, nullptr);
        shown = true;
        EXPECT_EQ(opened->MM, 9);
        EXPECT_EQ(opened->NoOper, 2);
        EXPECT_EQ(opened->lMonth->text(), QStringLiteral("Septembre"));
        opened->btnClose->click();
    });
    command->trigger();
    EXPECT_TRUE(shown);

    ASSERT_TRUE(cantine.selectNode(cantine::NodeIndex(cantine::OperationCounts::Read(DM->MAIN_DB), {9, -1})));
    EXPECT_FALSE(command->isEnabled());
}

} // namespace

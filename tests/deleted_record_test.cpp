// A record window saving a record that another workstation deleted meanwhile: nothing is
// written, the operator reads that the record no longer exists, and the window shows the rows as
// they are now. One case per record window.

#include "core/UUsers.h"
#include "refdata/ListTableData.h"
#include "refdata/UArticle.h"
#include "refdata/UFam.h"
#include "refdata/UFour.h"
#include "refdata/UListTable.h"
#include "refdata/UQuart.h"
#include "refdata/UWilaya.h"
#include "support/YearFolder.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// This is the exact text the operator must read. The \r splits it into two lines, and the test
// expects folder->texts() to hold this single entry.
const QString GoneText = QStringLiteral(
    "Cet élément n'existe plus : un autre poste l'a supprimé.\rLes modifications n'ont pas été enregistrées.");

// Works in a record window shown on the record: the window and its current key.
using Work = std::function<void(TRecordBase&, const int& key)>;

// Opens a record window straight on key, without a list. keyOf returns a reference to the window's
// key field, so the key is set before show(). The work gets that same reference and so sees any
// later change of the key.
template <typename Window>
void Direct(int key, int& (*keyOf)(Window&), const Work& work)
{
    Window record;
    keyOf(record) = key;
    record.show();
    work(record, keyOf(record));
}

// Opens the record window from the list on its first row, as Enter does, and works in it.
template <typename Window>
void FromList(TListBase& list, int& (*keyOf)(Window&), const Work& work)
{
    list.show();
    bool opened = false;
    // The key click opens the window modally. The zero-delay timer then runs inside that window's
    // event loop and finds it as the active modal widget. After the work, reject() closes it so
    // the key click can return.
    QTimer::singleShot(0, [&] {
        auto* record = qobject_cast<Window*>(QApplication::activeModalWidget());
        // If Return opened no window of this type, opened stays false and the check after the
        // click fails.
        opened = record != nullptr;
        if (!record)
            return;
        work(*record, keyOf(*record));
        record->reject();
    });
    QTest::keyClick(list.grid(), Qt::Key_Return);
    EXPECT_TRUE(opened);
}

struct Case
{
    // The case's name, used by PrintTo and as the instantiated test's suffix.
    const char* window;
    // The record (key 900) and one more, so that the window has a row to land on.
    QStringList rows;
    // table and keyField build both the DELETE made on the other connection and the final COUNT
    // check.
    QString table;
    QString keyField;
    // Opens the window by its own path, Direct or FromList, and runs the given work in it.
    std::function<void(const Work&)> open;
};

// Lets gtest print a Case by its window name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.window;
}

class DeletedRecord : public DataModuleTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        global::IsSupervisor = true; // the account window is the supervisor's and administrators'
    }

    // Deletes the record on a connection of another workstation, and commits.
    void deleteElsewhere(const Case& c)
    {
        ExecElsewhere(DM->MAIN_DB, QStringLiteral("DELETE FROM %1 WHERE %2=900").arg(c.table, c.keyField));
    }
};

TEST_P(DeletedRecord, SavingItTellsThatItIsGoneAndShowsTheRowsAsTheyAreNow)
{
    const Case& c = GetParam();
    for (const QString& row : c.rows)
        exec(row);
    // The rows are committed first, so the window and the other workstation's connection both see
    // them.
    ASSERT_TRUE(DM->CommitWork());

    bool worked = false;
    c.open([&](TRecordBase& record, const int& key) {
        worked = true;
        ASSERT_EQ(key, 900);
        // The window is put in mode 'E' before the row is deleted elsewhere. Clearing the messages
        // afterwards means only what the save reports is checked.
        record.editRecord();
        ASSERT_EQ(record.EditMode(), QLatin1Char('E'));
        deleteElsewhere(c);
        folder->messages.clear();

        EXPECT_FALSE(record.saveRecord());
        EXPECT_EQ(folder->texts(), QStringList{GoneText});
        // After the refused save the mode is 'B'. The window still has a record, and its key has
        // moved off 900 to a remaining row, which is why each case inserts a second row.
        EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
        EXPECT_TRUE(record.hasRecord());
        EXPECT_NE(key, 900) << "the window still shows the deleted record";
    });
    // Fails if open never ran the work, for example when a list opened no window; otherwise the
    // checks inside would silently not run.
    EXPECT_TRUE(worked);
    // Counted on the test's own connection, this shows the save wrote nothing back and the row
    // stays deleted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=900").arg(c.table, c.keyField)).toInt(), 0);
}

const refdata::OneLabelTable& Quarters()
{
    // The dereference expects T_QUART to be registered as a one-label table.
    return *refdata::FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE");
}

// Most cases open the window directly on key 900. Wilaya and Table go through their list windows,
// and the work asserts that the row opened there is 900. Fam and Article first insert the supplier
// or family, key 800, that their rows refer to.
const Case Cases[] = {
    {"Quart",
     {"INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE, DEP_MAX) VALUES (900, 1, 'NORD', 100)",
      "INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE, DEP_MAX) VALUES (901, 2, 'SUD', 100)"},
     "T_QUART",
     "ID_QUART",
     [](const Work& work) { Direct<TfrmQuart>(900, [](TfrmQuart& w) -> int& { return w.IdQuart; }, work); }},
    {"Wilaya",
     {"INSERT INTO T_WIL (ID_WIL, CODE, LIBELLE) VALUES (900, '99', 'AAA NOUVELLE')"},
     "T_WIL",
     "ID_WIL",
     [](const Work& work) {
         TfrmListWilaya list;
         FromList<TfrmWilaya>(list, [](TfrmWilaya& w) -> int& { return w.IdWil; }, work);
     }},
    {"Fam",
     {"INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (800, 'EL BARAKA', 1)",
      "INSERT INTO T_FAM (ID_FAM, ID_FOUR, LIBELLE) VALUES (900, 800, 'BOISSONS')",
      "INSERT INTO T_FAM (ID_FAM, ID_FOUR, LIBELLE) VALUES (901, 800, 'CONSERVES')"},
     "T_FAM",
     "ID_FAM",
     [](const Work& work) { Direct<TfrmFam>(900, [](TfrmFam& w) -> int& { return w.IdFam; }, work); }},
    {"Four",
     {"INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL) VALUES (900, 'EL BARAKA', 'ORAN', 1)",
      "INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL) VALUES (901, 'SAHEL', 'BLIDA', 2)"},
     "FFR",
     "ID_FOUR",
     [](const Work& work) { Direct<TfrmFour>(900, [](TfrmFour& w) -> int& { return w.IdFour; }, work); }},
    {"Article",
     {"INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (800, 'BOISSONS')",
      "INSERT INTO FART (ID_ART, DESIG, ID_FAM, P_VENTE, UM) VALUES (900, 'EAU MINERALE', 800, 30, 'U')",
      "INSERT INTO FART (ID_ART, DESIG, ID_FAM, P_VENTE, UM) VALUES (901, 'LIMONADE', 800, 60, 'U')"},
     "FART",
     "ID_ART",
     [](const Work& work) { Direct<TfrmArticle>(900, [](TfrmArticle& w) -> int& { return w.IdArt; }, work); }},
    {"Table",
     {"INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE) VALUES (900, 1, 'A NORD')",
      "INSERT INTO T_QUART (ID_QUART, NO_ORD, LIBELLE) VALUES (901, 2, 'B SUD')"},
     "T_QUART",
     "ID_QUART",
     [](const Work& work) {
         TfrmListTable list(Quarters(), QStringLiteral("Quartiers"), QStringLiteral("mnQuart"));
         FromList<TfrmTable>(list, [](TfrmTable& w) -> int& { return w.IdTable; }, work);
     }},
    {"Users",
     {"INSERT INTO T_USERS (ID_USER, NOM, PRENOM, IS_BLOQUED, USER_ID, PW, TYPE_USER, ACCESS) "
      "VALUES (900, 'BOUZID', 'ALI', 0, 'ALI', 'X', 1, 0)",
      "INSERT INTO T_USERS (ID_USER, NOM, PRENOM, IS_BLOQUED, USER_ID, PW, TYPE_USER, ACCESS) "
      "VALUES (901, 'SAIDI', 'OMAR', 0, 'OMAR', 'Y', 1, 0)"},
     "T_USERS",
     "ID_USER",
     [](const Work& work) { Direct<TfrmUsers>(900, [](TfrmUsers& w) -> int& { return w.IdUser; }, work); }},
};

// Each case's window name becomes the test's suffix, for example .../Quart.
INSTANTIATE_TEST_SUITE_P(Windows, DeletedRecord, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.window); });

} // namespace

/*
 * Tests the tables that hold one label per key, using T_QUART. They cover the look-up that admits
 * a table only by its exact table, key and label column names, the folding of a typed label into
 * its stored form, and the insert and rename that write only key and label. They also cover the
 * list and record windows built on these. The OneLabelWindows fixture seeds and commits three
 * quarters before each window test. Its helpers open the record window with Enter and read back
 * the grid's label column. Every message box lands in folder->messages, and folder->answer gives
 * the reply.
 */
#include "refdata/ListTableData.h"
#include "refdata/UListTable.h"

#include "support/AccessRights.h"
#include "support/ModalSteps.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace refdata;

namespace {

using OneLabelData = DataModuleTest;

TEST(OneLabelTables, OnlyTheKnownTableWithItsOwnColumns)
{
    const OneLabelTable* quart = FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE");
    ASSERT_NE(quart, nullptr);
    EXPECT_EQ(quart->labelLength, 40);
    // Another table, another column of T_QUART, a column name carrying extra SQL text and the
    // right names in lower case are all refused, so the look-up gives a table only for the exact
    // names.
    EXPECT_EQ(FindOneLabelTable("T_USERS", "ID_USER", "NOM"), nullptr);
    EXPECT_EQ(FindOneLabelTable("T_QUART", "ID_QUART", "DEP_MAX"), nullptr);
    EXPECT_EQ(FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE FROM T_USERS --"), nullptr);
    EXPECT_EQ(FindOneLabelTable("t_quart", "id_quart", "libelle"), nullptr);
}

TEST(OneLabelTables, LabelAsWritten)
{
    // The label is trimmed, upper-cased and stripped of its accents.
    EXPECT_EQ(OneLabelText(QStringLiteral("  quartier été  ")), QStringLiteral("QUARTIER ETE"));
    const QString long45 = QStringLiteral("ABCDEFGHIJ").repeated(4) + QStringLiteral("KLMNO");
    // A 45-character label keeps its first 40, the labelLength checked above.
    EXPECT_EQ(OneLabelText(long45), long45.left(40));
    // Folding comes first: "Œ" takes two characters of the forty.
    EXPECT_EQ(OneLabelText(QStringLiteral("Œ") + long45.left(39)), QStringLiteral("OE") + long45.left(38));
}

TEST_F(OneLabelData, InsertWritesKeyAndLabelOnlyAndRenameKeepsTheRest)
{
    const OneLabelTable& t = *FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE");
    // Only ID_QUART and LIBELLE are written, so DEP_MAX and NO_ORD stay null and the spending
    // limit reads as an empty Money.
    InsertOneLabel(DM->MAIN_DB, t, 61, QStringLiteral("NOUVEAU"));
    EXPECT_TRUE(scalar("SELECT DEP_MAX FROM T_QUART WHERE ID_QUART=61").isNull());
    EXPECT_TRUE(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=61").isNull());
    EXPECT_EQ(DM->QuarterSpendingLimit(61), Money());

    exec("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX, NO_ORD) VALUES (62, 'ANCIEN', 1999.99, 4)");
    // The rename touches LIBELLE alone: 1999.99 still reads back as 199999 cents, and NO_ORD keeps
    // 4.
    UpdateOneLabel(DM->MAIN_DB, t, 62, QStringLiteral("RENOMME"));
    EXPECT_EQ(DM->QuarterLabel(62), QStringLiteral("RENOMME"));
    EXPECT_EQ(DM->QuarterSpendingLimit(62), Money::fromCents(199999));
    EXPECT_EQ(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=62").toInt(), 4);
}

// Whole texts of the delete messages, compared as they are, "\r" included.
const QString InUse = QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.");
const QString AskOnce = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");
const QString AskTwice = QStringLiteral("Confirmez la suppression définitive de cet enregistrement ?");

class OneLabelWindows : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // Keys 61, 62, 63 from the shared generator, as the windows draw them.
        const char* insert = "INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX, NO_ORD) VALUES (GEN_ID(GEN_ID_TABLE, 1), ";
        exec(QString::fromLatin1(insert) + "'10 NORD', 1500, 3)");
        exec(QString::fromLatin1(insert) + "'1 SUD', 2000, 1)");
        exec(QString::fromLatin1(insert) + "'100 EST', 2500, 2)");
        // An ASSERT in SetUp ends the test at once if the commit fails.
        ASSERT_TRUE(DM->CommitWork());
    }

    static std::unique_ptr<TfrmListTable> quarterList()
    {
        // "mnQuart" is the same name that LogInReadOnly takes in the read-only test below.
        return std::make_unique<TfrmListTable>(*FindOneLabelTable("T_QUART", "ID_QUART", "LIBELLE"),
                                               QStringLiteral("Quartiers"), QStringLiteral("mnQuart"));
    }

    // Opens the record window from the list with Enter and works in it while it is shown.
    static void inRecordWindow(TfrmListTable& list, const std::function<void(TfrmTable&)>& work)
    {
        bool opened = false;
        // The zero-delay timer is posted before Enter is sent, so it runs inside the record
        // window's modal loop and finds that window as the active modal widget. reject() then
        // closes it and hands control back to the test. If no such window is found, opened stays
        // false and the expectation below fails.
        QTimer::singleShot(0, [&] {
            auto* frm = qobject_cast<TfrmTable*>(QApplication::activeModalWidget());
            opened = frm != nullptr;
            if (!frm)
                return;
            work(*frm);
            frm->reject();
        });
        QTest::keyClick(list.grid(), Qt::Key_Return);
        EXPECT_TRUE(opened);
    }

    static QStringList labels(const TListBase& list)
    {
        QStringList shown;
        // Column 1 holds the label text that the tests compare.
        for (int row = 0; row < list.grid()->model()->rowCount(); ++row)
            shown << list.grid()->model()->index(row, 1).data().toString();
        return shown;
    }
};

TEST_F(OneLabelWindows, AddAndRenameThroughTheListKeepTheQuarterWindowsColumns)
{
    auto list = quarterList();
    list->show();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Quartiers"));
    EXPECT_EQ(list->button(QStringLiteral("btnClose"))->toolTip(), QStringLiteral("Quitter cet écran"));
    // The third part of the status bar counts the three seeded rows.
    EXPECT_EQ(list->statusText(2), QStringLiteral("3 Enregs"));
    // Keys typed on the grid build its filter. Of "1-0 " only "10" is kept, as the later check of
    // filterText shows, and it leaves "10 NORD" and "100 EST".
    QTest::keyClicks(list->grid(), QStringLiteral("1-0 "));
    EXPECT_EQ(labels(*list), QStringList({"10 NORD", "100 EST"}));

    inRecordWindow(*list, [](TfrmTable& frm) {
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Fiche Quartiers"));
        // The record window opens on the list's current row, the first row left by the filter.
        EXPECT_EQ(frm.edLib->text(), QStringLiteral("10 NORD"));
        frm.editRecord();
        frm.edLib->clear();
        // Typed in lower case; the list shows it upper-cased afterwards.
        QTest::keyClicks(frm.edLib, QStringLiteral("10 nord renomme"));
        EXPECT_TRUE(frm.saveRecord());

        frm.newRecord();
        QTest::keyClicks(frm.edLib, QStringLiteral("ABCDEFGHIJ").repeated(4) + QStringLiteral("KLMNO"));
        // The label box takes at most 40 characters of the 45 typed.
        EXPECT_EQ(frm.edLib->text().size(), 40);
        EXPECT_TRUE(frm.saveRecord());
        // The new record gets key 64, the generator's next value after 61 to 63.
        EXPECT_EQ(frm.IdTable, 64);
    });

    // Back in the list: the filter still in force, on the row the record window was opened from.
    EXPECT_EQ(list->filterText(), QStringLiteral("10"));
    EXPECT_EQ(labels(*list), QStringList({"10 NORD RENOMME", "100 EST"}));
    // Key 61 is the renamed row, the one the record window was opened from.
    EXPECT_EQ(list->currentKey(), 61);
    // DEP_MAX and NO_ORD of the renamed row are as seeded (1500 and 3); the new row holds only its
    // 40-character label.
    EXPECT_EQ(DM->QuarterSpendingLimit(61), Money::fromUnits(1500));
    EXPECT_EQ(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=61").toInt(), 3);
    EXPECT_EQ(DM->QuarterLabel(64), QStringLiteral("ABCDEFGHIJ").repeated(4));
    EXPECT_TRUE(scalar("SELECT DEP_MAX FROM T_QUART WHERE ID_QUART=64").isNull());
    EXPECT_TRUE(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=64").isNull());
}

// The list shows no row: the record window shows none either, whatever rows the table has.
TEST_F(OneLabelWindows, AFilterThatLeavesNoRowOpensTheRecordWindowOnNoRecord)
{
    auto list = quarterList();
    list->show();
    // No label contains "9", so the list has no rows.
    QTest::keyClicks(list->grid(), QStringLiteral("9"));
    ASSERT_EQ(list->rowCount(), 0);
    bool opened = false;
    WhenModalShows<TfrmTable>([&](TfrmTable& frm) {
        opened = true;
        EXPECT_FALSE(frm.hasRecord());
        EXPECT_TRUE(frm.edLib->text().isEmpty());
        EXPECT_TRUE(frm.button(QStringLiteral("btnAdd"))->isEnabled());
        EXPECT_FALSE(frm.button(QStringLiteral("btnEdit"))->isEnabled());
        // Cancelling a new record when no record was shown before leaves the window empty.
        frm.newRecord();
        QTest::keyClicks(frm.edLib, QStringLiteral("abandonne"));
        frm.cancelEdit();
        EXPECT_FALSE(frm.hasRecord()) << "nothing to go back to";
        EXPECT_TRUE(frm.edLib->text().isEmpty());
        frm.reject();
    });
    // The list's edit button also opens the record window.
    list->button(QStringLiteral("btnEdit"))->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 3);
}

// Ctrl+Z in the label box is the window's "Annuler", not the box's undo of the typing.
TEST_F(OneLabelWindows, CtrlZInTheLabelBoxCancelsTheEdit)
{
    auto list = quarterList();
    list->show();
    inRecordWindow(*list, [](TfrmTable& frm) {
        frm.activateWindow(); // a window's shortcuts work while it is the active one
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.editRecord();
        EXPECT_EQ(frm.focusWidget(), frm.edLib);
        QTest::keyClicks(frm.edLib, QStringLiteral(" BIS"));
        // Ctrl+Z leaves edit mode for 'B' and restores "1 SUD", the label of key 62, which sorts
        // first.
        QTest::keyClick(frm.edLib, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(frm.EditMode(), QLatin1Char('B'));
        EXPECT_EQ(frm.edLib->text(), QStringLiteral("1 SUD"));
        frm.cancelEdit(); // so that the window closes without a question if the key did not
    });
    EXPECT_EQ(DM->QuarterLabel(62), QStringLiteral("1 SUD"));
}

TEST_F(OneLabelWindows, EmptyLabelIsRefused)
{
    auto list = quarterList();
    list->show();
    inRecordWindow(*list, [this](TfrmTable& frm) {
        frm.newRecord();
        // A label of blanks alone counts as empty: the save fails, the window stays in insert mode
        // 'I', and a single message is shown.
        frm.edLib->setText(QStringLiteral("   "));
        EXPECT_FALSE(frm.saveRecord());
        EXPECT_EQ(frm.EditMode(), QLatin1Char('I'));
        EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Le libellé est obligatoire !")});
        frm.cancelEdit();
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 3);
}

TEST_F(OneLabelWindows, DeleteRefusesAQuarterInUseAndAsksTwiceOtherwise)
{
    // An FENT_C row that names quarter 62 puts that quarter in use.
    exec("INSERT INTO FENT_C (ID_FACT, MM, NO_OPER, ID_QUART) VALUES (1, 1, 1, 62)");
    ASSERT_TRUE(DM->CommitWork());
    auto list = quarterList();
    list->show();
    // Every question is answered Yes.
    folder->answer = mrYes;

    ASSERT_EQ(list->currentKey(), 62); // "1 SUD" comes first
    list->button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), QStringList{InUse});

    folder->messages.clear();
    // Down moves to "10 NORD", key 61, which no other row uses.
    QTest::keyClick(list->grid(), Qt::Key_Down);
    ASSERT_EQ(list->currentKey(), 61);
    list->button(QStringLiteral("btnDelete"))->click();
    // Two questions are asked, a warning and then a confirmation. Both are answered Yes, so row 61
    // is deleted and two labels remain.
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_EQ(folder->messages[0].text, AskOnce);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(folder->messages[1].text, AskTwice);
    EXPECT_EQ(folder->messages[1].kind, MsgKind::Confirmation);
    EXPECT_EQ(labels(*list), QStringList({"1 SUD", "100 EST"}));
}

TEST_F(OneLabelWindows, WithoutTheRightEveryWriteIsDenied)
{
    // The user is made read-only for the right "mnQuart", the name the list was built with.
    LogInReadOnly(DM->MAIN_DB, QStringLiteral("mnQuart"));
    auto list = quarterList();
    list->show();
    // The delete button stays enabled; a click shows DeniedText instead of a question.
    EXPECT_TRUE(list->button(QStringLiteral("btnDelete"))->isEnabled());
    folder->answer = mrYes;
    list->button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), QStringList{DeniedText});

    inRecordWindow(*list, [this](TfrmTable& frm) {
        folder->messages.clear();
        // Add and edit are enabled too, but each click only adds DeniedText and the mode stays
        // 'B'.
        for (const char* name : {"btnAdd", "btnEdit"}) {
            EXPECT_TRUE(frm.button(QString::fromLatin1(name))->isEnabled()) << name;
            frm.button(QString::fromLatin1(name))->click();
        }
        EXPECT_EQ(frm.EditMode(), QLatin1Char('B'));
        EXPECT_EQ(folder->texts(), QStringList({DeniedText, DeniedText}));
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 3);
}

} // namespace

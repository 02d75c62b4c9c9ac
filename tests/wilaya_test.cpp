/*
 * Tests the wilaya reference data in three layers: CheckWilaya's save checks and the order they
 * run in, WilayaIsUsed's view of which rows keep a wilaya, and the list and record windows built
 * on them. Data tests call the functions directly on the main database seeded by DataModuleTest.
 * Window tests open TfrmListWilaya and drive the modal TfrmWilaya through inRecordWindow. The
 * messages a window shows are gathered in folder, and folder->answer decides how confirmations are
 * answered.
 */
#include "refdata/UWilaya.h"
#include "refdata/WilayaData.h"

#include "support/AccessRights.h"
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

using WilayaData = DataModuleTest;

// The seed gives ALGER code 16 and key 16, O R A N code 31 and key 31.
TEST_F(WilayaData, SaveChecksInTheirOrder)
{
    using Field = WilayaRefusal::Field;
    // One row of the table: the wilaya to check, the id it is saved under (-1 for a new one), the
    // expected refusal text and the field that text points at.
    struct Case
    {
        const char* what;
        Wilaya wilaya;
        int currentId;
        const char* message; // nullptr: accepted
        Field field;
    };
    // The rows fix the order of the checks: missing code, then duplicate code, then missing label.
    // So {"01", ""} is refused for ADRAR's code, not for its empty label, and code 16 saved under
    // id 16 passes because the match is the wilaya itself.
    const Case cases[] = {
        {"new wilaya under a free code", {"49", "TIMIMOUN"}, -1, nullptr, Field::Code},
        {"new wilaya under a taken code", {"16", "ALGER EST"}, -1,
         "Le code wilaya existe déjà !\r\rWilaya : 16 - ALGER", Field::Code},
        {"a wilaya saved under its own code", {"16", "ALGER CENTRE"}, 16, nullptr, Field::Code},
        {"a wilaya moved to another's code", {"31", "ALGER"}, 16,
         "Le code wilaya existe déjà !\r\rWilaya : 31 - O R A N", Field::Code},
        {"empty code before the duplicate check", {"", ""}, -1, "Le code wilaya est manquant !",
         Field::Code},
        {"empty label after the duplicate check", {"49", ""}, -1,
         "Le libellé de la wilaya est est manquant !", Field::Label},
        {"taken code wins over an empty label", {"01", ""}, -1,
         "Le code wilaya existe déjà !\r\rWilaya : 01 - ADRAR", Field::Code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = CheckWilaya(DM->MAIN_DB, c.wilaya, c.currentId);
        if (!c.message) {
            // gtest evaluates the streamed text only when the expectation fails, that is when a
            // refusal exists, so refusal-> is never reached on an empty optional.
            EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
            continue;
        }
        // ASSERT returns from the whole test at the first missing refusal, so the lines below
        // never dereference an empty optional, and later rows go unchecked.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->field, c.field);
    }
}

TEST_F(WilayaData, OnlyASupplierKeepsAWilaya)
{
    // Wilaya 9 is named in FFR, 10 in FFR_BC and 11 in FDOS; only the FFR reference makes
    // WilayaIsUsed true.
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (61, 'EL BARAKA', 9)"));
    exec(QStringLiteral("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM, ID_WIL) VALUES (61, 1, 1, 'X', 10)"));
    exec(QStringLiteral("UPDATE FDOS SET ID_WIL=11"));

    EXPECT_TRUE(WilayaIsUsed(DM->MAIN_DB, 9));
    EXPECT_FALSE(WilayaIsUsed(DM->MAIN_DB, 10));
    EXPECT_FALSE(WilayaIsUsed(DM->MAIN_DB, 11));
}

class WilayaWindows : public DataModuleTest
{
protected:
    // Opens the record window on the list's current row and works in it while it is shown.
    static void inRecordWindow(TfrmListWilaya& list, const std::function<void(TfrmWilaya&)>& work)
    {
        bool opened = false;
        // A zero timer fires only once an event loop runs, here the modal loop the click starts,
        // so the work sees the record window while it is shown. If no TfrmWilaya is modal by then,
        // opened stays false.
        QTimer::singleShot(0, [&] {
            auto* frm = qobject_cast<TfrmWilaya*>(QApplication::activeModalWidget());
            opened = frm != nullptr;
            if (!frm)
                return;
            work(*frm);
            // Closing the window ends its modal loop, so the click below returns.
            frm->reject();
        });
        list.button(QStringLiteral("btnModif"))->click();
        EXPECT_TRUE(opened);
    }
};

TEST_F(WilayaWindows, NewWilayaUnderTheCodeOfTheOneShownIsRefused)
{
    TfrmListWilaya list;
    list.show();
    EXPECT_EQ(list.statusText(1), QStringLiteral("48 Wilayas"));
    ASSERT_EQ(list.currentKey(), 1); // ADRAR comes first by label
    inRecordWindow(list, [this](TfrmWilaya& frm) {
        EXPECT_EQ(frm.edCode->text(), QStringLiteral("01"));
        frm.newRecord();
        EXPECT_EQ(frm.edCode->text(), QString());
        QTest::keyClicks(frm.edCode, QStringLiteral("01X"));
        // The code field keeps only two characters, so the X is dropped.
        EXPECT_EQ(frm.edCode->text(), QStringLiteral("01")); // the column holds two characters
        QTest::keyClicks(frm.edLib, QStringLiteral("adrar sud"));
        EXPECT_FALSE(frm.saveRecord());
        EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Le code wilaya existe déjà !\r\rWilaya : 01 - ADRAR")});
        // After the refusal the window stays in insert mode 'I', so the code can be corrected and
        // saved again.
        EXPECT_EQ(frm.EditMode(), QLatin1Char('I'));

        frm.edCode->setText(QStringLiteral("49"));
        EXPECT_TRUE(frm.saveRecord());
        EXPECT_EQ(frm.IdWil, 61);
        // The typed label comes back upper-cased after the save.
        EXPECT_EQ(frm.edLib->text(), QStringLiteral("ADRAR SUD"));

        // Saved again under its own code.
        frm.editRecord();
        frm.edLib->setText(QStringLiteral("TIMIMOUN"));
        EXPECT_TRUE(frm.saveRecord());
    });
    EXPECT_EQ(list.statusText(1), QStringLiteral("49 Wilayas"));
    EXPECT_EQ(scalar("SELECT CODE || LIBELLE FROM T_WIL WHERE ID_WIL=61").toString(), QStringLiteral("49TIMIMOUN"));
}

TEST_F(WilayaWindows, DeleteFromTheRecordWindowRereadsTheList)
{
    exec("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (61, 'EL BARAKA', 1)");
    ASSERT_TRUE(DM->CommitWork());
    TfrmListWilaya list;
    list.show();
    // Confirmations are answered yes. ADRAR is still refused, with only the in-use message and no
    // confirmation question.
    folder->answer = mrYes;
    inRecordWindow(list, [&](TfrmWilaya& frm) {
        frm.deleteRecord(); // ADRAR, named by a supplier
        EXPECT_EQ(folder->texts(),
                  QStringList{QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.")});
        EXPECT_EQ(frm.IdWil, 1);
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_WIL").toInt(), 48);

    // Down moves to the second row by label, AIN DEFLA, key 44.
    QTest::keyClick(list.grid(), Qt::Key_Down); // AIN DEFLA
    ASSERT_EQ(list.currentKey(), 44);
    inRecordWindow(list, [&](TfrmWilaya& frm) {
        folder->messages.clear();
        frm.deleteRecord();
        EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")});
        // The count drops to 47 while the record window is still open, so the list is reread
        // during the delete.
        EXPECT_EQ(list.statusText(1), QStringLiteral("47 Wilayas")); // the list read again at once
        // After the delete the window shows the list's new current row.
        EXPECT_EQ(frm.IdWil, list.currentKey());
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_WIL WHERE ID_WIL=44").toInt(), 0);
}

TEST_F(WilayaWindows, WithoutTheRightTheWritesAreDisabled)
{
    // The right on mnListWilayas is read-only, which disables every write button.
    LogInReadOnly(DM->MAIN_DB, QStringLiteral("mnListWilayas"));
    TfrmListWilaya list;
    list.show();
    EXPECT_FALSE(list.button(QStringLiteral("btnDelete"))->isEnabled());
    inRecordWindow(list, [this](TfrmWilaya& frm) {
        for (const char* name : {"btnAdd", "btnEdit", "btnDelete"})
            EXPECT_FALSE(frm.button(QString::fromLatin1(name))->isEnabled()) << name;
        frm.newRecord();
        frm.editRecord();
        frm.deleteRecord();
        // Each of the three calls shows DeniedText instead of acting.
        EXPECT_EQ(folder->texts(), QStringList({DeniedText, DeniedText, DeniedText}));
    });
}

} // namespace

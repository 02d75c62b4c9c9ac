/*
 * Tests the quarter reference data at three levels: data-module calls that insert, update and read
 * a quarter and tell whether an order header names it; the TfrmQuart record window and the
 * TfrmListQuart list, driven by buttons, key events and direct calls; and the main menu items that
 * open the quarter and wilaya lists. Each fixture works on DataModuleTest's database through DM.
 * Rows are written with exec or InsertQuarter and checked with scalar queries, and the messages
 * shown are checked in the folder that records them. Window tests commit their rows before a
 * window opens, so the window reads them.
 */
#include "refdata/QuartData.h"
#include "refdata/UQuart.h"

#include "controls/NumEdit.h"
#include "refdata/UWilaya.h"
#include "support/AccessRights.h"
#include "support/Installation.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class QuarterData : public DataModuleTest
{
protected:
    // Writes a bare order header with month 1 and operation 1 into the named table, so that only
    // ID_QUART matters to QuarterIsUsed; the table name is pasted straight into the SQL.
    void addOrder(const char* table, int idFact, int idQuart)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, MM, NO_OPER, ID_QUART) VALUES (%2, 1, 1, %3)")
                 .arg(QString::fromLatin1(table)).arg(idFact).arg(idQuart));
    }
};

TEST_F(QuarterData, CeilingRoundTripsExactly)
{
    // The ceilings cover one cent, an odd cent count, a fifteen-digit cent count and a default
    // Money, and each one must come back unchanged.
    const Money ceilings[] = {Money::fromCents(1), Money::fromCents(250000), Money::fromCents(13993),
                              Money::fromCents(999999999999999), Money()};
    // The key is pre-incremented, so the quarters take keys 101 to 105 and id ends on 105, which
    // the update below rewrites.
    int id = 100;
    for (const Money ceiling : ceilings) {
        InsertQuarter(DM->MAIN_DB, ++id, Quarter{3, QStringLiteral("QUARTIER A"), ceiling});
        EXPECT_EQ(DM->QuarterSpendingLimit(id), ceiling) << ceiling.format().toStdString();
    }
    // The update replaces the order number, label and ceiling together, and a ceiling of minus one
    // cent must survive as well.
    UpdateQuarter(DM->MAIN_DB, id, Quarter{7, QStringLiteral("QUARTIER B"), Money::fromCents(-1)});
    EXPECT_EQ(DM->QuarterSpendingLimit(id), Money::fromCents(-1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=%1").arg(id)).toInt(), 7);
    EXPECT_EQ(DM->QuarterLabel(id), QStringLiteral("QUARTIER B"));
}

TEST_F(QuarterData, InUseWhileAnyOrderHeaderNamesIt)
{
    InsertQuarter(DM->MAIN_DB, 61, Quarter{1, QStringLiteral("LIBRE"), Money()});
    InsertQuarter(DM->MAIN_DB, 62, Quarter{2, QStringLiteral("ORDRE"), Money()});
    InsertQuarter(DM->MAIN_DB, 63, Quarter{3, QStringLiteral("COMPLEMENT"), Money()});
    // Quarter 62 is named by an ordinary header and 63 only by a complementary one, while 61 is
    // named by neither; both tables count as use.
    addOrder("FENT_C", 1, 62);
    addOrder("FENT_C_COMP", 2, 63);

    EXPECT_FALSE(QuarterIsUsed(DM->MAIN_DB, 61));
    EXPECT_TRUE(QuarterIsUsed(DM->MAIN_DB, 62));
    EXPECT_TRUE(QuarterIsUsed(DM->MAIN_DB, 63));
}

// Types any text, accented letters included, key by key.
void Type(QWidget* widget, const QString& text)
{
    // Each character goes out as a click with no key code, carrying the character as its text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class QuarterWindows : public DataModuleTest
{
protected:
    // Commits at once so that a window opened later finds the quarter; the ceiling is always 100
    // units.
    void addQuarter(int id, const char* label, int noOrd)
    {
        InsertQuarter(DM->MAIN_DB, id, Quarter{noOrd, QString::fromLatin1(label), Money::fromUnits(100)});
        ASSERT_TRUE(DM->CommitWork());
    }
};

TEST_F(QuarterWindows, FirstQuarterTakesKey61AndItsCeilingComesBackExactly)
{
    TfrmQuart frm;
    // On an empty table, a key of 0 makes show set IdQuart to -1, leave all three boxes blank and
    // disable editing.
    frm.IdQuart = 0;
    frm.show();
    EXPECT_EQ(frm.IdQuart, -1);
    for (const QLineEdit* box : {static_cast<QLineEdit*>(frm.edNoOrd), frm.edLib, static_cast<QLineEdit*>(frm.edDepMax)})
        EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    EXPECT_FALSE(frm.action(QStringLiteral("actEdit"))->isEnabled());

    // Add switches to insert mode 'I' and fills the order number with 0 and the ceiling with 0.00.
    frm.button(QStringLiteral("btnAdd"))->click();
    EXPECT_EQ(frm.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(frm.edNoOrd->text(), QStringLiteral("0"));
    // Only the first six typed digits stay in the box.
    QTest::keyClicks(frm.edNoOrd, QStringLiteral("4294967308"));
    EXPECT_EQ(frm.edNoOrd->text(), QStringLiteral("429496"));
    frm.edNoOrd->SetAsInteger(0);
    EXPECT_EQ(frm.edDepMax->text(), QStringLiteral("0.00"));
    EXPECT_EQ(frm.statusText(3), QStringLiteral("Insertion"));
    QTest::keyClicks(frm.edNoOrd, QStringLiteral("12.7"));
    // The label is stored trimmed, in capitals and without accents: "  quartier été" is saved as
    // "QUARTIER ETE".
    Type(frm.edLib, QStringLiteral("  quartier été"));
    const Money ceiling = Money::fromCents(123456789012345);
    frm.edDepMax->SetAsCurrency(ceiling);
    // Posting returns to browse mode 'B', and the first key handed out is 61.
    frm.button(QStringLiteral("btnPost"))->click();

    EXPECT_EQ(frm.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(frm.IdQuart, 61);
    EXPECT_EQ(scalar("SELECT NO_ORD FROM T_QUART WHERE ID_QUART=61").toInt(), 12);
    EXPECT_EQ(DM->QuarterLabel(61), QStringLiteral("QUARTIER ETE"));
    EXPECT_EQ(DM->QuarterSpendingLimit(61), ceiling);

    TfrmQuart again;
    again.IdQuart = 61;
    again.show();
    // Thousands are grouped with spaces and two decimals are shown: 123456789012345 cents reads "1
    // 234 567 890 123.45".
    EXPECT_EQ(again.edDepMax->text(), QStringLiteral("1 234 567 890 123.45"));
    EXPECT_EQ(again.edDepMax->GetAsCurrency(), ceiling);
    EXPECT_EQ(again.edNoOrd->GetAsInteger(), 12);
}

TEST_F(QuarterWindows, EmptyLabelIsRefusedAndUnknownKeyShowsTheLastQuarter)
{
    addQuarter(61, "NORD", 2);
    addQuarter(62, "SUD", 1);
    TfrmQuart frm;
    frm.IdQuart = 999;
    frm.show();
    // Key 999 does not exist, so the window falls back to quarter 61, whose order number 2 is
    // higher than 62's.
    EXPECT_EQ(frm.IdQuart, 61); // the last in order number

    frm.editRecord();
    // A label of spaces only counts as empty: saving fails with one message and stays in edit mode
    // 'E', and the stored label is left as it was.
    frm.edLib->setText(QStringLiteral("   "));
    EXPECT_FALSE(frm.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Le nom du quartier est est manquant !")});
    EXPECT_EQ(frm.EditMode(), QLatin1Char('E'));
    EXPECT_EQ(DM->QuarterLabel(61), QStringLiteral("NORD"));
}

// The shared generator set beyond a quarter's key, as the SQL console can: the new quarter is
// refused in French, the generator stays where it is, and nothing is written.
TEST_F(QuarterWindows, ANewQuarterWhoseKeyWouldNotFitIsRefusedInFrench)
{
    // At 32767 the next value, 32768, is past the limit of the key column.
    exec("SET GENERATOR GEN_ID_TABLE TO 32767");
    ASSERT_TRUE(DM->CommitWork());
    TfrmQuart frm;
    frm.IdQuart = 0;
    frm.show();
    // The second attempt shows that the refusal repeats and that the failed first attempt did not
    // advance the generator.
    for (int attempt = 0; attempt < 2; ++attempt) {
        frm.newRecord();
        frm.edLib->setText(QStringLiteral("NORD"));
        EXPECT_FALSE(frm.saveRecord());
        EXPECT_EQ(frm.EditMode(), QLatin1Char('I'));
    }
    const QString refusal = "Impossible de numéroter le nouvel enregistrement : le compteur GEN_ID_TABLE est à 32767, "
                            "et sa prochaine valeur ne tient pas dans T_WIL.ID_WIL, qui va jusqu'à 32767.\r"
                            "Aucune modification n'est faite.";
    EXPECT_EQ(folder->texts(), (QStringList{refusal, refusal}));
    EXPECT_EQ(scalar("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE").toInt(), 32767);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 0);

    // One key left: the next quarter takes it.
    exec("SET GENERATOR GEN_ID_TABLE TO 32766");
    ASSERT_TRUE(DM->CommitWork());
    frm.newRecord();
    frm.edLib->setText(QStringLiteral("SUD"));
    EXPECT_TRUE(frm.saveRecord());
    EXPECT_EQ(frm.IdQuart, 32767);
}

TEST_F(QuarterWindows, ListDeletesOnlyAQuarterNoOrderNames)
{
    addQuarter(61, "LIBRE", 1);
    addQuarter(62, "COMPLEMENT", 2);
    exec("INSERT INTO FENT_C_COMP (ID_FACT, MM, NO_OPER, ID_QUART) VALUES (1, 1, 1, 62)");
    ASSERT_TRUE(DM->CommitWork());
    TfrmListQuart list;
    list.show();
    EXPECT_EQ(list.statusText(1), QStringLiteral("2 Quartiers"));
    // Any confirmation will be answered yes, so only the in-use check can stop the first deletion.
    folder->answer = mrYes;

    // Down moves the selection to quarter 62, which the complementary order names.
    QTest::keyClick(list.grid(), Qt::Key_Down);
    ASSERT_EQ(list.currentKey(), 62);
    list.button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), QStringList{QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.")});
    EXPECT_EQ(list.statusText(1), QStringLiteral("2 Quartiers"));

    folder->messages.clear();
    // Back up on quarter 61, which no order names: its deletion asks for confirmation, then the
    // count drops to one.
    QTest::keyClick(list.grid(), Qt::Key_Up);
    list.button(QStringLiteral("btnDelete"))->click();
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, QStringLiteral("Etes-vous sûr de vouloir supprimer ce quartier ?"));
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(list.statusText(1), QStringLiteral("1 Quartiers"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 1);
}

TEST_F(QuarterWindows, WithoutTheRightAddChangeAndDeleteAreDenied)
{
    addQuarter(61, "NORD", 1);
    // Read-only access to the mnQuart item removes the write right on quarters.
    LogInReadOnly(DM->MAIN_DB, QStringLiteral("mnQuart"));

    TfrmListQuart list;
    list.show();
    EXPECT_FALSE(list.writeRight());
    EXPECT_FALSE(list.button(QStringLiteral("btnDelete"))->isEnabled());

    TfrmQuart frm;
    frm.IdQuart = 61;
    frm.show();
    for (const char* name : {"btnAdd", "btnEdit", "btnDelete"})
        EXPECT_FALSE(frm.button(QString::fromLatin1(name))->isEnabled()) << name;
    folder->answer = mrYes;
    // Calling the actions directly, even with yes as the answer, gives one denial each and leaves
    // the mode and the table unchanged.
    frm.newRecord();
    frm.editRecord();
    frm.deleteRecord();
    EXPECT_EQ(folder->texts(), QStringList({DeniedText, DeniedText, DeniedText}));
    EXPECT_EQ(frm.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_QUART").toInt(), 1);
}

TEST_F(QuarterWindows, ButtonBarLiesOverASilverBand)
{
    TfrmListQuart list;
    list.show();
    QToolButton* close = list.button(QStringLiteral("btnClose"));
    // The band runs from the top of the window down to the bottom of the close button.
    const QRect bar(0, 0, list.width(), close->geometry().bottom() + 1);
    const QImage image = list.grab(bar).toImage();
    // Sampled in the stretch just left of the button, the top and bottom rows must be near white
    // and the middle row mid grey (around 192).
    const int middle = close->x() - 3; // the stretch before the close button
    for (const int y : {0, bar.height() - 1})
        EXPECT_GE(qGray(image.pixel(middle, y)), 245) << y;
    EXPECT_NEAR(qGray(image.pixel(middle, bar.height() / 2)), 192, 6);
    // The close button must still be the topmost widget at its centre, not covered by the band.
    EXPECT_EQ(list.childAt(close->geometry().center()), close);
}

TEST(MainMenu, QuarterAndWilayaItemsOpenTheirLists)
{
    Installation installation;
    installation.start();
    const struct
    {
        const char* item;
        const char* window;
        const char* caption;
    } items[] = {
        {"mnQuart", "TfrmListQuart", "Listing des Quartiers"},
        {"mnListWilayas", "TfrmListWilaya", "Listing des Wilayas"},
    };
    for (const auto& it : items) {
        SCOPED_TRACE(it.item);
        QAction* item = installation.main->MenuItem(QString::fromLatin1(it.item));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        QString opened;
        // The zero-delay timer is queued before trigger, so it runs inside the modal list's event
        // loop: it records the class and caption and closes the window so that trigger returns.
        // With no modal window, opened stays empty.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            opened = QString::fromLatin1(w->metaObject()->className()) + " " + w->windowTitle();
            w->close();
        });
        item->trigger();
        EXPECT_EQ(opened, QString::fromLatin1(it.window) + " " + QString::fromUtf8(it.caption));
    }
}

} // namespace

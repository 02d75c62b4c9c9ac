// Article families: the save rules, the family list and the family record window with its
// supplier question, its supplier choice and its in-use refusals.

#include "refdata/Families.h"
#include "refdata/UFam.h"
#include "refdata/UFour.h"
#include "refdata/UListFam.h"

#include "support/YearFolder.h"

#include "db/Query.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace refdata;

namespace {

// The question the family save asks when no supplier is set; the tests below answer it through
// folder->answer, where mrNo keeps the record unsaved and mrYes saves it anyway.
const QString NoSupplier = QStringLiteral("Le fournisseur est manquant !\rVoulez-vous continuer ?");

// Rows are put in with plain SQL; tests that open a window on them first call DM->CommitWork so
// the window's queries see them.
class FamilyTest : public DataModuleTest
{
protected:
    void addSupplier(int id, const QString& nom)
    {
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (%1, '%2', 16)").arg(id).arg(nom));
    }
    void addFamily(int id, const QString& libelle, int idFour)
    {
        exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (%1, '%2', %3)").arg(id).arg(libelle).arg(idFour));
    }
};

// The label is checked before the supplier: a blank label fails as MissingLabel even with idFour
// -1. A supplier of -1 or 0 counts as missing, and only a real id such as 61 gives Ok.
TEST(FamilyChecks, SaveChecksComeInTheirOrder)
{
    struct Case
    {
        QString libelle;
        int idFour;
        FamilyCheck expected;
    };
    const Case cases[] = {
        {QStringLiteral(" "), -1, FamilyCheck::MissingLabel},
        {QStringLiteral("BOISSONS"), -1, FamilyCheck::MissingSupplier},
        {QStringLiteral("BOISSONS"), 0, FamilyCheck::MissingSupplier},
        {QStringLiteral("BOISSONS"), 61, FamilyCheck::Ok},
    };
    for (const Case& c : cases) {
        FamilyRecord r;
        r.libelle = c.libelle;
        r.idFour = c.idFour;
        EXPECT_EQ(NormaliseFamily(r), c.expected) << c.libelle.toStdString() << " " << c.idFour;
    }
}

// Walks a new family from an empty save to a saved one. The supplier button is enabled only once
// newRecord puts the window in edit mode.
TEST_F(FamilyTest, WithoutASupplierTheSaveAsksAndYesSavesTheFirstFamilyAs61)
{
    TfrmFam record;
    record.IdFam = -1;
    record.show();
    EXPECT_EQ(record.IdFam, -1);
    EXPECT_FALSE(record.btnFindFour->isEnabled());
    record.newRecord();
    EXPECT_TRUE(record.btnFindFour->isEnabled());
    EXPECT_EQ(record.edLib->maxLength(), 40);

    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"Le libellé de la famille est est manquant !"});

    QTest::keyClicks(record.edLib, QStringLiteral("  produits laitiers "));
    // Letters are upper-cased as they are typed, but the spaces stay until the save.
    EXPECT_EQ(record.edLib->text(), QStringLiteral("  PRODUITS LAITIERS "));
    folder->messages.clear();
    folder->answer = mrNo;
    // Answering No keeps the window inserting ('I') and writes nothing, as the zero count below
    // shows.
    EXPECT_FALSE(record.saveRecord());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, NoSupplier);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_FAM")).toInt(), 0);

    folder->answer = mrYes;
    // Answering Yes leaves browse mode ('B'). The first family gets id 61, its label is stored
    // trimmed, and the missing supplier is stored as -1.
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.IdFam, 61);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIBELLE FROM T_FAM WHERE ID_FAM=61")).toString(), QStringLiteral("PRODUITS LAITIERS"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_FOUR FROM T_FAM WHERE ID_FAM=61")).toInt(), -1);

    // Listed with an empty supplier.
    TfrmListFam list;
    list.show();
    ASSERT_EQ(list.rowCount(), 1);
    // A family with supplier -1 is still listed, with an empty NOM column.
    EXPECT_EQ(list.rows().value(0, list.rows().fieldIndex(QStringLiteral("NOM"))).toString(), QString());
    EXPECT_EQ(list.statusText(1), QStringLiteral("1 Familles"));
}

// Of the four tables that name a family, only the article table blocks a deletion; the supplier
// order tables FENT_CG and FENT_C_COMP_G do not. The list and the record window word their
// question and their refusal differently.
TEST_F(FamilyTest, OnlyAnArticleKeepsAFamilyInUseAndEachWindowWordsItsRefusal)
{
    addFamily(61, QStringLiteral("LIBRE"), 0);
    addFamily(62, QStringLiteral("PAR ARTICLE"), 0);
    addFamily(63, QStringLiteral("PAR COMMANDE"), 0);
    addFamily(64, QStringLiteral("PAR COMPLEMENT"), 0);
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, DESIG) VALUES (1, 62, 'LAIT')"));
    exec(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (1, 1, 1, 0, 63)"));
    exec(QStringLiteral("INSERT INTO FENT_C_COMP_G (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (2, 1, 1, 0, 64)"));
    ASSERT_TRUE(DM->CommitWork());
    // Every deletion question is answered Yes, so a family that is not refused is removed.
    folder->answer = mrYes;

    const QString listRefusal = QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.");
    const QString recordRefusal = QStringLiteral("Cet famille est déjà utilisés !\rSuppression impossible.");
    const QString listQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");
    const QString recordQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette famille ?");
    struct Case
    {
        const char* what;
        int key;
        bool fromList;
        QString message;
        bool deleted;
    };
    const Case cases[] = {
        {"named by an article, from the list", 62, true, listRefusal, false},
        {"named by an article, from the record window", 62, false, recordRefusal, false},
        {"named only by a supplier order", 63, true, listQuestion, true},
        {"named only by a complementary supplier order", 64, false, recordQuestion, true},
        {"named by nothing", 61, true, listQuestion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        if (c.fromList) {
            TfrmListFam list;
            list.show();
            // Makes the row whose ID_FAM equals the case's key the current row, so the delete
            // button acts on it.
            for (int row = 0; row < list.rowCount(); ++row)
                if (list.rows().value(row, list.rows().fieldIndex(QStringLiteral("ID_FAM"))).toInt() == c.key)
                    list.grid()->setCurrentIndex(list.grid()->model()->index(row, 0));
            ASSERT_EQ(list.currentKey(), c.key);
            list.button(QStringLiteral("btnDelete"))->click();
            // The count follows a deletion.
            EXPECT_EQ(list.statusText(1), QStringLiteral("%1 Familles").arg(list.rowCount()));
        } else {
            TfrmFam record;
            record.IdFam = c.key;
            record.show();
            ASSERT_EQ(record.IdFam, c.key);
            record.deleteRecord();
        }
        EXPECT_EQ(folder->texts(), QStringList{c.message});
        // A refused family is still in T_FAM once; a deleted one is gone.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_FAM WHERE ID_FAM=%1").arg(c.key)).toInt(), c.deleted ? 0 : 1);
    }
}

// Opening the supplier drop-down drops the current choice, and closing it without a pick keeps
// that. The save then asks as if no supplier were set, and No leaves the stored supplier 62.
TEST_F(FamilyTest, OpeningTheSupplierListClearsTheChoiceSoTheOperatorPicksAgain)
{
    addSupplier(61, QStringLiteral("DUPONT"));
    addSupplier(62, QStringLiteral("MARTIN"));
    addFamily(63, QStringLiteral("EPICERIE"), 62);
    ASSERT_TRUE(DM->CommitWork());
    TfrmFam record;
    record.IdFam = 63;
    record.show();
    EXPECT_EQ(record.cmbFour->currentText(), QStringLiteral("MARTIN"));
    QStringList entries;
    for (const QAction* entry : record.findChild<QMenu*>(QStringLiteral("PopMenu"))->actions())
        entries << entry->text();
    // The pop-up menu holds six entries in this order, with their accelerator marks.
    EXPECT_EQ(entries, (QStringList{"&Nouvelle", "Modifier", "&Supprimer", "&Enregistrer", "&Annuler", "&Fermer"}));

    // Closed without a pick: no supplier, and the save asks.
    record.editRecord();
    record.cmbFour->showPopup();
    EXPECT_EQ(record.cmbFour->currentIndex(), -1);
    record.cmbFour->hidePopup();
    EXPECT_EQ(record.cmbFour->currentIndex(), -1);
    folder->messages.clear();
    folder->answer = mrNo;
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{NoSupplier});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_FOUR FROM T_FAM WHERE ID_FAM=63")).toInt(), 62);

    // Picked from the list: saved without a question.
    record.cmbFour->showPopup();
    // With no current entry, Down moves to the first one, DUPONT (id 61), and Return picks it.
    QTest::keyClick(record.cmbFour->view(), Qt::Key_Down);
    QTest::keyClick(record.cmbFour->view(), Qt::Key_Return);
    EXPECT_EQ(record.cmbFour->currentText(), QStringLiteral("DUPONT"));
    folder->messages.clear();
    // A picked supplier saves with no question, and the id 61 replaces 62.
    ASSERT_TRUE(record.saveRecord());
    EXPECT_TRUE(folder->messages.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_FOUR FROM T_FAM WHERE ID_FAM=63")).toInt(), 61);
}

// Creates a supplier from inside the family window, then checks that the drop-down lists it and
// still shows the earlier choice.
TEST_F(FamilyTest, ASupplierCreatedFromTheFamilyCanBeChosenAndTheChoiceStays)
{
    addSupplier(61, QStringLiteral("DUPONT"));
    addFamily(62, QStringLiteral("EPICERIE"), 61);
    ASSERT_TRUE(DM->CommitWork());
    TfrmFam record;
    record.show();
    record.editRecord();

    // The supplier window opens on the first supplier; a new one is created there.
    QString shownFirst;
    // The supplier window is modal, so this runs from the event loop once it is showing. It reads
    // the first supplier, creates and saves ZOLA, then closes so the click below returns.
    QTimer::singleShot(0, [&] {
        auto* four = qobject_cast<TfrmFour*>(QApplication::activeModalWidget());
        ASSERT_NE(four, nullptr);
        shownFirst = four->edRS->text();
        four->newRecord();
        four->edRS->setText(QStringLiteral("ZOLA"));
        four->cmbWil->setCurrentIndex(0);
        four->saveRecord();
        four->close();
    });
    record.btnFindFour->click();
    EXPECT_EQ(shownFirst, QStringLiteral("DUPONT"));
    // After the supplier window closes, the choice is still DUPONT and ZOLA is among the entries.
    EXPECT_EQ(record.cmbFour->currentText(), QStringLiteral("DUPONT"));
    EXPECT_GE(record.cmbFour->findText(QStringLiteral("ZOLA")), 0);
}

} // namespace

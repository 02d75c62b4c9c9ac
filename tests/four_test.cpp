// Suppliers: the save rules and statements, the supplier list (search, Esc, picker, delete,
// printing), the supplier record window and the supplier list report.

#include "refdata/Suppliers.h"
#include "refdata/UFour.h"
#include "refdata/UListFour.h"
#include "refdata/URptListFour.h"

#include "support/Installation.h"
#include "support/PreviewCapture.h"
#include "support/YearFolder.h"

#include "db/Query.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace refdata;

namespace {

// Text the delete path shows when a supplier is refused; the carriage return inside it is part of
// what folder->texts() must match exactly.
const QString InUse = QStringLiteral("Ce fournisseur est déjà utilisé !\rSuppression impossible.");
// Confirmation asked before any permitted delete; the tests answer it with mrYes through
// folder->answer, so a permitted delete goes through.
const QString Question = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// Fixture on DataModuleTest, whose DM data module, folder message capture, exec and scalar helpers
// every test here relies on.
class SupplierTest : public DataModuleTest
{
protected:
    // Builds a supplier with the same normalisation the save uses, keys it from the GEN_ID_TABLE
    // generator and inserts it without committing. idWil defaults to 16, which the record window
    // shows as ALGER. EXPECT is used because gtest's ASSERT macros only work in functions
    // returning void.
    int addSupplier(const QString& nom, int idWil = 16)
    {
        SupplierRecord r;
        r.nom = nom;
        r.idWil = idWil;
        EXPECT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
        r.idFour = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
        InsertSupplier(DM->MAIN_DB, r);
        return r.idFour;
    }

    // Runs any SELECT and collects its NOM column in the query's own order, so callers fix the
    // order with their ORDER BY.
    QStringList names(const QString& sql)
    {
        db::Query q(DM->MAIN_DB);
        q.setSql(sql);
        q.open();
        QStringList found;
        for (q.first(); !q.eof(); q.next())
            found << q.field(QStringLiteral("NOM")).asString();
        return found;
    }

    QStringList search(const QString& text)
    {
        // c.sql is appended straight after the table name, so it is either empty or carries its
        // own leading separator; its named params are bound one by one before opening.
        const SqlCondition c = SupplierSearchCondition(text);
        db::Query q(DM->MAIN_DB);
        q.setSql(QStringLiteral("SELECT NOM FROM FFR") + c.sql + QStringLiteral(" ORDER BY NOM"));
        for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        QStringList found;
        for (q.first(); !q.eof(); q.next())
            found << q.field(QStringLiteral("NOM")).asString();
        return found;
    }

    // Reads the list's live rows up to rowCount, so the result reflects whatever filter the search
    // box currently applies.
    static QStringList gridNames(const TListBase& list)
    {
        QStringList found;
        const db::Query& rows = list.rows();
        for (int i = 0; i < list.rowCount(); ++i)
            found << rows.value(i, rows.fieldIndex(QStringLiteral("NOM"))).toString();
        return found;
    }
};

// The first generator value after the seed data is 61. The name is trimmed, stripped of accents
// and upper-cased; activity and address are trimmed and stripped of accents but keep their case;
// the telephone is stored as typed.
TEST_F(SupplierTest, FirstSupplierAfterTheSeedGetsKey61AndIsSavedAsNormalised)
{
    SupplierRecord r;
    r.nom = QStringLiteral("  sarl café d'élite ");
    r.activite = QStringLiteral(" Épicerie ");
    r.adr = QStringLiteral(" 3, rue de l'Église ");
    r.idWil = 16;
    r.tel = QStringLiteral("021 00 00 00");
    // Trace: "  sarl café d'élite " becomes "SARL CAFE D'ELITE", and " Épicerie " becomes
    // "Epicerie".
    ASSERT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
    r.idFour = DM->NextGeneratorValue(QStringLiteral("GEN_ID_TABLE"));
    EXPECT_EQ(r.idFour, 61);
    InsertSupplier(DM->MAIN_DB, r);
    ASSERT_TRUE(DM->CommitWork());

    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT * FROM FFR"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("ID_FOUR")).asInteger(), 61);
    EXPECT_EQ(q.field(QStringLiteral("NOM")).asString(), QStringLiteral("SARL CAFE D'ELITE"));
    EXPECT_EQ(q.field(QStringLiteral("ACTIVITE")).asString(), QStringLiteral("Epicerie"));
    EXPECT_EQ(q.field(QStringLiteral("ADR")).asString(), QStringLiteral("3, rue de l'Eglise"));
    EXPECT_EQ(q.field(QStringLiteral("ID_WIL")).asInteger(), 16);
    EXPECT_EQ(q.field(QStringLiteral("TEL")).asString(), QStringLiteral("021 00 00 00"));

    // The record keeps idFour 61, so UpdateSupplier rewrites that same row; reopening q re-runs
    // the same SELECT * to read it back.
    r.nom = QStringLiteral("sarl cafe");
    r.idWil = 9;
    ASSERT_EQ(NormaliseSupplier(r), SupplierCheck::Ok);
    UpdateSupplier(DM->MAIN_DB, r);
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("NOM")).asString(), QStringLiteral("SARL CAFE"));
    EXPECT_EQ(q.field(QStringLiteral("ID_WIL")).asInteger(), 9);
}

// Matching is by the start of the name, ignoring case and accents, and treats % and _ as plain
// characters. "École" is stored as ECOLE by addSupplier, so "éco" finds it. "%" finds nothing
// because no name begins with it. "A_" finds A_B but not AXB, so _ does not match any single
// character.
TEST_F(SupplierTest, SearchFindsNamesByTheirBeginningWhateverTheTextHolds)
{
    for (const char* nom : {"DUPONT ET FILS", "DURAND", "L'ECLAIR", "100% BIO", "100 PLUS", "A_B", "AXB", "École"})
        addSupplier(QString::fromUtf8(nom));

    struct Case
    {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"100 PLUS", "100% BIO", "AXB", "A_B", "DUPONT ET FILS", "DURAND", "ECOLE", "L'ECLAIR"}},
        {"dupont", {"DUPONT ET FILS"}},
        {"du", {"DUPONT ET FILS", "DURAND"}},
        {"L'E", {"L'ECLAIR"}},
        {"l'", {"L'ECLAIR"}},
        {"100%", {"100% BIO"}},
        {"A_", {"A_B"}},
        {"%", {}},
        {"éco", {"ECOLE"}},
        {"zz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Only a family (T_FAM) pointing at a supplier blocks its deletion; supplier orders, complementary
// orders and their FFR_BC copies do not. The family supplier is tried twice, from the list and
// from the record window, and survives both.
TEST_F(SupplierTest, OnlyAFamilyKeepsASupplierInUse)
{
    const int free = addSupplier(QStringLiteral("LIBRE"));
    const int byFamily = addSupplier(QStringLiteral("PAR FAMILLE"));
    const int byOrder = addSupplier(QStringLiteral("PAR COMMANDE"));
    const int byComplementary = addSupplier(QStringLiteral("PAR COMPLEMENT"));
    const int bySnapshot = addSupplier(QStringLiteral("PAR COPIE"));
    // Both orders name family 70, whose supplier is byFamily, so the order suppliers are not tied
    // to a family themselves.
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (70, 'EPICERIE', %1)").arg(byFamily));
    exec(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (1, 1, 1, %1, 70)").arg(byOrder));
    exec(QStringLiteral("INSERT INTO FENT_C_COMP_G (ID_FACT, MM, NO_OPER, ID_FOUR, ID_FAM) VALUES (2, 1, 1, %1, 70)")
             .arg(byComplementary));
    // Copies are made for the two order suppliers and for bySnapshot, which has no order at all.
    for (const int snapshotOf : {byOrder, byComplementary, bySnapshot})
        exec(QStringLiteral("INSERT INTO FFR_BC (ID_FOUR, MM, NO_OPER, NOM) VALUES (%1, 1, 1, 'COPIE')").arg(snapshotOf));
    ASSERT_TRUE(DM->CommitWork());

    // A used supplier is refused without a question; the others are asked for and deleted.
    struct Case
    {
        const char* what;
        int key;
        bool fromList;
        QStringList messages;
        bool deleted;
    };
    const Case cases[] = {
        {"named by a family, from the list", byFamily, true, {InUse}, false},
        {"named by a family, from the record window", byFamily, false, {InUse}, false},
        {"named only by a supplier order", byOrder, true, {Question}, true},
        {"named only by a complementary supplier order", byComplementary, false, {Question}, true},
        {"named only by a copy of a supplier order", bySnapshot, true, {Question}, true},
        {"named by nothing", free, false, {Question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared and the answer reset on each case, so each case's expected list
        // holds only its own messages.
        folder->messages.clear();
        folder->answer = mrYes;
        if (c.fromList) {
            // Setting IdFour before show positions the grid on that key, as currentKey confirms.
            // After a delete, status panel 2 must show the count of rows left.
            TfrmListFour list;
            list.IdFour = c.key;
            list.show();
            ASSERT_EQ(list.currentKey(), c.key);
            list.button(QStringLiteral("btnDelete"))->click();
            EXPECT_EQ(list.statusText(2), QStringLiteral("%1 Fournis.").arg(list.rowCount()));
        } else {
            // Setting IdFour before show loads that supplier; deleteRecord runs the same in-use
            // check as the list.
            TfrmFour record;
            record.IdFour = c.key;
            record.show();
            ASSERT_EQ(record.IdFour, c.key);
            record.deleteRecord();
        }
        EXPECT_EQ(folder->texts(), c.messages);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR WHERE ID_FOUR=%1").arg(c.key)).toInt(), c.deleted ? 0 : 1);
    }
    // Of the five suppliers, only the one named by a family is left.
    EXPECT_EQ(names(QStringLiteral("SELECT NOM FROM FFR ORDER BY NOM")), QStringList{"PAR FAMILLE"});
    // The orders keep their copy of the supplier.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")).toInt(), 3);
}

// The T_SECUR row for user 5 on MNFOURNISSEUR leaves the list without write right, so Delete shows
// only the security alert, asks no question and removes nothing.
TEST_F(SupplierTest, WithoutTheWriteRightTheListDeletesNothing)
{
    const int free = addSupplier(QStringLiteral("LIBRE"));
    exec(QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                        "VALUES (1, 5, 'MNFOURNISSEUR', 1, 0, 0, 0)"));
    ASSERT_TRUE(DM->CommitWork());
    // Switching the current user to 5 is what makes that T_SECUR row apply to the list.
    global::CurrentUserId = 5;
    TfrmListFour list;
    list.show();
    EXPECT_FALSE(list.writeRight());
    folder->messages.clear();
    folder->answer = mrYes;
    list.button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(folder->texts(), QStringList{"Alerte de sécurité : Ecriture non autorisée !"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR WHERE ID_FOUR=%1").arg(free)).toInt(), 1);
}

TEST_F(SupplierTest, ListSearchesAsTypedAndEscUndoesTheSearchThenHidesThePanelThenCloses)
{
    for (const char* nom : {"DUPONT ET FILS", "DURAND", "L'ECLAIR", "100% BIO", "BERNARD"})
        addSupplier(QString::fromUtf8(nom));
    TfrmListFour list;
    list.show();
    QTableView* grid = list.grid();
    QLineEdit* edSearch = list.searchBox();
    EXPECT_FALSE(list.pnlSearch->isVisible());
    EXPECT_EQ(list.statusText(2), QStringLiteral("5 Fournis."));

    // A character typed in the grid starts the search; the rest is typed in the box.
    QTest::keyClick(grid, Qt::Key_D);
    EXPECT_TRUE(list.pnlSearch->isVisible());
    EXPECT_EQ(edSearch->text(), QStringLiteral("d"));
    QTest::keyClicks(edSearch, QStringLiteral("upont"));
    EXPECT_EQ(gridNames(list), QStringList{"DUPONT ET FILS"});

    edSearch->setText(QStringLiteral("L'"));
    EXPECT_EQ(gridNames(list), QStringList{"L'ECLAIR"});
    edSearch->setText(QStringLiteral("100%"));
    EXPECT_EQ(gridNames(list), QStringList{"100% BIO"});

    // The selected row grows to show a long address in full.
    exec(QStringLiteral("UPDATE FFR SET ADR='%1' WHERE NOM='BERNARD'").arg(QStringLiteral("RUE DES LILAS ").repeated(6)));
    edSearch->setText(QStringLiteral("b"));
    ASSERT_EQ(gridNames(list), QStringList{"BERNARD"});
    EXPECT_GT(grid->rowHeight(0), 2 * grid->fontMetrics().height());

    // Esc: the search goes and the panel hides; F3 brings the empty panel back; Esc hides it;
    // the last Esc closes.
    QTest::keyClick(edSearch, Qt::Key_Escape);
    EXPECT_EQ(edSearch->text(), QString());
    EXPECT_FALSE(list.pnlSearch->isVisible());
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_TRUE(list.isVisible());
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(list.pnlSearch->isVisible());
    QTest::keyClick(edSearch, Qt::Key_Escape);
    EXPECT_FALSE(list.pnlSearch->isVisible());
    EXPECT_TRUE(list.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

// In pick mode btnOk shows and fills IdFour and NomFour from the current row. Return in the search
// box picks the filtered row: "d" matches DUPONT and DURAND, DUPONT comes first by name, so it
// wins although IdFour started on durand. Closing resets IdFour to -1 and NomFour to empty.
TEST_F(SupplierTest, PickerGivesTheChosenSupplierOnlyOnOk)
{
    addSupplier(QStringLiteral("DUPONT"));
    const int durand = addSupplier(QStringLiteral("DURAND"));
    {
        TfrmListFour list;
        list.PickMode = true;
        list.IdFour = durand;
        list.show();
        EXPECT_TRUE(list.button(QStringLiteral("btnOk"))->isVisible());
        list.button(QStringLiteral("btnOk"))->click();
        EXPECT_EQ(list.IdFour, durand);
        EXPECT_EQ(list.NomFour, QStringLiteral("DURAND"));
    }
    {
        TfrmListFour list;
        list.PickMode = true;
        list.IdFour = durand;
        list.show();
        QTest::keyClick(list.grid(), Qt::Key_D);
        QTest::keyClick(list.searchBox(), Qt::Key_Return);
        EXPECT_EQ(list.NomFour, QStringLiteral("DUPONT"));
    }
    {
        TfrmListFour list;
        list.PickMode = true;
        list.IdFour = durand;
        list.show();
        list.button(QStringLiteral("btnClose"))->click();
        EXPECT_EQ(list.IdFour, -1);
        EXPECT_EQ(list.NomFour, QString());
    }
}

// With no suppliers, the list disables Delete and Print. The record window opens with IdFour -1,
// empty fields and no wilaya chosen, and only Nouveau is enabled. Status panel 0 carries SYSDBA.
TEST_F(SupplierTest, EmptyTableDisablesDeleteAndPrintAndTheRecordWindowNeedsNouveau)
{
    TfrmListFour list;
    list.show();
    EXPECT_FALSE(list.button(QStringLiteral("btnDelete"))->isEnabled());
    EXPECT_FALSE(list.button(QStringLiteral("btnPrint"))->isEnabled());

    TfrmFour record;
    record.show();
    EXPECT_EQ(record.IdFour, -1);
    EXPECT_EQ(record.edRS->text(), QString());
    EXPECT_EQ(record.cmbWil->currentIndex(), -1);
    EXPECT_TRUE(record.button(QStringLiteral("btnAdd"))->isEnabled());
    EXPECT_FALSE(record.button(QStringLiteral("btnModif"))->isEnabled());
    EXPECT_FALSE(record.button(QStringLiteral("btnDelete"))->isEnabled());
    EXPECT_EQ(record.statusText(0), QStringLiteral("SYSDBA"));

    // "Chercher" has no action of its own: shown, disabled.
    QStringList entries;
    // The ampersands mark menu accelerators; Modifier and Chercher have none.
    for (const QAction* entry : record.findChild<QMenu*>(QStringLiteral("PopMenu"))->actions())
        entries << entry->text();
    EXPECT_EQ(entries,
              (QStringList{"&Nouveau", "Modifier", "&Supprimer", "&Enregistrer", "&Annuler", "Chercher", "&Fermer"}));
    EXPECT_FALSE(record.action(QStringLiteral("actFind"))->isEnabled());
}

// The window opens on the first supplier by name in browse mode 'B'; newRecord switches to insert
// mode 'I'. The save checks the name first, as a warning, then the wilaya, as information, and a
// refused save stays in 'I'. Keys 61 and 62 are taken by MARTIN and BERNARD, so the new supplier
// gets 63.
TEST_F(SupplierTest, RecordWindowSavesInItsOrderOfChecksAndMovesByName)
{
    addSupplier(QStringLiteral("MARTIN"));
    addSupplier(QStringLiteral("BERNARD"));
    ASSERT_TRUE(DM->CommitWork());
    TfrmFour record;
    record.show();
    EXPECT_EQ(record.edRS->text(), QStringLiteral("BERNARD")); // the first by name
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.cmbWil->currentText(), QStringLiteral("ALGER"));

    record.newRecord();
    EXPECT_EQ(record.edRS->text(), QString());
    EXPECT_EQ(record.cmbWil->currentIndex(), -1);
    EXPECT_EQ(record.edRS->maxLength(), 60);
    EXPECT_EQ(record.edAdr->maxLength(), 100);
    EXPECT_EQ(record.edFax->maxLength(), 20);

    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, QStringLiteral("Le nom du fournisseur est manquant !"));
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Warning);

    record.edRS->setText(QStringLiteral("  durand frères "));
    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, QStringLiteral("La wilaya du fournisseur est manquante !"));
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Information);
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));

    // Without telephone and fax the save goes through.
    record.cmbWil->setCurrentIndex(record.cmbWil->findText(QStringLiteral("O R A N")));
    ASSERT_GE(record.cmbWil->currentIndex(), 0);
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.IdFour, 63);
    EXPECT_EQ(record.edRS->text(), QStringLiteral("DURAND FRERES"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_WIL FROM FFR WHERE ID_FOUR=63")).toInt(), 31);

    // Previous and next follow the names; a change under way is dropped.
    record.btnPriorClick();
    EXPECT_EQ(record.edRS->text(), QStringLiteral("BERNARD"));
    record.btnPriorClick();
    EXPECT_EQ(record.edRS->text(), QStringLiteral("BERNARD"));
    record.editRecord();
    record.edRS->setText(QStringLiteral("CHANGE"));
    record.btnNextClick();
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.edRS->text(), QStringLiteral("DURAND FRERES"));
    record.btnNextClick();
    record.btnNextClick();
    EXPECT_EQ(record.edRS->text(), QStringLiteral("MARTIN"));
    EXPECT_EQ(names(QStringLiteral("SELECT NOM FROM FFR ORDER BY NOM")),
              (QStringList{"BERNARD", "DURAND FRERES", "MARTIN"}));

    // The wilaya list is a button away; a wilaya added meanwhile can be chosen, the choice stays.
    record.editRecord();
    // singleShot(0) fires once the modal wilaya list's own event loop runs. It checks the title,
    // inserts wilaya 49 and closes the list so click() returns. An ASSERT failing inside the
    // lambda only leaves the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* list = QApplication::activeModalWidget();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), QStringLiteral("Listing des Wilayas"));
        exec(QStringLiteral("INSERT INTO T_WIL (ID_WIL, CODE, LIBELLE) VALUES (49, '49', 'TIMIMOUN')"));
        list->close();
    });
    record.btnWil->click();
    // The combo is reloaded, so TIMIMOUN is offered, while MARTIN's wilaya 16 stays selected as
    // ALGER.
    EXPECT_EQ(record.cmbWil->currentText(), QStringLiteral("ALGER"));
    EXPECT_GE(record.cmbWil->findText(QStringLiteral("TIMIMOUN")), 0);
}

TEST_F(SupplierTest, ListPrintsEverySupplierWhateverItsSearch)
{
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE TEST");
    for (const char* nom : {"DUPONT", "DURAND", "MARTIN"})
        addSupplier(QString::fromUtf8(nom));
    TfrmListFour list;
    list.show();
    // Typing M narrows the grid to MARTIN alone, yet the printout still lists all three suppliers
    // and the establishment statut.
    QTest::keyClick(list.grid(), Qt::Key_M);
    ASSERT_EQ(list.rowCount(), 1);

    // PreviewCapture records each preview's caption and page texts instead of showing a window.
    PreviewCapture capture;
    list.button(QStringLiteral("btnPrint"))->click();
    ASSERT_EQ(capture.previews.size(), 1u);
    EXPECT_EQ(capture.previews[0].caption, QStringLiteral("Listing des Fournisseurs - 1 page"));
    const QStringList& texts = capture.previews[0].pages.at(0);
    for (const char* nom : {"DUPONT", "DURAND", "MARTIN", "ETABLISSEMENT DE TEST"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(nom))) << nom;
}

// Zero-padded names make name order equal number order. FOURNISSEUR 02 gets 90 X's with a space at
// index 10, so its address can wrap at that space. The same report object is prepared twice, and
// each run must restart shading on the first line.
TEST_F(SupplierTest, ListReportShowsEverySupplierShadedFromTheFirstLineAtEveryRun)
{
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE TEST");
    for (int i = 1; i <= 70; ++i)
        addSupplier(QStringLiteral("FOURNISSEUR %1").arg(i, 2, 10, QLatin1Char('0')));
    exec(QStringLiteral("UPDATE FFR SET ADR='%1' WHERE NOM='FOURNISSEUR 02'").arg(QString(90, QLatin1Char('X')).replace(10, 1, QLatin1Char(' '))));

    TfrmRptListFour rpt(DM->MAIN_DB);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto pages = rpt.Report().prepare();
        ASSERT_GE(pages->pageCount(), 2);
        QStringList printed;
        QList<QColor> shades;
        // Every page must carry the title, the column header and its own page number.
        for (const report::Page& page : pages->pages()) {
            EXPECT_NE(page.findText(QStringLiteral("Listing des Fournisseurs")), nullptr);
            EXPECT_NE(page.findText(QStringLiteral("Nom/Raison sociale")), nullptr);
            EXPECT_NE(page.findText(QString::number(page.number)), nullptr);
            for (const report::DrawItem* item : page.named(QStringLiteral("QRDBText2")))
                printed << item->text;
            // Unnamed items of DetailBand1 are the row backgrounds; across pages they alternate
            // white and E5 grey, starting with white on the first supplier.
            for (const report::DrawItem& item : page.items)
                if (item.name.isEmpty() && item.band == QStringLiteral("DetailBand1"))
                    shades << item.fill;
        }
        ASSERT_EQ(printed.size(), 70);
        EXPECT_EQ(printed.first(), QStringLiteral("FOURNISSEUR 01"));
        EXPECT_EQ(printed.last(), QStringLiteral("FOURNISSEUR 70"));
        ASSERT_EQ(shades.size(), 70);
        for (int i = 0; i < shades.size(); ++i)
            EXPECT_EQ(shades[i], i % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE5, 0xE5, 0xE5)) << i;

        // A long address wraps and makes its line taller.
        const auto addresses = pages->page(1).named(QStringLiteral("QRDBText3"));
        ASSERT_GE(addresses.size(), 2u);
        EXPECT_GE(addresses[1]->lines.size(), 2);
    }
}

// Starts the full application and inserts MARTIN (61) and BERNARD (62). Each entry is looked up
// first as a menu item, then as a tool button.
TEST(MainWindowEntries, OpenTheSupplierFamilyAndArticleWindows)
{
    Installation installation;
    installation.start();
    installation.exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (61, 'MARTIN', 16)"));
    installation.exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ID_WIL) VALUES (62, 'BERNARD', 16)"));
    TfrmMain& main = *installation.main;

    struct Case
    {
        const char* item; // a menu item, or the supplier tool button
        const char* window;
    };
    const Case cases[] = {
        {"mnFournisseur", "frmFour"},
        {"btnFournisseur", "frmListFour"},
        {"mnFamille", "frmListFam"},
        {"mnListArt", "frmListArticle"},
        {"btnArticle", "frmListArticle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QString opened, shown;
        // Runs inside the modal window's event loop: it records the window's objectName and, for
        // the record window, the name it shows, then closes it so trigger or click returns.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            opened = window->objectName();
            if (auto* four = qobject_cast<TfrmFour*>(window))
                shown = four->edRS->text();
            window->close();
        });
        if (QAction* item = main.MenuItem(QString::fromLatin1(c.item))) {
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        } else {
            auto* button = main.findChild<QToolButton*>(QString::fromLatin1(c.item));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            button->click();
        }
        EXPECT_EQ(opened, QString::fromLatin1(c.window));
        // The supplier menu opens the record window with no supplier chosen, so it shows the first
        // by name.
        if (opened == QStringLiteral("frmFour")) {
            EXPECT_EQ(shown, QStringLiteral("BERNARD")); // no supplier chosen: the first by name
        }
    }
}

} // namespace

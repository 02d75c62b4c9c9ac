/*
 * Tests articles against a test year. It covers normalising and saving a record, the checks and
 * their messages, the duplicate-designation lookup, and the list window's filtering, deletion
 * refusal and printing. It also covers the record window's save order and questions, and the
 * listing report's numbering and columns. ArticleTest builds on DataModuleTest: DM gives the
 * year's connection and generators, and folder records the messages shown and supplies the answer
 * to each question. addArticle normalises and inserts an article, drawing its key from GEN_ID_ART.
 * Windows are driven by key events, actions and buttons, and previews are caught by PreviewCapture
 * or found by a polling timer.
 */
#include "refdata/Articles.h"
#include "refdata/UArticle.h"
#include "refdata/UListArticle.h"
#include "refdata/URptListArt1.h"

#include "controls/NumEdit.h"
#include "report/UPreview.h"
#include "support/PreviewCapture.h"

#include "support/YearFolder.h"

#include "db/Query.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace refdata;

namespace {

// Types text as a keyboard does, accented letters included.
void typeInto(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters travel as their upper-case key code, as letter keys do: 'c' gives key
        // 0x43 with text "c". Others get key 0 and reach the widget only through the event's text:
        // 'é' gives key 0 with text "é".
        const int key = c.unicode() < 0x80 ? c.toUpper().unicode() : 0;
        // Each character is sent as a press and then a release, straight to the widget, with no
        // wait for the event loop.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class ArticleTest : public DataModuleTest
{
protected:
    // Family 61 is the first key that the shared sequence gives after the wilaya seed. The price
    // of 1999 cents shows as "19.99" in the record window.
    int addArticle(const QString& desig, int idFam = 61)
    {
        ArticleRecord r;
        r.desig = desig;
        r.idFam = idFam;
        r.um = QStringLiteral("U");
        r.pVente = Money::fromCents(1999);
        // Normalisation is checked here, so a bad designation fails at this line rather than at
        // the insert.
        EXPECT_EQ(NormaliseArticle(r), ArticleCheck::Ok);
        r.idArt = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
        InsertArticle(DM->MAIN_DB, r);
        return r.idArt;
    }

    static QStringList listed(const TListBase& list)
    {
        QStringList found;
        // Collects the DESIG of each row the list shows, in the grid's order.
        for (int i = 0; i < list.rowCount(); ++i)
            found << list.rows().value(i, list.rows().fieldIndex(QStringLiteral("DESIG"))).toString();
        return found;
    }
};

TEST_F(ArticleTest, SavedAsUpperCaseAsciiWithAnExactPrice)
{
    ArticleRecord r;
    // Surrounding blanks and accented letters must come out as "CAFE SOLUBLE" and "BOITE".
    r.desig = QStringLiteral("  café soluble ");
    r.um = QStringLiteral("boîte");
    r.idFam = 61;
    r.pVente = Money::fromCents(1234567);
    ASSERT_EQ(NormaliseArticle(r), ArticleCheck::Ok);
    r.idArt = DM->NextGeneratorValue(QStringLiteral("GEN_ID_ART"));
    InsertArticle(DM->MAIN_DB, r);
    // 139'93 is 13993 cents, that is 139.93. The update must replace both the price and the
    // family.
    r.pVente = Money::fromCents(139'93);
    r.idFam = 62;
    UpdateArticle(DM->MAIN_DB, r);
    ASSERT_TRUE(DM->CommitWork());

    db::Query q(DM->MAIN_DB);
    q.setSql(QStringLiteral("SELECT * FROM FART"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // The first value drawn from GEN_ID_ART in a fresh year is 1.
    EXPECT_EQ(q.field(QStringLiteral("ID_ART")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("DESIG")).asString(), QStringLiteral("CAFE SOLUBLE"));
    EXPECT_EQ(q.field(QStringLiteral("UM")).asString(), QStringLiteral("BOITE"));
    EXPECT_EQ(q.field(QStringLiteral("ID_FAM")).asInteger(), 62);
    EXPECT_EQ(q.field(QStringLiteral("P_VENTE")).asMoney(), Money::fromCents(139'93));
}

TEST(ArticleChecks, FamilyIsCheckedBeforeTheDesignation)
{
    struct Case
    {
        int idFam;
        QString desig;
        ArticleCheck expected;
        QString message;
    };
    // Family -1 fails even with an empty designation, which proves the family is checked first. A
    // designation of blanks only counts as missing.
    const Case cases[] = {
        {-1, QString(), ArticleCheck::MissingFamily, QStringLiteral("La famille article est manquante !")},
        {-1, QStringLiteral("LAIT"), ArticleCheck::MissingFamily, QStringLiteral("La famille article est manquante !")},
        {61, QStringLiteral("   "), ArticleCheck::MissingDesignation, QStringLiteral("La désignation article est manquante !")},
        {61, QStringLiteral("LAIT"), ArticleCheck::Ok, QString()},
    };
    for (const Case& c : cases) {
        ArticleRecord r;
        r.idFam = c.idFam;
        r.desig = c.desig;
        const ArticleCheck check = NormaliseArticle(r);
        EXPECT_EQ(check, c.expected) << c.idFam << " " << c.desig.toStdString();
        // An Ok check has an empty message.
        EXPECT_EQ(ArticleCheckMessage(check), c.message);
    }
}

TEST_F(ArticleTest, DuplicateDesignationCountsOnlyAnotherArticle)
{
    const int lait = addArticle(QStringLiteral("LAIT"));
    addArticle(QStringLiteral("SUCRE"));
    // An article does not collide with its own designation. A new article (key -1) collides with
    // any existing one. The match is exact: "LAIT ENTIER" does not match "LAIT".
    EXPECT_FALSE(DesignationTakenByAnother(DM->MAIN_DB, lait, QStringLiteral("LAIT")));
    EXPECT_TRUE(DesignationTakenByAnother(DM->MAIN_DB, lait, QStringLiteral("SUCRE")));
    EXPECT_TRUE(DesignationTakenByAnother(DM->MAIN_DB, -1, QStringLiteral("LAIT")));
    EXPECT_FALSE(DesignationTakenByAnother(DM->MAIN_DB, -1, QStringLiteral("LAIT ENTIER")));
}

TEST_F(ArticleTest, ListFiltersAsTypedWhateverTheTextHoldsAndEscClearsThenCloses)
{
    // The percent sign and the apostrophe must be matched as typed.
    for (const char* d : {"COCA COLA", "CAFE", "CONFITURE", "100% JUS", "L'ORANGE", "BISCUIT"})
        addArticle(QString::fromUtf8(d));
    TfrmListArticle list;
    list.show();
    QTableView* grid = list.grid();
    // Status panel 2 counts the listed articles.
    EXPECT_EQ(list.statusText(2), QStringLiteral("6 Articles"));

    // "co" keeps COCA COLA and CONFITURE. After Backspace, "c" also brings in CAFE but not
    // BISCUIT, which holds a C only inside: the filter matches the start of the designation,
    // whatever the case.
    QTest::keyClicks(grid, QStringLiteral("co"));
    EXPECT_EQ(listed(list), (QStringList{"COCA COLA", "CONFITURE"}));
    EXPECT_EQ(list.statusText(3), QStringLiteral("Filtre ..."));
    EXPECT_EQ(list.statusText(4), QStringLiteral("co"));
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(listed(list), (QStringList{"CAFE", "COCA COLA", "CONFITURE"}));

    struct Case
    {
        const char* typed;
        QStringList expected;
    };
    const Case cases[] = {
        {"café", {"CAFE"}},
        {"100%", {"100% JUS"}},
        {"L'", {"L'ORANGE"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        // The filter is cancelled before each case so the typed texts do not pile up.
        list.action(QStringLiteral("actCancelFilter"))->trigger();
        // typeInto sends "é" as text, and "café" must still find CAFE.
        typeInto(grid, QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(list), c.expected) << c.typed;
    }

    // The first Esc only clears the filter and brings back all six articles; the second closes the
    // list.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(list.filterText(), QString());
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_TRUE(list.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(ArticleTest, AnArticleOnAnyOrderLineIsNotDeletedAndNothingIsAsked)
{
    const QString refusal = QStringLiteral("Cet Article est déjà commandé, suppression impossible !");
    const QStringList questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cet article ?"),
                                   QStringLiteral("Confirmez la suppression définitive de cet article ?")};
    // With Yes as the answer, any question would be accepted. Seeing the refusal as the only
    // message then proves that nothing was asked.
    folder->answer = mrYes;
    // Every one of the four order-line tables must block the deletion.
    for (const char* table : {"FDET_C", "FDET_C_COMP", "FDET_CG", "FDET_C_COMP_G"}) {
        SCOPED_TRACE(table);
        const int art = addArticle(QStringLiteral("ARTICLE_") + QString::fromLatin1(table));
        // One order line is enough to make the article count as ordered.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, ID_ART, NUM, QTE) VALUES (1, %2, 1, 1)").arg(QString::fromLatin1(table)).arg(art));
        ASSERT_TRUE(DM->CommitWork());
        {
            TfrmListArticle list;
            list.show();
            // Typing the whole designation makes this article the current one.
            QTest::keyClicks(list.grid(), QStringLiteral("ARTICLE_") + QString::fromLatin1(table));
            ASSERT_EQ(list.currentKey(), art);
            folder->messages.clear();
            list.button(QStringLiteral("btnDelete"))->click();
            EXPECT_EQ(folder->texts(), QStringList{refusal});
        }
        TfrmArticle record;
        record.IdArt = art;
        record.show();
        folder->messages.clear();
        record.deleteRecord();
        EXPECT_EQ(folder->texts(), QStringList{refusal});
        // After both refusals the article is still in FART.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=%1").arg(art)).toInt(), 1);
    }

    // A free article goes after two questions; a No to the second keeps it.
    const int free = addArticle(QStringLiteral("LIBRE"));
    // Committing here means the deletion below starts from a saved article.
    ASSERT_TRUE(DM->CommitWork());
    TfrmArticle record;
    record.IdArt = free;
    record.show();
    folder->messages.clear();
    // No to the first question ends the deletion: only that question, a warning, is shown, and the
    // row stays.
    folder->answer = mrNo;
    record.deleteRecord();
    EXPECT_EQ(folder->texts(), QStringList{questions[0]});
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=%1").arg(free)).toInt(), 1);
    // The article is shown again before the second attempt.
    ASSERT_TRUE(record.FindArticle(QString::number(free)));
    folder->messages.clear();
    folder->answer = mrYes;
    record.deleteRecord();
    // Yes to both questions shows both of them and removes the row.
    EXPECT_EQ(folder->texts(), questions);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=%1").arg(free)).toInt(), 0);
}

TEST_F(ArticleTest, RecordWindowChecksInOrderAndAsksAboutADesignationOnlyOfAnotherArticle)
{
    // Family 61 is given a name so the combo box has something to show.
    exec(QStringLiteral("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (61, 'EPICERIE', 0)"));
    const int lait = addArticle(QStringLiteral("LAIT"));
    ASSERT_TRUE(DM->CommitWork());
    TfrmArticle record;
    record.show();
    // With one article in the year, the window opens on it.
    ASSERT_EQ(record.IdArt, lait);
    EXPECT_EQ(record.cmbFamille->currentText(), QStringLiteral("EPICERIE"));
    EXPECT_EQ(record.edPxVente->text(), QStringLiteral("19.99"));
    // The family button is enabled only while the record is being edited.
    EXPECT_FALSE(record.btnFam->isEnabled());

    // Saved again under its own designation: no question.
    record.editRecord();
    EXPECT_TRUE(record.btnFam->isEnabled());
    folder->messages.clear();
    ASSERT_TRUE(record.saveRecord());
    // Saving under its own designation asks nothing.
    EXPECT_TRUE(folder->messages.empty());

    // A new record has key -1, unit "U", a zero price and no family chosen. The fields are limited
    // to 60 and 10 characters.
    record.newRecord();
    EXPECT_EQ(record.IdArt, -1);
    EXPECT_EQ(record.edUM->text(), QStringLiteral("U"));
    EXPECT_EQ(record.edPxVente->GetAsCurrency(), Money());
    EXPECT_EQ(record.cmbFamille->currentIndex(), -1);
    EXPECT_EQ(record.edDesig->maxLength(), 60);
    EXPECT_EQ(record.edUM->maxLength(), 10);

    // The family is looked at before the designation.
    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"La famille article est manquante !"});
    record.cmbFamille->setCurrentIndex(0);
    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"La désignation article est manquante !"});

    // Another article's designation: No keeps the window in "I" with nothing written.
    const QString question = QStringLiteral("La désignation existe déja ! Veuillez vérifier SVP.\rContinuer ?");
    // " lait " normalises to LAIT, which another article already holds, since this record is new.
    record.edDesig->setText(QStringLiteral(" lait "));
    record.edPxVente->SetAsCurrency(Money::fromCents(2550));
    folder->messages.clear();
    folder->answer = mrNo;
    EXPECT_FALSE(record.saveRecord());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].text, question);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Confirmation);
    // After No, the window stays in insert mode and the table still holds one row.
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART")).toInt(), 1);

    // Yes makes a second article of that designation.
    folder->answer = mrYes;
    ASSERT_TRUE(record.saveRecord());
    // Yes saves the record under the next generator value, 2. The price of 2550 cents is 25.50.
    EXPECT_EQ(record.IdArt, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE DESIG='LAIT'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT P_VENTE FROM FART WHERE ID_ART=2")).value<Money>(), Money::fromCents(2550));

    // The code search shows an article by its key, or says it is not there.
    EXPECT_TRUE(record.FindArticle(QString::number(lait)));
    EXPECT_EQ(record.IdArt, lait);
    folder->messages.clear();
    // An unknown code returns false and shows its message once.
    EXPECT_FALSE(record.FindArticle(QStringLiteral("99")));
    EXPECT_EQ(folder->texts(), QStringList{"99 : Ce Code Article est introuvable ! "});
}

TEST_F(ArticleTest, ListPrintsTheFilteredArticlesNumberedFromOne)
{
    // With the filter "co", only COCA COLA and CONFITURE should reach the report.
    for (const char* d : {"COCA COLA", "CAFE", "CONFITURE", "BISCUIT"})
        addArticle(QString::fromUtf8(d));
    TfrmListArticle list;
    list.show();
    QTest::keyClicks(list.grid(), QStringLiteral("co"));
    // The capture must exist before the print is triggered, so that it catches the preview.
    PreviewCapture capture;
    list.action(QStringLiteral("actPrint"))->trigger();
    ASSERT_EQ(capture.previews.size(), 1u);
    EXPECT_EQ(capture.previews[0].caption, QStringLiteral("Listing des articles - 1 page"));
    const QStringList& texts = capture.previews[0].pages.at(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("COCA COLA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("CONFITURE")));
    EXPECT_FALSE(texts.contains(QStringLiteral("CAFE")));
    EXPECT_FALSE(texts.contains(QStringLiteral("BISCUIT")));
    // Each designation is preceded by its number. The first filtered row gets "1" and the next
    // gets "2", so the rows are numbered among the filtered ones.
    const qsizetype first = texts.indexOf(QStringLiteral("COCA COLA"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(texts[first - 1], QStringLiteral("1"));
    EXPECT_EQ(texts[texts.indexOf(QStringLiteral("CONFITURE")) - 1], QStringLiteral("2"));
}

// The list is modal: its previewer must come up above it, active and taking keys, at every
// print, instead of waiting behind the windows until the list closes.
TEST_F(ArticleTest, FromTheModalListEachPrintShowsItsPreviewerInFrontAndTakingKeys)
{
    addArticle(QStringLiteral("CAFE"));
    int printDialogs = 0;
    // The runner counts the print dialogs and returns false, so nothing is actually printed.
    TfrmPreview::SetPrintDialogRunner([&printDialogs](QPrintDialog&, QPrinter&) {
        ++printDialogs;
        return false;
    });
    int previews = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer polls for a visible previewer whose toolbar is enabled. It stops polling while
        // it handles one previewer, then restarts for the next.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<TfrmPreview*>(w);
            if (!preview || !preview->isVisible() || !preview->ToolBar->isEnabled())
                continue;
            watch.stop();
            ++previews;
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
            EXPECT_EQ(QApplication::activeWindow(), preview);
            // Through the window system, where a window that a modal window blocks gets nothing.
            QTest::keyClick(preview->windowHandle(), Qt::Key_F10);
            EXPECT_EQ(printDialogs, previews);
            preview->close();
            watch.start(10);
            return;
        }
    });
    watch.start(10);
    TfrmListArticle list;
    // This runs inside the list's modal loop. Each trigger returns only once its previewer is
    // closed, which the polling timer does. Two prints come before reject ends exec.
    QTimer::singleShot(0, [&list] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        for (int print = 0; print < 2; ++print)
            list.action(QStringLiteral("actPrint"))->trigger();
        list.reject();
    });
    list.exec();
    // The default dialog runner is restored so other tests are not affected.
    TfrmPreview::SetPrintDialogRunner({});
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(printDialogs, 2);
}

TEST_F(ArticleTest, ListReportNumbersFromOneInTwoColumnsAtEveryRun)
{
    global::Establishment.statut = QStringLiteral("ETABLISSEMENT DE TEST");
    // The designations are zero-padded so that ordering by DESIG keeps numeric order: i = 1 gives
    // 'ART 001' with price 1.5.
    for (int i = 1; i <= 120; ++i)
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (%1, 61, %1.5, 'U', 'ART %2')")
                 .arg(i)
                 .arg(i, 3, 10, QLatin1Char('0')));
    // BISCUIT must be kept out by the "art" filter.
    exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, P_VENTE, UM, DESIG) VALUES (500, 61, 1234.5, 'U', 'BISCUIT')"));

    TfrmRptListArt1 rpt(DM->MAIN_DB);
    const SqlCondition filter = ArticleFilterCondition(QStringLiteral("art"));
    rpt.SetStatement(QStringLiteral("SELECT * FROM FART") + filter.sql + QStringLiteral(" ORDER BY DESIG"), filter.params);

    // The report is prepared twice to show that the numbering starts at 1 on each run.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto pages = rpt.Report().prepare();
        ASSERT_GE(pages->pageCount(), 2);
        const report::Page& page1 = pages->page(1);
        EXPECT_NE(page1.findText(QStringLiteral("ETABLISSEMENT DE TEST")), nullptr);
        EXPECT_NE(page1.findText(QStringLiteral("LISTING DES ARTICLES")), nullptr);
        // The title appears only on the first page.
        EXPECT_EQ(pages->page(2).findText(QStringLiteral("LISTING DES ARTICLES")), nullptr);

        // Every article once, numbered 1, 2, 3 ... across the pages, the filter kept.
        QStringList numbers, desigs;
        for (const report::Page& page : pages->pages()) {
            for (const report::DrawItem* item : page.named(QStringLiteral("lNum")))
                numbers << item->text;
            for (const report::DrawItem* item : page.named(QStringLiteral("QRDBText1")))
                desigs << item->text;
        }
        // There must be exactly 120 numbers, running 1 to 120 across the pages.
        ASSERT_EQ(numbers.size(), 120);
        for (int i = 0; i < 120; ++i)
            EXPECT_EQ(numbers[i], QString::number(i + 1));
        EXPECT_EQ(desigs.first(), QStringLiteral("ART 001"));
        EXPECT_FALSE(desigs.contains(QStringLiteral("BISCUIT")));

        // The first column fills before the second begins.
        const auto onPage1 = page1.named(QStringLiteral("lNum"));
        // The second column starts at the left margin plus one column width. Items to its left
        // belong to the first column.
        const double secondColumn = rpt.Report().margins().left() + rpt.Report().columnWidth();
        std::size_t firstOfSecond = 0;
        while (firstOfSecond < onPage1.size() && onPage1[firstOfSecond]->rect.left() < secondColumn)
            ++firstOfSecond;
        // More than ten items must sit in the first column, and at least one must be in the second
        // column on page 1.
        ASSERT_GT(firstOfSecond, 10u);
        ASSERT_LT(firstOfSecond, onPage1.size());
        for (std::size_t i = 1; i < firstOfSecond; ++i)
            EXPECT_GT(onPage1[i]->rect.top(), onPage1[i - 1]->rect.top());
        for (std::size_t i = firstOfSecond; i < onPage1.size(); ++i)
            EXPECT_GE(onPage1[i]->rect.left(), secondColumn);
        // The first article's price of 1.5 prints with two decimals.
        EXPECT_EQ(page1.first(QStringLiteral("QRDBText2"))->text, QStringLiteral("1.50"));
    }
}

} // namespace

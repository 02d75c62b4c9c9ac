// The supplier order windows, global and complementary, on the summing fixture: the family picker,
// New with its generation, the proposed number, the save with its duplicate question or refusal
// and its date checks, the rebuild, the delete's two questions, the line sort, the printouts and
// the entries left without an action.

#include "purchasing/UBC_Comp_G.h"
#include "purchasing/UBC_G.h"
#include "purchasing/UGetFam.h"

#include "support/ModelAnswers.h"
#include "support/PreviewCapture.h"
#include "support/SupplierOrderData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>

#include <gtest/gtest.h>

namespace {

// Runs the steps on the next family picker, once it is shown modally; the steps must close it.
void WhenPickerShows(std::function<void(TfrmGetFam&)> steps)
{
    // A zero-delay singleShot runs on a later turn of the event loop, which the picker's modal
    // loop keeps turning once New has opened it. The steps must be queued before the click,
    // because the click does not return until the picker closes.
    QTimer::singleShot(0, [steps = std::move(steps)]() mutable {
        auto* dialog = qobject_cast<TfrmGetFam*>(QApplication::activeModalWidget());
        // No picker yet, because the queued call ran before the modal loop began: the same steps
        // are queued again for the next turn.
        if (!dialog) {
            WhenPickerShows(std::move(steps));
            return;
        }
        steps(*dialog);
        // Rejecting a picker the steps left open ends its modal loop, so the test fails instead of
        // waiting forever.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the family picker is still open";
            dialog->reject();
        }
    });
}

void Choose(TfrmGetFam& picker, int month, int number, const QString& family)
{
    // Combo indices are zero-based, so month 3 and number 2 select indices 2 and 1. A family
    // absent from the list gives findText -1, which leaves no family selected.
    picker.cmbMonth->setCurrentIndex(month - 1);
    picker.cmbNum->setCurrentIndex(number - 1);
    picker.cmbFam->setCurrentIndex(picker.cmbFam->findText(family));
}

class SupplierOrderWindows : public SupplierOrderData
{
protected:
    void SetUp() override
    {
        SupplierOrderData::SetUp();
        // The exercise year is set to the current year so that today's date passes the save's
        // exercise check.
        global::ExerciseYear = static_cast<std::int16_t>(QDate::currentDate().year());
        // Each message's text is recorded; answers come from the front of the queue, and an empty
        // queue answers mrOk.
        SetMessageResponder([this](const ShownMessage& message) {
            shown << message.text;
            if (answers.empty())
                return mrOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    // New in the window, the picker answered with the operation (3, 2) and the family.
    void generate(TSupplierOrderWindow& window, const QString& family)
    {
        // The picker steps are queued before the click, because the click enters the picker's
        // modal loop.
        WhenPickerShows([family](TfrmGetFam& picker) {
            Choose(picker, 3, 2, family);
            QTest::mouseClick(picker.btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(window.btnNew, Qt::LeftButton);
    }

    QStringList designations(const TSupplierOrderWindow& window)
    {
        QStringList found;
        // Column 1 holds the designation.
        for (int row = 0; row < window.grdBC_G->model()->rowCount(); ++row)
            found << window.grdBC_G->model()->index(row, 1).data().toString();
        return found;
    }

    void edit(TSupplierOrderWindow& window, const QString& number, const QString& date)
    {
        // An ASSERT in this void helper returns only from the helper; the calling test goes on.
        QTest::mouseClick(window.btnEdit, Qt::LeftButton);
        ASSERT_EQ(window.EditMode(), QLatin1Char('E'));
        window.edNoFact->setText(number);
        window.edDFact->setText(date);
    }

    QStringList shown;
    std::deque<int> answers;
};

TEST_F(SupplierOrderWindows, TheFamilyPickerRefusesWhatCannotBeGeneratedAndOffersEveryOpenedOperation)
{
    // After this call, choosing April offers seven operation numbers in the picker, as checked
    // below.
    openOperation(4, 7, 7);
    TfrmGetFam picker;
    picker.show();
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Sélection d'une famille"));
    // The picker opens with two families and no month, number or family chosen; before a month is
    // chosen, the number list holds 5 entries.
    EXPECT_EQ(picker.cmbFam->count(), 2);
    EXPECT_EQ(picker.cmbFam->currentIndex(), -1);
    EXPECT_EQ(picker.cmbMonth->currentIndex(), -1);
    EXPECT_EQ(picker.cmbNum->count(), 5);

    // OK with nothing chosen, and then with (3, 3), is refused as a canteen not yet open; (3, 2)
    // without a family is refused as missing its family. The picker stays up through all three.
    QTest::mouseClick(picker.btnOk, Qt::LeftButton);
    Choose(picker, 3, 3, QStringLiteral("ALIMENTATION"));
    // Choosing a family shows its supplier in lFour.
    EXPECT_EQ(picker.lFour->text(), QStringLiteral("EPICERIE CENTRALE"));
    QTest::mouseClick(picker.btnOk, Qt::LeftButton);
    Choose(picker, 3, 2, QString());
    QTest::mouseClick(picker.btnOk, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Cette cantine n'est pas encore ouverte !"),
                                  QStringLiteral("Cette cantine n'est pas encore ouverte !"),
                                  QStringLiteral("La famille est manquante !")}));
    EXPECT_TRUE(picker.isVisible());

    // April's seventh operation, opened by an import, can be chosen.
    Choose(picker, 4, 1, QStringLiteral("PAIN"));
    // Once April is chosen the number list grows to 7, so index 6 is its seventh operation.
    ASSERT_EQ(picker.cmbNum->count(), 7);
    picker.cmbNum->setCurrentIndex(6);
    QTest::mouseClick(picker.btnOk, Qt::LeftButton);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.MM, 4);
    EXPECT_EQ(picker.NoOper, 7);
    EXPECT_EQ(picker.IdFam, f2);
}

TEST_F(SupplierOrderWindows, NewGeneratesTheFamilysOrderAndShowsIt)
{
    TfrmBC_G window;
    window.show();
    // No order at all: every field empty, New the only document action.
    EXPECT_EQ(window.IdFact, -1);
    EXPECT_TRUE(window.btnNew->isEnabled());
    for (QToolButton* b : {window.btnEdit, window.btnDelFact, window.btnSave, window.btnCancel, window.btnPrint,
                           window.btnRefreshBC})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    generate(window, QStringLiteral("ALIMENTATION"));
    // Generation leaves the window Modified, in browse mode 'B', with the first proposed number
    // 0001 and today's date.
    EXPECT_TRUE(window.Modified);
    EXPECT_EQ(window.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(window.edNoFact->text(), QStringLiteral("0001"));
    EXPECT_EQ(window.edDFact->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(window.lMonth->text(), QStringLiteral("Mars"));
    EXPECT_EQ(window.lNum->text(), QStringLiteral("2"));
    EXPECT_EQ(window.lFour->text(), QStringLiteral("EPICERIE CENTRALE"));
    EXPECT_EQ(window.LineCount(), 3);
    // The net total is the gross less the reductions: 161.80 - 19.99 = 141.81.
    EXPECT_EQ(window.lTot_G->text(), QStringLiteral("161.80"));
    EXPECT_EQ(window.lTot_R->text(), QStringLiteral("19.99"));
    EXPECT_EQ(window.lTot_N->text(), QStringLiteral("141.81"));
    EXPECT_EQ(window.statusText(3), QStringLiteral("3 Articles"));
    EXPECT_EQ(designations(window),
              (QStringList{QStringLiteral("CAFE MOULU 250G"), QStringLiteral("CAFE MOULU 250G"),
                           QStringLiteral("SUCRE EN MORCEAUX")}));
    // Every amount of the grid is the line's cut amount (1.50 x 0.25 = 0.375 shows 0.37), so
    // each amount column adds up to its total.
    EXPECT_EQ(window.grdBC_G->model()->index(2, 6).data().toString(), QStringLiteral("0.37"));
    // Columns 6, 7 and 8 are summed row by row from their displayed text, and each sum must format
    // to its total label.
    for (const auto& [column, total] : {std::pair{6, window.lTot_G}, {7, window.lTot_R}, {8, window.lTot_N}}) {
        Money sum;
        for (int row = 0; row < window.LineCount(); ++row)
            sum += *Money::parse(window.grdBC_G->model()->index(row, column).data().toString().trimmed());
        EXPECT_EQ(sum.format().trimmed(), total->text()) << column;
    }
    EXPECT_TRUE(window.btnRefreshBC->isEnabled());
    EXPECT_TRUE(window.command(QStringLiteral("mnRefreshBC"))->isEnabled());
    // The designation takes what the other columns leave, and every column shows.
    int others = 0;
    // Adds the widths of the eight other columns. The designation's width must equal the window
    // width less those and 48, and all columns together must fit the viewport.
    for (int column = 0; column < 9; ++column)
        others += column == 1 ? 0 : window.grdBC_G->columnWidth(column);
    EXPECT_EQ(window.grdBC_G->columnWidth(1), window.width() - others - 48);
    EXPECT_LE(others + window.grdBC_G->columnWidth(1), window.grdBC_G->viewport()->width());

    // Nothing of a family ordered: the order shown before comes back.
    const int first = window.IdFact;
    // These FDET_C lines are deleted so that PAIN has nothing to order. Generating it then changes
    // neither the order shown nor the mode, and shows no message.
    exec(QStringLiteral("DELETE FROM FDET_C WHERE ID_ART=%1").arg(artC));
    ASSERT_TRUE(DM->CommitWork());
    generate(window, QStringLiteral("PAIN"));
    EXPECT_EQ(window.IdFact, first);
    EXPECT_EQ(window.EditMode(), QLatin1Char('B'));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();

    // A cancelled picker leaves the proposed number; saving returns to the order shown.
    WhenPickerShows([](TfrmGetFam& picker) { picker.reject(); });
    // A cancelled picker still leaves insert mode 'I' with the next number, 0002. Saving there
    // writes nothing, since FENT_CG still counts one row.
    QTest::mouseClick(window.btnNew, Qt::LeftButton);
    EXPECT_EQ(window.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(window.edNoFact->text(), QStringLiteral("0002"));
    QTest::mouseClick(window.btnSave, Qt::LeftButton);
    EXPECT_EQ(window.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(window.IdFact, first);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 1);
}

TEST_F(SupplierOrderWindows, ADuplicateNumberIsAskedInTheGlobalWindowAndRefusedInTheComplementary)
{
    TfrmBC_G global;
    global.show();
    generate(global, QStringLiteral("ALIMENTATION"));
    generate(global, QStringLiteral("PAIN"));
    ASSERT_EQ(global.edNoFact->text(), QStringLiteral("0002"));

    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // 30/02/2026 is not a real date. The typed 9 is shown padded to 0009 even though this save is
    // refused.
    edit(global, QStringLiteral("9"), QStringLiteral("30/02/2026"));
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    EXPECT_EQ(global.edNoFact->text(), QStringLiteral("0009"));
    // Next a valid date outside the exercise year is refused, then a blank number; each refusal
    // keeps edit mode 'E'.
    global.edDFact->setText(QStringLiteral("01/01/2001"));
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    global.edNoFact->setText(QStringLiteral(" "));
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("La date B.C est invalide !"),
                                  QStringLiteral("La date B.C ne correspond pas à l'exercice en cours !"),
                                  QStringLiteral("le N° du B.C est manquant !")}));
    EXPECT_EQ(global.EditMode(), QLatin1Char('E'));

    // "1" is the other order's number: No keeps the edit, Yes saves the duplicate.
    shown.clear();
    // 1 pads to 0001, the first order's number, and the global window asks about it. mrNo keeps
    // the edit and mrYes saves, so the question shows twice and two FENT_CG rows hold 0001.
    global.edNoFact->setText(QStringLiteral("1"));
    global.edDFact->setText(today);
    global.edNB->setText(QStringLiteral("livraison lundi"));
    answers = {mrNo};
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    EXPECT_EQ(global.EditMode(), QLatin1Char('E'));
    answers = {mrYes};
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("Ce N° de B.C est déjà attribué !\rVoulez-vous continuer")));
    EXPECT_EQ(global.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG WHERE NO_FACT='0001'")), 2);
    // The note typed before the save is still shown after it.
    EXPECT_EQ(global.edNB->text(), QStringLiteral("livraison lundi"));

    // Complementary orders are numbered on their own and a duplicate is refused.
    exec(QStringLiteral("INSERT INTO FDET_C_COMP SELECT ID_FACT, %1, 2, 3, 0, 5 FROM FENT_C_COMP").arg(artC));
    ASSERT_TRUE(DM->CommitWork());
    TfrmBC_Comp_G comp;
    comp.show();
    generate(comp, QStringLiteral("ALIMENTATION"));
    // Complementary numbers start again at 0001, apart from the global orders' 0001 and 0002.
    EXPECT_EQ(comp.edNoFact->text(), QStringLiteral("0001"));
    EXPECT_EQ(comp.lTot_G->text(), QStringLiteral("199.90"));
    generate(comp, QStringLiteral("PAIN"));
    EXPECT_EQ(comp.edNoFact->text(), QStringLiteral("0002"));
    shown.clear();
    // Giving the second complementary order the first one's number is refused with a single
    // message and no question. Edit mode stays 'E' until its own 0002 is typed back.
    edit(comp, QStringLiteral("0001"), today);
    QTest::mouseClick(comp.btnSave, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ce N° de B.C est déjà attribué !")});
    EXPECT_EQ(comp.EditMode(), QLatin1Char('E'));
    comp.edNoFact->setText(QStringLiteral("0002"));
    QTest::mouseClick(comp.btnSave, Qt::LeftButton);
    EXPECT_EQ(comp.EditMode(), QLatin1Char('B'));
}

// Past "9999" the number box holds the five digits of the proposal, and the next generation
// proposes and writes the number after it.
TEST_F(SupplierOrderWindows, ProposalsPast9999KeepAllTheirDigits)
{
    // One order is already numbered 9999 in operation (3, 2), so the next proposal is 10000 and
    // keeps its fifth digit.
    exec(QStringLiteral("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, NO_FACT) VALUES (900, 3, 2, '9999')"));
    ASSERT_TRUE(DM->CommitWork());
    TfrmBC_G window;
    window.show();
    generate(window, QStringLiteral("ALIMENTATION"));
    EXPECT_EQ(window.edNoFact->text(), QStringLiteral("10000"));
    generate(window, QStringLiteral("PAIN"));
    EXPECT_EQ(window.edNoFact->text(), QStringLiteral("10001"));
    // Both five-digit numbers are written as proposed, with all their digits.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG WHERE NO_FACT IN ('10000', '10001')")), 2);
}

// Another workstation deletes the order while it is being changed here: nothing is written, the
// operator reads that it no longer exists, and the window shows the orders as they are now.
TEST_F(SupplierOrderWindows, SavingAnOrderThatAnotherWorkstationDeletedSaysSoAndShowsTheOrdersLeft)
{
    TfrmBC_G global;
    global.show();
    generate(global, QStringLiteral("ALIMENTATION"));
    generate(global, QStringLiteral("PAIN"));
    ASSERT_EQ(global.edNoFact->text(), QStringLiteral("0002"));
    // The order being edited is the second, 0002; another connection deletes it before the save.
    edit(global, QStringLiteral("0007"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ExecElsewhere(DM->MAIN_DB, QStringLiteral("DELETE FROM FENT_CG WHERE ID_FACT=%1").arg(global.IdFact));
    shown.clear();
    QTest::mouseClick(global.btnSave, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cet élément n'existe plus : un autre poste l'a supprimé.\r"
                                                "Les modifications n'ont pas été enregistrées.")});
    EXPECT_EQ(global.EditMode(), QLatin1Char('B'));
    // The window falls back to the order that is left, 0001, and the save re-creates nothing.
    EXPECT_EQ(global.edNoFact->text(), QStringLiteral("0001"));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 1);
}

TEST_F(SupplierOrderWindows, RebuildDeleteSortAndPrint)
{
    TfrmBC_G window;
    window.show();
    generate(window, QStringLiteral("ALIMENTATION"));
    const int id = window.IdFact;
    // Cleared so that the rebuild setting Modified can be seen.
    window.Modified = false;

    exec(QStringLiteral("DELETE FROM FDET_C WHERE ID_FACT=%1 AND NUM=2").arg(order2));
    ASSERT_TRUE(DM->CommitWork());
    window.command(QStringLiteral("mnRefreshBC"))->trigger();
    EXPECT_TRUE(window.Modified);
    EXPECT_EQ(window.LineCount(), 2);
    EXPECT_EQ(window.lTot_G->text(), QStringLiteral("140.30"));
    EXPECT_EQ(window.statusText(3), QStringLiteral("2 Articles"));

    // The first click on the designation title sorts descending: the lines were in its order.
    window.grdBC_G->horizontalHeader()->sectionClicked(1);
    // The lines were in ascending designation order, so the first click reverses them and the
    // second restores them.
    EXPECT_EQ(designations(window), (QStringList{QStringLiteral("SUCRE EN MORCEAUX"), QStringLiteral("CAFE MOULU 250G")}));
    window.grdBC_G->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(designations(window), (QStringList{QStringLiteral("CAFE MOULU 250G"), QStringLiteral("SUCRE EN MORCEAUX")}));

    {
        // PreviewCapture collects the previews made while it exists. The net printout's first page
        // holds N E T and the order number 0001 followed by a dash.
        PreviewCapture capture;
        window.command(QStringLiteral("mnPrintBC_Net"))->trigger();
        ASSERT_EQ(capture.previews.size(), 1u);
        const QStringList& page = capture.previews[0].pages.at(0);
        EXPECT_TRUE(page.contains(QStringLiteral("N E T")));
        EXPECT_TRUE(page.contains(QStringLiteral("0001-")));
    }

    // Deleting asks twice. Yes then No keeps the order; two Yes answers delete it and leave no
    // order shown.
    answers = {mrYes, mrNo};
    QTest::mouseClick(window.btnDelFact, Qt::LeftButton);
    EXPECT_EQ(window.IdFact, id);
    answers = {mrYes, mrYes};
    QTest::mouseClick(window.btnDelFact, Qt::LeftButton);
    EXPECT_EQ(window.IdFact, -1);
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FENT_CG")), 0);
    // One FFR_BC row still counts after the delete.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM FFR_BC")), 1);
}

TEST_F(SupplierOrderWindows, TheComplementaryWindowsDifferencesAndTheEntriesWithoutAction)
{
    TfrmBC_Comp_G comp;
    comp.show();
    // The complementary window has no rebuild button or command and no net printout, but it has
    // the line-change and shift buttons.
    EXPECT_EQ(comp.windowTitle(), QStringLiteral("Bon de Commande Complémentaire"));
    EXPECT_EQ(comp.btnRefreshBC, nullptr);
    EXPECT_EQ(comp.command(QStringLiteral("mnRefreshBC")), nullptr);
    ASSERT_NE(comp.btnModifLine, nullptr);
    EXPECT_TRUE(comp.btnDecal_Up->isVisibleTo(&comp));
    EXPECT_EQ(comp.grdBC_G->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Désignation"));
    EXPECT_EQ(comp.command(QStringLiteral("mnPrintBC_Net")), nullptr);
    generate(comp, QStringLiteral("ALIMENTATION"));
    // Given back and net quantities plain, without the amount format.
    EXPECT_EQ(comp.grdBC_G->model()->index(0, 3).data().toString(), QStringLiteral("2"));
    {
        PreviewCapture capture;
        comp.command(QStringLiteral("mnPrintBC_Glob"))->trigger();
        ASSERT_EQ(capture.previews.size(), 1u);
        // The global printout of a complementary order carries COMPLEMENTAIRE.
        EXPECT_TRUE(capture.previews[0].pages.at(0).contains(QStringLiteral("COMPLEMENTAIRE")));
    }
    // These commands and buttons stay disabled even with an order generated.
    for (const char* idle : {"mnFind", "mnExport", "mnImport", "mnGridSetup", "mnCAFour",
                             "mnUpdateFour", "mnConfirm", "mnAddArt", "mnModifLine", "mnDelLine", "mnArticles"})
        EXPECT_FALSE(comp.command(QLatin1String(idle))->isEnabled()) << idle;
    for (QToolButton* idle : {comp.btnFind, comp.btnCalend, comp.btnModifLine, comp.btnArticle})
        EXPECT_FALSE(idle->isEnabled()) << idle->objectName().toStdString();

    // Closing during an edit asks; Cancel keeps the window open.
    QTest::mouseClick(comp.btnEdit, Qt::LeftButton);
    // Closing during an edit asks whether to save, and Cancel keeps the window open.
    answers = {mrCancel};
    QTest::mouseClick(comp.btnClose, Qt::LeftButton);
    EXPECT_TRUE(comp.isVisible());
    EXPECT_EQ(shown.last(),
              QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer maintenant ?"));
    // The first Esc leaves edit for browse mode 'B'; the second closes the window.
    QTest::keyClick(&comp, Qt::Key_Escape);
    EXPECT_EQ(comp.EditMode(), QLatin1Char('B'));
    QTest::keyClick(&comp, Qt::Key_Escape);
    EXPECT_FALSE(comp.isVisible());
}

// Ctrl+C on the line grid copies the current line's cell. Without a current line (an empty
// window, a click below the lines) the grid's model answers nothing and nothing is copied; nor
// does the model answer for a cell kept from an order no longer shown.
TEST_F(SupplierOrderWindows, CopyingFromTheLineGridWithoutACurrentLineCopiesNothing)
{
    TfrmBC_G global;
    TfrmBC_Comp_G comp;
    // The same checks run on the global window and then on the complementary one.
    for (TSupplierOrderWindow* window : std::initializer_list<TSupplierOrderWindow*>{&global, &comp}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QTableView* grid = window->grdBC_G;
        const QAbstractItemModel* model = grid->model();
        // The clipboard is first set to avant, so text still equal to it shows that Ctrl+C copied
        // nothing.
        const auto copy = [grid] {
            QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
            return QGuiApplication::clipboard()->text();
        };
        grid->setFocus();
        // An empty window has no current index, and the model answers nothing for an invalid
        // index.
        ASSERT_FALSE(grid->currentIndex().isValid());
        EXPECT_TRUE(AnswersNothing(*model, QModelIndex()));
        EXPECT_EQ(copy(), QStringLiteral("avant"));

        generate(*window, QStringLiteral("ALIMENTATION"));
        ASSERT_GT(model->rowCount(), 0);
        const QRect last = grid->visualRect(model->index(model->rowCount() - 1, 1));
        // The click 10 pixels below the last line must still land inside the viewport, so that it
        // hits empty grid space.
        ASSERT_LT(last.bottom() + 10, grid->viewport()->height());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 10));
        ASSERT_FALSE(grid->currentIndex().isValid());
        EXPECT_EQ(copy(), QStringLiteral("avant"));

        // With a current cell in the designation column, Ctrl+C copies that cell's text.
        grid->setCurrentIndex(model->index(0, 1));
        EXPECT_EQ(copy(), QStringLiteral("CAFE MOULU 250G"));

        // The index is taken while the order is shown; after the delete empties the model, the
        // same index must get no answer.
        const QModelIndex kept = model->index(model->rowCount() - 1, model->columnCount() - 1);
        answers = {mrYes, mrYes};
        QTest::mouseClick(window->btnDelFact, Qt::LeftButton);
        ASSERT_EQ(model->rowCount(), 0);
        EXPECT_TRUE(AnswersNothing(*model, kept));
    }
}

} // namespace

// The program ends on SIGTERM whatever window is open, its end commits nothing that no action
// committed, and a question open at that moment is answered as cancelled; a backup under way
// when gbak and its shell get the signal too waits no longer for gbak, and the program ends with
// status 0.

#include "app/TermSignal.h"
#include "core/FileDialogs.h"
#include "core/USaveRestore.h"
#include "core/global.h"
#include "report/DataSource.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "report/UPreview.h"
#include "support/ModalSteps.h"
#include "support/PreviewCapture.h"
#include "support/StandInGbak.h"
#include "support/YearFolder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class TermSignal : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        EndOnTermSignal();
        // A termination leaves every later event loop ending at once, as the program's end
        // wants; the application's own loop clears that when it returns, so that each test
        // begins with loops that run.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

TEST_F(TermSignal, LeavesAModalWindowAndTheEndRollsBackWhatNoActionCommitted)
{
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (1, 'EPICERIE', 0)");
    ASSERT_TRUE(dm->CommitWork());
    // Written by an action that has not committed it yet.
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE, ID_FOUR) VALUES (2, 'HYGIENE', 0)");

    QDialog window;
    bool stuck = false;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &window, [&] {
        stuck = true;
        window.reject();
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_FALSE(stuck) << "the modal window's loop went on after the signal";
    EXPECT_TRUE(TermSignalReceived());
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_TRUE(dm->MAIN_DB.connected()) << "the signal itself touches no connection";

    dm->RollBack();
    dm->CloseDatabase();
    ASSERT_TRUE(dm->OpenDatabase());
    EXPECT_EQ(scalar("SELECT LIST(ID_FAM) FROM T_FAM").toString(), "1");
}

// Qt's print dialog asks before it replaces an existing file: ended by the signal, the question
// answers No, so the file stays as it was and nothing prints.
TEST_F(TermSignal, ThePrintDialogsQuestionOpenAtTheSignalLeavesTheExistingFileAsItWas)
{
    report::MemoryDataSource rows{{"NAME"}};
    rows.addRow({QStringLiteral("CONTENU")});
    report::Report rpt;
    rpt.setTitle("Etat");
    rpt.setDataSource(&rows);
    rpt.addBand(report::BandKind::Detail, "detail", 40).addDataText("dbName", &rows, "NAME", {0, 0, 300, 30});
    report::PreparedReport pages(rpt.title());
    TfrmPreview preview;
    preview.Attach(pages);
    preview.show();
    rpt.run(pages);

    const QTemporaryDir printouts;
    const QString pdf = printouts.filePath("etat.pdf");
    {
        QFile existing(pdf);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("older printout");
    }
    const StandardDialogsAnswered answeredHere;
    bool asked = false;
    WhenModalShows<QPrintDialog>([&](QPrintDialog& dialog) {
        ASSERT_TRUE(ChoosePrintToFile(dialog, pdf));
        WhenModalShows<QMessageBox>([&asked](QMessageBox&) {
            asked = true;
            std::raise(SIGTERM);
            QApplication::processEvents();
        });
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Its loop has ended with the program's; the window itself would go with the program.
        if (dialog.isVisible())
            dialog.reject();
    });
    QTest::mouseClick(preview.Print, Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(TermSignalReceived());
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), "older printout");
}

// The program's own question, ended by the signal, answers as the box's closing does: Cancel,
// which no caller takes for a Yes.
TEST_F(TermSignal, TheProgramsOwnQuestionOpenAtTheSignalAnswersCancel)
{
    SetMessageResponder({});
    bool stuck = false;
    QObject timers;
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &timers, [&stuck] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            stuck = true;
            box->done(mrYes);
        }
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Voulez-vous continuer ?"), MsgKind::Confirmation, mbYes | mbNo), mrCancel);
    EXPECT_FALSE(stuck) << "the box's loop went on after the signal";
}

// A machine that stops sends the signal to the program, gbak's shell and gbak at once; gbak may
// hold the year a while after its shell has ended. The program waits for it no longer once it has
// taken the signal in: it says that the backup failed and that the year, still held, could not
// be opened again, and ends with status 0.
TEST_F(TermSignal, ASignalWhileGbakOutlivesItsShellEndsTheWaitForItAndTheProgramWithStatus0)
{
    const QTemporaryDir target;
    SetFileDialogResponder([&target](const FileDialogRequest&) { return target.path(); });
    const QTemporaryDir shared;
    const QString released = shared.filePath("released");
    // isql attaches with an engine of its own, as gbak does: the year ("$2") is held until it
    // ends, three seconds after the signal, within the bound of the wait for gbak.
    const StandInGbak standIn("isql-fb -q \"$2\" <<EOF\nshell kill -TERM "
                              + QByteArray::number(QCoreApplication::applicationPid())
                              + " $PPID;\nshell sleep 3;\nEOF\ntouch '" + QFile::encodeName(released) + "'\n");
    {
        TfrmSaveRestore window(*dm, TfrmSaveRestore::Mode::Save);
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
    }
    SetFileDialogResponder({});

    EXPECT_TRUE(TermSignalReceived());
    EXPECT_EQ(ApplicationExitStatus(), 0);
    EXPECT_FALSE(dm->MAIN_DB.connected());
    const QStringList texts = folder->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[0], "La sauvegarde a échoué !\r\rgbak n'a pas mené la sauvegarde à son terme ; le fichier "
                        "commencé est supprimé.\rL'exercice en place est conservé, inchangé.");
    EXPECT_TRUE(texts[1].startsWith("L'exercice n'a pas pu être rouvert après la sauvegarde.\r"))
        << texts[1].toStdString();
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&released] { return QFileInfo::exists(released); }, 10000))
        << "the stand-in gbak never let the year go";
}

} // namespace

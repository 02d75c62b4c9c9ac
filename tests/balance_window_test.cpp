// The balance import window on a real database: choosing a file, applying it, and what the
// operator is told.

#include "canteen/UImp_Solde.h"
#include "support/BalanceFileBuilder.h"
#include "support/DatabaseFaults.h"
#include "support/YearFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

const QString Done = QStringLiteral("Importation terminée !");
const QColor Red(255, 0, 0);

class BalanceWindow : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // A folder in lower case: the file must be opened by its real path.
        folderPath = folder->pathOf(0).section(QLatin1Char('/'), 0, -2) + QStringLiteral("/soldes de mars/");
        QDir().mkpath(folderPath);
        window = std::make_unique<TfrmImp_Solde>();
        window->MM = 3;
        window->NoOper = 2;
        window->show();
    }

    QString save(const BalanceFileBuilder& b, const QString& name)
    {
        const QString path = folderPath + name;
        EXPECT_TRUE(b.save(path));
        return path;
    }

    QString label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QColor labelColour(const char* name) const
    {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->palette().color(QPalette::Window);
    }
    bool canApply() const { return window->findChild<QToolButton*>(QStringLiteral("btnImport"))->isEnabled(); }

    QString balances()
    {
        db::Query q(dm->MAIN_DB);
        q.setSql(QStringLiteral("SELECT ID_DET, MT_SOLDE FROM F_SOLDE WHERE MM=3 AND NO_OPER=2 ORDER BY ID_DET"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.field(0).asString() + QLatin1Char('=') + q.field(1).asMoney().format();
        return rows.join(QLatin1Char(' '));
    }

    // "&Appliquer" answered Yes and the file refused with this message; the transaction is
    // committed afterwards, so that the caller sees what the refusal left written.
    void expectApplyRefused(const QString& refusal)
    {
        folder->messages.clear();
        EXPECT_FALSE(window->applyImport());
        ASSERT_EQ(folder->messages.size(), 2u);
        EXPECT_EQ(folder->messages[1].text, refusal);
        EXPECT_FALSE(canApply());
        EXPECT_EQ(labelColour("lMonth_1"), Red);
        EXPECT_EQ(labelColour("lNum_1"), Red);
        ASSERT_TRUE(dm->CommitWork());
    }

    // The operation's row in F_OPER: its NB_CANT, empty when it has none.
    QString operationCount()
    {
        db::Query q(dm->MAIN_DB);
        q.setSql(QStringLiteral("SELECT NB_CANT FROM F_OPER WHERE MM=3 AND NO_OPER=2"));
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }

    // From now on each message is recorded and answered by `answer`.
    void answerWith(std::function<int(const ShownMessage&)> answer)
    {
        SetMessageResponder([this, answer = std::move(answer)](const ShownMessage& message) {
            folder->messages.push_back(message);
            return answer(message);
        });
    }

    QString folderPath;
    std::unique_ptr<TfrmImp_Solde> window;
};

TEST_F(BalanceWindow, ShowsTheChosenOperationAndRefusesOtherFiles)
{
    EXPECT_EQ(label("lMonth"), QStringLiteral("Mars"));
    EXPECT_EQ(label("lNum"), QStringLiteral("2"));
    EXPECT_EQ(labelColour("lMonth_1"), QColor(255, 255, 0));
    EXPECT_FALSE(canApply());

    struct Case
    {
        const char* what;
        BalanceFileBuilder file;
        QString month, number, message;
    };
    const std::vector<Case> cases = {
        {"another operation", BalanceFileBuilder().header(3, 1, 5).detainee(1, "A", "ONE", "", 1), "Mars", "1",
         "est incompatible avec la cantine en cours !"},
        {"no header", BalanceFileBuilder().detainee(1, "A", "ONE", "", 1), "", "0", "est incompatible avec la cantine en cours !"},
        {"a length byte of 200", BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 1).poke(152 + 19, 200), "",
         "", "est illisible !\rEnregistrement n° 2 : la longueur du champ NOM (200)"},
        {"a balance beyond the amount columns", BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 100000000000000000), "",
         "", "est illisible !\rEnregistrement n° 2 : le solde (10 000 000 000 000.00) dépasse le plus grand montant admis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        const QString path = save(c.file, QStringLiteral("cantine.dat"));
        window->chooseFile(path);
        EXPECT_EQ(label("lMonth_1"), c.month);
        EXPECT_EQ(label("lNum_1"), c.number);
        EXPECT_EQ(labelColour("lNum_1"), QColor(255, 0, 0));
        EXPECT_FALSE(canApply());
        ASSERT_EQ(folder->messages.size(), 1u);
        EXPECT_TRUE(folder->messages[0].text.startsWith(QStringLiteral("Le fichier d'import ") + path.toUpper() + QLatin1Char(' ')));
        EXPECT_TRUE(folder->messages[0].text.contains(c.message)) << folder->messages[0].text.toStdString();
    }
    EXPECT_TRUE(balances().isEmpty());
}

TEST_F(BalanceWindow, AppliesACompatibleFileAgainAndAgain)
{
    const QSize designed = window->size();
    const int labelHeight = window->findChild<QLabel*>(QStringLiteral("lMonth_1"))->height();
    window->chooseFile(save(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000).detainee(2, "B", "TWO", "", 25000000),
                            QStringLiteral("cantine_mars_2.dat")));
    EXPECT_EQ(label("lMonth_1"), QStringLiteral("Mars"));
    EXPECT_EQ(labelColour("lMonth_1"), QColor(0, 255, 0));
    ASSERT_TRUE(canApply());
    EXPECT_TRUE(folder->messages.empty());

    folder->answer = mrNo;
    EXPECT_FALSE(window->applyImport());
    EXPECT_TRUE(balances().isEmpty());

    folder->answer = mrYes;
    folder->messages.clear();
    EXPECT_TRUE(window->applyImport());
    EXPECT_EQ(folder->texts(),
              QStringList({"Importation des soldes des détenus pour : \r\rMois    : Mars\rCantine : 2\r\rVoulez-vous continuer ?", Done}));
    EXPECT_EQ(balances(), QStringLiteral("1=1.00 2=2 500.00"));
    EXPECT_EQ(global::CurrentOperation.mm, 3);
    EXPECT_EQ(global::CurrentOperation.noOper, 2);
    EXPECT_TRUE(canApply());

    // The same file, changed on disk, applied again: the operation's balances are replaced.
    save(BalanceFileBuilder().header(3, 2, 5).detainee(2, "B", "TWO", "", 30000), QStringLiteral("cantine_mars_2.dat"));
    EXPECT_TRUE(window->applyImport());
    EXPECT_EQ(balances(), QStringLiteral("2=3.00"));

    // The progress bar came and went twice: the window and its labels kept their size.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), designed);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lMonth_1"))->height(), labelHeight);
}

// Applied, a file of the operation without any detainee would leave it without balances.
TEST_F(BalanceWindow, AFileWithoutDetaineesIsRefusedWhenChosenAndWhenApplied)
{
    const QString noDetainee = QStringLiteral("Le fichier ne contient aucun détenu !");
    const QString path = save(BalanceFileBuilder().header(3, 2, 5), QStringLiteral("vide.dat"));
    window->chooseFile(path);
    EXPECT_EQ(label("lMonth_1"), QStringLiteral("Mars"));
    EXPECT_EQ(label("lNum_1"), QStringLiteral("2"));
    EXPECT_EQ(labelColour("lNum_1"), QColor(255, 0, 0));
    EXPECT_FALSE(canApply());
    EXPECT_EQ(folder->texts(), QStringList{noDetainee});

    // Chosen with a detainee, emptied on disk before it is applied.
    window->chooseFile(save(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000), QStringLiteral("vide.dat")));
    folder->answer = mrYes;
    ASSERT_TRUE(window->applyImport());
    save(BalanceFileBuilder().header(3, 2, 5), QStringLiteral("vide.dat"));
    expectApplyRefused(noDetainee);
    EXPECT_EQ(balances(), QStringLiteral("1=1.00"));
}

TEST_F(BalanceWindow, AFailedImportSaysSoAndKeepsTheOldBalances)
{
    window->chooseFile(save(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000), QStringLiteral("a.dat")));
    folder->answer = mrYes;
    ASSERT_TRUE(window->applyImport());

    test::refuseBalanceOf(dm->MAIN_DB, 8);
    window->chooseFile(save(BalanceFileBuilder().header(3, 2, 5).detainee(7, "G", "X", "", 1).detainee(8, "H", "Y", "", 2),
                            QStringLiteral("b.dat")));
    folder->messages.clear();
    EXPECT_FALSE(window->applyImport());
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_EQ(folder->messages[1].kind, MsgKind::Error);
    EXPECT_FALSE(folder->texts().contains(Done));
    EXPECT_TRUE(canApply());
    EXPECT_TRUE(window->findChild<QToolButton*>(QStringLiteral("btnClose"))->isEnabled());
    ASSERT_TRUE(dm->CommitWork());
    EXPECT_EQ(balances(), QStringLiteral("1=1.00"));
}

// The same detainee twice is found by the reading that comes before any write: when the file is
// chosen, and when it is applied after it changed on disk.
TEST_F(BalanceWindow, AFileThatHoldsADetaineeTwiceIsRefusedAndWritesNothing)
{
    const QString twice =
        QStringLiteral("Le détenu N° 7 figure deux fois dans le fichier (enregistrements n° 2 et n° 4).\rImportation impossible.");
    const BalanceFileBuilder sound = BalanceFileBuilder().header(3, 2, 5).detainee(7, "G", "X", "", 10000).detainee(8, "H", "Y", "", 20000);
    const BalanceFileBuilder repeated = BalanceFileBuilder(sound).detainee(7, "G", "X", "", 30000);
    folder->answer = mrYes;

    window->chooseFile(save(repeated, QStringLiteral("b.dat")));
    EXPECT_EQ(folder->texts(), QStringList{twice});
    EXPECT_EQ(labelColour("lNum_1"), Red);
    EXPECT_FALSE(canApply());

    window->chooseFile(save(sound, QStringLiteral("b.dat")));
    ASSERT_TRUE(canApply());
    ASSERT_EQ(labelColour("lNum_1"), QColor(0, 255, 0));
    save(repeated, QStringLiteral("b.dat"));
    expectApplyRefused(twice);
    EXPECT_TRUE(balances().isEmpty());
}

// A transfer in text mode put a carriage return before each line feed byte. The one in the
// balance of record 24 (1 743.70) shifts every later record by one byte: each then begins with
// the last byte of the balance before it, 0, and reads as a header of month 1, operation 0.
TEST_F(BalanceWindow, AFilePutOutOfStepByATransferIsRefusedWhenChosenAndWhenApplied)
{
    BalanceFileBuilder genuine = BalanceFileBuilder().header(3, 2, 5);
    for (int i = 1; i <= 100; ++i)
        genuine.detainee(7000 + i, "E" + QByteArray::number(i), "NOM " + QByteArray::number(i), "", i == 23 ? 17437000 : i * 250000);
    ASSERT_EQ(genuine.bytes().count('\n'), 1);
    const qsizetype lineFeed = genuine.bytes().indexOf('\n');
    ASSERT_GE(lineFeed, 23 * 152 + 144);
    ASSERT_LT(lineFeed, 24 * 152);
    const BalanceFileBuilder altered = BalanceFileBuilder(genuine).throughTextTransfer();
    const QString refusal = QStringLiteral("L'enregistrement n° 25 est un en-tête du mois 1, opération 0, alors que le fichier "
                                           "commence par le mois 3, opération 2 : le fichier est altéré.\rImportation impossible.");
    folder->answer = mrYes;

    window->chooseFile(save(altered, QStringLiteral("soldes.dat")));
    EXPECT_EQ(folder->texts(), QStringList{refusal});
    EXPECT_EQ(labelColour("lMonth_1"), Red);
    EXPECT_EQ(labelColour("lNum_1"), Red);
    EXPECT_FALSE(canApply());

    window->chooseFile(save(genuine, QStringLiteral("soldes.dat")));
    ASSERT_TRUE(canApply());
    save(altered, QStringLiteral("soldes.dat"));
    expectApplyRefused(refusal);
    EXPECT_TRUE(balances().isEmpty());
    EXPECT_EQ(operationCount(), QString());

    // The file as its producer wrote it imports whole.
    window->chooseFile(save(genuine, QStringLiteral("soldes.dat")));
    ASSERT_TRUE(window->applyImport());
    EXPECT_EQ(balances().count(QLatin1Char('=')), 100);
    EXPECT_TRUE(balances().contains(QStringLiteral("7023=1 743.70 ")));
    EXPECT_EQ(operationCount(), QStringLiteral("5"));
}

// A file that ends inside a record may have lost a detainee: the operator is asked before
// anything is written, and only his yes imports the whole records; Enter says no.
TEST_F(BalanceWindow, AFileThatEndsInsideARecordIsImportedOnlyIfTheOperatorSaysSo)
{
    const QString cut = QStringLiteral("Le fichier se termine par 100 octets qui ne forment pas un enregistrement entier : il est "
                                       "peut-être tronqué ou altéré.\rVoulez-vous continuer l'importation ?");
    window->chooseFile(save(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000).detainee(2, "B", "TWO", "", 20000).trailing(100),
                            QStringLiteral("cantine.dat")));
    ASSERT_TRUE(canApply());
    EXPECT_TRUE(folder->messages.empty());

    answerWith([&](const ShownMessage& message) { return message.text == cut ? mrNo : mrYes; });
    EXPECT_FALSE(window->applyImport());
    ASSERT_EQ(folder->messages.size(), 2u);
    EXPECT_EQ(folder->messages[1].text, cut);
    EXPECT_EQ(folder->messages[1].kind, MsgKind::Confirmation);
    EXPECT_EQ(folder->messages[1].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(folder->messages[1].defaultButton, mbNo);
    EXPECT_TRUE(canApply());
    ASSERT_TRUE(dm->CommitWork());
    EXPECT_TRUE(balances().isEmpty());

    answerWith([](const ShownMessage&) { return mrYes; });
    folder->messages.clear();
    EXPECT_TRUE(window->applyImport());
    ASSERT_EQ(folder->texts().size(), 3);
    EXPECT_EQ(folder->texts().mid(1), QStringList({cut, Done}));
    EXPECT_EQ(balances(), QStringLiteral("1=1.00 2=2.00"));
}

// The window is modal: what asks it to close during the import waits for the import's end.
TEST_F(BalanceWindow, ACloseAskedForDuringTheImportTakesEffectOnceTheImportHasEnded)
{
    const QString path = save(BalanceFileBuilder().header(3, 2, 5).detainee(1, "A", "ONE", "", 10000).detainee(2, "B", "TWO", "", 20000),
                              QStringLiteral("cantine.dat"));
    struct Case
    {
        const char* what;
        std::function<void(QWidget&)> ask;
    };
    const Case cases[] = {
        {"the close box", [](QWidget& w) { w.close(); }},
        {"Esc", [](QWidget& w) { QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)); }},
    };
    // The end of the import is told with the window still up.
    bool shownAtTheEnd = false;
    SetMessageResponder([&](const ShownMessage& message) {
        folder->messages.push_back(message);
        if (message.text == Done)
            shownAtTheEnd = window->isVisible();
        return mrYes;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = std::make_unique<TfrmImp_Solde>();
        window->MM = 3;
        window->NoOper = 2;
        window->show();
        window->chooseFile(path);
        ASSERT_TRUE(canApply());

        // Asked at the first record.
        bool asked = false;
        shownAtTheEnd = false;
        QTimer::singleShot(0, window.get(), [&] {
            asked = true;
            c.ask(*window);
        });
        folder->messages.clear();
        EXPECT_TRUE(window->applyImport());
        EXPECT_TRUE(asked);
        EXPECT_TRUE(shownAtTheEnd);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(folder->texts().last(), Done);
        EXPECT_EQ(balances(), QStringLiteral("1=1.00 2=2.00"));
    }
    SetMessageResponder([this](const ShownMessage& message) {
        folder->messages.push_back(message);
        return folder->answer;
    });
}

} // namespace

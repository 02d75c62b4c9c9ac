// The login dialog on a real database: who gets in, with which rights, and what the operator
// is told; the end of the program when nobody does.

#include "core/UPassWord.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/Installation.h"
#include "support/YearFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/TextFiles.h"

#include <gtest/gtest.h>

namespace {

// insertAccounts writes id, code, password, blocked and type into ID_USER, USER_ID, PW, IS_BLOQUED
// and TYPE_USER.
struct Account
{
    int id;
    const char* code;
    const char* password;
    int type; // 0 administrator, 1 simple user
    int blocked;
};

void insertAccounts(TDM& dm, const std::vector<Account>& accounts)
{
    // The table is emptied first, so each case sees only its own accounts. Every row gets ACCESS 0
    // and the name DUPONT ALI, which is where the "DUPONT ALI" of the expected messages comes
    // from.
    Exec(dm.MAIN_DB, "DELETE FROM T_USERS");
    for (const Account& a : accounts) {
        db::Query insert(dm.MAIN_DB);
        insert.setSql("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                      "VALUES (:ID, :CODE, :PW, 0, :BLOCKED, 'DUPONT', 'ALI', :TYPE)");
        insert.setParam("ID", a.id);
        insert.setParam("CODE", QString::fromLatin1(a.code));
        insert.setParam("PW", QString::fromLatin1(a.password));
        insert.setParam("BLOCKED", a.blocked);
        insert.setParam("TYPE", a.type);
        insert.execSql();
    }
    // All the inserts are committed together after the loop.
    dm.MAIN_DB.commit();
}

// One text serves for an unknown code, a wrong password and a code refused before any look-up.
const QString Wrong = "Combinaison Utilisateur et Mot de Passe incorrecte !";
constexpr int Untouched = 77; // CurrentUserId before the attempt

using Login = DataModuleTest;

TEST_F(Login, WhoGetsInAndWhatTheOperatorIsTold)
{
    // One row of expectations: whether the dialog accepts, the two role flags, the user id left in
    // CurrentUserId, and the single message, if any.
    struct Case
    {
        const char* name;
        std::vector<Account> accounts;
        const char* code;
        const char* password;
        bool accepted;
        bool supervisor, admin;
        int userId;
        QString message;
    };
    // The cases run in order on one database, so a case can depend on the earlier ones, as the
    // generator key 2 of the simple-users case does.
    const Case cases[] = {
        {"an empty table: the seeded supervisor's account, without password", {}, "MANAGER", "", true, true, false, 1,
         {}},
        {"the supervisor: MANAGER with his account's password", {{3, "MANAGER", "SECRET", 0, 0}}, "MANAGER", "SECRET",
         true, true, false, 3, {}},
        {"that account with a wrong password", {{3, "MANAGER", "SECRET", 0, 0}}, "MANAGER", "SECRE", false, false,
         false, Untouched, Wrong},
        // No password compiled into the program opens an account, whatever the account's own.
        {"a former built-in password", {{3, "MANAGER", "SECRET", 0, 0}}, "MANAGER", "/PLUVE/", false, false, false,
         Untouched, Wrong},
        {"the other former built-in password", {{3, "MANAGER", "SECRET", 0, 0}}, "MANAGER", "/GARTOK/", false, false,
         false, Untouched, Wrong},
        // A year of an earlier build, whose supervisor needed no account.
        {"a year with an administrator and no MANAGER account", {{6, "BOSS", "B", 0, 0}}, "MANAGER", "", false,
         false, false, Untouched, Wrong},
        // Keyed by the generator, which gave 1 to the first case's account.
        {"a year with simple users only: the supervisor's account is created", {{5, "ALI", "A1", 1, 0}}, "MANAGER", "",
         true, true, false, 2, {}},
        {"the supervisor's account blocked: still the supervisor", {{3, "MANAGER", "SECRET", 0, 1}}, "MANAGER",
         "SECRET", true, true, false, 3, {}},
        // Only an account of the administrator type, as it is created, is the supervisor's.
        {"a simple user's account of the code MANAGER: a simple user", {{3, "MANAGER", "SECRET", 1, 0}}, "MANAGER",
         "SECRET", true, false, false, 3, {}},
        {"that account blocked: refused as a simple user", {{3, "MANAGER", "SECRET", 1, 1}}, "MANAGER", "SECRET",
         false, false, false, 3, "DUPONT ALI : Utilisateur bloqué par l'administrateur !"},
        {"no password where the account has none", {{5, "ALI", "", 1, 0}}, "ALI", "", true, false, false, 5, {}},
        // A code: only A to Z, 0 to 9 and "_", 15 at most; anything else is refused before any
        // look-up, as a wrong code.
        {"a trailing blank in the code", {{5, "ALI", "A1", 1, 0}}, "ALI ", "A1", false, false, false, Untouched, Wrong},
        {"a blank inside the code", {{5, "ALI", "A1", 1, 0}}, "AL I", "A1", false, false, false, Untouched, Wrong},
        {"a code longer than the column", {{5, "ALI", "A1", 1, 0}}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A1", false, false,
         false, Untouched, Wrong},
        {"a code of 15", {{5, "K_B_2026_ABCDEF", "A1", 1, 0}}, "K_B_2026_ABCDEF", "A1", true, false, false, 5, {}},
        {"a trailing blank in the password", {{5, "ALI", "A1", 1, 0}}, "ALI", "A1 ", false, false, false, 5, Wrong},
        {"a blocked administrator", {{6, "BOSS", "B", 0, 1}}, "BOSS", "B", true, false, true, 6, {}},
        {"a blocked simple user", {{5, "ALI", "A1", 1, 1}}, "ALI", "A1", false, false, false, 5,
         "DUPONT ALI : Utilisateur bloqué par l'administrateur !"},
        {"an unknown code", {{5, "ALI", "A1", 1, 0}}, "OMAR", "A1", false, false, false, Untouched, Wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insertAccounts(*dm, c.accounts);
        // The globals are set to values the dialog must overwrite: with both flags true
        // beforehand, a false expectation shows that the login cleared them.
        global::CurrentUserId = Untouched;
        global::IsSupervisor = true;
        global::IsAdmin = true;
        folder->messages.clear();

        TfrmPassWord dialog(*dm);
        dialog.show();
        TypeLogin(dialog, c.code, c.password);

        // An accepted dialog hides itself; a refused one stays visible for another try.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(global::IsSupervisor, c.supervisor);
        EXPECT_EQ(global::IsAdmin, c.admin);
        // A code found in the table sets CurrentUserId to that row's id even when the login is
        // refused (5 for a wrong password). A code refused before any look-up leaves 77.
        EXPECT_EQ(global::CurrentUserId, c.userId);
        // CurrentLogin takes the code as typed, even when the login is refused, trailing blank
        // included.
        EXPECT_EQ(global::CurrentLogin, c.code);
        EXPECT_EQ(folder->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(Login, AnEmptyAccountTableGetsTheSupervisorsAccountOnce)
{
    global::CurrentLogin = "ALI";
    // The dialog is shown twice on an empty table, and the single row counted afterwards shows the
    // supervisor's account was created only once. The code box shows MANAGER although CurrentLogin
    // holds "ALI".
    for (int showing = 0; showing < 2; ++showing) {
        TfrmPassWord dialog(*dm);
        dialog.show();
        EXPECT_EQ(dialog.edUserId->text(), "MANAGER");
        EXPECT_EQ(dialog.windowTitle(), "Mot de passe - MN");
        EXPECT_TRUE(dialog.lDate->text().startsWith("Nous sommes le "));
        EXPECT_EQ(dialog.pnlPath->text(), global::DbPath);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_USERS").toInt(), 1);
    db::Query row(dm->MAIN_DB);
    row.setSql("SELECT * FROM T_USERS");
    row.open();
    // The created account: code MANAGER, no password, name ADMIN ADMIN, type 0, ACCESS 9, not
    // blocked.
    EXPECT_EQ(row.field("USER_ID").asString(), "MANAGER");
    EXPECT_EQ(row.field("PW").asString(), "");
    EXPECT_EQ(row.field("NOM").asString(), "ADMIN");
    EXPECT_EQ(row.field("PRENOM").asString(), "ADMIN");
    EXPECT_EQ(row.field("TYPE_USER").asInteger(), 0);
    EXPECT_EQ(row.field("ACCESS").asInteger(), 9);
    EXPECT_EQ(row.field("IS_BLOQUED").asInteger(), 0);
}

TEST_F(Login, TheFieldsAreUpperCaseAndThePasswordShort)
{
    TfrmPassWord dialog(*dm);
    dialog.show();
    dialog.edUserId->clear();
    // Each event carries only the character's text with Qt::Key_unknown, so "élève" reaches the
    // box as typed and comes out upper-cased without accents, as "ELEVE".
    for (const QChar ch : QStringLiteral("élève")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(dialog.edUserId, &press);
    }
    // Twelve letters are typed; the box keeps ten, upper-cased.
    QTest::keyClicks(dialog.edPassword, "abcdefghijkl");
    EXPECT_EQ(dialog.edUserId->text(), "ELEVE");
    EXPECT_EQ(dialog.edPassword->text(), "ABCDEFGHIJ");
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.focusWidget(), dialog.edPassword);
}

TEST_F(Login, TheFailedAttemptsStartAgainAtEachShowing)
{
    insertAccounts(*dm, {{5, "ALI", "A1", 1, 0}});
    {
        TfrmPassWord dialog(*dm);
        dialog.show();
        // Two failures leave the dialog open. The third, a password with a trailing blank, rejects
        // it.
        TypeLogin(dialog, "ALI", "X");
        TypeLogin(dialog, "ALI", "Y");
        EXPECT_TRUE(dialog.isVisible());
        TypeLogin(dialog, "ALI", "A1 ");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(global::CurrentUserId, 5) << "the third failure keeps the last row read; it is no cancel";
    }
    // A new dialog counts failures from zero again, so one failure followed by the right password
    // is accepted.
    TfrmPassWord again(*dm);
    again.show();
    TypeLogin(again, "ALI", "X");
    TypeLogin(again, "ALI", "A1");
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

// Two programs on one server database: a simple user cannot work in both.
TEST(LoginOnAServer, ASimpleUserConnectedElsewhereIsRefused)
{
    // One server database with two data modules: the login through "elsewhere" marks ALI as
    // connected, so ALI's login through "here" is refused with a message.
    YearFolder folder(test::Engine::Server);
    TDM here;
    ASSERT_TRUE(global::DbConnected) << folder.texts().join('\n').toStdString();
    insertAccounts(here, {{5, "ALI", "A1", 1, 0}, {6, "BOSS", "B", 0, 0}});
    TDM elsewhere;
    {
        TfrmPassWord dialog(elsewhere);
        dialog.show();
        TypeLogin(dialog, "ALI", "A1");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    TfrmPassWord dialog(here);
    dialog.show();
    TypeLogin(dialog, "ALI", "A1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(folder.texts(), QStringList{"DUPONT ALI est déjà connecté(e) !"});
    // The same dialog stays open after the refusal and accepts BOSS, an administrator.
    TypeLogin(dialog, "BOSS", "B");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "administrators are not tracked";
}

// Ends the program: the last test of this program.
TEST(LoginAtStart, NoLoginEndsTheProgramWithoutWritingTheSettings)
{
    // userId is CurrentUserId once the program has ended: 0 after three failures, -1 after a
    // cancel. messages counts the boxes shown: one per failure, none for a cancel.
    struct Case
    {
        const char* name;
        std::function<void(TfrmPassWord&)> operatorDoes;
        int userId;
        int messages;
    };
    const Case cases[] = {
        {"three failures",
         [](TfrmPassWord& d) {
             for (int i = 0; i < 3; ++i)
                 TypeLogin(d, "MANAGER", "X");
         },
         0, 3},
        {"cancel", [](TfrmPassWord& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation;
        // The settings file is written before the start and compared byte for byte after the main
        // window is destroyed, so the test sees whether anything wrote to it.
        const QByteArray settingsBefore = "[PARAM]\nUSERID=ALI\n";
        ASSERT_TRUE(WriteFileBytes(installation.settings, settingsBefore));
        installation.start();
        // The operator's actions are queued before main->show(), which is where the login dialog
        // comes up.
        WhenLoginShows(c.operatorDoes);
        installation.main->show();

        EXPECT_TRUE(ApplicationTerminated());
        EXPECT_TRUE(installation.main->testAttribute(Qt::WA_DontShowOnScreen)) << "the window never appears";
        // Once the program has ended, the database is closed.
        EXPECT_FALSE(installation.dm->MAIN_DB.connected());
        EXPECT_EQ(global::CurrentUserId, c.userId);
        EXPECT_EQ(installation.messages.size(), static_cast<std::size_t>(c.messages));
        installation.main.reset();
        EXPECT_EQ(ReadFileBytes(installation.settings), settingsBefore);
    }
}

} // namespace

// Operator accounts: the save rules, the account list and record window, the deletion with the
// account's access rows, and the change of one's own password.

#include "core/UChangePassWord.h"
#include "core/UPassWord.h"
#include "core/UUsers.h"
#include "core/Users.h"
#include "core/Action.h"
#include "controls/Gradient.h"

#include "support/AccessRights.h"
#include "support/Installation.h"
#include "support/YearFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace users;

namespace {

// Keys apart from those the generator hands out.
constexpr int Ali = 11, Omar = 12, Manager = 13;

// The question that every deletion asks, from the list or from the record window.
const QString DeleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// Each test starts with two committed accounts, Ali of type 1 and Omar of type 0, and a
// supervisor's session under the code MANAGER and number 0. No row holds that code until a test
// adds the Manager account.
class UsersTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        addUser(Ali, QStringLiteral("ALI"), QStringLiteral("BENALI"), QStringLiteral("SECRET"), 1);
        addUser(Omar, QStringLiteral("OMAR"), QStringLiteral("ZERROUK"), QStringLiteral("X1"), 0);
        // Committed, so that a test's later rollbacks keep both accounts.
        ASSERT_TRUE(DM->CommitWork());
        global::CurrentLogin = QStringLiteral("MANAGER");
        global::CurrentUserId = 0;
        global::IsSupervisor = true;
        global::IsAdmin = false;
    }
    void addUser(int id, const QString& code, const QString& nom, const QString& pw, int type)
    {
        // The values are placed inside quotes as given, so a code, name or password passed here
        // must hold no quote; .arg(code, pw, nom) fills %2, %3 and %4 in that order.
        exec(QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                            "VALUES (%1, '%2', '%3', 0, 0, '%4', 'X', %5)")
                 .arg(id)
                 .arg(code, pw, nom)
                 .arg(type));
    }
    void addRight(int idUser, const QString& item)
    {
        // The key comes from the GEN_ID_SECUR generator; every other column is 0, and nothing is
        // committed.
        exec(QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                            "OBJECT_TYPE) VALUES (GEN_ID(GEN_ID_SECUR, 1), %1, '%2', 0, 0, 0, 0)")
                 .arg(idUser)
                 .arg(item));
    }
    int count(const QString& table, int idUser)
    {
        // Counted through DM's connection, so rows that are not yet committed count too.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_USER=%2").arg(table).arg(idUser)).toInt();
    }
    QString text(const QString& column, int idUser)
    {
        return scalar(QStringLiteral("SELECT %1 FROM T_USERS WHERE ID_USER=%2").arg(column).arg(idUser)).toString();
    }
    // Every account and its access rows as the connection sees them, written or not yet committed.
    QStringList accounts()
    {
        // Each account gives a line "ID_USER|USER_ID|PW|TYPE_USER|IS_BLOQUED|NOM|RIGHTS" with
        // every field trimmed, for example "11|ALI|SECRET|1|0|BENALI|0" at the start. Comparing
        // two snapshots therefore catches any change to a code, password, type, block, name or
        // number of access rows.
        db::Query q(DM->MAIN_DB);
        q.setSql(QStringLiteral("SELECT U.*, (SELECT COUNT(*) FROM T_SECUR S WHERE S.ID_USER=U.ID_USER) AS RIGHTS "
                                "FROM T_USERS U ORDER BY U.ID_USER"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (const char* column : {"ID_USER", "USER_ID", "PW", "TYPE_USER", "IS_BLOQUED", "NOM", "RIGHTS"})
                row << q.field(QLatin1String(column)).asString().trimmed();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The supervisor's account beside the others, with an access row, and an administrator at
    // work in the account windows.
    void logInAdministratorBesideTheSupervisor()
    {
        // The Manager account holds the code MANAGER, type 0 and one access row, committed before
        // the session becomes Omar's as an administrator who is not the supervisor.
        addUser(Manager, QStringLiteral("MANAGER"), QStringLiteral("ADMIN"), QStringLiteral("ADMPW"), 0);
        addRight(Manager, QStringLiteral("MNCANTINE"));
        ASSERT_TRUE(DM->CommitWork());
        global::CurrentLogin = QStringLiteral("OMAR");
        global::CurrentUserId = Omar;
        global::IsSupervisor = false;
        global::IsAdmin = true;
    }
};

TEST_F(UsersTest, SaveChecksComeInTheirOrderAndACodeBelongsToOneAccount)
{
    // UserRecord's fields are, in order: number, NOM, PRENOM, code, password, type and blocked. A
    // number of -1 stands for a new account and a type of -1 for none chosen.
    struct Case
    {
        const char* what;
        UserRecord r;
        QChar mode;
        UserCheck expected;
    };
    const QChar I = QLatin1Char('I'), E = QLatin1Char('E');
    // The cases show the order of the checks: name, then code, then whether the code is free, then
    // type. " ali " collides with ALI because the code is trimmed and uppercased before the
    // lookup. ALIX is free, so the missing type is what stops it.
    const Case cases[] = {
        {"no name, no code", {-1, QStringLiteral("  "), {}, {}, {}, -1, false}, I, UserCheck::MissingName},
        {"no code", {-1, QStringLiteral("KARIM"), {}, QStringLiteral(" "), {}, -1, false}, I, UserCheck::MissingCode},
        {"another's code, new", {-1, QStringLiteral("KARIM"), {}, QStringLiteral(" ali "), {}, -1, false}, I, UserCheck::CodeExists},
        {"another's code, edited", {Omar, QStringLiteral("OMAR"), {}, QStringLiteral("ALI"), {}, 0, false}, E, UserCheck::CodeExists},
        {"own code, edited", {Ali, QStringLiteral("ALI"), {}, QStringLiteral("ALI"), {}, 1, false}, E, UserCheck::Ok},
        {"code is exact", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("ALIX"), {}, -1, false}, I, UserCheck::MissingType},
        {"complete", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("KB"), {}, 1, false}, I, UserCheck::Ok},
        // A code names the operator's work tables: A to Z, 0 to 9 and "_", 15 at most.
        {"every kind of character", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("K_B_2026_ABCDEF"), {}, 1, false}, I, UserCheck::Ok},
        {"accents folded", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("élève"), {}, 1, false}, I, UserCheck::Ok},
        {"a blank inside", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("K B"), {}, 1, false}, I, UserCheck::InvalidCode},
        {"a dash", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("K-B"), {}, 1, false}, I, UserCheck::InvalidCode},
        {"a quote", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("K'B"), {}, 1, false}, I, UserCheck::InvalidCode},
        {"16 characters", {-1, QStringLiteral("KARIM"), {}, QStringLiteral("K_B_2026_ABCDEFG"), {}, 1, false}, I, UserCheck::InvalidCode},
        {"renamed badly", {Ali, QStringLiteral("ALI"), {}, QStringLiteral("ALI.B"), {}, 1, false}, E, UserCheck::InvalidCode},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, since NormaliseUser rewrites the record it is given.
        UserRecord r = c.r;
        EXPECT_EQ(NormaliseUser(DM->MAIN_DB, r, c.mode), c.expected) << c.what;
    }

    // Every text is trimmed, uppercased and stripped of its accents: " Hélène " becomes "HELENE"
    // and "  kb " becomes "KB"; the password is uppercased too.
    UserRecord r{-1, QStringLiteral(" Hélène "), QStringLiteral(" çava "), QStringLiteral("  kb "), QStringLiteral(" pw "), 1, false};
    EXPECT_EQ(NormaliseUser(DM->MAIN_DB, r, I), UserCheck::Ok);
    EXPECT_EQ(r.nom, QStringLiteral("HELENE"));
    EXPECT_EQ(r.prenom, QStringLiteral("CAVA"));
    EXPECT_EQ(r.userId, QStringLiteral("KB"));
    EXPECT_EQ(r.pw, QStringLiteral("PW"));

    // Refused in the window before anything is written.
    TfrmUsers record;
    record.show();
    record.newRecord();
    record.edNom->setText(QStringLiteral("KARIM"));
    record.edUser->setText(QStringLiteral("K.B"));
    record.cmbTypeUser->setCurrentIndex(1);
    // Cleared so that only the message of this save is compared.
    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"Le Code Utilisateur ne peut contenir que les lettres A à Z, les chiffres 0 à 9 et _ !"});
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));
    // Still two rows: the refusal happens before anything is written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")).toInt(), 2);
}

TEST_F(UsersTest, ANewAccountIsStoredTrimmedInUpperCaseAndLogsInWithAnEmptyPassword)
{
    TfrmUsers record;
    // A number set before show loads that account. statusText(0) shows the current login and
    // statusText(3) the mode.
    record.IdUser = Ali;
    record.show();
    EXPECT_EQ(record.edUser->text(), QStringLiteral("ALI"));
    EXPECT_EQ(record.cmbTypeUser->currentIndex(), 1);
    EXPECT_EQ(record.statusText(0), QStringLiteral("MANAGER"));
    EXPECT_EQ(record.statusText(3), QStringLiteral("Affichage"));

    record.newRecord();
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(record.IdUser, -1);
    // A new record has number -1 and no type selected.
    EXPECT_EQ(record.cmbTypeUser->currentIndex(), -1);
    EXPECT_EQ(record.statusText(3), QStringLiteral("Insertion"));
    QTest::keyClicks(record.edNom, QStringLiteral("  bouzid "));
    QTest::keyClicks(record.edUser, QStringLiteral(" kamel  "));
    // The editor uppercases as keys are typed but keeps the blanks until the save.
    EXPECT_EQ(record.edUser->text(), QStringLiteral(" KAMEL  "));

    folder->messages.clear();
    // Even a refused save trims the editors in place, so " KAMEL  " becomes "KAMEL".
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"Le type d'Utilisateur est manquant !"});
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(record.edUser->text(), QStringLiteral("KAMEL"));
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));

    record.cmbTypeUser->setCurrentIndex(1);
    record.chkBloqued->setChecked(true);
    ASSERT_TRUE(record.saveRecord());
    // A successful save returns the window to mode 'B' and leaves the number the database gave.
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    const int id = record.IdUser;
    EXPECT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("USER_ID"), id).trimmed(), QStringLiteral("KAMEL"));
    EXPECT_EQ(text(QStringLiteral("NOM"), id).trimmed(), QStringLiteral("BOUZID"));
    EXPECT_EQ(text(QStringLiteral("PW"), id).trimmed(), QString());
    // Three values packed in one: blocked 1, type 1 and access 0 give 1*10 + 1 + 0 = 11.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IS_BLOQUED * 10 + TYPE_USER + ACCESS FROM T_USERS WHERE ID_USER=%1").arg(id)).toInt(), 11);

    // A new account stored with no password logs in with an empty one, and the login makes its
    // number current.
    TLogin login(*DM);
    EXPECT_TRUE(login.CheckLogin(QStringLiteral("KAMEL"), QString()));
    EXPECT_EQ(global::CurrentUserId, id);
}

// The buttons carry the captions of their popup entries, accelerators included, and sit on the
// window's white and silver band.
TEST_F(UsersTest, TheRecordWindowsButtonsHaveTheirAcceleratorsAndTheirBand)
{
    TfrmUsers record;
    record.IdUser = Ali;
    record.show();
    const std::pair<const char*, const char*> captions[] = {
        {"btnAdd", "&Nouveau"},     {"btnEdit", "Modifier"},  {"btnDelete", "&Supprimer"}, {"btnPost", "&Enregistrer"},
        {"btnCancel", "&Annuler"}, {"btnClose", "&Fermer"}, {"btnMenu", "&Menu"}};
    // Each button is looked up by its object name and compared with the caption of its popup
    // entry.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(record.button(QString::fromLatin1(name))->text(), QString::fromUtf8(caption)) << name;

    // Each "&" letter is the button's key with Alt.
    EXPECT_EQ(record.button(QStringLiteral("btnAdd"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
    EXPECT_EQ(record.button(QStringLiteral("btnCancel"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));

    // The band is the window's TGradient; both the first and the last buttons must lie within it.
    const auto* band = record.findChild<TGradient*>();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->geometry().contains(record.button(QStringLiteral("btnAdd"))->geometry()));
    EXPECT_TRUE(band->geometry().contains(record.button(QStringLiteral("btnClose"))->geometry()));
}

TEST_F(UsersTest, AnEditedAccountKeepsItsOwnCodeButCannotTakeAnothers)
{
    TfrmUsers record;
    record.IdUser = Omar;
    record.show();
    // "Menu" opens nothing; the right mouse button opens the popup menu.
    auto* menu = record.findChild<QMenu*>(QStringLiteral("PopMenu"));
    record.button(QStringLiteral("btnMenu"))->click();
    EXPECT_FALSE(menu->isVisible());
    // A context menu event at the window's point (5, 5), with the matching screen position, stands
    // for a right click.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), record.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&record, &rightClick);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    record.editRecord();
    EXPECT_EQ(record.statusText(3), QStringLiteral("Edition"));
    // Ali's code on Omar's account is refused, and the row keeps OMAR.
    record.edUser->setText(QStringLiteral("ALI"));
    folder->messages.clear();
    EXPECT_FALSE(record.saveRecord());
    EXPECT_EQ(folder->texts(), QStringList{"Ce Code Utilisateur existe déjà !"});
    EXPECT_EQ(text(QStringLiteral("USER_ID"), Omar).trimmed(), QStringLiteral("OMAR"));

    record.edUser->setText(QStringLiteral("OMAR"));
    // Typed in lower case, the password is stored uppercased, as "NEUF".
    record.edPW->setText(QStringLiteral("neuf"));
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(record.IdUser, Omar);
    EXPECT_EQ(text(QStringLiteral("PW"), Omar).trimmed(), QStringLiteral("NEUF"));

    // Closing while editing asks the account's own question; No leaves the data as it was.
    record.editRecord();
    record.edNom->setText(QStringLiteral("AUTRE"));
    folder->messages.clear();
    // The answer given to the save question asked when the window closes.
    folder->answer = mrNo;
    // Escape leaves the edit without asking anything: the one message recorded afterwards comes
    // from reject.
    QTest::keyClick(&record, Qt::Key_Escape); // cancels the edit first
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    record.editRecord();
    record.reject();
    EXPECT_EQ(folder->texts(), QStringList{"Voulez-vous enregistrer les modifications apportées à l'utilisateur ?"});
    EXPECT_FALSE(record.isVisible());
    // No closes the window without saving, so NOM keeps ZERROUK.
    EXPECT_EQ(text(QStringLiteral("NOM"), Omar).trimmed(), QStringLiteral("ZERROUK"));
}

TEST_F(UsersTest, DeletingAnAccountRemovesItsRightsInTheSameCommitAndNoKeepsEverything)
{
    addRight(Ali, QStringLiteral("MNUSERS"));
    addRight(Ali, QStringLiteral("MNCANTINE"));
    addRight(Omar, QStringLiteral("MNCANTINE"));
    ASSERT_TRUE(DM->CommitWork());

    TfrmListUsers list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Utilisateurs"));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.currentKey(), Ali); // BENALI before ZERROUK
    EXPECT_EQ(list.statusText(0), QStringLiteral("MANAGER"));
    EXPECT_EQ(list.button(QStringLiteral("btnModif"))->text(), QStringLiteral("Ajouter/Modifier"));
    EXPECT_EQ(list.button(QStringLiteral("btnMenu"))->text(), QStringLiteral("&Menu..."));
    // The grid's selection colour is navy (0, 0, 128).
    EXPECT_EQ(list.grid()->palette().color(QPalette::Highlight), QColor(0, 0, 128));

    // No: the account and both of its access rows stay.
    folder->answer = mrNo;
    list.action(QStringLiteral("actDelete"))->trigger();
    EXPECT_EQ(folder->texts(), QStringList{DeleteQuestion});
    EXPECT_EQ(count(QStringLiteral("T_SECUR"), Ali), 2);
    EXPECT_EQ(count(QStringLiteral("T_USERS"), Ali), 1);

    folder->answer = mrYes;
    list.action(QStringLiteral("actDelete"))->trigger();
    // Committed: a rollback now takes nothing back.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(count(QStringLiteral("T_SECUR"), Ali), 0);
    EXPECT_EQ(count(QStringLiteral("T_USERS"), Ali), 0);
    EXPECT_EQ(count(QStringLiteral("T_SECUR"), Omar), 1);
    // The list refreshes and its selection moves to the one account left.
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.currentKey(), Omar);

    // The record window deletes the same way; answered or not, it has no account any more and
    // its editors keep their texts.
    for (const int answer : {mrNo, mrYes}) {
        // Omar is the only account by now; No runs first so that the Yes pass still finds it to
        // delete.
        folder->answer = answer;
        TfrmUsers record;
        record.IdUser = Omar;
        record.show();
        record.deleteRecord();
        EXPECT_EQ(count(QStringLiteral("T_USERS"), Omar), answer == mrYes ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("T_SECUR"), Omar), answer == mrYes ? 0 : 1);
        EXPECT_EQ(record.IdUser, -1);
        EXPECT_EQ(record.edUser->text(), QStringLiteral("OMAR"));
        EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
        for (const char* name : {"actEdit", "actDelete"})
            EXPECT_FALSE(record.action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_TRUE(record.action(QStringLiteral("actAdd"))->isEnabled());
    }
}

TEST_F(UsersTest, WithoutTheWriteRightNothingOpensAndNothingIsDeleted)
{
    // An administrator whose access row forbids writing here.
    LogInReadOnly(DM->MAIN_DB, QStringLiteral("mnUsers"));
    global::IsAdmin = true;
    TfrmListUsers list;
    list.show();
    // Deletion is disabled from the start; opening stays enabled but refuses with DeniedText when
    // triggered.
    EXPECT_FALSE(list.action(QStringLiteral("actDelete"))->isEnabled());
    folder->messages.clear();
    list.action(QStringLiteral("actOpen"))->trigger();
    EXPECT_EQ(folder->texts(), QStringList{DeniedText});

    TfrmUsers record;
    record.IdUser = Ali;
    record.show();
    // The record window shows the account but offers no write.
    for (const char* name : {"actAdd", "actEdit", "actDelete"})
        EXPECT_FALSE(record.action(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(UsersTest, OnlyTheSupervisorAndAdministratorsOpenTheAccountWindows)
{
    // No access rows at all: every operator may write everywhere, but not see the accounts.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_SECUR")).toInt(), 0);
    struct Case
    {
        const char* who;
        bool supervisor, admin;
        bool opens;
    };
    const Case cases[] = {
        {"the supervisor", true, false, true},
        {"an administrator", false, true, true},
        {"a simple user", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        global::IsSupervisor = c.supervisor;
        global::IsAdmin = c.admin;
        // The supervisor works under number 0, the administrator as Omar and the simple user as
        // Ali.
        global::CurrentUserId = c.supervisor ? 0 : c.admin ? Omar : Ali;
        folder->messages.clear();
        bool listShown = false;
        // RunAction's result matches whether the window opened: true for the supervisor and for an
        // administrator, false for a simple user, whose two attempts each record DeniedText.
        EXPECT_EQ(RunAction([&] {
                      TfrmListUsers list;
                      list.show();
                      // Visibility is read inside the action, before the window is destroyed at
                      // the end of the lambda.
                      listShown = list.isVisible();
                  }),
                  c.opens);
        EXPECT_EQ(listShown, c.opens);
        bool recordShown = false;
        EXPECT_EQ(RunAction([&] {
                      TfrmUsers record;
                      record.IdUser = Ali;
                      record.show();
                      recordShown = record.isVisible();
                  }),
                  c.opens);
        EXPECT_EQ(recordShown, c.opens);
        EXPECT_EQ(folder->texts(), c.opens ? QStringList() : (QStringList{DeniedText, DeniedText}));
    }
}

TEST_F(UsersTest, AStoredPasswordIsNeverShownAndStaysUnlessANewOneIsTyped)
{
    TfrmUsers record;
    record.IdUser = Ali;
    record.show();
    EXPECT_EQ(record.edPW->text(), QString());
    // The placeholder marks that a password is stored without showing it.
    EXPECT_EQ(record.edPW->placeholderText(), QStringLiteral("°°°°°°"));
    // No editor holds the stored text, under any object name.
    for (const QLineEdit* edit : record.findChildren<QLineEdit*>()) {
        EXPECT_FALSE(edit->text().contains(QStringLiteral("SECRET"))) << edit->objectName().toStdString();
    }

    // Another change leaves the password as it was.
    record.editRecord();
    record.edPrenom->setText(QStringLiteral("KADER"));
    // Saved with the password editor left empty and untouched, PW keeps SECRET.
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(text(QStringLiteral("PRENOM"), Ali).trimmed(), QStringLiteral("KADER"));
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QStringLiteral("SECRET"));
    EXPECT_EQ(record.edPW->text(), QString());

    // Typed, it replaces the old one; typed away to nothing, the account has none.
    record.editRecord();
    QTest::keyClicks(record.edPW, QStringLiteral("neuf"));
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QStringLiteral("NEUF"));
    record.editRecord();
    // Typing a key and erasing it counts as typing an empty password: it is written as empty, and
    // the placeholder goes because nothing is stored any more.
    QTest::keyClick(record.edPW, Qt::Key_A);
    QTest::keyClick(record.edPW, Qt::Key_Backspace);
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QString());
    EXPECT_EQ(record.edPW->placeholderText(), QString());
}

// An administrator cannot take the supervisor's account over: whatever he does in the windows,
// the account keeps its code, password, type and block, stays, and lends its code to nobody.
TEST_F(UsersTest, TheSupervisorsAccountIsOutOfAnAdministratorsReachInTheWindows)
{
    // The session is now Omar's as an administrator, beside the Manager account that holds one
    // access row.
    logInAdministratorBesideTheSupervisor();
    // The snapshot includes the count of access rows; every case below must leave it exactly as it
    // is.
    const QStringList before = accounts();
    // The result of the save is ignored: each case is judged by the messages and by the snapshot.
    const auto edit = [](TfrmUsers& record, int id, const std::function<void()>& change) {
        record.IdUser = id;
        record.show();
        record.editRecord();
        change();
        record.saveRecord();
    };
    const auto create = [](TfrmUsers& record, const char* code) {
        record.show();
        record.newRecord();
        record.edNom->setText(QStringLiteral("INTRUS"));
        record.edUser->setText(QLatin1String(code));
        record.edPW->setText(QStringLiteral("PRIS"));
        record.cmbTypeUser->setCurrentIndex(0);
        record.saveRecord();
    };
    struct Case
    {
        const char* what;
        std::function<void(TfrmUsers&)> does;
    };
    const Case cases[] = {
        {"a new password", [&](TfrmUsers& r) { edit(r, Manager, [&] { r.edPW->setText(QStringLiteral("PRIS")); }); }},
        {"an empty password typed",
         [&](TfrmUsers& r) {
             edit(r, Manager, [&] {
                 r.edPW->setText(QStringLiteral("A"));
                 r.edPW->clear();
             });
         }},
        {"renamed", [&](TfrmUsers& r) { edit(r, Manager, [&] { r.edUser->setText(QStringLiteral("CHEF")); }); }},
        {"lowered", [&](TfrmUsers& r) { edit(r, Manager, [&] { r.cmbTypeUser->setCurrentIndex(1); }); }},
        {"blocked", [&](TfrmUsers& r) { edit(r, Manager, [&] { r.chkBloqued->setChecked(true); }); }},
        {"deleted",
         [](TfrmUsers& r) {
             r.IdUser = Manager;
             r.show();
             r.deleteRecord();
         }},
        {"a new account of that code", [&](TfrmUsers& r) { create(r, "MANAGER"); }},
        {"a new account of that code in lower case", [&](TfrmUsers& r) { create(r, " manager "); }},
        {"another account renamed to it",
         [&](TfrmUsers& r) { edit(r, Ali, [&] { r.edUser->setText(QStringLiteral("manager")); }); }},
    };
    // Yes to any question, so that a refusal can only come from the check on the supervisor's
    // account and not from an answer.
    folder->answer = mrYes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        // Each case uses a fresh window, so no state carries over from the case before.
        TfrmUsers record;
        c.does(record);
        // Each case records exactly one DeniedText.
        EXPECT_EQ(folder->texts(), QStringList{DeniedText});
        EXPECT_EQ(accounts(), before);
    }

    folder->messages.clear();
    TfrmListUsers list;
    list.show();
    ASSERT_EQ(list.currentKey(), Manager); // ADMIN comes first
    list.action(QStringLiteral("actDelete"))->trigger();
    EXPECT_EQ(folder->texts(), QStringList{DeniedText}) << "refused without a question";
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(list.rowCount(), 3);

    // Its names stay his to change; the rest is not offered.
    TfrmUsers record;
    record.IdUser = Manager;
    record.show();
    record.editRecord();
    // On the supervisor's record, the editors for code, password, type and block are disabled, and
    // the name stays editable.
    for (const QWidget* field : std::initializer_list<const QWidget*>{record.edUser, record.edPW, record.cmbTypeUser, record.chkBloqued})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_TRUE(record.edNom->isEnabled());
    record.edPrenom->setText(QStringLiteral("CHEF"));
    ASSERT_TRUE(record.saveRecord());
    EXPECT_EQ(text(QStringLiteral("PRENOM"), Manager).trimmed(), QStringLiteral("CHEF"));
    // The password is kept as ADMPW after the save of the first name.
    EXPECT_EQ(text(QStringLiteral("PW"), Manager).trimmed(), QStringLiteral("ADMPW"));
    // A new account afterwards has all its editors again, in the colour of an editor to type in.
    record.newRecord();
    // newRecord enables the editors again and restores their base colour to EditColor.
    for (const QWidget* field : std::initializer_list<const QWidget*>{record.edUser, record.edPW, record.cmbTypeUser}) {
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Base), global::EditColor) << field->objectName().toStdString();
    }
}

// The writes themselves refuse, whoever calls them: the supervisor as much as an administrator,
// and after the account was removed from the database by other means.
TEST_F(UsersTest, TheAccountWritesRefuseToTouchTheSupervisorsAccount)
{
    logInAdministratorBesideTheSupervisor();
    // The session is the supervisor's as well as an administrator's, so neither role can let these
    // writes through.
    global::IsSupervisor = true;
    const UserRecord manager{Manager, QStringLiteral("ADMIN"), QStringLiteral("X"), QStringLiteral("MANAGER"), {}, 0, false};
    // Each case starts from a copy of the Manager account with a single field changed.
    const auto changed = [&](const std::function<void(UserRecord&)>& change) {
        UserRecord r = manager;
        change(r);
        return r;
    };
    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"its password", [&] { UpdateUser(DM->MAIN_DB, changed([](UserRecord& r) { r.pw = QStringLiteral("ADMPW"); })); }},
        {"its code", [&] { UpdateUser(DM->MAIN_DB, changed([](UserRecord& r) { r.userId = QStringLiteral("CHEF"); })); }},
        {"its type", [&] { UpdateUser(DM->MAIN_DB, changed([](UserRecord& r) { r.typeUser = 1; })); }},
        {"its block", [&] { UpdateUser(DM->MAIN_DB, changed([](UserRecord& r) { r.bloqued = true; })); }},
        {"its deletion", [] { UserDeletion().run(Manager); }},
        {"its code to a new account",
         [] { InsertUser(DM->MAIN_DB, {40, QStringLiteral("INTRUS"), {}, QStringLiteral("manager"), QStringLiteral("P"), 0, false}); }},
        {"its code to another account",
         [] { UpdateUser(DM->MAIN_DB, {Ali, QStringLiteral("BENALI"), {}, QStringLiteral("MANAGER"), {}, 1, false}); }},
    };
    folder->answer = mrYes;
    const QStringList before = accounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        // RunAction returns false because each write was refused, and each refusal records
        // DeniedText.
        EXPECT_FALSE(RunAction(c.write));
        EXPECT_EQ(folder->texts(), QStringList{DeniedText});
        EXPECT_EQ(accounts(), before);
    }

    // Gone: nobody takes its code either.
    exec(QStringLiteral("DELETE FROM T_USERS WHERE ID_USER=%1").arg(Manager));
    ASSERT_TRUE(DM->CommitWork());
    UserRecord intruder{-1, QStringLiteral("INTRUS"), {}, QStringLiteral("manager"), QStringLiteral("P"), 0, false};
    // "manager" is uppercased before the check, so it meets the supervisor's code.
    EXPECT_EQ(NormaliseUser(DM->MAIN_DB, intruder, QLatin1Char('I')), UserCheck::SupervisorAccount);
    folder->messages.clear();
    EXPECT_FALSE(RunAction([&] { InsertUser(DM->MAIN_DB, {40, QStringLiteral("INTRUS"), {}, QStringLiteral("MANAGER"), {}, 0, false}); }));
    EXPECT_EQ(folder->texts(), QStringList{DeniedText});
    // No account holds the code MANAGER after the refused insert.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS WHERE USER_ID='MANAGER'")).toInt(), 0);
}

// No key keeps an account's number to one account, and every write finds the account by it: a
// number that two accounts share (a year restored from elsewhere, a statement typed in the SQL
// console) would have the write of one change the other, the supervisor's account included.
TEST_F(UsersTest, AWriteByANumberThatTwoAccountsShareChangesNeitherOfThem)
{
    // Number 13 is now held by both MANAGER and ADMX, and number 11 by both ALI and ALIX; Omar's
    // 12 stays single.
    addUser(Manager, QStringLiteral("MANAGER"), QStringLiteral("ADMIN"), QStringLiteral("ADMPW"), 0);
    addUser(Manager, QStringLiteral("ADMX"), QStringLiteral("INTRUS"), QStringLiteral("KNOWN"), 1);
    addUser(Ali, QStringLiteral("ALIX"), QStringLiteral("DOUBLE"), QStringLiteral("AX"), 1);
    ASSERT_TRUE(DM->CommitWork());
    // The session is ADMX's, under the shared number 13.
    global::CurrentLogin = QStringLiteral("ADMX");
    global::CurrentUserId = Manager;
    int failures = 0;
    struct Case
    {
        const char* what;
        std::function<void()> write;
        QString shown;
    };
    const Case cases[] = {
        {"a password change", [&] { PasswordChange(*DM, failures).Submit("KNOWN", "NEUF", "NEUF"); },
         SharedNumberMessage},
        {"an edit", [] { UpdateUser(DM->MAIN_DB, {Manager, "INTRUS", {}, "ADMX", QStringLiteral("NEUF"), 1, false}); },
         SharedNumberMessage},
        {"an edit of a simple user", [] { UpdateUser(DM->MAIN_DB, {Ali, "DOUBLE", {}, "ALIX", {}, 0, false}); },
         SharedNumberMessage},
        {"a delete", [] { UserDeletion().run(Ali); }, SharedNumberMessage},
        {"a delete of the supervisor's number", [] { UserDeletion().run(Manager); }, DeniedText},
        {"a new account of a number taken", [] { InsertUser(DM->MAIN_DB, {Omar, "NOUVEAU", {}, "NOUV", {}, 1, false}); },
         SharedNumberMessage},
    };
    folder->answer = mrYes;
    const QStringList before = accounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder->messages.clear();
        RunAction(c.write);
        EXPECT_EQ(folder->texts(), QStringList{c.shown});
        // The rollback discards anything left uncommitted, so the comparison shows whether any
        // change was committed.
        DM->MAIN_DB.rollback();
        EXPECT_EQ(accounts(), before);
    }
}

// The session is Ali's as a simple user; IsAdmin stays false from UsersTest.
class PasswordChangeTest : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        global::CurrentLogin = QStringLiteral("ALI");
        global::CurrentUserId = Ali;
        global::IsSupervisor = false;
    }
    // A new change each time, as each dialog makes one; the failures are the run's.
    PasswordChange::Outcome submit(const QString& oldPw, const QString& newPw, const QString& newPw1)
    {
        return PasswordChange(*DM, failures).Submit(oldPw, newPw, newPw1);
    }
    int failures = 0;
};

TEST_F(PasswordChangeTest, WrongOldPasswordsAreCountedAndTheThirdEndsTheDialogForGood)
{
    using O = PasswordChange::Outcome;
    // A mismatch of the two new entries is reported without counting a failure, even though the
    // old password is right.
    EXPECT_EQ(submit(QStringLiteral("SECRET"), QStringLiteral("A"), QStringLiteral("B")), O::Mismatch);
    EXPECT_EQ(folder->texts(), QStringList{"Vous n'avez pas saisi le même mot de passe !"});
    EXPECT_EQ(failures, 0);

    folder->messages.clear();
    // The old password is compared as typed: "SECRE" fails, and so does "secret" in lower case.
    // The third failure ends with Cancelled.
    EXPECT_EQ(submit(QStringLiteral("SECRE"), QStringLiteral("A"), QStringLiteral("A")), O::Refused);
    EXPECT_EQ(submit(QStringLiteral("secret"), QStringLiteral("A"), QStringLiteral("A")), O::Refused);
    EXPECT_EQ(submit(QStringLiteral("X1"), QStringLiteral("A"), QStringLiteral("A")), O::Cancelled);
    EXPECT_EQ(folder->texts(), QStringList(3, QStringLiteral("Mot de Passe incorrect !")));
    // Never counted afresh: another dialog of the same run ends at the next failure.
    EXPECT_EQ(submit(QString(), QStringLiteral("A"), QStringLiteral("A")), O::Cancelled);
    // After every failure, the stored password is still SECRET.
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QStringLiteral("SECRET"));
}

TEST_F(PasswordChangeTest, TheSamePasswordWritesNothingAndAnEmptyOneIsWritten)
{
    using O = PasswordChange::Outcome;
    // The same password as the stored one writes nothing and shows nothing.
    EXPECT_EQ(submit(QStringLiteral("SECRET"), QStringLiteral("SECRET"), QStringLiteral("SECRET")), O::Unchanged);
    EXPECT_TRUE(folder->messages.empty());

    EXPECT_EQ(submit(QStringLiteral("SECRET"), QString(), QString()), O::Changed);
    EXPECT_TRUE(folder->messages.empty());
    // The rollback keeps the empty password, so the change was committed.
    DM->MAIN_DB.rollback();
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QString());
    TLogin login(*DM);
    EXPECT_TRUE(login.CheckLogin(QStringLiteral("ALI"), QString()));
}

TEST_F(PasswordChangeTest, TheSupervisorChangesHisOwnAccountsPasswordAndNoBuiltInOneIsTaken)
{
    addUser(Manager, QStringLiteral("MANAGER"), QStringLiteral("ADMIN"), QStringLiteral("ADMPW"), 0);
    ASSERT_TRUE(DM->CommitWork());
    // The supervisor after a simple user in the same run: CurrentUserId still names that user.
    global::CurrentLogin = QStringLiteral("MANAGER");
    global::IsSupervisor = true;
    using O = PasswordChange::Outcome;
    // These texts are refused as the old password, and each refusal leaves the session as it was.
    for (const char* refused : {"/GARTOK/", "/PLUVE/"})
        EXPECT_EQ(submit(QString::fromLatin1(refused), QStringLiteral("A"), QStringLiteral("A")), O::Refused) << refused;
    EXPECT_TRUE(global::IsSupervisor) << "a refusal keeps the session";

    EXPECT_EQ(submit(QStringLiteral("ADMPW"), QStringLiteral("NEUF"), QStringLiteral("NEUF")), O::Changed);
    EXPECT_TRUE(global::IsSupervisor);
    EXPECT_FALSE(global::IsAdmin);
    // The change finds the account by its code MANAGER rather than by Ali's number: that number
    // becomes current, and Ali's password is untouched.
    EXPECT_EQ(global::CurrentUserId, Manager);
    EXPECT_EQ(text(QStringLiteral("PW"), Manager).trimmed(), QStringLiteral("NEUF"));
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QStringLiteral("SECRET"));
    TLogin login(*DM);
    EXPECT_TRUE(login.CheckLogin(QStringLiteral("MANAGER"), QStringLiteral("NEUF")));
    EXPECT_TRUE(global::IsSupervisor);
}

TEST_F(PasswordChangeTest, TheDialogTrimsItsTextsAndClosesWithOkOnceWritten)
{
    TfrmChangePassWord dialog(*DM);
    dialog.show();
    // The dialog is made the active window so that the focus checks below hold.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Changement du Mot de passe"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.edOldPW);
    EXPECT_EQ(dialog.edNewPW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.edOldPW->echoMode(), QLineEdit::Normal);
    // The confirmation editor takes 10 characters at most.
    EXPECT_EQ(dialog.edNewPW1->maxLength(), 10);

    QTest::keyClicks(dialog.edOldPW, QStringLiteral(" secret"));
    QTest::keyClicks(dialog.edNewPW, QStringLiteral("neuf "));
    QTest::keyClicks(dialog.edNewPW1, QStringLiteral("neu"));
    // Ok trims and uppercases the old password in place. "NEUF" and "NEU" differ, so focus returns
    // to the first new entry and the dialog stays open.
    dialog.btnOk->click();
    EXPECT_EQ(dialog.edOldPW->text(), QStringLiteral("SECRET"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.edNewPW);
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(dialog.edNewPW1, QStringLiteral("f"));
    // Return in the last editor acts as Ok; the password is written and the dialog closes as
    // accepted.
    QTest::keyClick(dialog.edNewPW1, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(text(QStringLiteral("PW"), Ali).trimmed(), QStringLiteral("NEUF"));
}

// The title of the modal window that the main-menu item opens; it is closed at once.
QString openedBy(TfrmMain& main, const char* item)
{
    QString title;
    QTimer closer; // dies with this call: when nothing opens, it answers no later window
    closer.setSingleShot(true);
    // The timer fires inside the modal loop of the window that the item opens; it reads that
    // window's title and rejects it, so the trigger returns.
    QObject::connect(&closer, &QTimer::timeout, [&title] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    // Started before the trigger, because the trigger does not return while the window's loop
    // runs.
    closer.start(0);
    // When nothing opens, the trigger returns before the timer fires, and the title stays empty.
    main.MenuItem(QLatin1String(item))->trigger();
    return title;
}

TEST(UsersMenu, TheMainMenuOpensTheAccountListAndThePasswordDialog)
{
    Installation installation;
    installation.start();
    // The login window that opens with the main window is answered with MANAGER and an empty
    // password.
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "MANAGER", ""); });
    installation.main->show();
    EXPECT_EQ(openedBy(*installation.main, "mnUsers"), QStringLiteral("Utilisateurs"));
    EXPECT_EQ(openedBy(*installation.main, "mnChangePassWord"), QStringLiteral("Changement du Mot de passe"));
}

TEST(UsersMenu, ASimpleUserIsRefusedTheAccountListButChangesHisOwnPassword)
{
    Installation installation;
    installation.start();
    // A simple user, number 20, code ALI, password A1, type 1.
    installation.exec(QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, "
                                     "TYPE_USER) VALUES (20, 'ALI', 'A1', 0, 0, 'BENALI', 'ALI', 1)"));
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, "ALI", "A1"); });
    installation.main->show();
    ASSERT_EQ(global::CurrentUserId, 20);
    // Messages from the start and the login are dropped, so only the refusal is compared.
    installation.messages.clear();
    EXPECT_EQ(openedBy(*installation.main, "mnUsers"), QString());
    EXPECT_EQ(installation.texts(), QStringList{DeniedText});
    EXPECT_EQ(openedBy(*installation.main, "mnChangePassWord"), QStringLiteral("Changement du Mot de passe"));
}

} // namespace

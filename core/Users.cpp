/*
 * Holds the rules and SQL for the operators' accounts in T_USERS. It checks and normalises an
 * edited account, inserts, updates and deletes it, matches a login, changes one's own password,
 * and keeps the supervisor's account present with a given password. Writes check again at write
 * time: TouchesSupervisorAccount guards the supervisor's account, and a number held by more than
 * one row stops an update or a password change with SharedNumberMessage. MatchAccount sets the
 * current user's globals and, on an exact match, the flags that RequireAccountManager reads. Only
 * CarrySupervisorPassword and PasswordChange::Submit commit; the other writes leave that to their
 * caller.
 */
#include "core/Users.h"

#include "core/Action.h"
#include "core/AsciiText.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/UPassWord.h"
#include "core/global.h"
#include "db/Query.h"

#include <QRegularExpression>

#include <map>

namespace users {

namespace {

// Binds every column that insert and update share except PW and ACCESS, with the texts trimmed.
// Each caller sets PW itself, since insert and update treat it differently.
void bindUser(db::Query& q, const UserRecord& r)
{
    q.setParam(QStringLiteral("ID_USER"), r.idUser);
    q.setParam(QStringLiteral("NOM"), r.nom.trimmed());
    q.setParam(QStringLiteral("PRENOM"), r.prenom.trimmed());
    q.setParam(QStringLiteral("USER_ID"), r.userId.trimmed());
    q.setParam(QStringLiteral("TYPE_USER"), r.typeUser);
    q.setParam(QStringLiteral("IS_BLOQUED"), r.bloqued ? 1 : 0);
}

// The supervisor's account is created of the administrator type; lowered to a simple user it
// gives no more than a simple user's rights.
void setRights(const QString& login, int typeUser)
{
    // At most one flag is set. SupervisorLogin with type 0 sets only IsSupervisor, any other login
    // with type 0 sets only IsAdmin, and type 1 sets neither.
    global::IsSupervisor = login == SupervisorLogin && typeUser == 0;
    global::IsAdmin = !global::IsSupervisor && typeUser == 0;
}

struct StoredAccount
{
    QString code;
    int typeUser = -1;
    bool blocked = false;
};

// Reads the stored code, type and block of one account, or nullopt when no row has that number.
// When a number is shared, only the first row is read.
std::optional<StoredAccount> storedAccount(db::Connection& connection, int idUser)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT USER_ID, TYPE_USER, IS_BLOQUED FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.open();
    if (q.eof())
        return std::nullopt;
    return StoredAccount{q.field(QStringLiteral("USER_ID")).asString(),
                         static_cast<int>(q.field(QStringLiteral("TYPE_USER")).asInteger()),
                         q.field(QStringLiteral("IS_BLOQUED")).asInteger() == 1};
}

// DenyWrite stops the write when the record would change the supervisor's account in a forbidden
// way.
void requireSupervisorAccountKept(db::Connection& connection, const UserRecord& r, QChar mode)
{
    if (TouchesSupervisorAccount(connection, r, mode))
        DenyWrite();
}

// "A", "A et B", "A, B et C".
QString enumerated(const QStringList& names)
{
    // No names give an empty string, and one name gives itself. For example, {"A","B","C"} gives
    // "A, B" + " et " + "C".
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ") + names.last();
}

// The first key that two pairs or more share, with the name each of them gives.
template <typename Key>
std::pair<Key, QStringList> firstShared(const std::vector<std::pair<Key, QString>>& pairs)
{
    // std::map orders its keys, so "first" means the smallest shared key, not the first one met.
    // For example, (7,X), (3,Y), (7,Z), (3,W) give 3 with Y and W.
    std::map<Key, QStringList> byKey;
    for (const auto& [key, name] : pairs)
        byKey[key] << name;
    for (const auto& [key, names] : byKey)
        if (names.size() > 1)
            return {key, names};
    // A default key with an empty list; callers test the list, never the key.
    return {};
}

void requireOwnNumber(db::Connection& connection, int idUser)
{
    // Throws a db::Error, so the write stops the same way a database failure would.
    if (AccountNumberShared(connection, idUser))
        throw db::Error(SharedNumberMessage.toStdString());
}

// A password as stored: null stays null.
void setPassword(db::Query& q, const QVariant& password)
{
    if (password.isNull())
        q.setParamNull(QStringLiteral("PW"));
    else
        q.setParam(QStringLiteral("PW"), password);
}

} // namespace

bool IsValidLoginCode(const QString& code)
{
    // Built once: a code must be 1 to CodeLength characters from A-Z, 0-9 and _. Lower case and
    // blanks fail, which is why NormaliseUser upper-cases and trims first.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]{1,%1}$").arg(CodeLength));
    return valid.match(code).hasMatch();
}

void RequireAccountManager()
{
    if (!global::IsSupervisor && !global::IsAdmin)
        DenyWrite();
}

// In mode 'E' the row of the account being edited does not count, so keeping one's own code is
// accepted. Any other row with the code counts, and in any other mode every row counts.
bool UserCodeExists(db::Connection& connection, const QString& code, QChar mode, int idUser)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_USER, USER_ID FROM T_USERS WHERE USER_ID=:USER_ID"));
    q.setParam(QStringLiteral("USER_ID"), code);
    q.open();
    for (; !q.eof(); q.next()) {
        if (mode != QLatin1Char('E') || q.field(QStringLiteral("ID_USER")).asInteger() != idUser)
            return true;
    }
    return false;
}

QString LoginKey(const QString& code)
{
    // Upper-cases with AsciiUpper and trims, so " abc " and "ABC" give the same key "ABC".
    return AsciiUpper(code).trimmed();
}

bool IsSupervisorCode(const QString& code)
{
    return LoginKey(code) == SupervisorLogin;
}

bool TouchesSupervisorAccount(db::Connection& connection, const UserRecord& r, QChar mode)
{
    // The stored row is read only in mode 'E'. If it is missing or not the supervisor's, the
    // record touches the supervisor's account only by taking its code. If it is the supervisor's,
    // anything but the names counts: another code, a typed password, another type, or a block
    // where there was none. Lifting a block does not count.
    const std::optional<StoredAccount> stored =
        mode == QLatin1Char('E') ? storedAccount(connection, r.idUser) : std::nullopt;
    if (!stored || !IsSupervisorCode(stored->code))
        return IsSupervisorCode(r.userId);
    return !IsSupervisorCode(r.userId) || r.pw || r.typeUser != stored->typeUser || (r.bloqued && !stored->blocked);
}

bool IsSupervisorAccount(db::Connection& connection, int idUser)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT USER_ID FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    for (q.open(); !q.eof(); q.next())
        if (IsSupervisorCode(q.field(QStringLiteral("USER_ID")).asString()))
            return true;
    return false;
}

// Returns nullopt when no account has the supervisor's code; otherwise the PW value as stored,
// which may be null. With several such rows, the first is taken.
std::optional<QVariant> SupervisorPassword(db::Connection& connection)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT PW FROM T_USERS WHERE USER_ID=:USER_ID"));
    q.setParam(QStringLiteral("USER_ID"), SupervisorLogin);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("PW")).value();
}

void AddSupervisorAccount(db::Connection& connection, const QVariant& password)
{
    db::Query insert(connection);
    insert.setSql(QStringLiteral(
        "INSERT INTO T_USERS       (ID_USER, NOM, PRENOM, USER_ID, PW,        ACCESS, TYPE_USER, IS_BLOQUED) "
        "VALUES(:ID_USER, :NOM, :PRENOM, :USER_ID, :PW,        :ACCESS, :TYPE_USER, :IS_BLOQUED)"));
    // The number comes from GEN_ID_USERS, the generator the record window names for new accounts.
    insert.setParam(QStringLiteral("ID_USER"), NextGeneratorValue(connection, QStringLiteral("GEN_ID_USERS")));
    insert.setParam(QStringLiteral("NOM"), QStringLiteral("ADMIN"));
    insert.setParam(QStringLiteral("PRENOM"), QStringLiteral("ADMIN"));
    insert.setParam(QStringLiteral("USER_ID"), SupervisorLogin);
    setPassword(insert, password);
    // The account is created with ACCESS 9, administrator type 0 and no block; InsertUser writes
    // ACCESS 0 instead.
    insert.setParam(QStringLiteral("ACCESS"), 9);
    insert.setParam(QStringLiteral("TYPE_USER"), 0);
    insert.setParam(QStringLiteral("IS_BLOQUED"), 0);
    insert.execSql();
}

void KeepSupervisorPassword(db::Connection& connection, const QVariant& password)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("UPDATE T_USERS SET PW=:PW, TYPE_USER=0, IS_BLOQUED=0 WHERE USER_ID=:USER_ID"));
    setPassword(q, password);
    q.setParam(QStringLiteral("USER_ID"), SupervisorLogin);
    // execSql gives the count of changed rows. Zero means there is no supervisor account, so one
    // is added with the same password.
    if (q.execSql() == 0)
        AddSupervisorAccount(connection, password);
}

// Writes and commits the password, then reads the account back. It returns an empty string when a
// supervisor row exists and every such row is of type 0, unblocked and holds exactly that
// password; otherwise it returns a French reason. Any db::Error is rolled back and its text
// returned.
QString CarrySupervisorPassword(db::Connection& connection, const QVariant& password)
{
    try {
        KeepSupervisorPassword(connection, password);
        connection.commit();
        db::Query q(connection);
        q.setSql(QStringLiteral(
            "SELECT PW FROM T_USERS WHERE USER_ID=:USER_ID AND TYPE_USER=0 AND IS_BLOQUED=0"));
        q.setParam(QStringLiteral("USER_ID"), SupervisorLogin);
        q.open();
        bool kept = !q.eof();
        // Every matching row must carry the password. With no row, kept starts false and the loop
        // is skipped.
        for (; kept && !q.eof(); q.next())
            kept = q.field(QStringLiteral("PW")).value() == password;
        if (!kept)
            return QStringLiteral("le compte du superviseur relu n'a pas le mot de passe écrit.");
    } catch (const db::Error& e) {
        try {
            connection.rollback();
        } catch (const db::Error&) {
            // A connection lost with the failure has nothing left to roll back.
        }
        return e.text();
    }
    return {};
}

// COUNT over the number: more than one row means two accounts share it, and writes to that number
// are refused.
bool AccountNumberShared(db::Connection& connection, int idUser)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.open();
    return q.field(0).asInteger() > 1;
}

// Reports only the first clash it finds, shared numbers before shared logins. For example, rows
// (4,'BOB') and (4,'ANN') give "les comptes ANN et BOB ont le même numéro (4)." With no shared
// number, two rows whose codes give the same LoginKey are reported by their numbers. Returns an
// empty string when every number and every login is unique.
QString SharedAccountKeys(db::Connection& connection)
{
    std::vector<std::pair<qint64, QString>> byNumber;
    std::vector<std::pair<QString, QString>> byLogin;
    db::Query q(connection);
    q.setSql(QStringLiteral("SELECT ID_USER, USER_ID FROM T_USERS ORDER BY ID_USER, USER_ID"));
    for (q.open(); !q.eof(); q.next()) {
        const qint64 number = q.field(0).asInteger();
        const QString code = q.field(1).asString();
        byNumber.emplace_back(number, code.trimmed());
        // An account without a code has no login.
        if (!q.field(1).isNull())
            byLogin.emplace_back(LoginKey(code), QString::number(number));
    }
    if (auto [number, logins] = firstShared(byNumber); !logins.isEmpty()) {
        logins.sort();
        return QStringLiteral("les comptes ") + enumerated(logins) + QStringLiteral(" ont le même numéro (")
               + QString::number(number) + QStringLiteral(").");
    }
    if (const auto [login, numbers] = firstShared(byLogin); !numbers.isEmpty())
        return QStringLiteral("les comptes numéros ") + enumerated(numbers)
               + QStringLiteral(" ont le même identifiant (") + login + QStringLiteral(").");
    return {};
}

UserCheck NormaliseUser(db::Connection& connection, UserRecord& r, QChar mode)
{
    // Normalises in place, so the caller can show what will be stored; an absent password stays
    // absent.
    r.nom = AsciiUpper(r.nom).trimmed();
    r.prenom = AsciiUpper(r.prenom).trimmed();
    r.userId = AsciiUpper(r.userId).trimmed();
    if (r.pw)
        r.pw = AsciiUpper(*r.pw).trimmed();
    // The first failing check is returned. The supervisor test comes before the duplicate-code
    // test, so a record that takes the supervisor's code gets SupervisorAccount rather than
    // CodeExists.
    if (r.nom.isEmpty())
        return UserCheck::MissingName;
    if (r.userId.isEmpty())
        return UserCheck::MissingCode;
    if (!IsValidLoginCode(r.userId))
        return UserCheck::InvalidCode;
    if (TouchesSupervisorAccount(connection, r, mode))
        return UserCheck::SupervisorAccount;
    if (UserCodeExists(connection, r.userId, mode, r.idUser))
        return UserCheck::CodeExists;
    if (r.typeUser < 0)
        return UserCheck::MissingType;
    return UserCheck::Ok;
}

void InsertUser(db::Connection& connection, const UserRecord& r)
{
    requireSupervisorAccountKept(connection, r, QLatin1Char('I'));
    // A number already present in T_USERS is refused with the shared-number message instead of
    // creating a second row with it.
    if (storedAccount(connection, r.idUser))
        throw db::Error(SharedNumberMessage.toStdString());
    db::Query q(connection);
    q.setSql(QStringLiteral("INSERT INTO T_USERS       (ID_USER, NOM, PRENOM, IS_BLOQUED,        USER_ID, PW, TYPE_USER, ACCESS) "
                            "VALUES(:ID_USER, :NOM, :PRENOM, :IS_BLOQUED,        :USER_ID, :PW, :TYPE_USER, :ACCESS)"));
    bindUser(q, r);
    // A new account with no typed password is stored with an empty one, not a null.
    q.setParam(QStringLiteral("PW"), r.pw.value_or(QString()).trimmed());
    q.setParam(QStringLiteral("ACCESS"), 0);
    q.execSql();
}

void UpdateUser(db::Connection& connection, const UserRecord& r)
{
    // Both checks run again at write time, whatever the window found earlier.
    requireOwnNumber(connection, r.idUser);
    requireSupervisorAccountKept(connection, r, QLatin1Char('E'));
    db::Query q(connection);
    // Without a password, the statement leaves PW out and the stored one is kept.
    if (r.pw) {
        q.setSql(QStringLiteral("UPDATE T_USERS SET        NOM=:NOM,        PRENOM=:PRENOM,        USER_ID=:USER_ID,"
                                "        TYPE_USER=:TYPE_USER,        PW=:PW, IS_BLOQUED=:IS_BLOQUED WHERE ID_USER=:ID_USER"));
        q.setParam(QStringLiteral("PW"), r.pw->trimmed());
    } else {
        q.setSql(QStringLiteral("UPDATE T_USERS SET        NOM=:NOM,        PRENOM=:PRENOM,        USER_ID=:USER_ID,"
                                "        TYPE_USER=:TYPE_USER, IS_BLOQUED=:IS_BLOQUED WHERE ID_USER=:ID_USER"));
    }
    bindUser(q, r);
    q.execRowUpdate();
}

DeleteRule UserDeletion()
{
    DeleteRule rule;
    rule.questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")};
    // The account's T_SECUR rows are deleted before the account itself.
    rule.dependentDeleteSql = {QStringLiteral("DELETE FROM T_SECUR WHERE ID_USER=:KEY")};
    rule.deleteSql = QStringLiteral("DELETE FROM T_USERS WHERE ID_USER=:KEY");
    // The supervisor's account may never be deleted, and a number that two rows share counts as in
    // use.
    rule.forbidden = [](int key) { return IsSupervisorAccount(DM->MAIN_DB, key); };
    rule.inUse = [](int key) { return AccountNumberShared(DM->MAIN_DB, key); };
    rule.inUseMessage = SharedNumberMessage;
    return rule;
}

AccountMatch MatchAccount(db::Connection& connection, const QString& login, const QString& password)
{
    AccountMatch match;
    // A login that is not a valid code, or a password longer than PasswordLength, matches nothing
    // and runs no query.
    if (!IsValidLoginCode(login) || password.size() > PasswordLength)
        return match;
    db::Query account(connection);
    account.setSql(QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID=:MyUser AND PW=:MyPW"));
    account.setParam(QStringLiteral("MyUser"), login);
    account.setParam(QStringLiteral("MyPW"), password);
    account.open();
    if (account.eof())
        return match;
    // The current user's globals are set for any row found, even one that then fails the exact
    // check; the rights flags are set only on an exact match.
    global::CurrentUserId = static_cast<std::int32_t>(account.field(QStringLiteral("ID_USER")).asInteger());
    global::CurrentUserNom = account.field(QStringLiteral("NOM")).asString();
    global::CurrentUserPrenom = account.field(QStringLiteral("PRENOM")).asString();
    match.typeUser = static_cast<int>(account.field(QStringLiteral("TYPE_USER")).asInteger());
    match.blocked = account.field(QStringLiteral("IS_BLOQUED")).asInteger() == 1;
    // The database ignores trailing blanks; the check does not.
    match.exact = login == account.field(QStringLiteral("USER_ID")).asString().trimmed()
                  && password == account.field(QStringLiteral("PW")).asString().trimmed();
    if (match.exact)
        setRights(login, match.typeUser);
    return match;
}

bool CheckPassword(TDM& dm, const QString& login, const QString& password)
{
    // The wait cursor stays up for the length of the query.
    const WaitCursor wait;
    return MatchAccount(dm.MAIN_DB, login, password).exact;
}

PasswordChange::Outcome PasswordChange::Submit(const QString& oldPw, const QString& newPw, const QString& newPw1)
{
    // The checks run in this order: both new entries must agree, the old password must match, and
    // a new password equal to the old one writes nothing.
    if (newPw != newPw1) {
        ShowInfo(QStringLiteral("Vous n'avez pas saisi le même mot de passe !"));
        return Outcome::Mismatch;
    }
    if (!CheckPassword(dm_, global::CurrentLogin, oldPw)) {
        ShowInfo(QStringLiteral("Mot de Passe incorrect !"));
        // failures_ counts across calls on the same PasswordChange: the first two wrong old
        // passwords give Refused, and the third gives Cancelled.
        return ++failures_ > 2 ? Outcome::Cancelled : Outcome::Refused;
    }
    if (oldPw == newPw)
        return Outcome::Unchanged;
    {
        const WaitCursor wait;
        // Throws before the update when the current user's number is shared, so no other row is
        // changed.
        requireOwnNumber(dm_.MAIN_DB, global::CurrentUserId);
        db::Query update(dm_.MAIN_DB);
        update.setSql(QStringLiteral("UPDATE T_USERS SET PW=:PW WHERE ID_USER=:ID_USER"));
        update.setParam(QStringLiteral("PW"), newPw);
        update.setParam(QStringLiteral("ID_USER"), global::CurrentUserId);
        update.execRowUpdate();
    }
    if (!dm_.CommitWork())
        return Outcome::NotSaved;
    // The notice is held in progress while Pause waits one second.
    const auto progress = TfrmInfos::ShowProgress(QStringLiteral("Le mot de passe a été modifié."), -1);
    Pause(1000);
    return Outcome::Changed;
}

} // namespace users

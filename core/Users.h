#pragma once
// The operators' accounts (T_USERS) as their windows maintain them, and the change of the
// logged-in operator's own password. Nothing here needs a window; every statement runs on the
// main connection and throws db::Error, leaving the commit (or the rollback) to the caller's
// action unless said otherwise.

#include "core/DeleteRule.h"

#include <QString>
#include <QVariant>

#include <optional>

class TDM;
namespace db {
class Connection;
}

namespace users {

constexpr int CodeLength = 15;
constexpr int PasswordLength = 10;

// A login code: one to CodeLength characters among A to Z, 0 to 9 and "_", a code that can
// name a database object. No other code is saved or looked up.
bool IsValidLoginCode(const QString& code);

// The account windows show every account and let their passwords be changed, and a restore
// replaces the whole year: they are for the supervisor and the administrators only. DenyWrite
// (and the action stops) for anybody else.
void RequireAccountManager();

struct UserRecord
{
    int idUser = -1;
    QString nom, prenom, userId;
    // The new password; none keeps the stored one (an account's password is never shown, so
    // an untouched editor means no change).
    std::optional<QString> pw;
    int typeUser = -1; // 0 administrator ("MANAGER"), 1 simple user; -1 none chosen
    bool bloqued = false;
};

enum class UserCheck { Ok, MissingName, MissingCode, InvalidCode, SupervisorAccount, CodeExists, MissingType };

// The supervisor's account, the account of code "MANAGER" (SupervisorLogin), stays out of every
// operator's reach in the account windows, the supervisor's own included: nobody sets its password
// here (its owner changes it with the change dialog, which asks for the old one), and nobody
// renames, blocks, retypes or deletes it; no other account takes its code. True when saving r
// in mode "I" or "E" would do one of these; a password given counts whatever it is.
bool TouchesSupervisorAccount(db::Connection& connection, const UserRecord& r, QChar mode);
// A code as the login compares it: what is typed there is upper-cased and trimmed.
QString LoginKey(const QString& code);
// Whether a code, in any case and with blanks around it, is the supervisor's.
bool IsSupervisorCode(const QString& code);
// Whether a stored account of number idUser has the supervisor's code.
bool IsSupervisorAccount(db::Connection& connection, int idUser);

// The supervisor's account, of the administrator type and not blocked, with that password (null:
// none), added to the year; not committed.
void AddSupervisorAccount(db::Connection& connection, const QVariant& password);

// A restore brings back the accounts of the backup, the supervisor's with a password that whoever
// made or kept the backup may know (the empty one of a first day, one changed since), or none at
// all (a first login would then make it with an empty one): his password is carried across the
// restore as it stands. SupervisorPassword reads it from the year still open as stored, null
// included (none when that year has no account MANAGER); KeepSupervisorPassword writes it into
// the year restored, the account of the administrator type and not blocked, added when missing;
// not committed.
std::optional<QVariant> SupervisorPassword(db::Connection& connection);
void KeepSupervisorPassword(db::Connection& connection, const QVariant& password);
// KeepSupervisorPassword committed, then the account read back: empty when it holds that
// password, of the administrator type and not blocked; else why not, in French (what was written
// is rolled back on a failure).
QString CarrySupervisorPassword(db::Connection& connection, const QVariant& password);

// Whether another account already has that code: in mode "I" any account, in mode "E" one other
// than the account idUser. The code is compared exactly.
bool UserCodeExists(db::Connection& connection, const QString& code, QChar mode, int idUser);

// Every write of an account finds it by its number (ID_USER), which no key keeps to one account: a
// number that two accounts share would have a password change, an edit or a delete of one write
// the other too, the supervisor's account included. Such a write is refused with this message
// (thrown as db::Error, or told as the delete's refusal), and so is a new account whose number
// another one has.
inline const QString SharedNumberMessage =
    QStringLiteral("Le numéro de ce compte est aussi celui d'un autre compte !\rAucune modification n'est faite.");
bool AccountNumberShared(db::Connection& connection, int idUser);
// The first number or code that two accounts of the year share, codes compared as the login
// compares them (LoginKey), naming those accounts, in French ("les comptes ADMX et MANAGER ont le
// même numéro (1)."); empty when none is shared.
QString SharedAccountKeys(db::Connection& connection);

// Folds the texts to trimmed upper-case ASCII in place, then runs the save checks in their
// order: name, code, code's characters and length, the supervisor's account, code already
// taken, type.
UserCheck NormaliseUser(db::Connection& connection, UserRecord& r, QChar mode);

// A new account (its key drawn by the caller) with ACCESS 0 (no password: an empty one); the
// changes of an existing one (no password: the stored one stays; an account deleted meanwhile:
// db::Error of kind RowGone). A write that touches the supervisor's account: DenyWrite, and
// nothing is written.
void InsertUser(db::Connection& connection, const UserRecord& r);
void UpdateUser(db::Connection& connection, const UserRecord& r);

// One confirmation, then the account's access rows and the account in one commit. The
// supervisor's account: DenyWrite, without a question.
DeleteRule UserDeletion();

// What the look-up of an account by its code and password found.
struct AccountMatch
{
    // A row that the database finds equal (it ignores trailing blanks) and equal as typed, every
    // character: the only match that opens a session.
    bool exact = false;
    int typeUser = -1;
    bool blocked = false;
};
// Looks the account up. A code that no account may have (IsValidLoginCode) or a password longer
// than its column is no match, without a look-up. A row found becomes the process-wide user (its
// key and names); an exact match also sets his rights: "MANAGER" of the administrator type with
// the password of his own account is the supervisor (of the simple-user type he is a simple
// user), any other account an administrator (type 0) or a simple user. No password compiled
// into the program opens an account: every password is an account's own.
// Throws db::Error.
AccountMatch MatchAccount(db::Connection& connection, const QString& login, const QString& password);

// The old password check of the change dialog: the account whose code and password match
// exactly; a match sets the process-wide user and his rights. A refused password leaves the
// logged-in operator's state as it was.
bool CheckPassword(TDM& dm, const QString& login, const QString& password);

// The OK button of the change dialog, given the three texts already trimmed. The failures are
// counted in `failures`, which lives as long as the program: above two, every further failure
// ends the dialog.
class PasswordChange
{
public:
    PasswordChange(TDM& dm, int& failures) : dm_(dm), failures_(failures) {}

    enum class Outcome {
        Mismatch,  // the new password and its repetition differ
        Refused,   // wrong old password: try again
        Cancelled, // wrong old password once too often
        Unchanged, // nothing to write: the same password again
        Changed,   // written and committed
        NotSaved,  // the commit failed and was reported
    };

    // Shows its messages; throws db::Error when the update is refused or the account was deleted
    // meanwhile.
    Outcome Submit(const QString& oldPw, const QString& newPw, const QString& newPw1);

private:
    TDM& dm_;
    int& failures_;
};

} // namespace users

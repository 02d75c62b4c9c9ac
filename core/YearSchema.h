#pragma once
// Whether a database is a year of the program, judged by what it is rather than by a list of
// what it must not hold: its structure, as its system tables tell it, compared with that of a
// year the program makes anew from its own schema. A difference nobody thought of is a
// difference all the same.
//
// The year the program makes is made from its schema script, then given every addition that the
// session makes as it runs (YearAdditions). What a year of the program may hold besides, or lack:
// - any of those additions, each one whole and as the program makes it, or not at all;
// - a statement table of a login's own, as earlier versions made them (LoginStatementTablePrefix);
// - indices of its own, when they cannot refuse a write: not unique, and not computed from an
//   expression, which runs at every write; an index only speeds reading;
// - other generator values (a year's keys: the restore brings them up to the keys the year holds);
// - fewer privileges (the program's account needs none to be given).
// Its page size, its dialect and its default character set are not looked at: every column names
// its own.

#include <QString>

namespace db {
class Connection;
}

// The first way in which the database open on connection differs from a year of the program,
// in French ("la colonne T_USERS.USER_ID est calculée"); empty when it does not. The year the
// program makes is made once in a process for each engine, at referencePath (a file of this
// restore's own, removed once read), and remembered. Throws db::Error when that year cannot be made or
// either one read.
QString DifferenceFromProgramYear(db::Connection& connection, const QString& referencePath);


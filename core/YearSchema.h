#pragma once
// Whether a database is a year of the program, judged by what it is rather than by a list of
// what it must not hold: its structure, as its system tables tell it, compared with that of a
// year the program makes anew from its own schema. A difference nobody thought of is a
// difference all the same.
//
// What a year of the program may hold besides: indices of its own (the session adds the order
// lines' indices by article to a year made before them; an index only speeds reading, and one
// computed from an expression is refused all the same, for that expression runs at every
// write), other generator values (a year's keys), fewer privileges (the program's account needs
// none to be given), and no FDOS.NOM (the session adds it to a year made before it). Its page
// size, its dialect and its default character set are not looked at: every column names its own.

#include <QString>

namespace db {
class Connection;
}

// The first way in which the database open on connection differs from a year of the program,
// in French ("la colonne T_USERS.USER_ID est calculée"); empty when it does not. The year the
// program makes is made once in a process for each engine, at referencePath (a file nobody else
// uses, removed once read), and remembered. Throws db::Error when that year cannot be made or
// either one read.
QString DifferenceFromProgramYear(db::Connection& connection, const QString& referencePath);

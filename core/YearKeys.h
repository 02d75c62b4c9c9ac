#pragma once
// The keys that the program draws from its generators (GeneratedKeys): it finds a row by its key
// and gives a new row the generator's next value, so a year is sound only while no key is held
// by two rows of its table, each generator stands at least at the keys it gave, and its next
// value fits every column it numbers. A year from outside (a restore) is looked at for all
// three; a year in use refuses a new row whose key would not fit, before drawing it.

#include <QString>

namespace db {
class Connection;
}

// The generator's value, unchanged.
qint64 GeneratorValue(db::Connection& connection, const QString& generator);

// Brings each generator up to the highest key that it has given in the year open on connection,
// when it stands below it: the next key it gives is then a new one. A generator is never brought
// down. Not committed.
void BringGeneratorsUpToTheirKeys(db::Connection& connection);

// The first key that two rows of its table hold, in French ("la table FART a 2 lignes de même
// clé ID_ART (1)."); empty when none does. A row without a key holds none.
QString RepeatedGeneratedKey(db::Connection& connection);

// The first generator of the year open on connection whose next value would not fit a column it
// numbers (NoRoomAfter); empty when each can give one more key.
QString GeneratorWithoutRoom(db::Connection& connection);

// Why the generator, standing at value, may give no next key: the next value would not fit a
// column it numbers, in French ("le compteur GEN_ID_ART est à 32767, et sa prochaine valeur ne
// tient pas dans FART.ID_ART, qui va jusqu'à 32767"); empty when it may, or when it numbers none
// of the program's keys.
QString NoRoomAfter(const QString& generator, qint64 value);

#pragma once
// Text bound for an ASCII column: the database refuses any other character, so what the
// operator typed is folded to ASCII before it is saved instead of being refused.

#include <QString>

// Accented letters become their base letter (É to E, ç to c), ligatures and typographic
// signs their usual ASCII spelling (œ to oe, ’ to '); any other character becomes "?".
QString AsciiFold(const QString& text);

// AsciiFold of the upper-cased text: "Élève" gives "ELEVE".
QString AsciiUpper(const QString& text);

#pragma once
// Text bound for an ASCII column: the database refuses any other character, so what the
// operator typed is folded to ASCII before it is saved instead of being refused.

#include <QString>

// Accented letters become their base letter (É to E, ç to c), ligatures and typographic
// signs their usual ASCII spelling (œ to oe, ß to ss, ½ to 1/2, ’ to ', € to EUR); any other
// character becomes "?". Folding can lengthen a text, so a text bound for a column is cut to
// the column's size (columnSize) after folding, never before: a name that fits as typed still
// fits once folded, instead of being refused by the database.
QString AsciiFold(const QString& text, qsizetype columnSize = -1);

// AsciiFold of the upper-cased text: "Élève" gives "ELEVE".
QString AsciiUpper(const QString& text, qsizetype columnSize = -1);

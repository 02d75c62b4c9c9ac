#pragma once
// Reading the text of statements the way the server does: string literals, quoted identifiers
// and comments are passed over, so that a ':' or a terminator inside them means nothing.

#include <QString>
#include <QStringList>

namespace db::sql {

// A statement whose :NAME markers became '?', with the name of each marker in order (a name
// used twice appears twice).
struct Parameterised
{
    QString text;
    QStringList markers;
};

Parameterised parseParameters(const QString& sql);

// INSERT ... VALUES, INSERT ... DEFAULT VALUES, UPDATE OR INSERT ... VALUES: a statement that
// writes exactly one row when it succeeds.
bool writesOneRow(const QString& sql);

// The statements of a script: split on the terminator (";" until SET TERM changes it),
// comments removed, blank statements and the SET TERM commands themselves left out.
QStringList splitScript(const QString& script);

} // namespace db::sql

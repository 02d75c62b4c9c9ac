/*
 * Scans SQL text one span at a time with spanAt(), which says whether a literal or quoted
 * identifier, a comment, or a single character of code starts at a position, and where it ends.
 * parseParameters(), writesOneRow() and splitScript() all walk the text this way and act only on
 * Code spans, so a colon, a keyword or a terminator inside quotes or comments is passed over. Each
 * loop moves to span.end, which is always past the current position, so every walk ends.
 */
#include "db/SqlText.h"

#include <QRegularExpression>

namespace db::sql {

namespace {

enum class Kind { Code, Literal, Comment };

struct Span
{
    Kind kind;
    qsizetype end; // just past the span
};

QChar closingOf(QChar open)
{
    // For Q'...' quoting, an opening bracket closes with its partner and any other character
    // closes with itself: Q'{it's}' ends at }' and Q'!x!' ends at !'.
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// What starts at i: a string literal ('...', Q'{...}'), a quoted identifier ("..."), a
// comment (-- to the end of the line, /* ... */) or plain code (one character). An unclosed
// literal or comment runs to the end of the text.
Span spanAt(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (s[j] == c) {
                // A doubled quote is an escaped quote, so 'it''s' is one literal that ends after
                // its last quote.
                if (j + 1 < n && s[j + 1] == c) {
                    ++j;
                    continue;
                }
                return {Kind::Literal, j + 1};
            }
        }
        return {Kind::Literal, n};
    }
    // The q must not end a longer name, and a delimiter character must follow the quote; in xq'a'
    // the q belongs to the name and the quote starts an ordinary literal.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'')
        && (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_')))) {
        const QChar close = closingOf(s[i + 2]);
        for (qsizetype j = i + 3; j + 1 < n; ++j) {
            if (s[j] == close && s[j + 1] == QLatin1Char('\''))
                return {Kind::Literal, j + 2};
        }
        return {Kind::Literal, n};
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        // The comment stops before the newline, which is then read as code and kept.
        const qsizetype eol = s.indexOf(QLatin1Char('\n'), i);
        return {Kind::Comment, eol < 0 ? n : eol};
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
        return {Kind::Comment, close < 0 ? n : close + 2};
    }
    return {Kind::Code, i + 1};
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

Parameterised parseParameters(const QString& sql)
{
    Parameterised result;
    result.text.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const Span span = spanAt(sql, i);
        // A colon starts a marker only in code and only when a name character follows, so ": X"
        // stays as written; WHERE ID = :ID AND X = ':Y' becomes WHERE ID = ? AND X = ':Y' with
        // markers [ID].
        if (span.kind == Kind::Code && sql[i] == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            result.markers << sql.mid(i + 1, end - i - 1);
            result.text += QLatin1Char('?');
            i = end;
            continue;
        }
        // Anything else is copied span by span, whole literals and comments included.
        result.text += QStringView(sql).mid(i, span.end - i);
        i = span.end;
    }
    return result;
}

bool writesOneRow(const QString& sql)
{
    QStringList words;
    for (qsizetype i = 0; i < sql.size();) {
        const Span span = spanAt(sql, i);
        // A word starts only at a name character with none before it, so each identifier is read
        // once, in upper case.
        if (span.kind == Kind::Code && isNameChar(sql[i]) && (i == 0 || !isNameChar(sql[i - 1]))) {
            qsizetype end = i;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            // The first word must be INSERT or UPDATE, and UPDATE must be followed by OR. UPDATE T
            // SET A = 1 is false; INSERT INTO T SELECT ... is false because SELECT comes before
            // any VALUES; INSERT INTO T DEFAULT VALUES is true at DEFAULT.
            if (words.isEmpty() && word != QLatin1String("INSERT") && word != QLatin1String("UPDATE"))
                return false;
            if (words.size() == 1 && words[0] == QLatin1String("UPDATE") && word != QLatin1String("OR"))
                return false;
            if (word == QLatin1String("SELECT"))
                return false;
            if (word == QLatin1String("VALUES") || word == QLatin1String("DEFAULT"))
                return true;
            words << word;
            i = end;
            continue;
        }
        i = span.end;
    }
    // Text with no VALUES or DEFAULT, empty text included, is false.
    return false;
}

QStringList splitScript(const QString& script)
{
    // The whole trimmed statement must be SET TERM and one token, so the command never reaches the
    // statement list.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements << statement;
    };
    for (qsizetype i = 0; i < script.size();) {
        const Span span = spanAt(script, i);
        // Terminators are matched only in code. For "SET TERM ^ ;" followed by a body holding ";"
        // and "END^", the first ";" ends the SET TERM command, and the body then ends only at "^".
        if (span.kind == Kind::Code && QStringView(script).mid(i).startsWith(terminator)) {
            // Past the terminator that ended the statement, not the one a SET TERM just chose.
            i += terminator.size();
            finish();
            continue;
        }
        if (span.kind == Kind::Comment)
            current += QLatin1Char(' ');
        else
            current += QStringView(script).mid(i, span.end - i);
        i = span.end;
    }
    // A last statement without a terminator is still kept.
    finish();
    return statements;
}

} // namespace db::sql

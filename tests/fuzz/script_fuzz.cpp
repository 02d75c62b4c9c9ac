// Feeds scripts to the statement splitter in two ways.
// - The input as a script: whatever it holds, each statement is trimmed and not blank, and the
//   statements are made of the script's own text in the script's order (nothing made up).
// - The input as the recipe of a script: statements built of code, literals, quoted names,
//   comments and blanks, ended by a terminator that SET TERM changes now and then. The splitter
//   must give back exactly the statements the recipe built: no text lost, none made up, a
//   terminator inside a literal or a comment never taken for one.

#include "Check.h"
#include "db/SqlText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

[[noreturn]] void fail(const char* what, const QString& script, const QStringList& got, const QStringList& expected = {})
{
    Fail(what, QStringLiteral("--- script\n") + script + QStringLiteral("\n--- statements\n")
                   + got.join(QStringLiteral("\n|\n")) + QStringLiteral("\n--- expected\n")
                   + expected.join(QStringLiteral("\n|\n")));
}

QString withoutBlanks(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

void checkAnyScript(const QString& script)
{
    const QStringList statements = db::sql::splitScript(script);
    for (const QString& s : statements)
        if (s.isEmpty() || s != s.trimmed())
            fail("a blank or untrimmed statement", script, statements);
    // Comments become blanks, so without blanks the statements read as a subsequence of the script.
    const QString text = withoutBlanks(script);
    qsizetype at = 0;
    for (const QChar c : withoutBlanks(statements.join(QString()))) {
        at = text.indexOf(c, at);
        if (at < 0)
            fail("text that is not in the script", script, statements);
        ++at;
    }
}

class Recipe
{
public:
    explicit Recipe(FuzzedDataProvider& in) : in_(in) {}

    void build()
    {
        while (in_.remaining_bytes() > 0) {
            switch (in_.ConsumeIntegralInRange<int>(0, 9)) {
            case 0: endStatement(); break;
            case 1: setTerm(); break;
            case 2: code(); break;
            case 3: add(pick({" ", "\t", "\n", "\r\n"})); break;
            case 4: quoted(QLatin1Char('\'')); break;
            case 5: quoted(QLatin1Char('"')); break;
            case 6: alternativeQuoted(); break;
            case 7: lineComment(); break;
            case 8: blockComment(); break;
            case 9: unclosed(); finish(); return;
            }
        }
        finish();
    }

    QString script;
    QStringList statements;

private:
    QString pick(std::initializer_list<const char*> choices)
    {
        const auto i = in_.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1);
        return QString::fromUtf8(choices.begin()[i]);
    }

    QString anyText() { return QString::fromStdString(in_.ConsumeRandomLengthString(40)); }

    // Text that reaches the statement as written.
    void add(const QString& text)
    {
        script += text;
        body_ += text;
    }

    void finish()
    {
        const QString statement = body_.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        body_.clear();
    }

    void endStatement()
    {
        script += terminator_;
        finish();
    }

    // Only at the start of a statement, as scripts write it, and to a terminator that does not
    // hold the one in force (that would end the SET TERM itself).
    void setTerm()
    {
        const QString next = pick({";", "^", "!!", "#", "@@", "&"});
        if (!body_.trimmed().isEmpty() || next.contains(terminator_))
            return;
        script += pick({"SET TERM", "set term", "Set\tTerm"}) + pick({" ", "  ", "\n"}) + next + pick({" ", "\t"})
                  + terminator_;
        body_.clear();
        terminator_ = next;
    }

    // Words and signs, without quotes, comment openers or the characters of the terminator in
    // force. A statement that starts with code starts with a verb, so that it never reads as
    // SET TERM.
    void code()
    {
        static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZabcdefghijklmnoprstuvwxyz0123456789_$,.()=<>*+:;^!#@&");
        QString word;
        for (char c : in_.ConsumeRandomLengthString(12)) {
            const QChar ch = alphabet[static_cast<std::uint8_t>(c) % alphabet.size()];
            if (!terminator_.contains(ch))
                word += ch;
        }
        if (word.isEmpty())
            return;
        if (body_.trimmed().isEmpty())
            add(pick({"SELECT ", "UPDATE ", "INSERT ", "DELETE ", "EXECUTE BLOCK AS BEGIN "}));
        add(word);
    }

    void quoted(QChar quote)
    {
        QString text = anyText();
        text.replace(quote, QString(2, quote));
        add(quote + text + quote);
    }

    // Q'<...>': the text may hold anything but its closing delimiter followed by a quote.
    void alternativeQuoted()
    {
        const QString open = pick({"{", "[", "(", "<", "!", "#", "^", "|", ";"});
        const QString close = open == QLatin1String("{")   ? QStringLiteral("}")
                              : open == QLatin1String("[") ? QStringLiteral("]")
                              : open == QLatin1String("(") ? QStringLiteral(")")
                              : open == QLatin1String("<") ? QStringLiteral(">")
                                                           : open;
        QString text = anyText();
        while (text.contains(close + QLatin1Char('\'')))
            text.replace(close + QLatin1Char('\''), close);
        if (!script.isEmpty() && (script.back().isLetterOrNumber() || script.back() == QLatin1Char('_')
                                  || script.back() == QLatin1Char('$')))
            add(QStringLiteral(" "));
        add(pick({"q'", "Q'"}) + open + text + close + QLatin1Char('\''));
    }

    // A comment reaches the statement as one blank.
    void lineComment()
    {
        QString text = anyText();
        text.remove(QLatin1Char('\n'));
        script += QStringLiteral("--") + text;
        body_ += QLatin1Char(' ');
        add(QStringLiteral("\n"));
    }

    QString withoutCommentEnd(const QString& any)
    {
        QString text;
        for (const QChar c : any)
            if (!(c == QLatin1Char('/') && text.endsWith(QLatin1Char('*'))))
                text += c;
        return text;
    }

    void blockComment()
    {
        script += QStringLiteral("/*") + withoutCommentEnd(anyText()) + QStringLiteral("*/");
        body_ += QLatin1Char(' ');
    }

    // A literal or a comment left open runs to the end of the script.
    void unclosed()
    {
        QString text = anyText();
        switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            add(QLatin1Char('\'') + text);
            break;
        case 1:
            script += QStringLiteral("/*") + withoutCommentEnd(text);
            body_ += QLatin1Char(' ');
            break;
        case 2:
            text.remove(QLatin1Char('\n'));
            script += QStringLiteral("--") + text;
            body_ += QLatin1Char(' ');
            break;
        }
    }

    FuzzedDataProvider& in_;
    QString terminator_ = QStringLiteral(";");
    QString body_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkAnyScript(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    FuzzedDataProvider in(data, size);
    Recipe recipe(in);
    recipe.build();
    const QStringList got = db::sql::splitScript(recipe.script);
    if (got != recipe.statements)
        fail("statements lost, made up or cut elsewhere", recipe.script, got, recipe.statements);
    return 0;
}

/*
 * Folds text to ASCII: compatibility decomposition splits accented letters into a base letter and
 * marks, the marks are dropped, other non-ASCII characters take their spelling from the table or
 * "?", and only then is the result cut to the column's size.
 */
#include "core/AsciiText.h"

#include <utility>

namespace {

// Characters that decomposition does not bring back to ASCII.
const std::pair<char16_t, const char*> Spellings[] = {
    {u'Æ', "AE"}, {u'æ', "ae"}, {u'Œ', "OE"}, {u'œ', "oe"}, {u'ß', "ss"}, {u'Ø', "O"},
    {u'ø', "o"},  {u'Đ', "D"},  {u'đ', "d"},  {u'Ł', "L"},  {u'ł', "l"},  {u'‘', "'"},
    {u'’', "'"},  {u'‚', ","},  {u'“', "\""}, {u'”', "\""}, {u'«', "\""}, {u'»', "\""},
    {u'–', "-"},  {u'—', "-"},  {u'⁄', "/"},  {u'ƒ', "f"},  {u'Ƒ', "F"},
    {u'€', "EUR"},
};

} // namespace

QString AsciiFold(const QString& text, qsizetype columnSize)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // After KD decomposition an accent is a separate non-spacing mark: dropping it turns É
        // into E.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char* spelling = "?";
        for (const auto& [from, to] : Spellings)
            if (c.unicode() == from)
                spelling = to;
        out += QLatin1String(spelling);
    }
    // The default -1 keeps the whole text; cutting after folding counts the longer spelling, so
    // "Œuvre" with size 3 gives "OEu".
    if (columnSize >= 0)
        out.truncate(columnSize);
    return out;
}

QString AsciiUpper(const QString& text, qsizetype columnSize)
{
    return AsciiFold(text.toUpper(), columnSize);
}

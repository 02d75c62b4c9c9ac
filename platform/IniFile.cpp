#include "platform/IniFile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The file as it is on disk, line by line (each with its own end of line, the last one
// perhaps without), and the same lines as text for finding sections and keys. A write
// changes or adds one line and puts every other byte back as it was: a hand-edited file may mix
// ends of line or hold text in a code page other than UTF-8.
struct Lines
{
    QList<QByteArray> raw;
    QStringList lines;
    QByteArray eol = "\n"; // for a new line: the file's first end of line

    void replace(qsizetype i, const QString& line)
    {
        raw[i] = line.toUtf8() + endOf(raw[i]);
        lines[i] = line;
    }

    void insert(qsizetype i, const QString& line)
    {
        if (i == raw.size() && i > 0 && !raw.last().endsWith('\n'))
            raw.last() += eol;
        raw.insert(i, line.toUtf8() + eol);
        lines.insert(i, line);
    }

    void remove(qsizetype i, qsizetype count)
    {
        raw.remove(i, count);
        lines.remove(i, count);
    }

    static QByteArray endOf(const QByteArray& line)
    {
        return line.endsWith("\r\n") ? QByteArray("\r\n") : line.endsWith('\n') ? QByteArray("\n") : QByteArray();
    }
};

Lines load(const QString& fileName)
{
    Lines result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        const QByteArray line = bytes.mid(start, end - start);
        const QByteArray eol = Lines::endOf(line);
        if (result.raw.isEmpty() && !eol.isEmpty())
            result.eol = eol;
        QByteArrayView text = QByteArrayView(line).chopped(eol.size());
        // A byte order mark opens the file, not its first section's name.
        if (result.raw.isEmpty() && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        result.raw << line;
        // Line by line: a value written on Windows reads as the letters it was, even in a
        // file where another line was since written as UTF-8.
        result.lines << DecodeUtf8OrCp1252(text);
        start = end;
    }
    return result;
}

bool save(const QString& fileName, const Lines& file)
{
    QSaveFile out(fileName);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : file.raw)
        if (out.write(line) < 0)
            return false;
    return out.commit();
}

std::optional<QString> sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return std::nullopt;
    return t.mid(1, end - 1).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> keyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || sectionOf(t))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    KeyLine kl{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
    if (kl.key.isEmpty())
        return std::nullopt;
    const QString& v = kl.value;
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        kl.value = v.mid(1, v.size() - 2);
    return kl;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of the first section of that name: its header and the index after its last line.
struct SectionRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

std::optional<SectionRange> findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end]))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const QStringList& lines, const SectionRange& range, const QString& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto kl = keyOf(lines[i]);
        if (kl && sameName(kl->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> readValue(const QString& fileName, const QString& section, const QString& key)
{
    const Lines file = load(fileName);
    const auto range = findSection(file.lines, section);
    if (!range)
        return std::nullopt;
    const auto at = findKey(file.lines, *range, key);
    if (!at)
        return std::nullopt;
    return keyOf(file.lines[*at])->value;
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readValue(fileName_, section, key).value_or(defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto text = readValue(fileName_, section, key);
    if (!text)
        return defaultValue;
    QByteArray digits = text->toLatin1();
    if (digits.startsWith('+'))
        digits.remove(0, 1);
    int value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, value);
    if (ec != std::errc() || ptr != end || digits.isEmpty())
        return defaultValue;
    return value;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Lines file = load(fileName_);
    const auto range = findSection(file.lines, section);
    if (!range) {
        file.insert(file.lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        file.insert(file.lines.size(), key + QLatin1Char('=') + value);
        return save(fileName_, file);
    }
    if (const auto at = findKey(file.lines, *range, key)) {
        // The key keeps the spelling the file gave it.
        file.replace(*at, keyOf(file.lines[*at])->key + QLatin1Char('=') + value);
        return save(fileName_, file);
    }
    // After the last non-blank line of the section, so that the blank lines that separate it
    // from the next section stay below.
    qsizetype insertAt = range->end;
    while (insertAt > range->header + 1 && file.lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    file.insert(insertAt, key + QLatin1Char('=') + value);
    return save(fileName_, file);
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const QString& line : load(fileName_).lines) {
        const auto name = sectionOf(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names << *name;
    }
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    const Lines file = load(fileName_);
    QStringList keys;
    const auto range = findSection(file.lines, section);
    if (!range)
        return keys;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const auto kl = keyOf(file.lines[i]);
        if (kl && !keys.contains(kl->key, Qt::CaseInsensitive))
            keys << kl->key;
    }
    return keys;
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(load(fileName_).lines, section).has_value();
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return readValue(fileName_, section, key).has_value();
}

bool IniFile::EraseSection(const QString& section)
{
    Lines file = load(fileName_);
    const auto range = findSection(file.lines, section);
    if (!range)
        return true;
    file.remove(range->header, range->end - range->header);
    return save(fileName_, file);
}

bool IniFile::DeleteKey(const QString& section, const QString& key)
{
    Lines file = load(fileName_);
    const auto range = findSection(file.lines, section);
    const auto at = range ? findKey(file.lines, *range, key) : std::nullopt;
    if (!at)
        return true;
    file.remove(*at, 1);
    return save(fileName_, file);
}

} // namespace platform

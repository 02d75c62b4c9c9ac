// Feeds arbitrary settings files to the INI reader and writer. The input is the file's bytes,
// optionally followed by "\0section\0key\0value": the one write to make. After the write, a read
// gives the value written, every other line of the file is still there byte for byte, and every
// other key reads as it did before.

#include "Check.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes.data(), bytes.size()) == bytes.size(),
          "cannot write the file under test");
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// What a settings file can hold, as with Windows' profile routines: names and values on one
// line without surrounding blanks, a key without "=" that does not read as a comment or a
// section, a section name without "]", a value not wrapped in quotes (they are taken off).
bool writable(const QString& section, const QString& key, const QString& value)
{
    const bool quoted = value.size() >= 2 && value.front() == value.back()
                        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
    return !section.isEmpty() && section == section.trimmed() && !hasLineBreak(section)
           && !section.contains(QLatin1Char(']')) && !key.isEmpty() && key == key.trimmed() && !hasLineBreak(key)
           && !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char(';'))
           && !key.startsWith(QLatin1Char('[')) && value == value.trimmed() && !hasLineBreak(value) && !quoted;
}

// The lines of a file, each with its end of line (the last one may have none).
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        lines << bytes.mid(start, end - start);
        start = end;
    }
    return lines;
}

QByteArray withoutEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The write may replace one line or add one or two (a new section); the file's last line may
// gain the end of line it lacked. Every other line stays as it was.
void checkOtherLinesKept(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> b = linesOf(before);
    const QList<QByteArray> a = linesOf(after);
    const auto same = [&](qsizetype i, qsizetype j) {
        return b[i] == a[j]
               || (i == b.size() - 1 && !b[i].endsWith('\n') && a[j].startsWith(b[i])
                   && withoutEnd(a[j]).size() <= b[i].size());
    };
    qsizetype prefix = 0;
    while (prefix < b.size() && prefix < a.size() && same(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < b.size() - prefix && suffix < a.size() - prefix
           && same(b.size() - 1 - suffix, a.size() - 1 - suffix))
        ++suffix;
    const qsizetype removed = b.size() - prefix - suffix;
    const qsizetype added = a.size() - prefix - suffix;
    const bool oneWrite = (removed == 1 && added == 1) || (removed == 0 && added <= 2);
    Check(oneWrite, "the write changed more than its own line",
          QStringLiteral("%1 lines replaced by %2").arg(removed).arg(added));
}

using Values = std::vector<std::pair<std::pair<QString, QString>, QString>>;

Values everyValue(const platform::IniFile& ini)
{
    Values values;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            values.push_back({{section, key}, ini.ReadString(section, key, QString())});
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every write commits the file (a sync on disk): scripts/fuzz points TMPDIR at memory.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("PELMORA.INI"));

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray file = input;
    QString section = QStringLiteral("PARAM");
    QString key = QStringLiteral("EXER");
    QString value = QStringLiteral("2021");
    const QList<QByteArray> parts = input.split('\0');
    if (parts.size() >= 4) {
        const qsizetype n = parts.size();
        value = QString::fromUtf8(parts[n - 1]);
        key = QString::fromUtf8(parts[n - 2]);
        section = QString::fromUtf8(parts[n - 3]);
        file = input.left(input.size() - parts[n - 1].size() - parts[n - 2].size() - parts[n - 3].size() - 3);
    }
    writeBytes(path, file);

    platform::IniFile ini(path);
    const Values before = everyValue(ini);
    (void)ini.ReadInteger(section, key, 0);
    if (!writable(section, key, value))
        return 0;

    Check(ini.WriteString(section, key, value), "the write failed");
    const QString sentinel = QStringLiteral("\n(absent)");
    Check(ini.ReadString(section, key, sentinel) == value, "the value written does not read back",
          ini.ReadString(section, key, sentinel));
    checkOtherLinesKept(file, readBytes(path));
    for (const auto& [name, was] : before) {
        if (name.first.compare(section, Qt::CaseInsensitive) == 0 && name.second.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        Check(ini.ReadString(name.first, name.second, sentinel) == was, "another key changed",
              name.first + QLatin1Char('/') + name.second);
    }
    return 0;
}

#pragma once
// A settings file read and written the way Windows' profile routines do it: sections and keys
// are found without regard to case, the first of duplicates wins, every call goes to the file
// itself (nothing is cached), and a write changes one line and keeps every other line of the
// file byte for byte, comments, blank lines and ends of line included.
//
// File format: "[section]" lines, "key=value" lines; a line beginning with ";" is a comment.
// Blanks around keys and values are ignored, and a value between matching quotes (" or ')
// is read without them. Lines before the first section belong to no section. A line is read as
// UTF-8, or as Windows code page 1252 when it is not valid UTF-8 (a file written on Windows);
// what is written is UTF-8.

#include <QString>
#include <QStringList>

namespace platform {

class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal integer with an optional sign; the default when the key is missing or its
    // value is not such a number.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

    // Each write rewrites the file; false when the file cannot be written (its folder must
    // exist). A new key goes at the end of its section, a new section at the end of the file.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);

    QStringList ReadSections() const;
    // The key names of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

private:
    QString fileName_;
};

} // namespace platform

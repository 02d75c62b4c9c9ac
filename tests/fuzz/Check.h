#pragma once
// What a fuzz target does when a property of a reader does not hold: it says which, with the
// text concerned, and stops, so that libFuzzer keeps the input that broke it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Control characters spelled out (line breaks kept), so that a difference in them shows.
inline QByteArray Visible(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
            out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

[[noreturn]] inline void Fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, Visible(detail).constData());
    std::abort();
}

inline void Check(bool ok, const char* what, const QString& detail = {})
{
    if (!ok)
        Fail(what, detail);
}

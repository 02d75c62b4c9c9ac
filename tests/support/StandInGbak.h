#pragma once
// The programs' search path for the time of a test, and gbak as the backup's script calls it:
// a script of the test's own, first on that path, which may hand over to the real gbak.

#include "support/TextFiles.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The programs' search path while it lives.
class SearchPath
{
public:
    explicit SearchPath(const QString& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toUtf8()); }
    ~SearchPath() { qputenv("PATH", saved_); }
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

private:
    QByteArray saved_;
};

// The real gbak, quoted for the shell.
inline QByteArray RealGbak()
{
    const QString gbak = QStandardPaths::findExecutable("gbak");
    EXPECT_FALSE(gbak.isEmpty());
    return "'" + QFile::encodeName(gbak) + "'";
}

// A shell script whose body runs where the script calls gbak, with gbak's arguments ("-b",
// the year, the work file for a backup), while it lives.
class StandInGbak
{
public:
    explicit StandInGbak(const QByteArray& body)
    {
        const QString file = dir_.path() + "/gbak";
        EXPECT_TRUE(WriteFileBytes(file, "#!/bin/sh\n" + body));
        EXPECT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ExeOwner));
        path_ = std::make_unique<SearchPath>(dir_.path() + ":" + qgetenv("PATH"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<SearchPath> path_;
};

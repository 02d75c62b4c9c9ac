#pragma once
// The installation a benchmark runs in: the program and its data folder in a temporary folder,
// the embedded engine, pauses that take no time; and the new databases a benchmark fills.

#include "core/global.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void UseBenchFolder(const QTemporaryDir& dir)
{
    global::AppDir = dir.path() + QStringLiteral("/");
    global::DataDir = global::AppDir + QStringLiteral("Data/");
    global::DbWorkDir = global::AppDir;
    global::DbDataDir = global::DataDir;
    QDir().mkpath(global::DataDir);
    global::NetworkMode = false;
    global::ServerAddress.clear();
    SetPauseScale(0);
}

// A temporary folder that the server, which runs as the user firebird, writes its databases into
// too.
inline QTemporaryDir ServerBenchFolder()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelmora-bench-XXXXXX"));
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    return dir;
}

// A new empty database on the protocol at the path (after "127.0.0.1:" for the server), owned by
// the program's administrator.
inline void CreateBenchDatabase(const QString& protocol, const QString& path)
{
    db::Connection::createDatabase(protocol, QStringLiteral("CREATE DATABASE '%1'  USER  '%2'  PASSWORD  '%3'   PAGE_SIZE 4096")
                                                 .arg(path, global::DbUser, global::DbPassword));
}

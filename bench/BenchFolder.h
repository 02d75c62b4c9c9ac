#pragma once
// The installation a benchmark runs in: the program and its data folder in a temporary folder,
// the embedded engine, pauses that take no time.

#include "core/global.h"

#include <QDir>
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

#pragma once
// A test of the start or of a connection as the operator meets it: the registry redirected to a
// temporary folder, pauses taking no time, every message box recorded in `shown` and answered OK.

#include "core/global.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RecordedMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        SetPauseScale(0);
        SetMessageResponder([this](const ShownMessage& m) {
            shown << m.text;
            return mrOk;
        });
    }

    void TearDown() override
    {
        SetMessageResponder({});
        qunsetenv("XDG_CONFIG_HOME");
    }

    QTemporaryDir config;
    QStringList shown;
};

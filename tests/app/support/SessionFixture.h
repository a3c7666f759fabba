#pragma once
// A session over a runtime of its own: its settings file is named after the test program's process and its data
// folder lies in a temporary folder, so no case sees another's files. The card sets start from the built-in ones.

#include "app/Menu.h"
#include "app/Session.h"
#include "app/cardsets/CardSets.h"
#include "kit/Style.h"
#include "runtime/ToolRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class SessionFixture : public ::testing::Test {
protected:
    SessionFixture() : runtime(info()) {}

    orvik::ToolInfo info() const
    {
        orvik::ToolInfo i;
        i.name = QStringLiteral("SessionTest%1").arg(QCoreApplication::applicationPid());
        i.version = QStringLiteral("0.6 alpha");
        i.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(temp.path() + QStringLiteral("/LUTs"));
        return i;
    }

    void SetUp() override
    {
        g_quitConfirmed = false;
        g_cardSets.clear();
        session = std::make_unique<Session>(runtime);
    }
    void TearDown() override
    {
        session.reset();
        QFile::remove(orvik::settingsPath());
        g_quitConfirmed = false;
        orvik::g_lang = 0;
        orvik::g_level = 1;
    }

    QTemporaryDir temp;
    orvik::ToolRuntime runtime;
    std::unique_ptr<Session> session;
};

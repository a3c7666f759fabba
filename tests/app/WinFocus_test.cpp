/*
 * Checks tintrel::foregroundExeStartsWith against a stubbed g_foregroundExe and, on the offscreen
 * platform, that no program is found in the foreground and forceForeground refuses. The fixture
 * keeps the hook as it was on construction and puts it back in TearDown, so a stub set in one test
 * does not reach the next.
 */
#include "app/WinFocus.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WinFocusTest : public ::testing::Test {
protected:
    void TearDown() override { tintrel::g_foregroundExe = m_saved; }

private:
    std::function<QString()> m_saved = tintrel::g_foregroundExe;
};

TEST_F(WinFocusTest, ComparesTheStartOfTheForegroundExecutablesFileName)
{
    struct Case {
        QString exe;
        QString prefix;
        bool expected;
    } cases[] = {
        {"obs64", "obs", true}, {"OBS", "obs", true}, {"obs-studio", "OBS", true}, {"/usr/bin/obs", "obs", true},
        {"robs", "obs", false}, {"ob", "obs", false}, {"", "obs", false},          {"obs64", "", false},
    };
    // The cases expect case to be ignored and a leading folder to be skipped; a shorter name,
    // other letters before the prefix, and an empty prefix all fail.
    for (const Case& c : cases) {
        tintrel::g_foregroundExe = [&] { return c.exe; };
        EXPECT_EQ(tintrel::foregroundExeStartsWith(c.prefix), c.expected)
            << c.exe.toStdString() << " / " << c.prefix.toStdString();
    }
    // With no hook at all, nothing matches.
    tintrel::g_foregroundExe = nullptr;
    EXPECT_FALSE(tintrel::foregroundExeStartsWith("obs"));
}

TEST_F(WinFocusTest, WithoutX11NoProgramOwnsTheForegroundAndNoWindowIsForced)
{
    EXPECT_FALSE(tintrel::foregroundExeStartsWith("test")) << "offscreen";
    QWidget window;
    window.show();
    EXPECT_FALSE(tintrel::forceForeground(window.winId()));
    EXPECT_FALSE(tintrel::forceForeground(0));
}

} // namespace

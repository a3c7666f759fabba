#include "platform/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, ExecutablesHaveNoSuffix)
{
    EXPECT_EQ(platform::executableFileName("Kestrane"), QString("Kestrane"));
    EXPECT_EQ(platform::executableFileName("Tintrel"), QString("Tintrel"));
}

// The launcher lies in the tool root beside the own folder of the same base name: it must not clash with it.
TEST(FileNames, RootLauncherDiffersFromTheOwnFolder)
{
    EXPECT_EQ(platform::rootLauncherFileName("Tintrel"), QString("Tintrel.sh"));
    EXPECT_NE(platform::rootLauncherFileName("Tintrel"), platform::executableFileName("Tintrel"));
}

TEST(FileNames, BackslashesBecomeSlashes)
{
    const struct {
        const char* path;
        const char* slashed;
    } cases[] = {{"", ""}, {"C:\\K\\bin\\", "C:/K/bin/"}, {"/opt/k", "/opt/k"}, {"a\\\\b/c", "a//b/c"}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::withForwardSlashes(c.path), QString(c.slashed)) << c.path;
}

} // namespace

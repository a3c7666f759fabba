#include "app/host/HostPaths.h"

#include <gtest/gtest.h>

namespace {

// The test program runs outside any Kestrane folder, with a registry store of its own that names none: the
// only root known is the one given.
TEST(HostPaths, CameraLutPaths)
{
    struct Case {
        const char *lut, *root, *path;
    } const cases[] = {
        {"main.cube", "/K", "/K/LUTs/main.cube"},
        {"sub\\main.cube", "/K", "/K/LUTs/sub/main.cube"},
        {"%kestraneroot%\\LUTs\\x.cube", "/K", "/K/LUTs/x.cube"},
        {"  /e/luts/a.cube \t", "/K", "/e/luts/a.cube"},
        {"/e/luts/a.cube", "", "/e/luts/a.cube"},
        // No root known: the placeholder stays, so nothing below "/" is meant.
        {"%KestraneRoot%\\LUTs\\x.cube", "", "%KestraneRoot%/LUTs/x.cube"},
        {"main.cube", "", "%KestraneRoot%/LUTs/main.cube"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveHostLut(c.lut, c.root), c.path) << c.lut << " with root " << c.root;
}

TEST(HostPaths, WrittenPathsAsSent)
{
    struct Case {
        const char *path, *root, *sent;
    } const cases[] = {
        {"/K/LUTs/CamMain.cube", "/K", "%KestraneRoot%/LUTs/CamMain.cube"},
        {"/K/a.cube", "/K/", "%KestraneRoot%/a.cube"},
        // Another case is another folder here.
        {"/k/luts/a.cube", "/K", "/k/luts/a.cube"},
        {"/Kestrel/a.cube", "/K", "/Kestrel/a.cube"},
        {"/K", "/K", "/K"},
        {"/K/LUTs/a.cube", "", "/K/LUTs/a.cube"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostFormOf(c.path, c.root), c.sent) << c.path << " with root " << c.root;
}

} // namespace

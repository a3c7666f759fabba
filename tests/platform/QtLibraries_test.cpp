/*
 * Checks how the platform layer reads the Qt Core version from the library files in a folder, and
 * which library names it reports. Each case builds a temporary folder of empty files or
 * subfolders, then compares the version string that comes back.
 */
#include "platform/QtLibraries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(QtLibraries, CoreVersionIsTheHighestFullyNumberedLibraryFile)
{
    // Each case gives the files and folders to create and the version expected back; an empty
    // string means a null version, whose toString() is empty.
    const struct {
        const char* what;
        QStringList files;
        QStringList folders;
        const char* version; // "" = none
    } cases[] = {
        {"nothing", {}, {}, ""},
        {"only the loader's name", {"libQt6Core.so.6", "libQt6Core.so"}, {}, ""},
        {"one", {"libQt6Core.so.6", "libQt6Core.so.6.4.2"}, {}, "6.4.2"},
        {"highest by number", {"libQt6Core.so.6.9.0", "libQt6Core.so.6.11.1"}, {}, "6.11.1"},
        {"not exactly three numbers",
         {"libQt6Core.so.6.12", "libQt6Core.so.6.12.0.1", "libQt6Core.so.6.x.0", "libQt6Core.so.6.12.0~",
          "libQt6Gui.so.6.13.0", "xlibQt6Core.so.6.13.0"},
         {},
         ""},
        {"a folder of that name", {}, {"libQt6Core.so.6.13.0"}, ""},
    };
    // Every case gets a new QTemporaryDir, so files from one case never reach the next.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const QString& f : c.files) {
            QFile file(dir.path() + "/" + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& f : c.folders)
            QDir(dir.path()).mkdir(f);
        // Only a regular file named libQt6Core.so followed by exactly three numeric parts counts,
        // and the highest wins by number: 6.11.1 beats 6.9.0, though it sorts lower as text.
        EXPECT_EQ(platform::qtCoreVersionIn(dir.path()).toString(), QString(c.version)) << c.what;
    }
    // A folder that does not exist gives a null version, not a failure.
    EXPECT_TRUE(platform::qtCoreVersionIn("/nonexistent/bin").isNull());
}

TEST(QtLibraries, Names)
{
    EXPECT_EQ(platform::qtCoreLibraryName(), QString("libQt6Core.so.6"));
    // The list keeps this order, and the comparison depends on it.
    EXPECT_EQ(platform::qtRuntimeLibraries(), (QStringList{"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6",
                                                           "libQt6Svg.so.6", "libgcc_s.so.1", "libstdc++.so.6"}));
}

} // namespace

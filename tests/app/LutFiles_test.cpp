/*
 * Tests LUT file reading, default LUT file names, atomic writing and backup keeping against files
 * in a temporary folder. Each test builds its own files through writeFile and the fixture's at(),
 * which resolves names inside the folder. Failure cases check both the error text and that nothing
 * on disk or in the output LUT was changed.
 */
#include "app/luts/LutFiles.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A complete 2 x 2 x 2 cube: the size line followed by its eight RGB entries.
const QByteArray kCube2 = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

class LutFilesTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return temp.filePath(name); }
    QTemporaryDir temp;
};

TEST_F(LutFilesTest, ReadLutFileFillsTheLutOnlyOnSuccess)
{
    writeFile(at("good.cube"), kCube2);
    // mid(14) drops the 14-character "LUT_3D_SIZE 2\n", so the file holds a 1D table of two rows
    // and then the cube's entries. It reads successfully with a note, and the result has n of 33.
    writeFile(at("both.cube"), "LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n0 0 0\n0.5 0.5 0.5\n" + kCube2.mid(14));
    writeFile(at("broken.cube"), "LUT_3D_SIZE 2\n0 0 0\n");
    QDir().mkpath(at("folder.cube"));
    struct Case {
        const char* file;
        bool ok;
        const char* error; // nullptr: any non-empty text
        bool note;
        int n;
    } const cases[] = {
        {"good.cube", true, "", false, 2},         {"both.cube", true, "", true, 33},
        {"broken.cube", false, nullptr, false, 0}, {"missing.cube", false, "No such file or directory", false, 0},
        {"folder.cube", false, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        tintrel::Lut3D lut;
        // A failed read must leave the LUT as it was, so -7 must survive every failing case.
        lut.n = -7; // an untouched LUT keeps this
        QString error, note;
        EXPECT_EQ(readLutFile(at(c.file), lut, error, note), c.ok) << c.file;
        if (c.error)
            EXPECT_EQ(error, c.error) << c.file;
        else
            EXPECT_FALSE(error.isEmpty()) << c.file;
        EXPECT_EQ(!note.isEmpty(), c.note) << c.file;
        EXPECT_EQ(lut.n, c.ok ? c.n : -7) << c.file;
    }
}

// The name is camId-setup.cube. A lone camId drops the setup. Without a camId the existing LUT's
// file name is used and the setup is ignored, and LUT.cube is the last resort. Each '.', '/', '\\'
// or ':' in an id becomes '_', so "../x" turns into "___x".
TEST_F(LutFilesTest, DefaultNames)
{
    struct Case {
        const char *camId, *setup, *lutPath, *name;
    } const cases[] = {
        {"CamMain", "Show", "", "CamMain-Show.cube"},
        {"CamMain", "", "/x/other.cube", "CamMain.cube"},
        {"", "Show", "/x/Warm.look.cube", "Warm.look.cube"},
        {"", "", "", "LUT.cube"},
        {"../x", "a/b", "", "___x-a_b.cube"},
        {"Cam:1", "..\\up", "", "Cam_1-___up.cube"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultLutName(c.camId, c.setup, c.lutPath), c.name) << c.camId << " " << c.setup;
}

TEST_F(LutFilesTest, WritingIsAllOrNothing)
{
    QString error;
    ASSERT_TRUE(writeFileAtomically(at("a.cube"), "new", error));
    EXPECT_EQ(readFile(at("a.cube")), "new");
    // The parent folder does not exist, so writing fails and an error is reported.
    EXPECT_FALSE(writeFileAtomically(at("no/such/folder/a.cube"), "x", error));
    EXPECT_FALSE(error.isEmpty());
    QDir().mkpath(at("dir.cube/inner"));
    // The target is a non-empty folder, so writing must fail without disturbing it.
    EXPECT_FALSE(writeFileAtomically(at("dir.cube"), "x", error));
    // Only the first file may remain; no temporary file from any attempt is left behind.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"a.cube"}) << "no temporary file left";
}

TEST_F(LutFilesTest, BackupReplacesAnOlderOne)
{
    writeFile(at("CamMain.cube"), "current");
    writeFile(at("CamMain.bak"), "older");
    // The backup name swaps the .cube extension for .bak in the same folder.
    EXPECT_EQ(backupPath(at("CamMain.cube")), at("CamMain.bak"));
    QString error;
    ASSERT_TRUE(keepBackup(at("CamMain.cube"), at("CamMain.bak"), error)) << error.toStdString();
    EXPECT_EQ(readFile(at("CamMain.bak")), "current");
    EXPECT_EQ(readFile(at("CamMain.cube")), "current");
}

TEST_F(LutFilesTest, BackupThatCannotBeWrittenKeepsEverything)
{
    writeFile(at("CamMain.cube"), "current");
    // The backup path is a non-empty folder, which keepBackup cannot replace. The folder's
    // contents and the current file must both survive.
    QDir().mkpath(at("CamMain.bak/inner"));
    writeFile(at("CamMain.bak/inner/x"), "kept");
    QString error;
    EXPECT_FALSE(keepBackup(at("CamMain.cube"), at("CamMain.bak"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(at("CamMain.bak/inner/x")), "kept");
    EXPECT_EQ(readFile(at("CamMain.cube")), "current");
}

TEST_F(LutFilesTest, AFileNamedBakIsItsOwnBackup)
{
    writeFile(at("keep.bak"), "current");
    EXPECT_EQ(backupPath(at("keep.bak")), at("keep.bak"));
    QString error;
    // "./keep.bak" names the same file in another spelling, so paths are compared as resolved
    // files, and keepBackup refuses to back a file up onto itself.
    EXPECT_FALSE(keepBackup(at("keep.bak"), at("./keep.bak"), error));
    EXPECT_EQ(readFile(at("keep.bak")), "current");
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"keep.bak"});
}

} // namespace

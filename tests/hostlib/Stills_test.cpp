/*
 * Checks how still and recording file names are read into a kind and an ordering key. It also
 * checks how pruning a folder down to the newest files of the saved file's kind sends the rest to
 * the desktop trash. Each pruning case rebuilds a Stills folder under the test home, with set
 * modification times and an empty trash under XDG_DATA_HOME. It then calls keepNewestAux with the
 * saved file's path and compares the returned moved list, the failed list, the files left in the
 * folder and the files found in the trash.
 */
#include "hostlib/Stills.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One name and what auxRecordingKey should report for it; kind and order are ignored when matches
// is false.
struct KeyCase {
    const char* name;
    bool matches;
    const char* kind;
    const char* order;
};

TEST(Stills, AuxRecordingKeyReadsKindAndOrderFromTheName)
{
    // The kind is the lowercased part before the date plus the lowercased suffix. The order is
    // date, then time padded to seconds, then a three-digit counter, so "Cam1-241214-1530 (2).png"
    // gives 241214 + 1530 + 00 + 002 = 241214153000002. A four-digit counter, trailing words, a
    // trailing newline, a .jpg suffix, a five-digit time, a four-digit date and an empty camera
    // part are all refused.
    const KeyCase cases[] = {
        {"Cam1-241214-1530.png", true, "cam1.png", "241214153000000"},
        {"Cam1-241214-1530 (2).png", true, "cam1.png", "241214153000002"},
        {"cam1-241214-153100.PNG", true, "cam1.png", "241214153100000"},
        {"Cam1-241214-1530.mp4", true, "cam1.mp4", "241214153000000"},
        {"Front-Left-241214-1530 (123).Mp4", true, "front-left.mp4", "241214153000123"},
        {"Cam1-241214-1530 (1234).png", false, "", ""},
        {"Cam1-241214-1530 take.png", false, "", ""},
        {"Cam1-241214-1530.jpg", false, "", ""},
        {"Cam1-241214-15301.png", false, "", ""},
        {"Cam1-2412-1530.png", false, "", ""},
        {"-241214-1530.png", false, "", ""},
        {"Cam1-241214-1530.png\n", false, "", ""},
    };
    for (const KeyCase& c : cases) {
        // Both outputs start as a marker so the checks can prove that a refused name leaves them
        // unchanged.
        QString kind = "untouched";
        QString order = "untouched";
        EXPECT_EQ(kestrane::auxRecordingKey(c.name, &kind, &order), c.matches) << c.name;
        EXPECT_EQ(kind, c.matches ? QString(c.kind) : "untouched") << c.name;
        EXPECT_EQ(order, c.matches ? QString(c.order) : "untouched") << c.name;
    }
    // The outputs are optional: a name can be tested without asking for its parts.
    EXPECT_TRUE(kestrane::auxRecordingKey("Cam1-241214-1530.png"));
}

struct File {
    const char* name;
    int minutesAgo; // modification time
};

// saved is the name passed to keepNewestAux and keep its count; moved lists the names expected
// back, in the returned order.
struct PruneCase {
    const char* what;
    std::vector<File> files;
    const char* saved;
    int keep;
    std::vector<const char*> moved; // newest first
};

QString trashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
}

QString makeFolder(const std::vector<File>& files)
{
    // Removing the whole Trash first means the trash listing after each case holds only what that
    // case moved.
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
    const QString dir = testsupport::homeDir() + "/Stills";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QDateTime now = QDateTime::currentDateTime();
    for (const File& f : files) {
        QFile file(dir + '/' + f.name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << f.name;
        file.write("png");
        // Modification times are set per file because ties between equal keys are broken by them,
        // as the equal-keys case shows.
        EXPECT_TRUE(file.setFileTime(now.addSecs(-60 * f.minutesAgo), QFileDevice::FileModificationTime));
    }
    return dir;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(Stills, KeepNewestAuxMovesTheOlderFilesOfTheSavedFilesKindToTheTrash)
{
    const std::vector<File> sixStills = {{"Cam1-241214-1530.png", 6}, {"Cam1-241214-1531.png", 5},
                                         {"Cam1-241214-1532.png", 4}, {"Cam1-241214-1533.png", 3},
                                         {"Cam1-241214-1534.png", 2}, {"Cam1-241214-1535.png", 1}};
    // The saved file always counts as one of those kept, and the newest others fill the rest: with
    // keep 2 and saved 0900, 1800 stays beside it while 1700 and 1600 go. Keys outrank times, as
    // in the counter case, where the file written a minute ago is still the oldest by key and is
    // the one moved.
    const PruneCase cases[] = {
        {"sixth still with keep 5", sixStills, "Cam1-241214-1535.png", 5, {"Cam1-241214-1530.png"}},
        {"keep 1 keeps only the saved file",
         sixStills,
         "Cam1-241214-1535.png",
         1,
         {"Cam1-241214-1534.png", "Cam1-241214-1533.png", "Cam1-241214-1532.png", "Cam1-241214-1531.png",
          "Cam1-241214-1530.png"}},
        {"keep 0 is keep 1",
         {{"Cam1-241214-1530.png", 2}, {"Cam1-241214-1531.png", 1}},
         "Cam1-241214-1531.png",
         0,
         {"Cam1-241214-1530.png"}},
        {"case does not split a kind, other suffix and camera untouched",
         {{"Cam1-241214-1530.png", 3},
          {"cam1-241214-1531.PNG", 2},
          {"Cam1-241214-1530.mp4", 9},
          {"Cam2-241214-1500.png", 9}},
         "cam1-241214-1531.PNG",
         1,
         {"Cam1-241214-1530.png"}},
        {"a counter sorts between minutes and seconds",
         {{"Cam1-241214-1530.png", 1},
          {"Cam1-241214-1530 (2).png", 2},
          {"Cam1-241214-153100.png", 3},
          {"Cam1-241214-153200.png", 0}},
         "Cam1-241214-153200.png",
         3,
         {"Cam1-241214-1530.png"}},
        {"names that do not match are neither counted nor moved",
         {{"Cam1-241214-1530 (1234).png", 9},
          {"Cam1-241214-1530 take.png", 9},
          {"Cam1-241214-1530.jpg", 9},
          {"Cam1-241214-1529.png", 5},
          {"Cam1-241214-1531.png", 1}},
         "Cam1-241214-1531.png",
         1,
         {"Cam1-241214-1529.png"}},
        {"a saved file that does not match prunes nothing",
         {{"Cam1-241214-1529.png", 5}, {"Cam1-241214-1530 take.png", 1}},
         "Cam1-241214-1530 take.png",
         1,
         {}},
        {"a saved file that is missing prunes nothing", {{"Cam1-241214-1529.png", 5}}, "Cam1-241214-1530.png", 1, {}},
        {"the saved file stays when its key sorts below the others",
         {{"Cam1-241214-1600.png", 30},
          {"Cam1-241214-1700.png", 20},
          {"Cam1-241214-1800.png", 10},
          {"Cam1-241214-0900.png", 0}},
         "Cam1-241214-0900.png",
         2,
         {"Cam1-241214-1700.png", "Cam1-241214-1600.png"}},
        {"equal keys: the later modified one is newer",
         {{"Cam1-241214-1530.png", 5}, {"cam1-241214-1530.png", 1}, {"Cam1-241214-1531.png", 0}},
         "Cam1-241214-1531.png",
         2,
         {"Cam1-241214-1530.png"}},
        {"hidden files are not considered",
         {{".Cam1-241214-1530.png", 9}, {"Cam1-241214-1531.png", 5}, {"Cam1-241214-1532.png", 1}},
         "Cam1-241214-1532.png",
         1,
         {"Cam1-241214-1531.png"}},
    };
    for (const PruneCase& c : cases) {
        const QString dir = makeFolder(c.files);
        QStringList expectedMoved;
        QStringList expectedLeft;
        for (const File& f : c.files)
            expectedLeft << f.name;
        for (const char* name : c.moved) {
            expectedMoved << dir + '/' + name;
            // removeOne drops the first equal name only; names within a case are distinct
            // (comparison is case sensitive), so this leaves exactly the files expected to stay.
            expectedLeft.removeOne(name);
        }

        QStringList failed;
        EXPECT_EQ(kestrane::keepNewestAux(dir + '/' + c.saved, c.keep, &failed), expectedMoved) << c.what;
        EXPECT_TRUE(failed.isEmpty()) << c.what;
        // Hidden entries are listed too, so a hidden file that pruning had moved would show up as
        // missing.
        EXPECT_EQ(sorted(QDir(dir).entryList(QDir::Files | QDir::Hidden)), sorted(expectedLeft)) << c.what;
        QStringList inTrash;
        for (const char* name : c.moved)
            inTrash << name;
        EXPECT_EQ(sorted(QDir(trashFiles()).entryList(QDir::Files)), sorted(inTrash)) << c.what;
    }
}

TEST(Stills, FilesTheTrashCannotTakeStayAndAreReportedAsFailed)
{
    const QString dir =
        makeFolder({{"Cam1-241214-1530.png", 3}, {"Cam1-241214-1531.png", 2}, {"Cam1-241214-1532.png", 1}});
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash");
    // With a plain file where the trash's files directory belongs, no move to the trash can
    // succeed.
    QFile blocker(trashFiles()); // a plain file where the trash keeps its files
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QStringList failed;
    EXPECT_TRUE(kestrane::keepNewestAux(dir + "/Cam1-241214-1532.png", 1, &failed).isEmpty());
    // Failures come back newest first, the order moved files would have, and the returned moved
    // list stays empty.
    EXPECT_EQ(failed, QStringList({dir + "/Cam1-241214-1531.png", dir + "/Cam1-241214-1530.png"}));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
    // Without a failed list the same failures are just not reported: the call still returns an
    // empty moved list.
    EXPECT_TRUE(kestrane::keepNewestAux(dir + "/Cam1-241214-1532.png", 1).isEmpty());
    // The blocker is removed so the trash can take files again.
    QFile::remove(trashFiles());
}

} // namespace

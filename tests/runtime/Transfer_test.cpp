/*
 * Tests the transfer of data between two tool folders: copyOver for single files, dataTransfers
 * for choosing which folders to carry, mergeJsonFile for joining named JSON arrays, and
 * transferTree for walking a source folder into a target by copy or move while counting files,
 * renames, identical skips, merges and failures in TreeStats. Before each case the fixture sets
 * the global tool info with a data folder and one merge entry written as "path:key", and the
 * helpers write files, read them back and list whole trees as sorted relative paths. A subclass
 * mounts a small file system on the target to check that a transfer that runs out of space leaves
 * nothing partial behind.
 */
#include "runtime/Install.h"
#include "runtime/Transfer.h"
#include "tests/platform/support/SmallDisk.h"
#include "tests/platform/support/SpecialFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Creates missing parent folders first; a failing open ends the case through the ASSERT, which is
// allowed here because the function returns void.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The "<missing>" marker keeps a missing file from comparing equal to any expected content,
// including empty content.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every path below dir, relative, sorted; folders end with "/", FIFOs with "|".
QStringList tree(const QString& dir)
{
    QStringList out;
    // Hidden and System make dotfiles and FIFOs visible; without FollowSymlinks a linked folder is
    // listed but never entered.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(dir).relativeFilePath(it.next());
        const QFileInfo info = it.fileInfo();
        // A FIFO is neither a folder nor a regular file, so it gets "|".
        out.append(rel + (info.isDir() ? "/" : info.isFile() ? "" : "|"));
    }
    out.sort();
    return out;
}

QByteArray cardSets(const QJsonArray& sets, const QJsonObject& extra = {})
{
    QJsonObject o = extra;
    o.insert("cardSets", sets);
    // Compact output, so that the indented output a merge writes can be told apart from the bytes
    // a case planted.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject set(const QString& name, int zoom)
{
    return {{"name", name}, {"zoom", zoom}};
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_src = m_dir.path() + "/src";
        m_dst = m_dir.path() + "/dst";
        QDir().mkpath(m_src);
        QDir().mkpath(m_dst);
        orvik::ToolInfo info;
        info.name = "Tintrel";
        info.dataFolder = "LUTs";
        // Each merge entry is a relative file path and the key of the array to merge, separated by
        // a colon.
        info.mergeFiles = {"CardSets.json:cardSets"};
        // The tool info is global, so every case starts from this setup no matter what an earlier
        // case changed.
        orvik::setToolInfo(info);
    }

    orvik::TreeStats run(bool move, const QStringList& filters = {})
    {
        orvik::TreeStats stats;
        // Filters, when given, restrict the walk to matching files directly inside the source
        // folder.
        orvik::transferTree(m_src, m_dst, move, stats, filters);
        return stats;
    }

    QTemporaryDir m_dir;
    QString m_src;
    QString m_dst;
};

TEST_F(TransferTest, CopyOver)
{
    const QString s = m_src + "/a.cube";
    write(s, "new");
    // A fresh target in missing folders, then an existing one replaced.
    EXPECT_TRUE(orvik::copyOver(s, m_dst + "/x/y/a.cube"));
    EXPECT_EQ(read(m_dst + "/x/y/a.cube"), "new");
    write(m_dst + "/b.cube", "old");
    EXPECT_TRUE(orvik::copyOver(s, m_dst + "/b.cube"));
    EXPECT_EQ(read(m_dst + "/b.cube"), "new");
    // A missing source costs the target nothing.
    write(m_dst + "/c.cube", "keep");
    EXPECT_FALSE(orvik::copyOver(m_src + "/missing", m_dst + "/c.cube"));
    EXPECT_EQ(read(m_dst + "/c.cube"), "keep");
    // A folder in the way cannot be removed.
    write(m_dst + "/d.cube/inside", "x");
    EXPECT_FALSE(orvik::copyOver(s, m_dst + "/d.cube"));
    // A FIFO in the way is replaced without being opened.
    ASSERT_TRUE(testsupport::makeFifo(m_dst + "/e.cube"));
    EXPECT_TRUE(orvik::copyOver(s, m_dst + "/e.cube"));
    EXPECT_EQ(read(m_dst + "/e.cube"), "new");
    // The source itself, directly or through a link, is never removed.
    EXPECT_TRUE(orvik::copyOver(s, s));
    ASSERT_TRUE(QFile::link(s, m_dst + "/link.cube"));
    EXPECT_TRUE(orvik::copyOver(s, m_dst + "/link.cube"));
    EXPECT_EQ(read(s), "new");
}

TEST(TransferJson, WithoutName)
{
    const QJsonObject o{{"name", "Studio"}, {"zoom", 2}};
    // Only "name" is removed; an object without it comes back unchanged.
    EXPECT_EQ(orvik::withoutName(o), (QJsonObject{{"zoom", 2}}));
    EXPECT_EQ(orvik::withoutName({{"zoom", 2}}), (QJsonObject{{"zoom", 2}}));
}

TEST_F(TransferTest, DataTransfersTakeFoldersHoldingFiles)
{
    orvik::ToolInfo info = orvik::toolInfo();
    info.ownFilePatterns = {"*.preset"};
    info.ownFolders = {"Looks", "Empty"};
    orvik::setToolInfo(info);
    const QString own = m_src + "/own";
    QDir().mkpath(m_src + "/LUTs/a/b");
    QDir().mkpath(own + "/Empty/sub");
    ASSERT_TRUE(testsupport::makeFifo(own + "/Empty/fifo"));
    write(own + "/deep/x.preset", "not directly in the own folder");
    // A folder counts only if it holds a regular file: empty folders and FIFOs give nothing, and
    // the own-folder patterns look only at files directly inside that folder.
    EXPECT_TRUE(orvik::dataTransfers(m_src, own, m_dst, m_dst + "/own").isEmpty())
        << "only empty folders, a FIFO and a preset too deep";

    write(m_src + "/LUTs/a/b/c.cube", "c");
    write(own + "/x.preset", "p");
    write(own + "/Looks/.hidden", "a hidden file counts");
    const QList<orvik::Transfer> t = orvik::dataTransfers(m_src, own, m_dst, m_dst + "/own");
    // The order is the data folder with no filters, then the own folder with the tool's patterns
    // as filters, then each own subfolder that holds a file; the hidden file is enough for
    // "Looks", while "Empty" still has none.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].src, m_src + "/LUTs");
    EXPECT_EQ(t[0].dst, m_dst + "/LUTs");
    EXPECT_TRUE(t[0].nameFilters.isEmpty());
    EXPECT_EQ(t[1].src, own);
    EXPECT_EQ(t[1].dst, m_dst + "/own");
    EXPECT_EQ(t[1].nameFilters, QStringList{"*.preset"});
    EXPECT_EQ(t[2].src, own + "/Looks");
    EXPECT_EQ(t[2].dst, m_dst + "/own/Looks");

    info.dataFolder.clear();
    orvik::setToolInfo(info);
    // Clearing the data folder drops its entry and leaves the other two.
    EXPECT_EQ(orvik::dataTransfers(m_src, own, m_dst, m_dst + "/own").size(), 2);
}

TEST_F(TransferTest, MergeOfNamedSets)
{
    const QJsonObject studio = set("Studio", 1);
    const struct {
        const char* what;
        QJsonArray target;
        QJsonArray source;
        QStringList names; // of the merged target, in order
    } cases[] = {
        {"same content, same name", {studio}, {studio}, {"Studio"}},
        {"other content", {studio}, {set("Studio", 2)}, {"Studio", "Studio (2)"}},
        {"next free number",
         {studio, set("Studio (2)", 3)},
         {set("Studio", 2)},
         {"Studio", "Studio (2)", "Studio (3)"}},
        {"numbered variant holds it", {studio, set("Studio (2)", 2)}, {set("Studio", 2)}, {"Studio", "Studio (2)"}},
        {"not a number in the brackets",
         {studio, set("Studio (b)", 2)},
         {set("Studio", 2)},
         {"Studio", "Studio (b)", "Studio (2)"}},
        {"two of one name in the source", {}, {set("Outdoor", 1), set("Outdoor", 2)}, {"Outdoor", "Outdoor (2)"}},
        {"new name", {studio}, {set("Stage", 1)}, {"Studio", "Stage"}},
    };
    for (const auto& c : cases) {
        write(m_src + "/CardSets.json", cardSets(c.source));
        // The target carries an extra "version" key, which the merge must keep.
        write(m_dst + "/CardSets.json", cardSets(c.target, {{"version", 3}}));
        ASSERT_TRUE(orvik::mergeJsonFile(m_src + "/CardSets.json", m_dst + "/CardSets.json", "cardSets")) << c.what;
        const QByteArray written = read(m_dst + "/CardSets.json");
        EXPECT_TRUE(written.contains("\n    \"cardSets\"")) << c.what << ": indented";
        const QJsonObject merged = QJsonDocument::fromJson(written).object();
        EXPECT_EQ(merged.value("version").toInt(), 3) << c.what;
        QStringList names;
        for (const QJsonValue& v : merged.value("cardSets").toArray())
            names.append(v.toObject().value("name").toString());
        EXPECT_EQ(names, c.names) << c.what;
    }
}

// A merge file that cannot merge is kept at both ends: skipped when identical, otherwise under a free name.
TEST_F(TransferTest, MergeFilesThatCannotMerge)
{
    const QByteArray good = cardSets({set("Studio", 1)});
    // Only a target without the key still merges, by taking the source's array; every other row
    // keeps both files, the target as it was and the source under the first free name.
    const struct {
        const char* what;
        QByteArray source;
        QByteArray target;
        bool merged;
    } cases[] = {
        {"target key missing", good, R"({"version": 1})", true},
        {"target not JSON", good, "{broken", false},
        {"source not JSON", "{broken", good, false},
        {"target not an object", good, "[1]", false},
        {"source without the array", R"({"version": 1})", good, false},
        {"source elements not objects", R"({"cardSets": [1, 2]})", good, false},
        {"target key holds no array", good, R"({"cardSets": {"name": "x"}})", false},
    };
    for (const auto& c : cases) {
        QDir(m_src).removeRecursively();
        QDir(m_dst).removeRecursively();
        write(m_src + "/CardSets.json", c.source);
        write(m_dst + "/CardSets.json", c.target);
        const orvik::TreeStats stats = run(true);
        EXPECT_EQ(stats.merged, c.merged ? 1 : 0) << c.what;
        EXPECT_FALSE(QFileInfo::exists(m_src + "/CardSets.json")) << c.what;
        if (c.merged) {
            EXPECT_EQ(tree(m_dst), QStringList{"CardSets.json"}) << c.what;
            continue;
        }
        EXPECT_EQ(stats.renamed, 1) << c.what;
        EXPECT_EQ(read(m_dst + "/CardSets.json"), c.target) << c.what;
        EXPECT_EQ(read(m_dst + "/CardSets (2).json"), c.source) << c.what;
    }
    // The same bytes at both ends of a file that cannot merge: identical.
    write(m_src + "/CardSets.json", "{broken");
    write(m_dst + "/CardSets.json", "{broken");
    // A copy of byte-equal files that cannot merge counts as identical and writes nothing.
    const orvik::TreeStats stats = run(false);
    EXPECT_EQ(stats.identical, 1);
    EXPECT_EQ(stats.files, 0);
}

TEST_F(TransferTest, MergeDuringAMoveCountsAndRemovesTheSource)
{
    orvik::ToolInfo info = orvik::toolInfo();
    // The entry without a colon and the one with an empty path are ignored; paths match regardless
    // of case, and since a source lacking the key would be renamed rather than merged, merged
    // being 1 shows the cardSets key was applied.
    info.mergeFiles = {"nocolon", ":cardSets", "sets/CARDSETS.json:wrong", "Sets/CardSets.json:cardSets"};
    orvik::setToolInfo(info);
    write(m_src + "/sets/cardsets.json", cardSets({set("Stage", 1)}));
    write(m_dst + "/sets/cardsets.json", cardSets({set("Studio", 1)}, {{"version", 2}}));
    const orvik::TreeStats stats = run(true);
    EXPECT_EQ(stats.merged, 1);
    // A merge counts in merged, not in files.
    EXPECT_EQ(stats.files, 0);
    // The move removes the merged source and the folder it leaves empty.
    EXPECT_EQ(tree(m_src), QStringList());
    const QJsonObject merged = QJsonDocument::fromJson(read(m_dst + "/sets/cardsets.json")).object();
    EXPECT_EQ(merged.value("cardSets").toArray().size(), 2);
    EXPECT_EQ(merged.value("version").toInt(), 2);
}

TEST_F(TransferTest, ClashesGetFreeNamesAndIdenticalFilesAreSkipped)
{
    const struct {
        const char* file;
        QByteArray atTarget; // empty: nothing there
        QStringList expectedTargets;
    } cases[] = {
        {"a.cube", "A", {"a.cube"}},
        {"b.cube", "other", {"b (2).cube", "b.cube"}},
        {"c.cube", "other", {"c (2).cube", "c (3).cube", "c.cube"}}, // c (2) is taken below
        {"archive.tar.gz", "other", {"archive.tar (2).gz", "archive.tar.gz"}},
        {"README", "other", {"README", "README (2)"}},
        {"new.cube", "", {"new.cube"}},
    };
    for (const auto& c : cases) {
        // Only a.cube matches its target byte for byte; every other source holds "mine".
        write(m_src + "/" + c.file, c.file == QString("a.cube") ? "A" : "mine");
        if (!c.atTarget.isEmpty())
            write(m_dst + "/" + c.file, c.atTarget);
    }
    write(m_dst + "/c (2).cube", "taken");
    const orvik::TreeStats stats = run(true);
    EXPECT_EQ(stats.files, 5);
    EXPECT_EQ(stats.renamed, 4);
    // Worked counts: a.cube is identical, four clashes are renamed and new.cube arrives, so files
    // is 5, which includes the four renames; the target then holds 11 entries.
    EXPECT_EQ(stats.identical, 1);
    EXPECT_EQ(stats.merged, 0);
    EXPECT_TRUE(stats.failed.isEmpty());
    // The move empties the source, the skipped identical file included.
    EXPECT_EQ(tree(m_src), QStringList());
    const QStringList all = tree(m_dst);
    for (const auto& c : cases) {
        for (const QString& t : c.expectedTargets)
            EXPECT_TRUE(all.contains(t)) << c.file << " -> " << t.toStdString();
    }
    EXPECT_EQ(all.size(), 11);
    EXPECT_EQ(read(m_dst + "/b (2).cube"), "mine");
    EXPECT_EQ(read(m_dst + "/b.cube"), "other");
}

// A target folder that is a link to the source (LUTs shared between both installations) holds the very same
// files: moving them onto themselves must not delete them.
TEST_F(TransferTest, ATargetThatIsTheSourceItselfKeepsEveryFile)
{
    write(m_src + "/a.cube", "A");
    write(m_src + "/sub/b.cube", "B");
    write(m_src + "/CardSets.json", cardSets({set("Studio", 1)}));
    ASSERT_TRUE(QDir(m_dst).removeRecursively());
    ASSERT_TRUE(QFile::link(m_src, m_dst));
    const orvik::TreeStats stats = run(true);
    // All three files, the merge file included, are counted as identical because each target is
    // the source itself, so nothing is written or removed.
    EXPECT_EQ(stats.identical, 3);
    EXPECT_EQ(stats.files + stats.renamed + stats.merged, 0);
    EXPECT_TRUE(stats.failed.isEmpty());
    EXPECT_EQ(tree(m_src), (QStringList{"CardSets.json", "a.cube", "sub/", "sub/b.cube"}));
    EXPECT_EQ(read(m_src + "/a.cube"), "A");
    EXPECT_EQ(read(m_src + "/sub/b.cube"), "B");
    EXPECT_EQ(read(m_src + "/CardSets.json"), cardSets({set("Studio", 1)}));
}

TEST_F(TransferTest, LargeFilesCompareBlockByBlock)
{
    QByteArray big(3 * 1048576 + 5, 'x');
    write(m_src + "/same.bin", big);
    write(m_dst + "/same.bin", big);
    // The only difference sits at byte 2 * 1048576 + 1, well past the start, so only a comparison
    // that reads that far can tell the files apart.
    big[2 * 1048576 + 1] = 'y';
    write(m_src + "/late.bin", big);
    write(m_dst + "/late.bin", QByteArray(big.size(), 'x'));
    const orvik::TreeStats stats = run(false);
    EXPECT_EQ(stats.identical, 1);
    EXPECT_EQ(stats.renamed, 1);
    // The differing file takes a free name rather than replacing the target.
    EXPECT_TRUE(QFileInfo::exists(m_dst + "/late (2).bin"));
}

TEST_F(TransferTest, MoveRemovesEmptiedFoldersButKeepsWhatFailed)
{
    write(m_src + "/a/b/c.cube", "c");
    write(m_src + "/.hidden/d.cube", "d");
    QDir().mkpath(m_src + "/empty/deeper");
    write(m_src + "/stuck/e.cube", "e");
    write(m_dst + "/stuck", "a file where the folder should be");
    const orvik::TreeStats stats = run(true);
    EXPECT_EQ(stats.files, 2);
    // The file where a folder should be makes e.cube fail, and the failure is reported by the
    // source's native path.
    ASSERT_EQ(stats.failed.size(), 1);
    EXPECT_EQ(stats.failed[0], QDir::toNativeSeparators(m_src + "/stuck/e.cube"));
    // Emptied folders, hidden ones and the one that never held a file go; the folder of the failed
    // file stays, and so does the source root.
    EXPECT_EQ(tree(m_src), (QStringList{"stuck/", "stuck/e.cube"}));
    EXPECT_TRUE(QFileInfo(m_src).isDir());
    EXPECT_EQ(read(m_dst + "/.hidden/d.cube"), "d");
    EXPECT_EQ(read(m_dst + "/a/b/c.cube"), "c");
}

TEST_F(TransferTest, CopyKeepsTheSource)
{
    write(m_src + "/a/b/c.cube", "c");
    const orvik::TreeStats stats = run(false);
    EXPECT_EQ(stats.files, 1);
    EXPECT_EQ(tree(m_src), (QStringList{"a/", "a/b/", "a/b/c.cube"}));
    EXPECT_EQ(read(m_dst + "/a/b/c.cube"), "c");
}

TEST_F(TransferTest, FiltersTakeOnlyMatchingFilesDirectlyInTheFolder)
{
    write(m_src + "/a.preset", "a");
    write(m_src + "/b.txt", "b");
    write(m_src + "/sub/c.preset", "c");
    QDir().mkpath(m_src + "/empty");
    const orvik::TreeStats stats = run(true, {"*.preset"});
    EXPECT_EQ(stats.files, 1);
    // With filters, files in subfolders, other names and even empty folders are left where they
    // are.
    EXPECT_EQ(tree(m_src), (QStringList{"b.txt", "empty/", "sub/", "sub/c.preset"}));
    EXPECT_EQ(tree(m_dst), QStringList{"a.preset"});
}

// Opening a FIFO blocks until a writer comes: the walk skips them, and one at a target is a clash.
TEST_F(TransferTest, SpecialFilesAreNeverOpened)
{
    ASSERT_TRUE(testsupport::makeFifo(m_src + "/pipe.cube"));
    write(m_src + "/a.cube", "a");
    write(m_src + "/CardSets.json", cardSets({set("Studio", 1)}));
    ASSERT_TRUE(testsupport::makeFifo(m_dst + "/a.cube"));
    ASSERT_TRUE(testsupport::makeFifo(m_dst + "/CardSets.json"));
    QDir().mkpath(m_dst + "/sub");
    ASSERT_TRUE(QFile::link(m_dst + "/sub", m_src + "/linked")); // a folder link is not followed
    write(m_dst + "/sub/x.cube", "x");
    const orvik::TreeStats stats = run(true);
    // The two regular files arrive under free names, since a FIFO at the target is a clash and
    // CardSets.json is not merged onto one; the source FIFO and the folder link stay put, and the
    // linked folder's file is untouched.
    EXPECT_EQ(stats.files, 2);
    EXPECT_EQ(stats.renamed, 2);
    EXPECT_EQ(tree(m_src), (QStringList{"linked/", "pipe.cube|"}));
    EXPECT_EQ(tree(m_dst),
              (QStringList{"CardSets (2).json", "CardSets.json|", "a (2).cube", "a.cube|", "sub/", "sub/x.cube"}));
}

// The target on a small file system of its own: nothing can be moved there in place, and a file larger than the
// space left cannot arrive whole.
class TransferToSmallDiskTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // The disk is created after the base setup has made the target folder, which becomes its
        // mount point; without a mount the case is skipped.
        m_disk.emplace(m_dst, 64);
        testsupport::skipUnlessMounted(*m_disk);
    }

    // Held in an optional so it can be built in SetUp rather than at construction, and dropped
    // with the fixture.
    std::optional<testsupport::SmallDisk> m_disk;
};

// Bytes that differ from block to block, so that a copy cut short or shifted shows.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST_F(TransferToSmallDiskTest, OnlyWhatArrivesWholeCounts)
{
    const struct {
        const char* what;
        int size;
        bool fillFirst;
        bool arrives;
    } cases[] = {
        {"a small file", 9642, false, true},
        {"larger than the space left", 100000, false, false},
        {"on a full disk", 9642, true, false},
        {"an empty file on a full disk", 0, true, true},
    };
    // Each row runs for both a move and a copy, with both folders emptied in between.
    for (const bool move : {true, false}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (move ? " (move)" : " (copy)");
            QDir(m_src).removeRecursively();
            QDir(m_dst).removeRecursively(); // empties the disk; its mount point stays
            const QString file = m_src + "/sub/a.cube";
            write(file, pattern(c.size));
            if (c.fillFirst) {
                ASSERT_TRUE(testsupport::SmallDisk::fill(m_dst + "/filler")) << what;
            }
            const orvik::TreeStats stats = run(move);
            QStringList expected{"sub/"};
            if (c.fillFirst)
                expected.append("filler");
            // A file that arrives is counted, matches its source byte for byte and leaves the
            // source only on a move; one that fails is listed by its source path and the source
            // stays intact.
            if (c.arrives) {
                EXPECT_EQ(stats.files, 1) << what;
                EXPECT_TRUE(stats.failed.isEmpty()) << what;
                EXPECT_TRUE(read(m_dst + "/sub/a.cube") == pattern(c.size)) << what;
                EXPECT_EQ(QFileInfo::exists(file), !move) << what;
                expected.append("sub/a.cube");
            } else {
                EXPECT_EQ(stats.files, 0) << what;
                EXPECT_EQ(stats.failed, QStringList{QDir::toNativeSeparators(file)}) << what;
                EXPECT_TRUE(read(file) == pattern(c.size)) << what << ": the source as it was";
            }
            expected.sort();
            // The subfolder is created in every row, but a failed file leaves no partial copy
            // beside it.
            EXPECT_EQ(tree(m_dst), expected) << what << ": no partial target";
        }
    }
}

// The merge of the card-set file cannot be saved on a full disk, and the file under a free name cannot be written
// either: both files stay as they were.
TEST_F(TransferToSmallDiskTest, CardSetsThatCannotBeMergedStayAtTheSource)
{
    const QByteArray mine = cardSets({set("Stage", 1)});
    const QByteArray theirs = cardSets({set("Studio", 1)}, {{"version", 3}});
    write(m_src + "/CardSets.json", mine);
    write(m_dst + "/CardSets.json", theirs);
    ASSERT_TRUE(testsupport::SmallDisk::fill(m_dst + "/filler"));
    const orvik::TreeStats stats = run(true);
    EXPECT_EQ(stats.merged, 0);
    EXPECT_EQ(stats.files, 0);
    // The source is listed as failed, neither file changes, and no file under a free name is left
    // at the target.
    EXPECT_EQ(stats.failed, QStringList{QDir::toNativeSeparators(m_src + "/CardSets.json")});
    EXPECT_EQ(read(m_src + "/CardSets.json"), mine);
    EXPECT_EQ(read(m_dst + "/CardSets.json"), theirs);
    EXPECT_EQ(tree(m_dst), (QStringList{"CardSets.json", "filler"}));
}

} // namespace

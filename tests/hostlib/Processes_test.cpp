/*
 * Tests process listing by executable name. Two running copies share a name in a temporary folder,
 * so the test can compare the snapshot with the name lookups pidsOf, firstPidOf, isRunning and
 * exeByPid. Matching takes the whole file name, ignoring case; paths, prefixes, padded names and
 * the empty name match nothing.
 */
#include "hostlib/Processes.h"
#include "tests/platform/support/RunningCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace processes = kestrane::processes;

// Each case runs its own program name, so cases may run side by side.
TEST(Processes, FindsEveryInstanceByWholeNameWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/TintrelHostTwin";
    testsupport::RunningCopy first(path);
    testsupport::RunningCopy second(path);
    // Both copies must have started, with non-zero pids, before anything is compared.
    ASSERT_TRUE(first.pid() && second.pid());

    QList<quint32> inSnapshotOrder;
    bool ok = false;
    // Gathers the two pids in snapshot order, the order pidsOf and firstPidOf must keep.
    for (const processes::Entry& e : processes::snapshot(&ok))
        if (e.pid == first.pid() || e.pid == second.pid())
            inSnapshotOrder.append(e.pid);
    EXPECT_TRUE(ok);
    ASSERT_EQ(inSnapshotOrder.size(), 2);

    EXPECT_EQ(processes::pidsOf("tintrelhosttwin"), inSnapshotOrder);
    EXPECT_EQ(processes::firstPidOf("TINTRELHOSTTWIN"), inSnapshotOrder.first());
    // exeByPid holds the bare file name, without folder.
    EXPECT_EQ(processes::exeByPid().value(first.pid()), "TintrelHostTwin");

    const struct {
        QString name;
        bool running;
    } cases[] = {{"TintrelHostTwin", true}, {"tintrelHOSTtwin", true},   {path, false},
                 {"TintrelHost", false},    {"TintrelHostTwin ", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(processes::isRunning(c.name), c.running) << c.name.toStdString();
        EXPECT_EQ(processes::firstPidOf(c.name) != 0, c.running) << c.name.toStdString();
    }

    first.stop();
    // Once a copy stops, its pid drops out of the list.
    EXPECT_EQ(processes::pidsOf("TintrelHostTwin"), QList<quint32>{quint32(second.pid())});
    second.stop();
    EXPECT_FALSE(processes::isRunning("TintrelHostTwin"));
    EXPECT_TRUE(processes::pidsOf("").isEmpty());
}

TEST(Processes, SnapshotHoldsThisProcessAndItsParent)
{
    bool ok = false;
    const QList<processes::Entry> all = processes::snapshot(&ok);
    ASSERT_TRUE(ok);
    const qint64 self = QCoreApplication::applicationPid();
    // Finds this process to check that its parent pid is non-zero and that the parent also appears
    // in exeByPid.
    const auto it = std::find_if(all.begin(), all.end(), [&](const processes::Entry& e) { return e.pid == self; });
    ASSERT_NE(it, all.end());
    EXPECT_NE(it->parentPid, 0u);
    EXPECT_TRUE(processes::exeByPid().contains(it->parentPid));
}

} // namespace

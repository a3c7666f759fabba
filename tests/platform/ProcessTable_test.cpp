/*
 * Tests platform::processTable with two running copies of a binary under a long name: each must
 * appear with the full file name and this process as parent, and the table must be sorted by pid.
 */
#include "platform/ProcessTable.h"
#include "tests/platform/support/RunningCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A linear search by pid; the returned pointer points into table and is valid only while the table
// lives.
const platform::ProcessInfo* find(const QList<platform::ProcessInfo>& table, qint64 pid)
{
    const auto it = std::find_if(table.begin(), table.end(), [&](const auto& p) { return p.pid == pid; });
    return it == table.end() ? nullptr : &*it;
}

// The kernel's own name of a process stops after 15 characters; the table shows the whole file name.
TEST(ProcessTable, ShowsWholeExecutableNameAndParent)
{
    QTemporaryDir dir;
    const QString name = "tintrel-process-table-test";
    testsupport::RunningCopy first(dir.path() + "/" + name);
    // Two copies of the same name, so their entries can only be told apart by pid.
    testsupport::RunningCopy second(dir.path() + "/" + name);
    ASSERT_TRUE(first.pid() && second.pid());

    const std::optional<QList<platform::ProcessInfo>> table = platform::processTable();
    ASSERT_TRUE(table.has_value());
    for (const qint64 pid : {first.pid(), second.pid()}) {
        const platform::ProcessInfo* p = find(*table, pid);
        ASSERT_NE(p, nullptr) << pid;
        EXPECT_EQ(p->exe, name) << pid;
        EXPECT_EQ(p->parentPid, QCoreApplication::applicationPid()) << pid;
    }
    const platform::ProcessInfo* self = find(*table, QCoreApplication::applicationPid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->exe, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(
        std::is_sorted(table->begin(), table->end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

} // namespace

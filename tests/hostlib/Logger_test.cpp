/*
 * Tests the process-wide file logger through its public calls and its test hooks. A fake clock
 * drives the rotation retry time. MessageCapture swaps in a Qt message handler that records every
 * line reaching Qt's output. The logger's state outlives each test, so freshLogPath resets the
 * limit, the clock and the retry time and deletes the log folder. Test order matters: the first
 * test needs a process where the logger was never installed.
 */
#include "hostlib/Logger.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using kestrane::LogLevel;

// One line as Qt's message handler received it.
struct QtMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Global because a Qt message handler is a plain function and cannot carry state; capture fills it
// and MessageCapture's constructor empties it.
std::vector<QtMessage> g_messages;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages.push_back({type, QString::fromLatin1(context.category), text});
}

// Collects what reaches Qt's message output while it lives.
struct MessageCapture {
    // The member initialiser runs before the constructor body, so the handler is in place before
    // the list is cleared. The destructor restores the previous handler, which lets a new capture
    // be made on each loop pass.
    QtMessageHandler previous = qInstallMessageHandler(capture);
    MessageCapture() { g_messages.clear(); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
};

// Milliseconds, handed to the logger through setLogClockForTest; tests move g_now to step across
// the retry delay.
qint64 g_now = 1'000'000;
qint64 testClock()
{
    return g_now;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList linesOf(const QString& path)
{
    // SkipEmptyParts drops the empty piece after the final newline, so the count equals the number
    // of written lines.
    return QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper returns only from this helper, not from the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

// A fresh log folder (the logger's own state is process-wide and carries over between tests).
QString freshLogPath()
{
    // Limit 0 leaves the default limit in force, which TenMebibytesRotate relies on.
    kestrane::setLogRotateLimitForTest(0);
    kestrane::setLogClockForTest(testClock);
    // Clears a retry time left pending by an earlier test, so rotation is allowed at once.
    kestrane::g_nextRotateTryMs = 0;
    const QString dir = testsupport::homeDir() + "/logs";
    // Removing the folder makes installFileLogger create it, including the sub folder in the
    // returned path.
    QDir(dir).removeRecursively();
    return dir + "/sub/tool.log";
}

// Keep first: it needs a process whose logger was never installed.
TEST(Logger, BeforeInstallLinesReachOnlyQtsMessageOutput)
{
    // Before any install, a line goes only to Qt's output, and both the path and detach come back
    // empty.
    MessageCapture messages;
    kestrane::logMessage(LogLevel::Info, "cat", "early");
    EXPECT_TRUE(kestrane::fileLoggerPath().isEmpty());
    EXPECT_TRUE(kestrane::detachFileLogger().isEmpty());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_TRUE(g_messages[0].text.endsWith("] INFO  cat: early"));
}

TEST(Logger, InstallCreatesTheFolderAndWritesTheRunHeader)
{
    const QString path = freshLogPath();
    // The path is given with x/.. and ./ in it; the logger reports the cleaned path, equal to the
    // one freshLogPath returned.
    kestrane::installFileLogger(testsupport::homeDir() + "/logs/x/../sub/./tool.log");
    EXPECT_EQ(kestrane::fileLoggerPath(), path);
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    // The header is the only line after install: timestamp with milliseconds, INFO padded to five
    // characters, category log, then the program name, host name and pid.
    const QRegularExpression header(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] INFO  log: )"
                                    R"(hostlib_Logger_test on PC '[^']*' \(pid \d+\)$)");
    EXPECT_TRUE(header.match(lines[0]).hasMatch()) << qPrintable(lines[0]);
}

TEST(Logger, LevelsShowTheirNameAndReachTheMatchingQtMessageType)
{
    struct Case {
        int level;
        const char* text;
        std::optional<QtMsgType> qtType;
    };
    // Level names are padded to five characters. Level 7 has no name, prints five question marks
    // and sends nothing to Qt.
    const Case cases[] = {
        {0, "DEBUG", QtDebugMsg},    {1, "INFO ", QtInfoMsg},    {2, "WARN ", QtWarningMsg},
        {3, "ERROR", QtCriticalMsg}, {7, "?????", std::nullopt},
    };
    const QString path = freshLogPath();
    kestrane::installFileLogger(path);
    for (const Case& c : cases) {
        MessageCapture messages;
        // The text holds %, quotes and %1 to show that it is written as given, with no
        // substitution.
        kestrane::logMessage(LogLevel(c.level), "cam", "50% \"done\" %1");
        const QString tail = QString("] ") + c.text + " cam: 50% \"done\" %1";
        EXPECT_TRUE(linesOf(path).last().endsWith(tail)) << c.level << ": " << qPrintable(linesOf(path).last());
        // Qt receives the same whole line as the file, including the timestamp, under Qt's default
        // category.
        ASSERT_EQ(g_messages.size(), c.qtType ? 1u : 0u) << c.level;
        if (c.qtType) {
            EXPECT_EQ(g_messages[0].type, *c.qtType) << c.level;
            EXPECT_EQ(g_messages[0].category, "default") << c.level;
            EXPECT_EQ(g_messages[0].text, linesOf(path).last()) << c.level;
        }
    }
}

TEST(Logger, RotatesAtTheNextLineOnceTheFileReachesTheLimit)
{
    // Limit relative to the size before the next line: at the size rotates, one byte above does not.
    struct Case {
        qint64 slack;
        bool rotates;
    };
    // The stale .1 file shows whether a rotation replaced it.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        const QString path = freshLogPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path + ".1", "stale\n");
        kestrane::installFileLogger(path);
        kestrane::logMessage(LogLevel::Info, "cam", "before");
        const QByteArray before = readAll(path);
        // The limit is the size before the "after" line plus slack. With slack 0 the size equals
        // the limit and the file rotates; with slack 1 it stays, holding the header, "before" and
        // "after", which is three lines.
        kestrane::setLogRotateLimitForTest(before.size() + c.slack);
        kestrane::logMessage(LogLevel::Info, "cam", "after");

        const QStringList lines = linesOf(path);
        if (c.rotates) {
            // Rotation moves the old bytes unchanged to .1, and the new file starts with a
            // continuation line naming it.
            EXPECT_EQ(readAll(path + ".1"), before);
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].endsWith("] INFO  log: Continued \u2014 the previous 10 MB are in tool.log.1"))
                << qPrintable(lines[0]);
            EXPECT_TRUE(lines[1].endsWith("] INFO  cam: after"));
        } else {
            EXPECT_EQ(readAll(path + ".1"), "stale\n");
            EXPECT_EQ(lines.size(), 3);
        }
    }
}

// The product limit: a file of 10485760 bytes rotates at the next line, one byte less does not.
TEST(Logger, TenMebibytesRotate)
{
    struct Case {
        qint64 size;
        bool rotates;
    };
    for (const Case c : {Case{10485759, false}, Case{10485760, true}}) {
        const QString path = freshLogPath();
        kestrane::installFileLogger(path);
        // Resizing makes a sparse file of the wanted size without writing the data.
        ASSERT_TRUE(QFile::resize(path, c.size)) << c.size; // sparse: cheap to make
        kestrane::logMessage(LogLevel::Info, "cam", "next");
        // When it rotates, .1 keeps the full size and the new file is smaller; otherwise no .1
        // exists and its size reads 0. In both cases the last line is "next".
        EXPECT_EQ(QFileInfo(path + ".1").size(), c.rotates ? c.size : 0) << c.size;
        EXPECT_EQ(QFileInfo(path).size() < c.size, c.rotates) << c.size;
        EXPECT_TRUE(linesOf(path).last().endsWith("cam: next")) << c.size;
    }
    // Reinstalling at a fresh path keeps later tests from appending to the 10 MiB file.
    kestrane::installFileLogger(freshLogPath());
}

TEST(Logger, AFailedRenameIsRetriedAfterSixtySeconds)
{
    const QString path = freshLogPath();
    kestrane::installFileLogger(path);
    // A one-byte limit makes the next line due for rotation.
    kestrane::setLogRotateLimitForTest(1);
    // The folder at .1 holds a file, so the rename fails.
    QDir().mkpath(path + ".1/busy"); // a folder that is not empty: neither removed nor renamed over

    g_now = 5'000'000;
    kestrane::logMessage(LogLevel::Info, "cam", "first");
    // A failed rename schedules the next try at now plus kLogRotateRetryMs instead of retrying on
    // every line.
    EXPECT_EQ(kestrane::g_nextRotateTryMs, g_now + kestrane::kLogRotateRetryMs);
    // With the obstacle gone, nothing rotates until the scheduled time.
    QDir(path + ".1").removeRecursively();

    struct Step {
        qint64 at;
        bool rotated;
    };
    // 5,059,999 is one ms before 5,000,000 + 60,000: its line still goes into the unrotated file.
    // At 5,060,000 the rename succeeds, so .1 holds "first" and "at 5059999", and the retry time
    // goes back to 0.
    for (const Step s : {Step{5'059'999, false}, Step{5'060'000, true}}) {
        g_now = s.at;
        kestrane::logMessage(LogLevel::Info, "cam", "at " + QString::number(s.at));
        EXPECT_EQ(QFileInfo(path + ".1").isFile(), s.rotated) << s.at;
    }
    EXPECT_TRUE(readAll(path + ".1").contains("cam: first\n"));
    EXPECT_TRUE(readAll(path + ".1").contains("cam: at 5059999\n"));
    EXPECT_TRUE(linesOf(path).last().endsWith("cam: at 5060000"));
    EXPECT_EQ(kestrane::g_nextRotateTryMs, 0);
}

TEST(Logger, LeavesAFileRotatedByAnotherProcessAlone)
{
    const QString path = freshLogPath();
    kestrane::installFileLogger(path);
    kestrane::logMessage(LogLevel::Info, "cam", "mine");
    // The other process rotates: this logger's handle now points at the rotated file.
    ASSERT_TRUE(QFile::rename(path, path + ".1"));
    writeFile(path, "[other] INFO  log: Continued\n");
    const QByteArray rotated = readAll(path + ".1");
    // By the size of its own handle a rotation would be due. The logger must see that the path now
    // holds another file, leave .1 untouched and write "next" after the other process's line.
    kestrane::setLogRotateLimitForTest(rotated.size());

    kestrane::logMessage(LogLevel::Info, "cam", "next");
    EXPECT_EQ(readAll(path + ".1"), rotated);
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith("cam: next"));
}

TEST(Logger, DetachHandsOverThisRunsBytesAndReattachPutsThemBackBeforeTheQueuedLines)
{
    const QString path = freshLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Content from an older run sits before this run's header.
    writeFile(path, "older run\n");
    kestrane::installFileLogger(path);
    kestrane::logMessage(LogLevel::Info, "cam", "one");

    // Detach returns only what this run wrote, from its header on. A second detach returns
    // nothing.
    const QByteArray bytes = kestrane::detachFileLogger();
    EXPECT_FALSE(bytes.contains("older run"));
    EXPECT_TRUE(bytes.contains("INFO  log: "));
    EXPECT_TRUE(bytes.endsWith("cam: one\n"));
    EXPECT_TRUE(kestrane::detachFileLogger().isEmpty());

    // While detached, lines are queued and the file is not touched.
    kestrane::logMessage(LogLevel::Info, "cam", "two");
    kestrane::logMessage(LogLevel::Warn, "cam", "three");
    EXPECT_FALSE(readAll(path).contains("two"));

    QFile::remove(path); // the file was handed over and taken away
    // Reattach writes the handed-back bytes first, then the queued lines in their order.
    kestrane::reattachFileLogger(bytes);
    const QByteArray after = readAll(path);
    EXPECT_TRUE(after.startsWith(bytes));
    const QStringList queued = QString::fromUtf8(after.mid(bytes.size())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_TRUE(queued[0].endsWith("INFO  cam: two"));
    EXPECT_TRUE(queued[1].endsWith("WARN  cam: three"));

    // Reattaching while attached is ignored.
    kestrane::reattachFileLogger("not detached\n");
    EXPECT_FALSE(readAll(path).contains("not detached"));
    kestrane::logMessage(LogLevel::Info, "cam", "four");
    EXPECT_TRUE(linesOf(path).last().endsWith("cam: four"));
    // A second detach again returns all of this run's bytes, now with the "four" line.
    EXPECT_EQ(kestrane::detachFileLogger(), after + linesOf(path).last().toUtf8() + '\n');
    // Ends the detached state so later tests start with an attached logger.
    kestrane::reattachFileLogger({});
}

TEST(Logger, AReattachThatCannotOpenTheFileStaysDetachedAndLosesNothing)
{
    const QString path = freshLogPath();
    kestrane::installFileLogger(path);
    const QByteArray bytes = kestrane::detachFileLogger();
    kestrane::logMessage(LogLevel::Info, "cam", "queued");

    QFile::remove(path);
    QDir().mkpath(path); // a folder where the file should be
    // The folder at the path makes the reopen fail. The logger stays detached and keeps the bytes
    // it was given: the later reattach with an empty array still puts them at the start of the
    // file.
    kestrane::reattachFileLogger(bytes);
    kestrane::logMessage(LogLevel::Info, "cam", "still queued");
    EXPECT_TRUE(kestrane::detachFileLogger().isEmpty()); // still detached

    QDir().rmdir(path);
    kestrane::reattachFileLogger({});
    const QByteArray after = readAll(path);
    EXPECT_TRUE(after.startsWith(bytes));
    const QStringList queued = QString::fromUtf8(after.mid(bytes.size())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_TRUE(queued[0].endsWith("cam: queued"));
    EXPECT_TRUE(queued[1].endsWith("cam: still queued"));
}

TEST(Logger, LinesOfConcurrentThreadsStayWhole)
{
    const QString path = freshLogPath();
    kestrane::installFileLogger(path);
    // A handler that drops everything keeps 800 lines from reaching Qt's output.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                kestrane::logMessage(LogLevel::Info, "thread" + QString::number(t), QString(40, QChar('a' + t)));
        });
    for (std::thread& t : threads)
        t.join();
    qInstallMessageHandler(previous);

    const QStringList lines = linesOf(path);
    // One header plus 4 × 200 lines, none lost or merged.
    ASSERT_EQ(lines.size(), 1 + kThreads * kLines);
    // A whole line is a 23-character timestamp, INFO, "thread" and a digit, then 40 copies of one
    // letter.
    const QRegularExpression whole(R"(^\[[^\]]{23}\] INFO  thread(\d): ([a-d])\2{39}$)");
    for (const QString& line : lines.mid(1)) {
        const QRegularExpressionMatch m = whole.match(line);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(line);
        // Thread t writes letter 'a' + t, so thread 2 must pair with 'c'; a mismatch would show
        // lines from two threads mixed.
        EXPECT_EQ(m.captured(1).toInt(), m.captured(2)[0].unicode() - 'a') << qPrintable(line);
    }
}

TEST(Logger, AnUnopenableFileLeavesOnlyQtsMessageOutput)
{
    const QString path = freshLogPath();
    // A folder in place of the file makes the open fail; the line still reaches Qt, the folder
    // stays, and there is nothing to detach.
    QDir().mkpath(path); // a folder where the file should be
    MessageCapture messages;
    kestrane::installFileLogger(path);
    kestrane::logMessage(LogLevel::Error, "cam", "nowhere");
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(kestrane::detachFileLogger().isEmpty());
    kestrane::reattachFileLogger({});
}

} // namespace

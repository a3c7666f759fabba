/*
 * Writes timestamped log lines to Qt's message output and, once a path is installed, appends them
 * to a shared file, all under one mutex. When the file reaches the rotation limit it is renamed to
 * a ".1" file and reopened. A failed rename is retried no sooner than kLogRotateRetryMs later.
 * detachFileLogger closes the file and returns this session's bytes, and later lines queue in
 * memory. reattachFileLogger writes those bytes back, then the queued lines. Test hooks replace
 * the rotation limit and the clock.
 */
#include "hostlib/Logger.h"

#include "platform/SharedAppend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <mutex>

namespace kestrane {

// The time before which a failed rotation is not retried; 0 lets the next oversized write try at
// once.
qint64 g_nextRotateTryMs = 0;

namespace {

// All constant-initialised, so a line logged from any static initialiser finds them ready.
std::mutex g_mutex;
QString g_logPath;
std::unique_ptr<QFile> g_logFile;
bool g_fileOpen = false;
// The byte offset where this session's output starts; detach returns the file from here on.
qint64 g_sessionStart = 0;
bool g_detached = false;
QStringList g_pending;
QByteArray g_heldBytes; // handed back to a reattach that could not open the file
qint64 g_rotateLimit = kLogRotateBytes;
// Null means the wall clock is used; only the rotation retry timing reads it.
qint64 (*g_clock)() = nullptr;

qint64 nowMs()
{
    return g_clock ? g_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString levelText(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO ");
    case LogLevel::Warn:
        return QStringLiteral("WARN ");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("?????");
}

// To Qt's message output (standard error unless the application installed its own handler).
void echo(LogLevel level, const QString& line)
{
    switch (level) {
    case LogLevel::Debug:
        qDebug().noquote().nospace() << line;
        break;
    case LogLevel::Info:
        qInfo().noquote().nospace() << line;
        break;
    case LogLevel::Warn:
        qWarning().noquote().nospace() << line;
        break;
    case LogLevel::Error:
        qCritical().noquote().nospace() << line;
        break;
    }
}

QString runHeader()
{
    const QString exe = QCoreApplication::instance()
                            ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                            : QStringLiteral("?");
    // Linux has no COMPUTERNAME; the host name stands in.
    const QString pc = qEnvironmentVariable("COMPUTERNAME", QSysInfo::machineHostName());
    return QStringLiteral("[%1] INFO  log: %2 on PC '%3' (pid %4)\n")
        .arg(timeStamp(), exe, pc, QString::number(QCoreApplication::applicationPid()));
}

QString rotationNote(const QString& rotatedPath)
{
    return QStringLiteral("[%1] INFO  log: Continued \u2014 the previous %2 MB are in %3\n")
        .arg(timeStamp(), QString::number(kLogRotateBytes / (1024 * 1024)), QFileInfo(rotatedPath).fileName());
}

// An absolute path without "." or ".." steps; empty stays empty (no log file).
QString cleanLogPath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool openLog()
{
    // A fresh QFile is made for each open, and the previous object is destroyed here.
    g_logFile = std::make_unique<QFile>();
    return platform::openSharedAppend(*g_logFile, g_logPath);
}

void closeLog()
{
    if (g_logFile)
        g_logFile->close(); // flushes
    g_fileOpen = false;
}

void writeToLog(const QByteArray& bytes)
{
    g_logFile->write(bytes);
    // Flushed after every write so a line is in the file before the lock is released.
    g_logFile->flush();
}

} // namespace

void installFileLogger(const QString& path)
{
    const QString clean = cleanLogPath(path);
    std::lock_guard lock(g_mutex);
    closeLog();
    if (!clean.isEmpty())
        QDir().mkpath(QFileInfo(clean).absolutePath());
    g_logPath = clean;
    g_fileOpen = openLog();
    // The file is appended to, so its current size marks where this session begins.
    g_sessionStart = g_fileOpen ? g_logFile->size() : 0;
    // Installing cancels a detach and drops any queued lines and held bytes.
    g_detached = false;
    g_pending.clear();
    g_heldBytes.clear();
    if (g_fileOpen)
        writeToLog(runHeader().toUtf8());
}

QString fileLoggerPath()
{
    std::lock_guard lock(g_mutex);
    return g_logPath;
}

void logMessage(LogLevel level, const QString& category, const QString& message)
{
    // Formatted before the lock is taken. The echo below still runs under the lock, so echoed
    // lines are serialised too.
    const QString line = QStringLiteral("[%1] %2 %3: %4").arg(timeStamp(), levelText(level), category, message);
    std::lock_guard lock(g_mutex);
    if (g_detached) {
        g_pending << line;
    } else if (g_fileOpen) {
        rotateIfTooBig();
        // Rotation can close the file and fail to reopen it, hence the second check.
        if (g_fileOpen)
            writeToLog((line + '\n').toUtf8());
    }
    echo(level, line);
}

void rotateIfTooBig()
{
    // Takes no lock itself; logMessage calls it with g_mutex held.
    if (!g_fileOpen || g_logFile->size() < g_rotateLimit)
        return;
    // Another process sharing the file may have rotated it already: then this handle writes to the rotated
    // file, which must be neither rotated again (that would remove the other process's rotated file) nor fed.
    if (!platform::isStillAt(*g_logFile, g_logPath)) {
        closeLog();
        g_fileOpen = openLog();
        // Setting 0 makes a later detach return the reopened file from its start.
        g_sessionStart = 0;
        return;
    }
    const qint64 now = nowMs();
    if (now < g_nextRotateTryMs)
        return;
    closeLog();
    const QString rotated = g_logPath + ".1";
    // QFile::rename does not overwrite an existing file, so the old rotated file is removed first.
    QFile::remove(rotated);
    if (QFile::rename(g_logPath, rotated)) {
        g_nextRotateTryMs = 0;
        g_fileOpen = openLog();
        g_sessionStart = 0;
        if (g_fileOpen)
            writeToLog(rotationNote(rotated).toUtf8());
    } else {
        // The file stays in place and keeps growing past the limit until the retry time passes.
        g_nextRotateTryMs = now + kLogRotateRetryMs;
        g_fileOpen = openLog();
    }
}

QByteArray detachFileLogger()
{
    std::lock_guard lock(g_mutex);
    if (g_detached || g_logPath.isEmpty())
        return {};
    closeLog();
    QByteArray bytes;
    QFile file(g_logPath);
    if (file.open(QIODevice::ReadOnly)) {
        // min keeps the seek inside a file that has shrunk since the session start.
        file.seek(std::min(g_sessionStart, file.size()));
        bytes = file.readAll();
    }
    // Set even when the file could not be read, so later lines still queue.
    g_detached = true;
    return bytes;
}

void reattachFileLogger(const QByteArray& bytes)
{
    std::lock_guard lock(g_mutex);
    if (!g_detached)
        return;
    g_heldBytes += bytes;
    g_fileOpen = openLog();
    if (!g_fileOpen)
        return; // stay detached: the lines keep queueing and the bytes wait for the next reattach
    g_detached = false;
    if (!g_heldBytes.isEmpty()) {
        // The session restarts at the held bytes, so a later detach returns them again together
        // with newer lines.
        g_sessionStart = g_logFile->size();
        g_logFile->write(g_heldBytes);
        g_heldBytes.clear();
    }
    for (const QString& line : std::as_const(g_pending))
        g_logFile->write((line + '\n').toUtf8());
    g_logFile->flush();
    g_pending.clear();
}

void setLogRotateLimitForTest(qint64 bytes)
{
    std::lock_guard lock(g_mutex);
    // Zero or a negative value restores kLogRotateBytes.
    g_rotateLimit = bytes > 0 ? bytes : kLogRotateBytes;
}

void setLogClockForTest(qint64 (*nowMs)())
{
    std::lock_guard lock(g_mutex);
    g_clock = nowMs;
}

} // namespace kestrane

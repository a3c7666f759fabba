#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The process-wide log file: time-stamped lines appended to one text file that other processes may append to
// as well, rotated past a size limit, echoed to Qt's message output, and handed over temporarily (detach) and
// taken back (reattach) with the lines logged in between queued.
namespace kestrane {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// A file this large or larger is rotated at the next line.
inline constexpr qint64 kLogRotateBytes = 10 * 1024 * 1024;
// How long to wait before trying again after a rotation whose rename failed.
inline constexpr qint64 kLogRotateRetryMs = 60000;

// Earliest time (ms since the epoch) of the next rotation attempt after a failed one; 0 means at once.
// Guarded by the logger's mutex.
extern qint64 g_nextRotateTryMs;

void installFileLogger(const QString& path);
QString fileLoggerPath();
void logMessage(LogLevel level, const QString& category, const QString& message);
// Rotates the file once it reached the limit; logMessage calls it with the logger's mutex held.
void rotateIfTooBig();
// The bytes this run wrote to the file; empty when there is nothing to hand over.
QByteArray detachFileLogger();
void reattachFileLogger(const QByteArray& bytes);

// Test hooks: the size that triggers a rotation and the clock (ms since the epoch) the retry delay is measured
// with. A limit of 0 or less and a null clock restore the product values.
void setLogRotateLimitForTest(qint64 bytes);
void setLogClockForTest(qint64 (*nowMs)());

} // namespace kestrane

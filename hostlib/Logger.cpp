#include "hostlib/Logger.h"

namespace kestrane {

qint64 g_nextRotateTryMs = 0;

void installFileLogger(const QString&) {}
QString fileLoggerPath()
{
    return {};
}
void logMessage(LogLevel, const QString&, const QString&) {}
void rotateIfTooBig() {}
QByteArray detachFileLogger()
{
    return {};
}
void reattachFileLogger(const QByteArray&) {}
void setLogRotateLimitForTest(qint64) {}
void setLogClockForTest(std::function<qint64()>) {}

} // namespace kestrane

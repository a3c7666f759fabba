#pragma once

// A copy of the system's sleep program under a chosen path, started and ended by the test.
// Header-only so that the platform, host-library and runtime tests can all use it.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace testsupport {

class RunningCopy {
public:
    // Copies sleep to path (when nothing is there yet) and starts it from there.
    explicit RunningCopy(const QString& path)
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (!QFileInfo::exists(path) && !QFile::copy(sleep, path))
            return;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.start(path, {QStringLiteral("600")});
        m_process.waitForStarted(); // returns once the program has replaced the child
    }
    ~RunningCopy() { stop(); }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // 0 when it could not be started.
    qint64 pid() const { return m_process.processId(); }

    // Ends the process by its id and waits until it is gone.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace testsupport

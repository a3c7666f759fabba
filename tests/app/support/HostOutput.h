#pragma once
// Kestrane's reading end of the host channel inside the test process: a pipe on standard output that collects the
// lines the tool sends. Lines that are no JSON object (the test framework's own output) are passed on to the real
// standard output.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class HostOutput {
public:
    HostOutput()
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::fflush(stdout);
        m_realOut = ::dup(1);
        ::dup2(out[1], 1);
        ::close(out[1]);
        m_output = out[0];
        ::fcntl(m_output, F_SETFL, O_NONBLOCK);
    }
    ~HostOutput()
    {
        std::fflush(stdout);
        if (m_realOut >= 0)
            ::dup2(m_realOut, 1);
        sent();
        for (int fd : {m_output, m_realOut})
            if (fd >= 0)
                ::close(fd);
    }
    HostOutput(const HostOutput&) = delete;
    HostOutput& operator=(const HostOutput&) = delete;

    // The objects the tool wrote since the last call, in order.
    QList<QJsonObject> sent()
    {
        std::fflush(stdout);
        char block[4096];
        for (long n; m_output >= 0 && (n = ::read(m_output, block, sizeof block)) > 0;)
            m_pending.append(block, n);
        QList<QJsonObject> objects;
        for (qsizetype lf; (lf = m_pending.indexOf('\n')) >= 0;) {
            const QByteArray line = m_pending.left(lf + 1);
            m_pending.remove(0, lf + 1);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject())
                objects << document.object();
            else if (m_realOut >= 0)
                (void)!::write(m_realOut, line.constData(), std::size_t(line.size()));
        }
        return objects;
    }

private:
    int m_output = -1;
    int m_realOut = -1;
    QByteArray m_pending;
};

#pragma once

#include <QtGlobal>

#include <functional>

// An elapsed-time counter on a clock that tests may replace, so that time-outs of many seconds are tested
// without waiting for them.
class Stopwatch {
public:
    // The clock in milliseconds, monotonic; by default the system's steady clock.
    static std::function<qint64()> s_clock;

    void start() { m_start = now(); }
    qint64 elapsed() const { return now() - m_start; }

private:
    static qint64 now();

    qint64 m_start = now();
};

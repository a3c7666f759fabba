/*
 * Supplies Stopwatch's clock: s_clock starts as steady-clock milliseconds, and now() uses that
 * same clock whenever s_clock is empty.
 */
#include "app/live/Stopwatch.h"

#include <chrono>

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::function<qint64()> Stopwatch::s_clock = steadyMs;

qint64 Stopwatch::now()
{
    return s_clock ? s_clock() : steadyMs();
}

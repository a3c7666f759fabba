#pragma once
// benchmark_main owns main(), so a benchmark that paints makes the application object on first use.

#include <QApplication>

namespace benchsupport {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static const QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

} // namespace benchsupport

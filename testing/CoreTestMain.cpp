// main() of tests that need a Qt event loop (queued calls, timers, child processes) but no window.
#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's global pool (the raster engine fills large areas with it) ends its idle threads here, not while the process
    // exits, where the leak checkers look at every thread: LeakSanitizer's tracer crashed on one, valgrind saw one's
    // private part lost.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

#pragma once
// The end of the shared test mains, inside their Qt application object.

#include <QThreadPool>

#include <gtest/gtest.h>

namespace velmor::test {

inline int runAllTestsInQt() {
    const int result = RUN_ALL_TESTS();
    // Qt's global pool (the raster engine fills large areas with it) ends its idle threads here, not while the process
    // exits, where the leak checkers look at every thread: LeakSanitizer's tracer crashed on one, valgrind saw one's
    // private part lost.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

} // namespace velmor::test

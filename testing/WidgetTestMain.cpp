// main() of widget tests: GoogleTest inside a QApplication whose windows are offscreen unless the caller chose a
// display (scripts under Xvfb do), so that no test needs a screen.
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's global pool (the raster engine fills large areas with it) ends its idle threads here, not while the process
    // exits, where the leak checkers look at every thread: LeakSanitizer's tracer crashed on one, valgrind saw one's
    // private part lost.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

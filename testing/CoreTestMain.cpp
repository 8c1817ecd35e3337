// main() of tests that need a Qt event loop (queued calls, timers, child processes) but no window.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "QtTestRun.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return velmor::test::runAllTestsInQt();
}

// main() of widget tests: GoogleTest inside a QApplication whose windows are offscreen unless the caller chose a
// display (scripts under Xvfb do), so that no test needs a screen.
#include <QApplication>

#include <gtest/gtest.h>

#include "QtTestRun.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return velmor::test::runAllTestsInQt();
}

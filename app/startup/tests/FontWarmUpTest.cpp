#include "FontWarmUp.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace velmor {
namespace {

// A run that ends before its application object: the thread reads the configuration and ends without Qt. Were it
// to reach the font database, Qt would end the process ("Must construct a QGuiApplication"); so would a wait or a
// join that never returns, by the test's time limit.
TEST(FontWarmUp, WithoutTheApplicationItStopsAfterTheConfiguration) {
    FontWarmUp fonts;
    fonts.waitForConfiguration();
    fonts.join();
}

// Text laid out right after the wait meets the thread filling the database: Qt's lock orders them, and fontconfig is
// set up once (the sanitized build reports a second set-up as a leak).
TEST(FontWarmUp, TextRightAfterTheWaitSharesTheDatabaseTheThreadFills) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FontWarmUp fonts;
    int argc = 1;
    char name[] = "font_warm_up_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    fonts.applicationMade();
    fonts.waitForConfiguration();
    QTextLayout layout(QStringLiteral("00:00.000 文件"), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    fonts.join();
    EXPECT_GT(layout.lineAt(0).naturalTextWidth(), 0);
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

} // namespace
} // namespace velmor

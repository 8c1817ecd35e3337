// The splash library through the module layer: the real SPLASH.so shows its label and progress bar and reports the
// loading; a missing library or one that others may write shows nothing; the about box comes from ordinal 3.

#include "SplashLibrary.h"
#include "ModalAnswer.h"
#include "TestFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor;

namespace fs = std::filesystem;

namespace {

QString builtFolder() { return QString::fromUtf8(std::getenv("VELMOR_BIN_DIR") ? std::getenv("VELMOR_BIN_DIR") : ""); }

TEST(Splash, TheLibraryBesideTheProgramShowsTheLoadingAndClosesOnce) {
    SplashLibrary splash;
    ASSERT_TRUE(splash.show(builtFolder()));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "SplashWindow" && w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    auto* label = window->findChild<QLabel*>("SplashLabel");
    auto* bar = window->findChild<QProgressBar*>("SplashProgressBar");
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(label->text(), "加载...");
    EXPECT_EQ(bar->value(), 0);
    splash.setMaximum(4);
    splash.setPosition(3);
    splash.setText("Quillet.so");
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(label->text(), "Quillet.so");
    splash.close();
    EXPECT_FALSE(splash.shown());
    splash.close();
    splash.setText("after"); // nothing is left to write on
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "SplashWindow");
}

TEST(Splash, AMissingOrUntrustedLibraryShowsNothing) {
    test::TestFolder folder("splash");
    SplashLibrary none;
    EXPECT_FALSE(none.show(QString::fromStdString(folder.str())));
    fs::copy_file(builtFolder().toStdString() + "/SPLASH.so", folder / "SPLASH.so");
    fs::permissions(folder / "SPLASH.so", fs::perms::group_write, fs::perm_options::add);
    SplashLibrary untrusted;
    EXPECT_FALSE(untrusted.show(QString::fromStdString(folder.str())));
    EXPECT_EQ(SplashLibrary::showAbout(QString::fromStdString(folder.str()), nullptr),
              SplashLibrary::AboutAnswer::NotShown);
    none.setPosition(1);
}

TEST(Splash, TheAboutBoxComesFromTheLibrary) {
    QString title;
    test::whenModal([&](QWidget* box) {
        title = box->windowTitle();
        static_cast<QDialog*>(box)->accept();
    });
    EXPECT_EQ(SplashLibrary::showAbout(builtFolder(), nullptr), SplashLibrary::AboutAnswer::Closed);
    EXPECT_EQ(title, "关于");
    // Its update button asks the program for the update check.
    test::whenModal([](QWidget* box) { box->findChild<QAbstractButton*>("ButtonCheckUpdate")->click(); });
    EXPECT_EQ(SplashLibrary::showAbout(builtFolder(), nullptr), SplashLibrary::AboutAnswer::CheckUpdate);
}

} // namespace

// Install, setup and uninstall with the real program on a private Xvfb, driven by xdotool as a person would, in a
// home of its own (SetupHome) with xdg-open replaced by a recorder: "/Install" from a copy of the delivery, then the
// installed program's "/Setup"; "/Setup" with the program's own folder; a copy outside the installed folder starting
// with the forced setup; "/Uninstall". Results are checked from outside; the three dialogs are kept as screenshots in
// the test's output folder. Skips, with the reason, where Xvfb, xdotool or a desktop tool is missing.
//
// The session has no D-Bus, and a dbus-launch in PATH records any start: the program must not autolaunch a bus (its
// fork from Qt's bus thread once hung before its exec, and the start with it). While the uninstall's MIME database
// tool is held, the program keeps its event loop: its progress window shows, and it ends when its display goes. Each
// start of the program is a process group of its own that ends with the test, children and all.

#include "EndWithParent.h"
#include "FreedesktopWriter.h"
#include "InstallFiles.h"
#include "SetupHome.h"
#include "TestProcess.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

using namespace velmor;
namespace fs = std::filesystem;

namespace {

using recorddialogtest::waitFor;
using recorddialogtest::xdotool;

QString readText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Whether a process of the group is a child of this process: group ids come free and go to others once all their
// processes have gone, and another's group is never to be ended.
bool groupIsOurs(pid_t group) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
        const size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream rest(line.substr(end + 1));
        std::string state;
        pid_t parent = 0, processGroup = 0;
        if (rest >> state >> parent >> processGroup && processGroup == group && parent == ::getpid()) return true;
    }
    return false;
}

// The visible window with this exact title, empty while there is none.
QString windowNamed(const QString& title) {
    for (const QString& id : xdotool({"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts))
        if (xdotool({"getwindowname", id}) == title) return id;
    return {};
}

class SetupSession : public ::testing::Test {
protected:
    void SetUp() override {
        // What a start leaves behind becomes this process's child rather than init's, so its group is seen as ours.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (const char* tool : {"xdotool", "gio", "update-desktop-database", "update-mime-database"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup-debian)";
        const char* bin = std::getenv("VELMOR_BIN_DIR");
        const char* testBin = std::getenv("VELMOR_TEST_BIN_DIR");
        ASSERT_TRUE(bin && testBin) << "VELMOR_BIN_DIR and VELMOR_TEST_BIN_DIR are set by ctest";
        const char* out = std::getenv("VELMOR_TEST_OUTPUT_DIR");
        output_ = out ? QString::fromLocal8Bit(out) : home_.path("shots");
        QDir(output_).removeRecursively();
        QDir().mkpath(output_);
        if (!x_.start("1024x768x24", output_ + "/xvfb.log")) GTEST_SKIP() << x_.why().toStdString();

        // The delivery as the build made it, copied by its manifest into a folder with a space in its name.
        const fs::path built = bin;
        const QStringList files = readManifest(QString::fromStdString((built / kDeliveryManifestName).string()));
        ASSERT_FALSE(files.isEmpty()) << "the build writes the delivery manifest";
        QStringList delivered = files;
        for (const QString& file : files) {
            const fs::path to = delivery() / file.toStdString();
            fs::create_directories(to.parent_path());
            fs::copy(built / file.toStdString(), to, fs::copy_options::copy_symlinks);
        }
        // Until the decoding element library is part of the build, a stand-in that registers.
        if (!files.contains("Kestrin.so")) {
            fs::copy_file(fs::path(testBin) / "setup-fixtures/KestrinZero.so", delivery() / "Kestrin.so");
            delivered.append("Kestrin.so");
            ASSERT_TRUE(
                writeManifest(QString::fromStdString((delivery() / kDeliveryManifestName).string()), delivered));
        }
        delivered_ = delivered;
        // xdg-open records what it was asked to open, and the bus address it was given.
        fs::create_directories(home_.root() / "stubs");
        std::ofstream(home_.root() / "stubs/xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + home_.path("opened.txt").toStdString() +
                   "\"\nprintf 'bus %s\\n' \"${DBUS_SESSION_BUS_ADDRESS-unset}\" >> \"" +
                   home_.path("opened.txt").toStdString() + "\"\n";
        fs::permissions(home_.root() / "stubs/xdg-open", fs::perms(0755));
        // dbus-launch records that it was started and fails, as where it is missing.
        std::ofstream(home_.root() / "stubs/dbus-launch")
            << "#!/bin/sh\necho \"$@\" >> \"" + busLaunches().toStdString() + "\"\nexit 1\n";
        // The MIME database tool waits while the hold file exists.
        const QString mimeTool = QStandardPaths::findExecutable("update-mime-database");
        std::ofstream(home_.root() / "stubs/update-mime-database")
            << "#!/bin/sh\nif [ -e \"" + mimeHold().toStdString() + "\" ]; then\n  : > \"" + mimeHold().toStdString() +
                   ".seen\"\n  while [ -e \"" + mimeHold().toStdString() + "\" ]; do sleep 0.1; done\nfi\nexec \"" +
                   mimeTool.toStdString() + "\" \"$@\"\n";
        for (const char* stub : {"dbus-launch", "update-mime-database"})
            fs::permissions(home_.root() / "stubs" / stub, fs::perms(0755));
    }

    void TearDown() override {
        if (HasFailure() && !output_.isEmpty()) x_.shoot(output_ + "/failure.png");
        // Whatever the starts left behind (a child that never reached its exec, say) ends with them.
        for (const pid_t group : groups_)
            if (groupIsOurs(group)) ::kill(-group, SIGKILL);
        program_.waitForFinished(5000);
    }

    fs::path delivery() const { return home_.root() / "the delivery"; }
    QString target() const { return home_.path("data/Velmor"); }
    QString busLaunches() const { return home_.path("dbus-launch.txt"); }
    QString mimeHold() const { return home_.path("hold-mime"); }
    bool busLaunched() const { return QFileInfo::exists(busLaunches()); }

    void start(const QString& program, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the home of SetupHome, DISPLAY
        env.insert("PATH", home_.path("stubs") + ":" + env.value("PATH"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("QT_QPA_PLATFORMTHEME");
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.setChildProcessModifier([parent = getpid()] {
            ::setpgid(0, 0);
            test::endWithParent(parent);
        });
        program_.start(program, arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
        groups_.push_back(pid_t(program_.processId()));
    }

    // Waits for the window, gives it the keyboard and answers with keys. The wait ends as well when the program started
    // here has ended or has started dbus-launch, which would keep it from its window.
    QString focus(const QString& title) {
        QString id;
        const bool own = program_.state() != QProcess::NotRunning;
        EXPECT_TRUE(waitFor([&] {
            return !(id = windowNamed(title)).isEmpty() || busLaunched() || (own && program_.waitForFinished(0));
        })) << title.toStdString();
        EXPECT_FALSE(busLaunched()) << "the program autolaunched a session bus: "
                                    << readText(busLaunches()).toStdString();
        EXPECT_FALSE(id.isEmpty()) << title.toStdString()
                                   << (own && program_.state() == QProcess::NotRunning
                                           ? ": the program ended without it"
                                           : "");
        if (!id.isEmpty()) xdotool({"windowfocus", "--sync", id});
        return id;
    }
    // A key that closes the window of that title. Right after a window shows, the toolkit may still send keys to the
    // window that had the focus before, so the key is pressed again while the window stays open.
    // done: what shows that the key was taken (by default, the window has gone).
    bool closeWith(const QString& title, const QString& key, std::function<bool()> done = {}) {
        if (!done) done = [&] { return windowNamed(title).isEmpty(); };
        QString id = focus(title);
        for (int tries = 0; tries < 6 && !id.isEmpty(); ++tries) {
            xdotool({"key", key});
            if (waitFor(done, 10000)) return true;
            xdotool({"windowfocus", "--sync", id});
        }
        return false;
    }
    void shoot(const QString& name) { EXPECT_TRUE(x_.shoot(output_ + '/' + name + ".png")) << name.toStdString(); }

    test::SetupHome home_{"unused"};
    recorddialogtest::XvfbSession x_;
    QString output_;
    QStringList delivered_;
    QProcess program_;
    std::vector<pid_t> groups_;
};

} // namespace

TEST_F(SetupSession, InstallSetUpAndUninstallLeaveTheUsersDesktopAsItWas) {
    // "/Install": agree, next, the default folder, install. Nothing moves before the last key, so a start whose keys
    // went astray is ended and made again.
    bool installed = false;
    for (int tries = 0; tries < 3 && !installed; ++tries) {
        start(QString::fromStdString((delivery() / "velmor").string()), {"/Install"});
        ASSERT_FALSE(focus("安装 Velmor - 用户协议").isEmpty());
        if (tries == 0) shoot("install-dialog");
        xdotool({"key", "space", "Tab", "space"});
        if (tries == 0) shoot("install-location");
        xdotool({"key", "Return"});
        installed = program_.waitForFinished(20000);
        if (!installed) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }
    ASSERT_TRUE(installed) << "the installer ends after starting the installed program";

    // The installed program's "/Setup", started by the installer.
    ASSERT_FALSE(focus("安装设置").isEmpty()) << "the installed program sets itself up";
    shoot("setup-dialog");
    const auto congratulated = [] { return !windowNamed("恭喜").isEmpty(); };
    ASSERT_TRUE(closeWith("安装设置", "Return", congratulated));
    ASSERT_TRUE(closeWith("恭喜", "Return"));
    ASSERT_TRUE(waitFor([&] { return windowNamed("安装设置").isEmpty() && windowNamed("恭喜").isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return readText(home_.path("opened.txt")).contains("readme.html"); }));
    EXPECT_TRUE(waitFor([&] { return readText(home_.path("opened.txt")).contains("bus unset"); }))
        << "a program started from ours finds or starts a bus of its own";

    for (const QString& file : delivered_) {
        EXPECT_TRUE(QFileInfo(target() + '/' + file).exists() || QFileInfo(target() + '/' + file).isSymLink())
            << file.toStdString();
        EXPECT_FALSE(QFileInfo(QString::fromStdString((delivery() / file.toStdString()).string())).isSymLink() ||
                     QFileInfo::exists(QString::fromStdString((delivery() / file.toStdString()).string())))
            << "moved, and the installer's program removed by the setup: " << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo(target() + "/BACKEND/flac").isSymLink() || !delivered_.contains("BACKEND/flac"));
    EXPECT_EQ(readManifest(target() + "/velmor.installed"), delivered_);
    EXPECT_TRUE(readText(target() + "/velmor.ini").contains("Installed=1"));
    EXPECT_TRUE(test::toolOutput({"gio", "mime", "audio/x-wav"}).contains("“audio/x-wav”: velmor.desktop"));
    EXPECT_EQ(QFileInfo(home_.path("home/.local/bin/velmor")).symLinkTarget(), target() + "/velmor");
    EXPECT_TRUE(QFileInfo::exists(home_.path("data/velmor/install.ini")));

    // "/Setup" naming the program's own folder deletes nothing there.
    start(target() + "/velmor", {"/Setup", target() + "/"});
    ASSERT_TRUE(closeWith("安装设置", "Return", congratulated));
    ASSERT_TRUE(closeWith("恭喜", "Return"));
    ASSERT_TRUE(program_.waitForFinished(60000));
    EXPECT_TRUE(QFileInfo::exists(target() + "/velmor"));

    // Installed where it runs: the main window, after the first run's folder question; Help > About shows the splash
    // library's about box.
    start(target() + "/velmor", {});
    ASSERT_TRUE(closeWith("请选择临时文件夹", "Return"));
    bool about = false;
    for (int tries = 0; tries < 6 && !about; ++tries) {
        ASSERT_FALSE(focus("Velmor 2.0.0.5 正式版").isEmpty()) << "the installed program runs";
        xdotool({"key", "alt+h", "a"});
        about = waitFor([&] { return !windowNamed("关于").isEmpty(); }, 10000);
        if (!about) xdotool({"key", "Escape"});
    }
    ASSERT_TRUE(about) << "Help > About";
    shoot("about-box");
    EXPECT_TRUE(closeWith("关于", "Escape"));
    program_.terminate();
    ASSERT_TRUE(program_.waitForFinished(30000));

    // A copy elsewhere is not installed where it runs: setup comes first, as the only window.
    const QString copy = home_.path("copy");
    QDir().mkpath(copy);
    ASSERT_TRUE(QFile::copy(target() + "/velmor", copy + "/velmor"));
    start(copy + "/velmor", {});
    EXPECT_FALSE(focus("安装设置").isEmpty()) << "the forced setup";
    EXPECT_TRUE(windowNamed("Velmor 2.0.0.5 正式版").isEmpty()) << "no main window before it";
    program_.kill();
    program_.waitForFinished(5000);

    // "/Uninstall" with a file of the user's in the program folder.
    std::ofstream(target().toStdString() + "/mine.txt") << "mine";
    start(target() + "/velmor", {"/Uninstall"});
    ASSERT_FALSE(focus("卸载").isEmpty());
    shoot("uninstall-dialog");
    ASSERT_TRUE(closeWith("卸载", "space"));
    // The closing message has no caption: each window the program shows is answered until it ends.
    ASSERT_TRUE(waitFor([&] {
        const QStringList ids = xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId())})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            xdotool({"windowfocus", "--sync", id});
            xdotool({"key", "Return"});
        }
        return program_.waitForFinished(200);
    })) << "the uninstall tells it is done and ends";

    EXPECT_EQ(readText(home_.mimeAppsList()), home_.seededMimeApps());
    EXPECT_EQ(QDir(home_.applications()).entryList({"velmor*"}), QStringList());
    EXPECT_EQ(QDir(home_.desktop()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(home_.path("config/menus/applications-merged/velmor-2.0.0.5.menu")));
    EXPECT_FALSE(QFileInfo::exists(home_.path("data/mime/packages/velmor.xml")));
    EXPECT_FALSE(QFileInfo(home_.path("home/.local/bin/velmor")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home_.path("data/velmor/install.ini")));
    EXPECT_TRUE(test::toolOutput({"gio", "mime", "audio/x-wav"}).contains("“audio/x-wav”: old.desktop"));
    EXPECT_EQ(QDir(target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"mine.txt"});
    EXPECT_FALSE(busLaunched()) << readText(busLaunches()).toStdString();
}

TEST_F(SetupSession, UninstallShowsItsProgressWhileTheDesktopIsRemadeAndEndsWithItsDisplay) {
    // The delivery as an installed folder whose MIME package is still there, so the uninstall remakes the database.
    ASSERT_TRUE(QFile::copy(QString::fromStdString((delivery() / kDeliveryManifestName).string()),
                            QString::fromStdString((delivery() / kInstallManifestName).string())));
    QDir().mkpath(home_.path("data/mime/packages"));
    std::ofstream(home_.path("data/mime/packages/velmor.xml").toStdString()) << "<mime-info/>\n";
    std::ofstream(mimeHold().toStdString()) << "";
    start(QString::fromStdString((delivery() / "velmor").string()), {"/Uninstall"});
    ASSERT_TRUE(closeWith("卸载", "space", [&] { return QFileInfo::exists(mimeHold() + ".seen"); }));
    EXPECT_FALSE(focus("正在卸装...").isEmpty()) << "the progress shows while the MIME database is remade";
    // The tool still holds: only a program that keeps its event loop learns that its display has gone.
    x_.stop();
    EXPECT_TRUE(program_.waitForFinished(60000)) << "the program ends with its display";
    QFile::remove(mimeHold());
    EXPECT_FALSE(busLaunched()) << readText(busLaunches()).toStdString();
}

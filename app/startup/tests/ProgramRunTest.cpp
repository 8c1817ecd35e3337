// The real program offscreen, from a program folder of its own (a copy of the binary beside a link to the built
// PlugIn folder) with HOME and the XDG folders in the test's folder: a second start hands its files to the running
// instance and ends at once without a window; SIGTERM and SIGHUP end a run in order (recent list kept, temporary
// folder empty); a line from another user is dropped unanswered.

#include "MacroLine.h"
#include "SoxMedia.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace velmor;

namespace fs = std::filesystem;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr uid_t kNobody = 65534;

class ProgramRun : public ::testing::Test {
protected:
    ProgramRun() {
        const fs::path built = std::getenv("VELMOR_BIN_DIR") ? std::getenv("VELMOR_BIN_DIR") : "";
        fs::create_directories(folder / "bin");
        fs::copy_file(built / "velmor", folder / "bin/velmor");
        fs::create_directory_symlink(built / "PlugIn", folder / "bin/PlugIn");
        for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "run"})
            fs::create_directories(folder / sub);
        fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
        // Documents of 256 KB and more live in temporary files, so an open document shows in the folder.
        std::ofstream(folder / "bin/velmor.ini") << "[General]\nFirstRun=0\nKeepRecentFiles=1\n"
                                                    "[Disk]\nThresholdOfMemoryOrDisk=256\n";
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            test::makeWave(folder / name, {.rate = 8000, .frames = 8000 * 20});
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("home/.config"));
        env.insert("XDG_CACHE_HOME", path("home/.cache"));
        env.insert("XDG_DATA_HOME", path("home/.local/share"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    QString path(const fs::path& name) const { return QString::fromStdString(folder.str(name)); }
    QString tempFolder() const { return path("home/.cache/velmor/tmp"); }
    QString socket() const { return path("run/velmor/velmor"); }

    // Starts the program (as another user when prefix names setpriv and its options).
    void start(QProcess& p, const QStringList& arguments, const QStringList& prefix = {}) {
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(path(""));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (prefix.isEmpty()) {
            p.start(path("bin/velmor"), arguments);
        } else {
            p.start(prefix.front(), prefix.mid(1) + QStringList{path("bin/velmor")} + arguments);
        }
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    static bool waitFor(const std::function<bool()>& condition, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms) return false;
            QTest::qWait(50);
        }
        return true;
    }
    int tempFiles() const { return static_cast<int>(QDir(tempFolder()).entryList(QDir::Files).size()); }
    // Waits until at least `least` temporary files exist and their number has held for a second: the files an
    // open makes come within milliseconds of each other.
    bool waitForOpens(int least) {
        int last = -1;
        QElapsedTimer held;
        return waitFor([&] {
            const int now = tempFiles();
            if (now != last) {
                last = now;
                held.start();
            }
            return now >= least && held.elapsed() >= 1000;
        });
    }
    bool listening() const { return fs::is_socket(socket().toStdString()); }
    // Ends the process with a signal; true when it then exits by itself with 0.
    static bool endsWith(QProcess& p, int signalNumber) {
        ::kill(static_cast<pid_t>(p.processId()), signalNumber);
        return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Section "Recent Files" of the program's INI, key 0 first.
    QStringList recentFiles() const {
        QFile ini(path("bin/velmor.ini"));
        if (!ini.open(QIODevice::ReadOnly)) return {};
        QStringList files;
        bool inSection = false;
        for (const QByteArray& raw : ini.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith('['))
                inSection = line == "[Recent Files]";
            else if (inSection && line.contains('='))
                files.append(line.section('=', 1));
        }
        return files;
    }

    test::TestFolder folder{"programrun"};
};

TEST_F(ProgramRun, ASecondStartHandsItsFilesToTheRunningInstanceAndEndsAtOnce) {
    QProcess a;
    start(a, {});
    ASSERT_TRUE(waitFor([&] { return listening(); })) << "the first start listens";
    const int before = tempFiles();

    QProcess b;
    b.setProcessChannelMode(QProcess::SeparateChannels);
    b.setProcessEnvironment(environment());
    b.setWorkingDirectory(path(""));
    QElapsedTimer t;
    t.start();
    b.start(path("bin/velmor"), {"a.wav", path("b.wav")}); // a relative name is handed over as an absolute one
    ASSERT_TRUE(b.waitForFinished(10000));
    EXPECT_EQ(b.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(b.readAllStandardError().isEmpty());
    EXPECT_FALSE(QFile::exists(path("home/.config/velmor/velmor.ini")));
    EXPECT_EQ(recentFiles(), QStringList()) << "the forwarding start writes no settings";

    ASSERT_TRUE(waitForOpens(before + 2)) << "the instance opens both files";
    EXPECT_TRUE(endsWith(a, SIGTERM));
    EXPECT_EQ(recentFiles(), QStringList({path("b.wav"), path("a.wav")}));
    EXPECT_EQ(tempFiles(), 0) << QDir(tempFolder()).entryList(QDir::Files).join(" ").toStdString();
}

TEST_F(ProgramRun, SetupInstallAndUninstallSayTheyAreNotThereYetAndEnd) {
    for (const QString mode : {"/Setup", "/Install", "/Uninstall"}) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(path("bin/velmor"), {mode});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << mode.toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains(mode.toUtf8() + " is not available"));
    }
    EXPECT_FALSE(listening()) << "no mode but the normal run claims the socket";
}

TEST_F(ProgramRun, SighupEndsARunWithItsOwnFileInOrder) {
    QProcess a;
    start(a, {path("c.wav")});
    ASSERT_TRUE(waitFor([&] { return listening(); }));
    ASSERT_TRUE(waitForOpens(1));
    EXPECT_TRUE(endsWith(a, SIGHUP));
    EXPECT_EQ(recentFiles(), QStringList({path("c.wav")}));
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(ProgramRun, ALineFromAnotherUserIsDroppedUnanswered) {
    if (::geteuid() != 0) GTEST_SKIP() << "running the instance as another user needs root (setpriv)";
    if (!QFile::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
    const QStringList asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    QProcess a;
    start(a, {}, asNobody);
    ASSERT_TRUE(waitFor([&] { return listening(); }));

    // A client that sends one line and tells what came back.
    const std::string client = "import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX); s.settimeout(5); s.connect(sys.argv[1])\n"
                               "try:\n"
                               "    s.sendall(sys.argv[2].encode()+b'\\n'); r=s.recv(16)\n"
                               "except socket.timeout: r=b'timeout'\n"
                               "except (ConnectionResetError, BrokenPipeError): r=b''\n"
                               "print(r.decode().strip() or 'closed')\n";
    const auto send = [&](const QString& file, bool nobody) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", client, socket().toStdString(),
                                         makeLoadMacro(file).toStdString()};
        if (nobody) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        return test::runProcess(argv, 20000).output.trimmed().toStdString();
    };
    EXPECT_EQ(send(path("a.wav"), false), "closed") << "root may reach the socket, but is not its user";
    EXPECT_EQ(send(path("b.wav"), true), "OK");
    ASSERT_TRUE(waitForOpens(1));
    EXPECT_TRUE(endsWith(a, SIGTERM));
    EXPECT_EQ(recentFiles(), QStringList({path("b.wav")}));
}

} // namespace

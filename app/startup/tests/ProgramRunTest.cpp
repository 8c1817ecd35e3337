// The real program offscreen, from a program folder of its own (a copy of the binary beside a link to the built
// PlugIn folder) with HOME and the XDG folders in the test's folder: a second start hands its files to the running
// instance and ends at once without a window, whatever bytes their names hold; SIGTERM and SIGHUP end a run in order
// (recent list kept, temporary folder empty), also while a box of the start is open; a start removes the work files
// of killed runs but never a running instance's; a line from another user is dropped unanswered.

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
        // Installed where it runs, so no setup comes first.
        std::ofstream(folder / "bin/velmor.ini")
            << "[General]\nFirstRun=0\nKeepRecentFiles=1\nInstalled=1\n"
               "InstallLocation="
            << fs::canonical(folder / "bin").string() << "\n[Disk]\nThresholdOfMemoryOrDisk=256\n";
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
    // Starts the program with arguments of any bytes (QProcess would spell them as UTF-8): a shell turns the octal
    // escapes back into bytes and becomes the program.
    void startWithBytes(QProcess& p, const std::vector<std::string>& arguments) {
        QStringList escaped{"-c",
                            "program=$1; shift; n=$#; i=0\n"
                            "while [ $i -lt $n ]; do set -- \"$@\" \"$(printf '%b' \"$1\")\"; shift; i=$((i+1)); done\n"
                            "exec \"$program\" \"$@\"",
                            "start", path("bin/velmor")};
        for (const std::string& argument : arguments) {
            QString octal;
            for (const unsigned char c : argument) octal += QString::asprintf("\\0%03o", c);
            escaped.append(octal);
        }
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(path(""));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("/bin/sh", escaped);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    // Whether the process holds a shared flock, as a running instance holds its temporary folder.
    static bool holdsSharedLock(const QProcess& p) {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly)) return false;
        const QByteArray pid = QByteArray::number(p.processId());
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 4 && fields[1] == "FLOCK" && fields[3] == "READ" && fields[4] == pid) return true;
        }
        return false;
    }
    QStringList tempFileNames() const { return QDir(tempFolder()).entryList(QDir::Files, QDir::Name); }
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
    b.start(path("bin/velmor"), {"a.wav", path("b.wav")}); // a relative name is handed over as an absolute one
    // It ends by itself, without waiting for the instance to open anything.
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(b.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_TRUE(b.readAllStandardError().isEmpty());
    EXPECT_FALSE(QFile::exists(path("home/.config/velmor/velmor.ini")));
    EXPECT_EQ(recentFiles(), QStringList()) << "the forwarding start writes no settings";

    ASSERT_TRUE(waitForOpens(before + 2)) << "the instance opens both files";
    EXPECT_TRUE(endsWith(a, SIGTERM));
    EXPECT_EQ(recentFiles(), QStringList({path("b.wav"), path("a.wav")}));
    EXPECT_EQ(tempFiles(), 0) << QDir(tempFolder()).entryList(QDir::Files).join(" ").toStdString();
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
    // The other user runs a program folder of its own: the built plug-ins may lie where it cannot enter (a checkout
    // in a private folder).
    fs::remove(folder / "bin/PlugIn");
    fs::copy(fs::path(std::getenv("VELMOR_BIN_DIR")) / "PlugIn", folder / "bin/PlugIn", fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
    const QStringList asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (!test::runProcess({asNobody[0].toStdString(), asNobody[1].toStdString(), asNobody[2].toStdString(),
                           asNobody[3].toStdString(), "--", "/usr/bin/test", "-x", folder.str("bin/velmor")})
             .ok())
        GTEST_SKIP() << "user nobody cannot reach " << folder.str() << ": a folder above it is private (set TMPDIR "
                     << "to a folder others may enter)";
    QProcess a;
    start(a, {}, asNobody);
    ASSERT_TRUE(waitFor([&] { return listening(); }));

    // A client that sends one line and tells what came back.
    const std::string client = "import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX); s.settimeout(60); s.connect(sys.argv[1])\n"
                               "try:\n"
                               "    s.sendall(sys.argv[2].encode()+b'\\n'); r=s.recv(16)\n"
                               "except socket.timeout: r=b'timeout'\n"
                               "except (ConnectionResetError, BrokenPipeError): r=b''\n"
                               "print(r.decode().strip() or 'closed')\n";
    const auto send = [&](const QString& file, bool nobody) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", client, socket().toStdString(),
                                         makeLoadMacro(file).toStdString()};
        if (nobody) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        return test::runProcess(argv, 90000).output.trimmed().toStdString();
    };
    EXPECT_EQ(send(path("a.wav"), false), "closed") << "root may reach the socket, but is not its user";
    EXPECT_EQ(send(path("b.wav"), true), "OK");
    ASSERT_TRUE(waitForOpens(1));
    EXPECT_TRUE(endsWith(a, SIGTERM));
    EXPECT_EQ(recentFiles(), QStringList({path("b.wav")}));
}

TEST_F(ProgramRun, APathArrivesWholeWhateverBytesItHolds) {
    const test::WaveSpec wave{.rate = 8000, .frames = 8000 * 20};
    // A name that is not UTF-8, for the first start.
    const std::string odd = folder.str("\xff\xfe.wav");
    test::makeWave(folder / "odd.wav", wave); // the media maker's arguments are UTF-8
    fs::rename(folder / "odd.wav", odd);
    // For the second: a folder named so that the macro line would end early and a second one ask for c.wav, which
    // nobody names; and "link/../b.wav" where the link leads into real/inner, so the system means real/b.wav.
    const std::string early = folder.str("x\n[LOAD(\"") + folder.str("c.wav");
    fs::create_directories(fs::path(early).parent_path());
    test::makeWave(early, wave);
    fs::create_directories(folder / "real/inner");
    fs::create_directory_symlink(folder / "real/inner", folder / "link");
    test::makeWave(folder / "real/b.wav", wave);

    QProcess a;
    startWithBytes(a, {odd});
    ASSERT_TRUE(waitFor([&] { return listening(); }));
    ASSERT_TRUE(waitForOpens(1)) << "the first start opens a name that is not UTF-8";
    const int perFile = tempFiles();
    QProcess b;
    startWithBytes(b, {early, "link/../b.wav"});
    ASSERT_TRUE(b.waitForFinished(10000));
    EXPECT_EQ(b.exitCode(), 0);
    ASSERT_TRUE(waitForOpens(3 * perFile)) << "the instance opens two files more";
    EXPECT_EQ(tempFiles(), 3 * perFile);
    EXPECT_TRUE(endsWith(a, SIGTERM));
    const QStringList recent = recentFiles();
    EXPECT_TRUE(recent.contains(path("real/b.wav"))) << recent.join(" | ").toStdString();
    EXPECT_FALSE(recent.contains(path("b.wav"))) << "resolved as text";
    EXPECT_FALSE(recent.contains(path("c.wav"))) << "a line nobody sent was obeyed";
}

TEST_F(ProgramRun, SigtermWhileABoxOfTheStartIsOpenEndsTheRunInOrder) {
    // A FAVORITE.INI that cannot be read: the start says so in a box while the window is being made.
    fs::create_directory(folder / "bin/FAVORITE.INI");
    QProcess a;
    start(a, {path("c.wav")});
    ASSERT_TRUE(waitFor([&] { return listening(); }));
    EXPECT_TRUE(endsWith(a, SIGTERM));
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(ProgramRun, AStartRemovesTheWorkFilesOfKilledRunsButNeverThoseOfARunningInstance) {
    QProcess a;
    start(a, {path("a.wav")});
    ASSERT_TRUE(waitFor([&] { return listening() && holdsSharedLock(a); }));
    ASSERT_TRUE(waitForOpens(1));
    // Work files as killed runs leave them, and files that are none of the program's.
    const fs::path tmp = tempFolder().toStdString();
    for (const char* name : {"UDCABCDE.TMP", "UDDABCDE.TMP", "FE_ABCDE.wav", "QZBABCDE.TMP", "QZMABCDE.TMP",
                             "notes.txt", "QZ_abcde.TMP", "QZ_ABCD.TMP", "QZ_ABCDE.TMP.keep", "UDXABCDE.TMP"})
        std::ofstream(tmp / name) << "x";
    const QStringList planted = tempFileNames();

    // Beside a running instance nothing is taken for a killed run's.
    QProcess b;
    start(b, {});
    ASSERT_TRUE(waitFor([&] { return holdsSharedLock(b); }));
    EXPECT_EQ(tempFileNames(), planted);
    EXPECT_TRUE(endsWith(b, SIGTERM));
    EXPECT_EQ(tempFileNames(), planted);

    // Once the instance is killed its files are left over too, and the next start finds itself alone.
    ::kill(static_cast<pid_t>(a.processId()), SIGKILL);
    ASSERT_TRUE(a.waitForFinished(15000));
    QProcess c;
    start(c, {});
    ASSERT_TRUE(waitFor([&] { return holdsSharedLock(c); }));
    EXPECT_EQ(tempFileNames(),
              QStringList({"QZ_ABCD.TMP", "QZ_ABCDE.TMP.keep", "QZ_abcde.TMP", "UDXABCDE.TMP", "notes.txt"}));
    EXPECT_TRUE(endsWith(c, SIGTERM));
}

} // namespace

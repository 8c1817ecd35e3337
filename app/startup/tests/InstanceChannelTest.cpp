// The instance socket in one process: the server here, each client on a thread of its own (the client blocks on its
// answers while the server needs the event loop). Lines arrive in order and are answered on receipt; non-macros and
// refused lines stop the client; a second claim finds the first; a stale socket file is taken over; the socket lies
// in a private folder below $XDG_RUNTIME_DIR; a line split over writes is read whole; the lock that makes claims take
// turns dies with its holder, and whatever was planted at its name gives way to it.

#include "InstanceChannel.h"
#include "LocalSocket.h"
#include "MacroLine.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <utility>
#include <vector>

using namespace velmor;

namespace fs = std::filesystem;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs the client on its own thread and the event loop here until it is done.
template <typename Work> auto whileServing(Work work) {
    auto done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return done.get();
}

// Runs the event loop until done() holds; false when it does not within a minute.
bool serveUntil(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A raw client's connection to the socket at path; -1 when none.
int rawClient(const QString& path) {
    int error = 0;
    return platform::connectLocalSocket(path.toStdString(), 5000, error);
}

bool sendRaw(int client, const QByteArray& bytes) {
    return platform::sendLocal(client, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

// Whatever the server sends until it hangs up (or is silent for five seconds).
QByteArray receiveUntilClosed(int client) {
    QByteArray got;
    char chunk[256];
    while (platform::waitDescriptor(client, false, std::chrono::steady_clock::now() + std::chrono::seconds(5))) {
        const long n = platform::receiveLocal(client, chunk, sizeof(chunk));
        if (n == 0) break;
        if (n > 0) got.append(chunk, n);
    }
    return got;
}

class Channel : public ::testing::Test {
protected:
    Channel() { socket = QString::fromStdString(folder.str("velmor")); }
    // Every line the server receives goes into received; accept answers it (all are accepted by default).
    void noteLines(InstanceChannel& server, std::function<bool(const QString&)> accept = nullptr) {
        server.OnMacro = [this, accept](const QString& line) {
            received.append(line);
            return !accept || accept(line);
        };
    }

    test::TestFolder folder{"channel"};
    QString socket;
    QStringList received;
};

TEST_F(Channel, LinesArriveInOrderAndAreAnsweredOnReceipt) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server);
    const QStringList lines = {makeLoadMacro("/m/a.wav"), makeLoadMacro(QString::fromUtf8("/音乐/b \")].wav")),
                               makeLoadMacro("/m/" + QString(5000, 'c') + ".wav")};
    const ForwardResult r = whileServing([&] { return InstanceChannel::forward(socket, lines); });
    EXPECT_EQ(r.failure, ForwardResult::Failure::None);
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(received, lines);
}

TEST_F(Channel, ARefusedOrMalformedLineStopsTheClient) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server, [](const QString& line) { return !line.contains("refused"); });
    const QStringList lines = {makeLoadMacro("/a"), "not a macro", makeLoadMacro("/b")};
    ForwardResult r = whileServing([&] { return InstanceChannel::forward(socket, lines); });
    EXPECT_EQ(r.failure, ForwardResult::Failure::MacroFailed);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(received, QStringList({makeLoadMacro("/a")})) << "a non-macro never reaches the window";
    r = whileServing([&] {
        return InstanceChannel::forward(socket, {makeLoadMacro("/refused"), makeLoadMacro("/c")});
    });
    EXPECT_EQ(r.failure, ForwardResult::Failure::MacroFailed);
    EXPECT_EQ(r.sent, 0);
}

TEST_F(Channel, NothingAClientSendsAfterARefusedLineIsObeyed) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server);
    // A path with a line break as an old sender would have written it: one macro broken in two lines.
    const QByteArray answers = whileServing([&] {
        const int client = rawClient(socket);
        if (client < 0) return QByteArray("unconnected");
        const QByteArray got = sendRaw(client, "[LOAD(\"/m/x\n[LOAD(\"/m/evil.wav\")]\n") ? receiveUntilClosed(client)
                                                                                          : QByteArray("unsent");
        platform::closeDescriptor(client);
        return got;
    });
    EXPECT_EQ(answers, "ERR\n");
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(Channel, ALineOverTheLimitClosesTheConnection) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    int received = 0;
    server.OnMacro = [&](const QString&) { return ++received > 0; };
    const QString huge = makeLoadMacro("/" + QString(kMaxMacroBytes, 'x'));
    const ForwardResult r = whileServing([&] {
        return InstanceChannel::forward(socket, {makeLoadMacro("/a"), huge, makeLoadMacro("/b")});
    });
    EXPECT_EQ(r.failure, ForwardResult::Failure::MacroFailed);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(received, 1);
}

TEST_F(Channel, ASecondClaimFindsTheFirstAndNoServerIsSaidSo) {
    EXPECT_EQ(InstanceChannel::forward(socket, {makeLoadMacro("/a")}, 1000).failure, ForwardResult::Failure::NoServer);
    {
        InstanceChannel first(socket);
        ASSERT_EQ(first.claim(), InstanceClaim::Listening);
        InstanceChannel second(socket);
        EXPECT_EQ(second.claim(), InstanceClaim::AnotherInstance);
        EXPECT_EQ(InstanceChannel(QString()).claim(), InstanceClaim::NoChannel);
    }
    EXPECT_FALSE(fs::exists(socket.toStdString())) << "the instance removes its socket at its end";
}

TEST_F(Channel, ALineSplitOverWritesAndLinesSharingOneWriteAreEachAnswered) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server);
    const QStringList lines = {makeLoadMacro("/m/a.wav"), makeLoadMacro("/m/b.wav"), makeLoadMacro("/m/c.wav")};
    const int client = rawClient(socket);
    ASSERT_GE(client, 0);
    // The first part of a line, read by the server (nothing of it is left in the socket) before the rest is sent.
    ASSERT_TRUE(sendRaw(client, lines[0].toUtf8().left(7)));
    ASSERT_TRUE(serveUntil([&] {
        int unread = -1;
        return ::ioctl(client, SIOCOUTQ, &unread) == 0 && unread == 0;
    }));
    char chunk[64];
    EXPECT_EQ(platform::receiveLocal(client, chunk, sizeof(chunk)), platform::kNothingYet) << "half a line unanswered";
    ASSERT_TRUE(sendRaw(client, lines[0].toUtf8().mid(7) + '\n' + lines[1].toUtf8() + '\n' + lines[2].toUtf8() + '\n'));
    QByteArray answers;
    EXPECT_TRUE(serveUntil([&] {
        const long n = platform::receiveLocal(client, chunk, sizeof(chunk));
        if (n > 0) answers.append(chunk, n);
        return n == 0 || answers.count('\n') >= 3;
    }));
    platform::closeDescriptor(client);
    EXPECT_EQ(answers, "OK\nOK\nOK\n");
    EXPECT_EQ(received, lines);
}

TEST_F(Channel, AClientThatReadsItsAnswersLateGetsEveryAnswerInOrder) {
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server);
    // Far more answers than the socket holds: the server waits for the client to read them before it reads on.
    QStringList lines;
    QByteArray unsent;
    for (int i = 0; i < 3000; ++i) {
        lines.append(makeLoadMacro(QString("/m/%1.wav").arg(i)));
        unsent += lines.back().toUtf8() + '\n';
    }
    const int client = rawClient(socket);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(serveUntil([&] {
        const long n = platform::sendLocal(client, unsent.constData(), static_cast<size_t>(unsent.size()));
        if (n > 0) unsent.remove(0, n);
        return n < 0 || unsent.isEmpty();
    }));
    QByteArray answers;
    char chunk[4096];
    EXPECT_TRUE(serveUntil([&] {
        const long n = platform::receiveLocal(client, chunk, sizeof(chunk));
        if (n > 0) answers.append(chunk, n);
        return n == 0 || answers.size() >= 3 * 3000;
    }));
    platform::closeDescriptor(client);
    EXPECT_EQ(answers, QByteArray("OK\n").repeated(3000));
    EXPECT_EQ(received, lines);
}

TEST_F(Channel, TheLockOfAClaimThatWasKilledIsFreeAtOnce) {
    const std::string lock = socket.toStdString() + ".lock";
    QProcess holder;
    holder.start("python3", {"-c",
                             "import fcntl,os,sys,time\n"
                             "f=os.open(sys.argv[1],os.O_RDWR|os.O_CREAT); fcntl.flock(f,fcntl.LOCK_EX)\n"
                             "print('held',flush=True); time.sleep(600)",
                             QString::fromStdString(lock)});
    ASSERT_TRUE(holder.waitForReadyRead(60000)) << "python3 took no lock";
    EXPECT_EQ(platform::takeLockFile(lock, 0), -1) << "the holder's lock is the one claims take";
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(60000));

    InstanceChannel server(socket);
    EXPECT_EQ(server.claim(), InstanceClaim::Listening);
    const int again = platform::takeLockFile(lock, 0);
    EXPECT_GE(again, 0) << "the claim gives the lock back when done";
    platform::closeDescriptor(again);
}

TEST_F(Channel, AStaleSocketFileOfAnInstanceThatHasGoneIsTakenOver) {
    // A process binds the socket and ends without removing it.
    ASSERT_TRUE(test::run({"python3", "-c",
                           "import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)",
                           socket.toStdString()}));
    ASSERT_TRUE(fs::is_socket(socket.toStdString()));
    InstanceChannel server(socket);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    noteLines(server);
    EXPECT_EQ(whileServing([&] { return InstanceChannel::forward(socket, {makeLoadMacro("/a")}); }).sent, 1);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(Channel, WhateverIsPlantedAtTheLockNameIsReplacedAndTheRuleHolds) {
    // The lock is never taken through a link (that would lock a file of someone's choosing), so a link or any other
    // file that is no regular file gives way to one; what a link points to stays as it was.
    const std::string lock = socket.toStdString() + ".lock";
    const fs::path aimed = folder / "aimed at";
    const std::vector<std::pair<std::string, std::function<void()>>> planted = {
        {"a link to a file", [&] { fs::create_symlink(aimed, lock); }},
        {"a dangling link", [&] { fs::create_symlink(folder / "nothing", lock); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(folder / "a folder", lock); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a folder with a file",
         [&] {
             fs::create_directories(fs::path(lock) / "sub");
             std::ofstream(fs::path(lock) / "sub/file") << "x";
         }},
        {"a socket file",
         [&] {
             ASSERT_TRUE(test::run(
                 {"python3", "-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", lock}));
         }},
    };
    for (const auto& [what, plant] : planted) {
        SCOPED_TRACE(what);
        received.clear();
        fs::remove_all(lock);
        fs::remove_all(folder / "a folder");
        fs::create_directories(folder / "a folder");
        std::ofstream(aimed) << "not the lock's";
        plant();
        InstanceChannel first(socket);
        const InstanceClaim claimed = first.claim();
        EXPECT_EQ(claimed, InstanceClaim::Listening);
        if (claimed != InstanceClaim::Listening) continue;
        noteLines(first);
        struct stat st {};
        ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(test::readFile(aimed), "not the lock's");
        EXPECT_TRUE(fs::is_empty(folder / "a folder"));

        InstanceChannel second(socket);
        EXPECT_EQ(second.claim(), InstanceClaim::AnotherInstance) << "a second start finds the first";
        EXPECT_EQ(whileServing([&] { return InstanceChannel::forward(socket, {makeLoadMacro("/a")}); }).sent, 1);
        EXPECT_EQ(received.size(), 1);
    }
}

TEST_F(Channel, TheProgramsSocketLiesInAPrivateFolderOfTheRuntimeFolder) {
    test::ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", folder.str("run"));
    fs::create_directories(folder / "run");
    const QString path = InstanceChannel::socketPathFor("velmor");
    EXPECT_EQ(path, QString::fromStdString(folder.str("run/velmor/velmor")));
    struct stat st {};
    ASSERT_EQ(::stat(folder.str("run/velmor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    InstanceChannel server(path);
    ASSERT_EQ(server.claim(), InstanceClaim::Listening);
    ASSERT_EQ(::lstat(path.toStdString().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode)) << "a file-system socket, never the abstract namespace";
    EXPECT_EQ(st.st_mode & 077, 0u);

    // A runtime folder that is not absolute falls back to the private folder below /tmp.
    env.set("XDG_RUNTIME_DIR", "relative");
    EXPECT_EQ(InstanceChannel::socketPathFor("velmor"), QString("/tmp/velmor-%1/velmor").arg(::getuid()));
}

} // namespace

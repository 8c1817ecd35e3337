// The instance socket in one process: the server here, each client on a thread of its own (the client blocks on its
// answers while the server needs the event loop). Lines arrive in order and are answered on receipt; non-macros and
// refused lines stop the client; a second claim finds the first; a stale socket file is taken over; the socket lies
// in a private folder below $XDG_RUNTIME_DIR.

#include "InstanceChannel.h"
#include "MacroLine.h"
#include "ScopedEnvironment.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>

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
        QLocalSocket client;
        client.connectToServer(socket);
        if (!client.waitForConnected(5000)) return QByteArray("unconnected");
        client.write("[LOAD(\"/m/x\n[LOAD(\"/m/evil.wav\")]\n");
        client.flush();
        QByteArray got;
        while (client.waitForReadyRead(5000)) got += client.readAll();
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
    InstanceChannel first(socket);
    ASSERT_EQ(first.claim(), InstanceClaim::Listening);
    InstanceChannel second(socket);
    EXPECT_EQ(second.claim(), InstanceClaim::AnotherInstance);
    EXPECT_EQ(InstanceChannel(QString()).claim(), InstanceClaim::NoChannel);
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

#include "InstanceChannel.h"

#include "Instance.h"
#include "LocalSocket.h"
#include "MacroLine.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace velmor {

namespace {

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Sends all of bytes before the deadline.
bool sendAll(int socket, QByteArray bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes.isEmpty()) {
        const long sent = platform::sendLocal(socket, bytes.constData(), static_cast<size_t>(bytes.size()));
        if (sent < 0) return false;
        if (sent > 0) {
            bytes.remove(0, sent);
            continue;
        }
        if (!platform::waitDescriptor(socket, true, deadline)) return false;
    }
    return true;
}

// The next answer line, without its line break; empty when none came before the deadline or the server hung up.
QByteArray answerLine(int socket, QByteArray& received, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const qsizetype end = received.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = received.left(end);
            received.remove(0, end + 1);
            return line;
        }
        char chunk[256];
        const long got = platform::receiveLocal(socket, chunk, sizeof(chunk));
        if (got > 0) {
            received.append(chunk, got);
            continue;
        }
        if (got == 0 || !platform::waitDescriptor(socket, false, deadline)) return {};
    }
}

} // namespace

struct InstanceChannel::Connection {
    int socket = -1;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    QByteArray received; // the start of a line not yet whole
    QByteArray unsent;   // answers the socket has not taken yet; nothing more is read meanwhile
    bool refused = false;
};

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() {
    while (!connections_.empty()) drop(connections_.back().get());
    if (listener_ < 0) return;
    delete listenNotifier_;
    platform::closeDescriptor(listener_);
    platform::removeLocalSocket(nativePath(socketPath_));
}

QString InstanceChannel::socketPathFor(const QString& name) {
    const QString folder = QString::fromStdString(platform::instanceSocketFolder());
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

InstanceClaim InstanceChannel::claim() {
    if (socketPath_.isEmpty()) return InstanceClaim::NoChannel;
    const std::string path = nativePath(socketPath_);
    // Two starts at once take turns here, so only one of them can find the socket silent and listen.
    const int lock = platform::takeLockFile(path + ".lock", 10000);
    if (lock < 0) return InstanceClaim::NoChannel;
    int error = 0;
    const int probe = platform::connectLocalSocket(path, 2000, error);
    platform::closeDescriptor(probe);
    if (probe < 0 && (error == ECONNREFUSED || error == ENOENT)) {
        // Nobody answers: a file left there is from an instance that has gone. The folder is ours alone, so the file
        // is ours as well, and the new socket takes its place.
        listener_ = platform::listenLocalSocket(path);
    }
    platform::closeDescriptor(lock);
    if (probe >= 0) return InstanceClaim::AnotherInstance;
    // An instance too busy to take the connection keeps its socket: this start runs without the rule.
    if (listener_ < 0) return InstanceClaim::NoChannel;
    listenNotifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &InstanceChannel::accept);
    return InstanceClaim::Listening;
}

void InstanceChannel::accept() {
    for (int socket; (socket = platform::acceptLocalSocket(listener_)) >= 0;) {
        if (!platform::peerIsCurrentUser(socket)) {
            platform::closeDescriptor(socket);
            continue;
        }
        auto* connection = connections_.emplace_back(std::make_unique<Connection>()).get();
        connection->socket = socket;
        connection->reader = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connection->writer = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connection->writer->setEnabled(false);
        connect(connection->reader, &QSocketNotifier::activated, this, [this, connection] { readFrom(connection); });
        connect(connection->writer, &QSocketNotifier::activated, this, [this, connection] {
            if (flush(connection)) readFrom(connection);
        });
        readFrom(connection);
    }
}

void InstanceChannel::readFrom(Connection* connection) {
    char chunk[16 * 1024];
    while (handleLines(connection)) {
        const long got = platform::receiveLocal(connection->socket, chunk, sizeof(chunk));
        if (got == platform::kNothingYet) return;
        if (got == 0) {
            drop(connection);
            return;
        }
        connection->received.append(chunk, got);
    }
}

bool InstanceChannel::handleLines(Connection* connection) {
    for (;;) {
        const qsizetype end = connection->received.indexOf('\n');
        if (end > kMaxMacroBytes || (end < 0 && connection->received.size() > kMaxMacroBytes)) {
            drop(connection);
            return false;
        }
        if (end < 0) return true;
        const QByteArray bytes = connection->received.left(end);
        connection->received.remove(0, end + 1);
        const std::optional<QString> line = decodeMacroLine(bytes);
        // Nothing of this client is read while the handler has its line, should the handler run an event loop.
        connection->reader->setEnabled(false);
        const bool taken = line && parseMacro(*line) && OnMacro && OnMacro(*line);
        connection->reader->setEnabled(true);
        // The client stops at a refusal, so whatever it sent after that line is not its to be obeyed.
        connection->refused = !taken;
        connection->unsent += taken ? "OK\n" : "ERR\n";
        if (!flush(connection)) return false;
    }
}

bool InstanceChannel::flush(Connection* connection) {
    while (!connection->unsent.isEmpty()) {
        const long sent = platform::sendLocal(connection->socket, connection->unsent.constData(),
                                              static_cast<size_t>(connection->unsent.size()));
        if (sent < 0) {
            drop(connection);
            return false;
        }
        if (sent == 0) break;
        connection->unsent.remove(0, sent);
    }
    if (connection->unsent.isEmpty() && connection->refused) {
        drop(connection);
        return false;
    }
    // A client that sends without reading its answers waits until it reads them.
    const bool waiting = !connection->unsent.isEmpty();
    connection->writer->setEnabled(waiting);
    connection->reader->setEnabled(!waiting && !connection->refused);
    return !waiting && !connection->refused;
}

void InstanceChannel::drop(Connection* connection) {
    // Called from the connection's own notifiers: they go once their signal has returned.
    connection->reader->setEnabled(false);
    connection->writer->setEnabled(false);
    connection->reader->deleteLater();
    connection->writer->deleteLater();
    platform::closeDescriptor(connection->socket);
    std::erase_if(connections_, [connection](const auto& c) { return c.get() == connection; });
}

ForwardResult InstanceChannel::forward(const QString& socketPath, const QStringList& lines, int timeoutMs) {
    ForwardResult result;
    int error = 0;
    const int socket =
        socketPath.isEmpty() ? -1 : platform::connectLocalSocket(nativePath(socketPath), timeoutMs, error);
    if (socket < 0) {
        result.failure = ForwardResult::Failure::NoServer;
        return result;
    }
    QByteArray received;
    for (const QString& line : lines) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!sendAll(socket, line.toUtf8() + '\n', deadline) ||
            answerLine(socket, received, deadline).trimmed() != "OK") {
            result.failure = ForwardResult::Failure::MacroFailed;
            break;
        }
        ++result.sent;
    }
    platform::closeDescriptor(socket);
    return result;
}

} // namespace velmor

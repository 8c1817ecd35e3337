#include "InstanceChannel.h"

#include "Instance.h"
#include "MacroLine.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QVariant>

namespace velmor {

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() {
    if (server_) server_->close();
}

QString InstanceChannel::socketPathFor(const QString& name) {
    const QString folder = QString::fromStdString(platform::instanceSocketFolder());
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

InstanceClaim InstanceChannel::claim() {
    if (socketPath_.isEmpty()) return InstanceClaim::NoChannel;
    // Two starts at once take turns here, so only one of them can find the socket silent and listen.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) return InstanceClaim::NoChannel;
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(2000)) {
        probe.disconnectFromServer();
        return InstanceClaim::AnotherInstance;
    }
    // Nobody answers: a file left there is from an instance that has gone. The folder is ours alone, so the file is
    // ours as well. Listening puts the socket in place of any such file (Qt binds elsewhere and renames).
    QLocalServer::removeServer(socketPath_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        delete server;
        return InstanceClaim::NoChannel;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return InstanceClaim::Listening;
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!platform::peerIsCurrentUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        readLines(socket);
    }
}

void InstanceChannel::readLines(QLocalSocket* socket) {
    if (socket->property("refused").toBool()) return;
    while (socket->canReadLine()) {
        QByteArray bytes = socket->readLine(kMaxMacroBytes + 2);
        if (!bytes.endsWith('\n')) {
            socket->abort();
            return;
        }
        bytes.chop(1);
        const std::optional<QString> line = decodeMacroLine(bytes);
        const bool taken = line && parseMacro(*line) && OnMacro && OnMacro(*line);
        socket->write(taken ? "OK\n" : "ERR\n");
        socket->flush();
        if (!taken) {
            // The client stops at a refusal, so whatever it sent after that line is not its to be obeyed.
            socket->setProperty("refused", true);
            socket->disconnectFromServer();
            return;
        }
    }
    if (socket->bytesAvailable() > kMaxMacroBytes + 1) socket->abort();
}

ForwardResult InstanceChannel::forward(const QString& socketPath, const QStringList& lines, int timeoutMs) {
    ForwardResult result;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socketPath.isEmpty() || !socket.waitForConnected(timeoutMs)) {
        result.failure = ForwardResult::Failure::NoServer;
        return result;
    }
    for (const QString& line : lines) {
        socket.write(line.toUtf8() + '\n');
        socket.flush();
        bool answered = true;
        while (answered && !socket.canReadLine()) answered = socket.waitForReadyRead(timeoutMs);
        if (!answered || socket.readLine().trimmed() != "OK") {
            result.failure = ForwardResult::Failure::MacroFailed;
            break;
        }
        ++result.sent;
    }
    socket.disconnectFromServer();
    return result;
}

} // namespace velmor

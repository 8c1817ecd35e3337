/*
 * Accepts loopback connections and gathers each socket's request bytes in a dynamic property until
 * the blank line that ends the head arrives. It then answers once from the per-path table and
 * counts the request; an unknown path gets 404. The answer goes out at once or byte by byte on a
 * timer, optionally after a delay, and the socket is closed after the body.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace velmor::test {

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system pick a free port, which url() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // With the server as Qt parent, each socket is deleted along with the server.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // The "served" flag keeps later readyRead signals on the same socket, such as a request body,
    // from answering twice.
    if (!request.contains("\r\n\r\n") || socket->property("served").toBool()) return;
    socket->setProperty("served", true);
    // The second space-separated field of "GET /a HTTP/1.0" gives the path "/a".
    QString path = QString::fromLatin1(request.split(' ').value(1));
    ++requests_;
    ++perPath_[path];
    Answer a = answers_.value(path, Answer(404, "not found"));
    if (a.never) return;
    auto send = [socket, a] {
        QByteArray head = "HTTP/1.0 " + QByteArray::number(a.status) +
                          " X\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n" +
                          a.headers + "\r\n";
        if (a.trickleMs <= 0) {
            socket->write(head + a.body);
            socket->disconnectFromHost();
            return;
        }
        socket->write(head);
        auto* trickle = new QTimer(socket);
        connect(socket, &QTcpSocket::disconnected, trickle, &QTimer::stop);
        // sent counts the body bytes written: each tick writes one byte, and the tick after the
        // last byte closes the socket.
        connect(trickle, &QTimer::timeout, socket, [socket, trickle, body = a.body, sent = qsizetype(0)]() mutable {
            if (sent == body.size()) {
                trickle->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid(sent++, 1));
        });
        trickle->start(a.trickleMs);
    };
    if (a.delayMs > 0)
        QTimer::singleShot(a.delayMs, socket, send);
    else
        send();
}

} // namespace velmor::test

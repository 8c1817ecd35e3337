#pragma once
// A tiny HTTP/1.0 server on 127.0.0.1 (a free port) for tests of downloads: each path answers with a status, extra
// header lines and a body, after an optional delay or never, at once or one byte at a time. It counts the requests it
// got. Runs on the test's
// event loop; nothing leaves the machine.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace velmor::test {

class LoopbackHttpServer : public QObject {
public:
    struct Answer {
        Answer(int status = 200, QByteArray body = {}, QByteArray headers = {}, int delayMs = 0, bool never = false,
               int trickleMs = 0)
            : status(status), body(std::move(body)), headers(std::move(headers)), delayMs(delayMs), never(never),
              trickleMs(trickleMs) {}
        int status = 200;
        QByteArray body;
        QByteArray headers; // extra "Name: value\r\n" lines
        int delayMs = 0;
        bool never = false; // keeps the connection open without answering
        int trickleMs = 0;  // sends the body one byte each trickleMs after the head
    };

    LoopbackHttpServer();

    void answer(const QString& path, Answer a) { answers_[path] = std::move(a); }
    QUrl url(const QString& path) const;
    int requests() const { return requests_; }
    int requestsFor(const QString& path) const { return perPath_.value(path); }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    QMap<QString, Answer> answers_;
    QMap<QString, int> perPath_;
    int requests_ = 0;
};

} // namespace velmor::test

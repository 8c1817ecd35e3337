#pragma once
// The one-instance rule: a per-user local socket through which a starting program hands its files to the running
// one as LOAD macro lines.
//
// claim() makes this process the instance: it finds another instance answering on the socket, or else (no socket, or
// a stale file of an instance that has gone) listens there itself; a lock file beside the socket makes two starts
// at once take turns. The socket lies in the private
// folder of Instance.h (never the abstract namespace), and a connection whose peer runs as another user is dropped
// unread. Each line a client sends is answered "OK" when the handler took it, "ERR" when the line is no macro or the
// handler refused it; the answer comes on receipt, so a client never waits for what the line makes the program do.
// After an "ERR", and at a line longer than the macro limit, the connection is closed and nothing more of it is read.
// Paths travel percent-encoded inside the macros (MacroLine.h), so no path can split into lines.
//
// forward() is the client: one line per macro, each waiting for its answer; it stops at the first failure and says
// which kind it was (no server reached, a macro refused or unanswered).

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace velmor {

enum class InstanceClaim {
    Listening,       // this process is the instance
    AnotherInstance, // another instance answers on the socket
    NoChannel        // no private folder or the socket could not be made: run without the rule
};

struct ForwardResult {
    enum class Failure { None, NoServer, MacroFailed } failure = Failure::None;
    int sent = 0; // lines answered "OK"
};

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // socketPath: the socket file; socketPathFor() gives the program's.
    explicit InstanceChannel(QString socketPath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The program's socket: the private socket folder and the name, empty when no private folder could be had.
    static QString socketPathFor(const QString& name);

    InstanceClaim claim();
    const QString& socketPath() const { return socketPath_; }

    // Takes every line received; true when it accepted the line. Unset, every line is refused.
    std::function<bool(const QString& line)> OnMacro;

    static ForwardResult forward(const QString& socketPath, const QStringList& lines, int timeoutMs = 10000);

private:
    struct Connection;
    void accept();
    void readFrom(Connection* connection);
    bool handleLines(Connection* connection);
    bool flush(Connection* connection);
    void drop(Connection* connection);

    QString socketPath_;
    int listener_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace velmor

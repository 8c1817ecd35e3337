#pragma once
// SIGTERM and SIGHUP delivered through the event loop: the signal handler only writes a byte to a pipe (Instance.h),
// and a socket notifier on its read end emits terminationRequested on the user-interface thread, once per signal,
// in whatever event loop runs then (a modal box's included). requested() stays true from the first signal on, so a
// receiver connected later still learns of it. Without a pipe nothing is watched and the signals keep their default
// action.

#include <QObject>

class QSocketNotifier;

namespace velmor {

class SessionSignals : public QObject {
    Q_OBJECT
public:
    explicit SessionSignals(QObject* parent = nullptr);
    bool watching() const { return notifier_ != nullptr; }
    bool requested() const { return requested_; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    int pipe_ = -1;
    bool requested_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velmor

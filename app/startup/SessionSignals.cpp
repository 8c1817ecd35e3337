#include "SessionSignals.h"

#include "PlInstance.h"

#include <QSocketNotifier>

namespace velmor {

SessionSignals::SessionSignals(QObject* parent) : QObject(parent), pipe_(platform::plTerminationSignalPipe()) {
    if (pipe_ < 0) return;
    notifier_ = new QSocketNotifier(pipe_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionSignals::readPipe);
}

void SessionSignals::readPipe() {
    while (const int signalNumber = platform::plReadTerminationSignal(pipe_)) {
        requested_ = true;
        emit terminationRequested(signalNumber);
    }
}

} // namespace velmor

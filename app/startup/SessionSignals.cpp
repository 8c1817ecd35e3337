/*
 * Watches the termination-signal pipe when one exists. Each signal read sets the requested flag
 * and is emitted with its number, and a zero read ends the loop.
 */
#include "SessionSignals.h"

#include "Instance.h"

#include <QSocketNotifier>

namespace velmor {

SessionSignals::SessionSignals(QObject* parent) : QObject(parent), pipe_(platform::terminationSignalPipe()) {
    if (pipe_ < 0) return;
    notifier_ = new QSocketNotifier(pipe_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionSignals::readPipe);
}

void SessionSignals::readPipe() {
    while (const int signalNumber = platform::readTerminationSignal(pipe_)) {
        requested_ = true;
        emit terminationRequested(signalNumber);
    }
}

} // namespace velmor

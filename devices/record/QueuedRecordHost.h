#pragma once
// The usual RecordHost of a Qt program: posted calls become queued calls on a context object's thread (the dialog's,
// the user-interface thread), run by its event loop in the order posted. The context must outlive the session that
// posts (a session joins its threads when it goes, so the dialog owning both destroys the session first); calls
// still queued when the context goes are dropped with it.

#include "RecordingSession.h"

#include <QObject>

namespace velmor::record {

class QueuedRecordHost : public RecordHost {
public:
    explicit QueuedRecordHost(QObject* context) : context_(context) {}
    void post(std::function<void()> fn) override;

private:
    QObject* const context_;
};

} // namespace velmor::record

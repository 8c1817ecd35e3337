/*
 * Hands each posted call to the context object's event loop as a queued call.
 */
#include "QueuedRecordHost.h"

#include <QMetaObject>

namespace velmor::record {

void QueuedRecordHost::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
}

} // namespace velmor::record

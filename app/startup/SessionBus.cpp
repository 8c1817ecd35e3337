/*
 * The constructor sets a refused bus address only where neither the environment nor the runtime
 * folder offers a bus. connect() then makes Qt's one session connection and removes the address
 * again.
 */
#include "SessionBus.h"

#include <QDBusConnection>
#include <QFileInfo>

namespace velmor {

namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

SessionBus::SessionBus() {
    if (!qEnvironmentVariableIsEmpty(kAddress)) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/') && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return;
    refused_ = qputenv(kAddress, "disabled:");
}

void SessionBus::connect() {
    if (!refused_) return;
    QDBusConnection::sessionBus();
    qunsetenv(kAddress);
    refused_ = false;
}

} // namespace velmor

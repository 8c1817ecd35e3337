/*
 * Grabs four function keys through X11HotKeys on the X connection Qt already uses. It installs
 * itself once as the application's native event filter and maps each incoming xcb event back to
 * its identifier, which it hands to the owner's handler.
 */
#include "TRecordHotKeys.h"

#include "X11HotKeys.h"

#include <QGuiApplication>

namespace velmor {

TRecordHotKeys::TRecordHotKeys(std::function<void(int)> onHotKey) : onHotKey_(std::move(onHotKey)) {}

TRecordHotKeys::~TRecordHotKeys() {
    unregisterAll();
    if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TRecordHotKeys::registerAll() {
    // Starting from nothing keeps a second call from grabbing the same keys twice.
    unregisterAll();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    // The key grabber is made once, on the first successful connection, and reused by later
    // registrations.
    if (!keys_) keys_ = std::make_unique<platform::X11HotKeys>(x11->connection());
    const std::pair<int, uint32_t> table[] = {{kReady, platform::kKeysymF2},
                                              {kStart, platform::kKeysymF3},
                                              {kPause, platform::kKeysymF4},
                                              {kStop, platform::kKeysymF5}};
    for (const auto& [id, keysym] : table)
        if (!keys_->grab(id, keysym)) {
            // A refused grab drops the ones already taken, so a partial set never stays
            // registered.
            keys_->releaseAll();
            return false;
        }
    // installed_ lets the destructor remove the filter only when it was actually installed.
    if (!installed_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
    registered_ = true;
    return true;
}

void TRecordHotKeys::unregisterAll() {
    if (keys_)
        for (int id : {kStop, kPause, kStart, kReady}) keys_->release(id);
    registered_ = false;
}

bool TRecordHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Returning false lets Qt handle the event as usual; nothing is consumed while unregistered or
    // for non-xcb events.
    if (!registered_ || !keys_ || eventType != "xcb_generic_event_t") return false;
    const int id = keys_->hotKeyOf(message);
    // 0 means the event is not a press of one of the grabbed keys.
    if (id == 0) return false;
    if (onHotKey_) onHotKey_(id);
    return true;
}

} // namespace velmor

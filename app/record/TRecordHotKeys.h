#pragma once
// The recording dialog's global hot keys: Ctrl+F2..F5 under the identifiers 0xA901..0xA904, grabbed on the X server
// the program runs on, and their presses turned into calls of the owner's handler with the identifier. Without an
// X server (offscreen, Wayland) registering fails as a refused grab does; any failure releases every key.

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>

namespace velmor::platform {
class X11HotKeys;
}

namespace velmor {

class TRecordHotKeys : public QAbstractNativeEventFilter {
public:
    static constexpr int kReady = 0xA901, kStart = 0xA902, kPause = 0xA903, kStop = 0xA904;

    explicit TRecordHotKeys(std::function<void(int)> onHotKey);
    ~TRecordHotKeys() override;

    // All four, or none (false).
    bool registerAll();
    // Ctrl+F5 first, as they were registered in reverse.
    void unregisterAll();
    bool registered() const { return registered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(int)> onHotKey_;
    std::unique_ptr<platform::X11HotKeys> keys_;
    bool registered_ = false;
    bool installed_ = false;
};

} // namespace velmor

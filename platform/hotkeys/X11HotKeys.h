#pragma once
// Global hot keys on an X server: a key with Ctrl is grabbed on the root window, so the server hands its presses to
// this connection whichever window has the focus. Each key is grabbed four times, plain and with NumLock, CapsLock
// or both held, because the server compares the whole modifier state. The caller owns the connection (the Qt
// program's own) and feeds each incoming event to hotKeyOf, which names the hot key it presses.
//
// Failures: a grab another client already holds is refused by the server (BadAccess); grab() then releases what it
// took for that key and returns false. A key that has no key code on this keyboard fails the same way. Nothing is
// shown to the user here. xcb types stay out of this header: the connection and events are passed as void*.

#include <cstdint>
#include <map>
#include <vector>

namespace velmor::platform {

inline constexpr uint32_t kKeysymF2 = 0xFFBF, kKeysymF3 = 0xFFC0, kKeysymF4 = 0xFFC1, kKeysymF5 = 0xFFC2;

class X11HotKeys {
public:
    // connection: an xcb_connection_t*; the grabs go on the root window of its first screen.
    explicit X11HotKeys(void* connection);
    ~X11HotKeys();
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // Grabs Ctrl+keysym under id (not 0). False when the server refuses any variant; nothing of it stays grabbed.
    bool grab(int id, uint32_t keysym);
    void release(int id);
    void releaseAll();
    bool grabbed(int id) const { return keys_.count(id) != 0; }

    // The id whose key an event (an xcb_generic_event_t*) presses, or 0 for any other event.
    int hotKeyOf(const void* event) const;

private:
    struct Key {
        std::vector<uint8_t> codes;
    };
    void ungrab(const Key& key);
    std::vector<uint16_t> variants() const;

    void* connection_;
    uint32_t root_;
    uint16_t numLock_ = 0;
    std::map<int, Key> keys_;
};

} // namespace velmor::platform

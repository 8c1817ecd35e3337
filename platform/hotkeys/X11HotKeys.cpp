/*
 * Grabs Ctrl+key combinations on the root window of an X server through xcb and maps key presses
 * back to caller-chosen ids. The constructor finds the root window and the NumLock modifier bit;
 * grab turns a keysym into key codes and grabs each code under every modifier variant, checking
 * the answers together; hotKeyOf strips lock modifiers from a press and matches its code. keys_
 * holds each id's codes, and ungrab repeats the variants from the same numLock_.
 */
#include "X11HotKeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace velmor::platform {

namespace {

constexpr uint32_t kKeysymNumLock = 0xFF7F;

xcb_connection_t* conn(void* c) { return static_cast<xcb_connection_t*>(c); }

struct SymbolsFree {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};
using Symbols = std::unique_ptr<xcb_key_symbols_t, SymbolsFree>;

// Copies the key codes the table lists for keysym up to its XCB_NO_SYMBOL end, then frees the
// list; a null list gives an empty vector.
std::vector<uint8_t> keycodesOf(xcb_key_symbols_t* symbols, uint32_t keysym) {
    std::vector<uint8_t> out;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    for (xcb_keycode_t* c = codes; c && *c != XCB_NO_SYMBOL; ++c) out.push_back(*c);
    std::free(codes);
    return out;
}

// The modifier bit NumLock sets on this keyboard (usually Mod2), 0 when it has none.
uint16_t numLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    const std::vector<uint8_t> numLock = keycodesOf(symbols, kKeysymNumLock);
    // The modifier map holds 8 rows of keycodes_per_modifier codes each. With 2 per row, row 4 is
    // slots 8 and 9, and finding NumLock there gives mask 1<<4 = 0x10. Zero entries are empty
    // slots.
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply) return 0;
    uint16_t mask = 0;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The search stops at the first row that holds a NumLock code.
    for (int m = 0; m < 8 && !mask; ++m)
        for (int k = 0; k < perModifier; ++k)
            for (uint8_t code : numLock)
                if (code != 0 && map[m * perModifier + k] == code) mask = uint16_t(1u << m);
    std::free(reply);
    return mask;
}

} // namespace

// root_ stays 0 when the setup lists no screen; numLock_ is read once here and used by every later
// grab and event.
X11HotKeys::X11HotKeys(void* connection) : connection_(connection), root_(0) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn(connection_)));
    if (screens.rem > 0) root_ = screens.data->root;
    Symbols symbols(xcb_key_symbols_alloc(conn(connection_)));
    if (symbols) numLock_ = numLockMask(conn(connection_), symbols.get());
}

X11HotKeys::~X11HotKeys() { releaseAll(); }

// With numLock_ 0x10 the variants are 0x04, 0x06, 0x14 and 0x16; with no NumLock bit only the
// first two.
std::vector<uint16_t> X11HotKeys::variants() const {
    std::vector<uint16_t> out = {XCB_MOD_MASK_CONTROL, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK};
    if (numLock_) {
        out.push_back(uint16_t(XCB_MOD_MASK_CONTROL | numLock_));
        out.push_back(uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | numLock_));
    }
    return out;
}

bool X11HotKeys::grab(int id, uint32_t keysym) {
    // 0 is what hotKeyOf answers for no hot key, so no key may carry it.
    if (id == 0) return false;
    // Releasing first lets a second grab under the same id replace the first.
    release(id);
    Symbols symbols(xcb_key_symbols_alloc(conn(connection_)));
    if (!symbols) return false;
    Key key;
    key.codes = keycodesOf(symbols.get(), keysym);
    if (key.codes.empty()) return false;
    // All requests first, then every answer: one round trip per key, not per variant.
    std::vector<xcb_void_cookie_t> cookies;
    for (uint8_t code : key.codes)
        for (uint16_t mods : variants())
            cookies.push_back(xcb_grab_key_checked(conn(connection_), 1, root_, mods, code, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(conn(connection_), cookie)) {
            ok = false;
            std::free(error);
        }
    if (!ok) {
        // Ungrabbing a variant another client holds leaves that client's grab alone.
        ungrab(key);
        return false;
    }
    // The key is recorded only after every variant of every code was granted.
    keys_[id] = std::move(key);
    return true;
}

void X11HotKeys::ungrab(const Key& key) {
    for (uint8_t code : key.codes)
        for (uint16_t mods : variants()) xcb_ungrab_key(conn(connection_), code, root_, mods);
    // Ungrab requests are not checked; the flush sends them at once.
    xcb_flush(conn(connection_));
}

void X11HotKeys::release(int id) {
    const auto it = keys_.find(id);
    if (it == keys_.end()) return;
    ungrab(it->second);
    keys_.erase(it);
}

void X11HotKeys::releaseAll() {
    while (!keys_.empty()) release(keys_.rbegin()->first);
}

int X11HotKeys::hotKeyOf(const void* event) const {
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    // Masking with 0x7F clears the bit that marks an event sent by another client, so such a press
    // is treated like a real one.
    if (!e || (e->response_type & 0x7F) != XCB_KEY_PRESS) return 0;
    const auto* press = static_cast<const xcb_key_press_event_t*>(event);
    // Dropping Lock and NumLock and keeping the low 8 bits leaves the modifiers: state 0x16 gives
    // 0x04, Control alone, while Ctrl+Shift gives 0x05 and is refused.
    const uint16_t mods = uint16_t(press->state & ~(XCB_MOD_MASK_LOCK | numLock_) & 0xFF);
    if (mods != XCB_MOD_MASK_CONTROL) return 0;
    // The lowest id whose key codes include the pressed code wins.
    for (const auto& [id, key] : keys_)
        for (uint8_t code : key.codes)
            if (code == press->detail) return id;
    return 0;
}

} // namespace velmor::platform

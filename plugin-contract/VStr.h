#pragma once
// The counted text of the plug-in contract: one pointer, nil = empty, addressing the first byte of a malloc block
// laid out as [int32 refcount][int32 length][UTF-8 bytes][NUL]. Everything here is inline and uses only
// malloc/free, so a text made in one library can be released in another.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace vstr {

struct Header {
    int32_t RefCount;
    int32_t Length;
};
static_assert(sizeof(Header) == 8);

inline Header* header(char* p) noexcept { return reinterpret_cast<Header*>(p - sizeof(Header)); }

// Makes a new block with a reference count of 1; an empty text is nil.
inline char* make(std::string_view s) {
    if (s.empty()) return nullptr;
    if (s.size() > static_cast<size_t>(INT32_MAX) - sizeof(Header) - 1) throw std::bad_alloc();
    auto* block = static_cast<char*>(std::malloc(sizeof(Header) + s.size() + 1));
    if (!block) throw std::bad_alloc();
    auto* h = reinterpret_cast<Header*>(block);
    h->RefCount = 1;
    h->Length = static_cast<int32_t>(s.size());
    char* p = block + sizeof(Header);
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

inline void addRef(char* p) noexcept {
    if (p) std::atomic_ref<int32_t>(header(p)->RefCount).fetch_add(1, std::memory_order_relaxed);
}

inline void release(char*& slot) noexcept {
    char* p = slot;
    slot = nullptr;
    if (p && std::atomic_ref<int32_t>(header(p)->RefCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
        std::free(header(p));
}

inline std::string_view view(const char* p) noexcept {
    if (!p) return {};
    return {p, static_cast<size_t>(header(const_cast<char*>(p))->Length)};
}

// Assigns a raw slot as the contract says: keep a reference to the new text, release the replaced one.
inline void assign(char*& slot, std::string_view s) {
    char* fresh = make(s);
    release(slot);
    slot = fresh;
}

inline void assignShared(char*& slot, char* other) noexcept {
    addRef(other);
    release(slot);
    slot = other;
}

} // namespace vstr

// The `string` field type of the contract records.
class VStr {
public:
    VStr() noexcept = default;
    VStr(std::string_view s) : p_(vstr::make(s)) {}
    VStr(const char* s) : p_(vstr::make(s ? std::string_view(s) : std::string_view())) {}
    VStr(const std::string& s) : p_(vstr::make(s)) {}
    VStr(const VStr& o) noexcept : p_(o.p_) { vstr::addRef(p_); }
    VStr(VStr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~VStr() { vstr::release(p_); }

    VStr& operator=(const VStr& o) noexcept {
        vstr::assignShared(p_, o.p_);
        return *this;
    }
    VStr& operator=(VStr&& o) noexcept {
        if (this != &o) {
            vstr::release(p_);
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    VStr& operator=(std::string_view s) {
        vstr::assign(p_, s);
        return *this;
    }
    VStr& operator=(const char* s) { return *this = (s ? std::string_view(s) : std::string_view()); }
    VStr& operator=(const std::string& s) { return *this = std::string_view(s); }

    std::string_view view() const noexcept { return vstr::view(p_); }
    std::string str() const { return std::string(view()); }
    const char* c_str() const noexcept { return p_ ? p_ : ""; }
    int32_t length() const noexcept { return p_ ? vstr::header(p_)->Length : 0; }
    bool empty() const noexcept { return p_ == nullptr; }
    void clear() noexcept { vstr::release(p_); }

    // The binary form, for code that handles raw slots (text lists).
    char* raw() const noexcept { return p_; }
    int32_t refCount() const noexcept { return p_ ? vstr::header(p_)->RefCount : 0; }

    friend bool operator==(const VStr& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const VStr& a, const char* b) noexcept { return a.view() == std::string_view(b ? b : ""); }
    friend bool operator==(const VStr& a, const VStr& b) noexcept { return a.view() == b.view(); }

private:
    char* p_ = nullptr;
};

static_assert(sizeof(VStr) == 8 && std::is_standard_layout_v<VStr>);

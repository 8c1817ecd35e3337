/*
 * Holds one iconv descriptor from UTF-8 to GB18030, opened at construction and closed at
 * destruction if it opened. key() converts a whole text in one call into a buffer sized for the
 * worst case, and falls back to the input bytes on any failure.
 */
#include "Gb18030Encoder.h"

#include <cerrno>
#include <iconv.h>

namespace velmor {

namespace {
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
iconv_t converter(void* cd) { return static_cast<iconv_t>(cd); }
} // namespace

Gb18030Encoder::Gb18030Encoder() : cd_(iconv_open("GB18030", "UTF-8")) {}

Gb18030Encoder::~Gb18030Encoder() {
    if (converter(cd_) != kNoConverter) iconv_close(converter(cd_));
}

std::string Gb18030Encoder::key(std::string_view text) {
    if (converter(cd_) == kNoConverter || text.empty()) return std::string(text);
    // Clears any state left by an earlier call.
    iconv(converter(cd_), nullptr, nullptr, nullptr, nullptr);
    // GB18030 needs at most four bytes per character, and UTF-8 at least one.
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    if (iconv(converter(cd_), &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) return std::string(text);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace velmor

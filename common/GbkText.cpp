/*
 * Reads and writes GBK fields with glibc iconv, and each call opens its own Converter. Reading
 * converts the field up to its first NUL in one go and falls back to Latin-1 on any failure.
 * Writing walks the UTF-8 text one sequence at a time and converts each on its own, so the field
 * can end before the piece that would overflow. CutToGbkWidth reuses that walk and keeps only the
 * input it consumed.
 */
#include "GbkText.h"

#include <iconv.h>

namespace velmor {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != kNoConverter) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole of in converted, or false when any of it does not convert.
    bool convert(std::string_view in, std::string& out) {
        out.clear();
        if (cd_ == kNoConverter) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte plus four spare, which leaves room for the flush below.
        out.resize(in.size() * 4 + 4);
        char* from = const_cast<char*>(in.data());
        size_t fromLeft = in.size();
        char* to = out.data();
        size_t toLeft = out.size();
        if (iconv(cd_, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
        // Flushes any output the converter still holds; a failure there fails the whole
        // conversion.
        if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) return false;
        out.resize(out.size() - toLeft);
        return true;
    }

private:
    iconv_t cd_;
};

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Each byte 0x80..0xFF is U+0080..U+00FF in two UTF-8 bytes: 0xE9 gives C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The length of the UTF-8 sequence at the start of text, 0 when it is not one.
size_t sequenceLength(std::string_view text) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

std::string GbkFieldToUtf8(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    Converter gbk("UTF-8", "GBK");
    std::string out;
    if (gbk.convert(bytes, out)) return out;
    return latin1ToUtf8(bytes);
}

std::string Utf8ToGbkField(std::string_view text, size_t maxBytes, size_t* consumed) {
    Converter gbk("GBK", "UTF-8");
    std::string out, piece;
    size_t at = 0;
    while (at < text.size()) {
        const size_t n = sequenceLength(text.substr(at));
        if (n == 1) {
            piece.assign(1, text[at]);
        } else if (n == 0 || !gbk.convert(text.substr(at, n), piece)) {
            piece.assign(1, '?');
        }
        // Stops at the first piece that does not fit: with one byte left, a two-byte character is
        // dropped whole and nothing after it is tried.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        // An invalid byte advances by one, so each bad byte becomes its own '?'.
        at += n == 0 ? 1 : n;
    }
    if (consumed) *consumed = at;
    return out;
}

std::string CutToGbkWidth(std::string_view text, size_t maxBytes) {
    size_t consumed = 0;
    Utf8ToGbkField(text, maxBytes, &consumed);
    return std::string(text.substr(0, consumed));
}

} // namespace velmor

/*
 * Maps file-name bytes to QString and back without loss. Decoding takes each valid UTF-8 sequence
 * as its character and each other byte b as the unit U+DC00 + b. Encoding joins surrogate pairs,
 * turns those units back into their bytes and writes everything else as UTF-8. The round trip
 * holds because a valid sequence never decodes to a surrogate.
 */
#include "FileNameText.h"

namespace velmor {

namespace {

// Only bytes 0x80..0xFF are ever escaped, since any byte below 0x80 is a whole sequence: byte 0x9F
// becomes U+DC9F.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at p (1 to 4) and its code point, or 0 when the bytes there are not one.
int utf8Sequence(const unsigned char* p, size_t left, char32_t& code) {
    const unsigned char b = p[0];
    int length = 0;
    char32_t min = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name fails, so each of its bytes is escaped on its
    // own.
    if (left < size_t(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

QString fileNameText(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = utf8Sequence(p + i, bytes.size() - i, code);
        if (length == 0) {
            // Overlong C0 80 fails as a pair, so C0 becomes U+DCC0 and the walk restarts at 80,
            // which becomes U+DC80.
            text += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
            continue;
        }
        text += QString::fromUcs4(&code, 1);
        i += size_t(length);
    }
    return text;
}

std::string fileNameBytes(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A proper pair is one code point above U+FFFF and is written as four bytes; an unpaired
        // half falls to the checks below.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += char(c - kEscapeBase);
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

} // namespace velmor

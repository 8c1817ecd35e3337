/*
 * Finds an APEv2 tag at the end of a file's bytes and copies its text items into a TTag.
 * ReadApeTag reads a bounded tail of the file and passes it to ParseApeTag. ParseApeTag locates
 * the footer, checks the size it claims against the bytes before it, then walks the items and
 * matches each key without case against a fixed key-to-field table.
 */
#include "ApeTag.h"

#include "File.h"

#include <algorithm>
#include <strings.h>

namespace velmor::brannock {

namespace {

constexpr size_t kFooter = 32;
constexpr size_t kId3v1 = 128;

uint32_t le32(std::string_view bytes, size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

struct KeyField {
    const char* Key;
    std::string codecs::TTag::*Field;
};

// Maps each APE key to the TTag field it fills; keys not listed are skipped.
constexpr KeyField kKeys[] = {
    {"Title", &codecs::TTag::Title},     {"Artist", &codecs::TTag::Artist}, {"Album", &codecs::TTag::Album},
    {"Year", &codecs::TTag::Year},       {"Genre", &codecs::TTag::Genre},   {"Track", &codecs::TTag::Track},
    {"Comment", &codecs::TTag::Comment},
};

// Where the footer starts in tail, or npos.
size_t footerAt(std::string_view tail) {
    const auto isFooter = [&](size_t at) { return tail.substr(at, 8) == "APETAGEX"; };
    if (tail.size() >= kFooter && isFooter(tail.size() - kFooter)) return tail.size() - kFooter;
    if (tail.size() >= kFooter + kId3v1 && tail.substr(tail.size() - kId3v1, 3) == "TAG" &&
        isFooter(tail.size() - kId3v1 - kFooter))
        return tail.size() - kId3v1 - kFooter;
    return std::string_view::npos;
}

} // namespace

bool ParseApeTag(std::string_view tail, codecs::TTag& tag) {
    const size_t footer = footerAt(tail);
    if (footer == std::string_view::npos) return false;
    const uint64_t size = le32(tail, footer + 12); // items and footer
    const uint32_t count = le32(tail, footer + 16);
    // The claimed size counts the items plus the 32-byte footer, so it must be at least 32 and the
    // items must fit before the footer: with the footer at 968 and a size of 232, the items lie at
    // 768..968.
    if (size < kFooter || size > uint64_t(kMaxApeTagBytes) || size - kFooter > footer) return false;
    std::string_view items = tail.substr(footer - (size - kFooter), size - kFooter);
    // Each item is a 4-byte value length, 4-byte flags, a NUL-ended key and the value: value
    // length 5 with key Title puts the NUL at 13, the value in bytes 14..18, and drops 19 bytes.
    for (uint32_t n = 0; n < count && items.size() >= 8; ++n) {
        const uint64_t valueSize = le32(items, 0);
        const uint32_t flags = le32(items, 4);
        const size_t keyEnd = items.find('\0', 8);
        if (keyEnd == std::string_view::npos) break;
        const std::string_view key = items.substr(8, keyEnd - 8);
        if (valueSize > items.size() - keyEnd - 1) break; // claims more than the tag holds
        std::string_view value = items.substr(keyEnd + 1, size_t(valueSize));
        items.remove_prefix(keyEnd + 1 + size_t(valueSize));
        if (((flags >> 1) & 3) != 0) continue; // binary or external, not text
        value = value.substr(0, value.find('\0'));
        // A later item with the same key overwrites an earlier one.
        for (const KeyField& k : kKeys)
            if (key.size() == std::char_traits<char>::length(k.Key) && strncasecmp(key.data(), k.Key, key.size()) == 0)
                tag.*k.Field = std::string(value);
    }
    return true;
}

bool ReadApeTag(const std::string& path, codecs::TTag& tag) {
    // Cleared first, so every failure leaves an empty tag.
    tag = {};
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return false;
    const int64_t size = file.size();
    if (size <= 0) return false;
    // Reads no more than the largest accepted tag plus footer and ID3v1, which is all ParseApeTag
    // needs to see.
    const int64_t length = std::min<int64_t>(size, kMaxApeTagBytes + int64_t(kFooter + kId3v1));
    std::string tail(size_t(length), '\0');
    if (!file.readAt(size - length, tail.data(), length)) return false;
    return ParseApeTag(tail, tag);
}

} // namespace velmor::brannock

#pragma once
// The APEv2 tag at the end of a Musepack file (the encoder writes one; no Debian tool prints it): its text items
// Title, Artist, Album, Year, Genre, Track and Comment, keys compared without case.
//
// Rules: the footer ("APETAGEX") lies in the last 32 bytes, or just before an ID3v1 tag ("TAG", 128 bytes). Nothing
// the file claims is trusted: a tag larger than the bytes before its footer (or than kMaxApeTagBytes) is ignored
// whole; items are read while they lie whole inside the tag, and at most as many as the footer counts. Only text
// items count; a value ends at its first NUL (further values of a list are left out). Tags not found stay empty.

#include "CodecTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::brannock {

inline constexpr int64_t kMaxApeTagBytes = 1 << 20;

// tail: the last bytes of the file (all of it, or at least kMaxApeTagBytes + 160). False without a usable tag.
bool ParseApeTag(std::string_view tail, codecs::TTag& tag);
// Reads the end of the file and parses it; tag starts empty.
bool ReadApeTag(const std::string& path, codecs::TTag& tag);

} // namespace velmor::brannock

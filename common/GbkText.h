#pragma once
// Texts stored as code-page-936 bytes in fixed-width fields (ID3v1 tags): read as GBK when the bytes are valid GBK,
// else as Latin-1, and written as GBK with '?' for characters outside it, cut on a character boundary. glibc's
// iconv does the conversion; Qt 6.4 has no GBK converter.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmor {

// The UTF-8 text of a field's bytes, cut at the first NUL.
std::string GbkFieldToUtf8(std::string_view bytes);

// The GBK bytes of a UTF-8 text, at most maxBytes of them and never half a character. Characters outside GBK and
// bytes that are not UTF-8 become '?'. consumed, when given, receives how many bytes of text went into the answer.
std::string Utf8ToGbkField(std::string_view text, size_t maxBytes, size_t* consumed = nullptr);

// The longest prefix of text whose GBK field fits maxBytes.
std::string CutToGbkWidth(std::string_view text, size_t maxBytes);

} // namespace velmor

#pragma once
// Sort keys that keep the order of texts compared by their code-page-936 bytes: the GB18030 encoding of a UTF-8
// text, which agrees with code page 936 wherever that has the character. Comparing two keys as std::string compares
// their bytes unsigned.

#include <string>
#include <string_view>

namespace velmor {

class Gb18030Encoder {
public:
    Gb18030Encoder();
    ~Gb18030Encoder();
    Gb18030Encoder(const Gb18030Encoder&) = delete;
    Gb18030Encoder& operator=(const Gb18030Encoder&) = delete;

    // The GB18030 bytes of text; a text that is not valid UTF-8 (or no converter) keeps its own bytes.
    std::string key(std::string_view text);

private:
    void* cd_; // the iconv descriptor, kept opaque so that users need no <iconv.h>
};

} // namespace velmor

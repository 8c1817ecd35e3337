#pragma once
// A look at the page structure of an Ogg file (Speex lives in Ogg), without decoding: whether it is one unbroken run
// of whole pages that ends with the end-of-stream page. speexdec itself decodes a cut or damaged file up to where it
// breaks and reports success, so this check is what tells a truncated file from a whole one.
//
// Rules: every page begins exactly where the last one ended, with "OggS" and version 0, and lies wholly inside the
// file; the last page carries the end-of-stream flag. Sizes come from the file and are checked against its size
// before use. A file that cannot be read is not whole.

#include <string>

namespace velmor::pellinor {

bool OggStreamComplete(const std::string& path);

} // namespace velmor::pellinor

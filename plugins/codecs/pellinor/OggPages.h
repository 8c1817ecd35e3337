#pragma once
// A look at the page structure of an Ogg file (Speex lives in Ogg), without decoding: whether it is one unbroken run
// of whole pages that ends with the end-of-stream page, and how many sample frames the Speex stream in it holds.
// speexdec itself decodes a cut or damaged file up to where it breaks and reports success, and it does not look at
// its writes either, so these checks are what tell a truncated file or a cut decode from a whole one.
//
// Rules: every page begins exactly where the last one ended, with "OggS" and version 0, and lies wholly inside the
// file; the last page carries the end-of-stream flag. Sizes come from the file and are checked against its size
// before use. A file that cannot be read is not whole.
// The length of the stream is the granule position of the last page of the first page's stream, counted in samples
// of the mode its Speex header names (0 narrow, 1 wide, 2 ultra-wide band). speexdec decoding in another band
// writes twice or half as many for each step; it ends within one frame of that count (160 samples in narrow band,
// twice as many for each step up), before or after.

#include <cstdint>
#include <string>

namespace velmor::pellinor {

bool OggStreamComplete(const std::string& path);

// The fewest sample frames a whole decode of the Speex stream in path writes when speexdec decodes in band (0 as
// the stream, 1 narrow, 2 wide, 3 ultra-wide); -1 when the first packet is no Speex header or the length is not
// one a decode can have.
int64_t SpeexDecodedFramesAtLeast(const std::string& path, int band);

} // namespace velmor::pellinor

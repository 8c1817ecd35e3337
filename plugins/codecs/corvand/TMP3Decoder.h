#pragma once
// The MPEG audio decoder: the GStreamer engine with the output forced to the stream header's rate and channels
// (mono only for a single-channel stream), 16-bit, so that the data always matches the format the header promises.
// Preview, Stop, GetPositions, GetVolume/SetVolume, Decode and Done are the engine's.

#include "GstDecodeEngine.h"

#include <string>

namespace velmor::corvand {

class TMP3SHAudio;

class TMP3Decoder : public codecs::GstDecodeEngine {
public:
    // Starts GStreamer with Kestrin.so from the program folder and sets the output format of the analysed stream;
    // false with LastError-like text in error.
    bool Init(const std::string& programFolder, const TMP3SHAudio& header, std::string& error);
};

// 1 for a single-channel stream, else 2.
int32_t ChannelsOf(const TMP3SHAudio& header);

} // namespace velmor::corvand

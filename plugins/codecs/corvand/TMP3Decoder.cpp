/*
 * Starts GStreamer first and stops on failure; only then fixes the decoder output to the header's
 * sample rate and channel count, where mode 3 gives one channel.
 */
#include "TMP3Decoder.h"

#include "TMP3SHAudio.h"

namespace velmor::corvand {

namespace {

constexpr uint8_t kSingleChannel = 3;

} // namespace

int32_t ChannelsOf(const TMP3SHAudio& header) { return header.Mode == kSingleChannel ? 1 : 2; }

bool TMP3Decoder::Init(const std::string& programFolder, const TMP3SHAudio& header, std::string& error) {
    if (!codecs::StartGstDecoding(programFolder, error)) return false;
    SetOutputFormat(header.SampleRate, ChannelsOf(header));
    return true;
}

} // namespace velmor::corvand

#pragma once
// The PCM format the dump sink is given for a video file's sound track, from the probe's raw audio caps.
//
// Rules: the sound is converted before it reaches the sink, so the format is not the decoder's own: 16-bit signed
// little-endian (8-bit unsigned when the decoder gives unsigned 8-bit), the decoder's rate, at most two channels
// (more are mixed down). GStreamer's decoders give 32-bit float for most tracks, so a check of the decoder's format
// against "16-bit PCM" would refuse nearly every video; the two refusals stay for what cannot be converted: no
// channel count ("only mono or stereo is supported.") and no known sample format or rate ("only 8 bit or 16 bit is
// supported.").

#include "VelmorPlugInCommon.h"
#include "VideoProbe.h"

namespace velmor::ostrane {

enum class AEFormatCheck { Ok, Channels, Bits };

AEFormatCheck DumpFormatOf(const TVideoProbe& probe, TWaveFormatRecord& format);

// GStreamer's name of the dump format: "S16LE" or "U8".
const char* DumpSampleFormat(const TWaveFormatRecord& format);

} // namespace velmor::ostrane

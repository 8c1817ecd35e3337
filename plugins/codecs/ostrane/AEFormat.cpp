/*
 * Turns the probe's raw audio caps into the PCM record the dump sink receives, and names that
 * record's sample format for GStreamer caps.
 */
#include "AEFormat.h"

#include <gst/audio/audio.h>

#include <algorithm>

namespace velmor::ostrane {

AEFormatCheck DumpFormatOf(const TVideoProbe& probe, TWaveFormatRecord& format) {
    if (probe.Channels < 1) return AEFormatCheck::Channels;
    const GstAudioFormat source = gst_audio_format_from_string(probe.AudioFormat.c_str());
    if (source == GST_AUDIO_FORMAT_UNKNOWN || source == GST_AUDIO_FORMAT_ENCODED || probe.Rate <= 0)
        return AEFormatCheck::Bits;
    format.SamplesPerSec = uint32_t(probe.Rate);
    format.Channels = uint32_t(std::min(probe.Channels, 2));
    format.BitsPerSample = source == GST_AUDIO_FORMAT_U8 ? 8 : 16;
    // Example: five channels become 2, and 16-bit gives BlockAlign 2 * 16 / 8 = 4 bytes, so 48000
    // Hz makes AvgBytesPerSec 192000.
    format.BlockAlign = format.Channels * format.BitsPerSample / 8;
    format.AvgBytesPerSec = format.BlockAlign * format.SamplesPerSec;
    return AEFormatCheck::Ok;
}

const char* DumpSampleFormat(const TWaveFormatRecord& format) { return format.BitsPerSample == 8 ? "U8" : "S16LE"; }

} // namespace velmor::ostrane

#pragma once
// Opening an ALSA PCM with the layer's fixed parameters: interleaved, U8 or S16_LE, the exact rate, short periods.

#include "WaveTypes.h"

#include <alsa/asoundlib.h>

namespace velmor::platform::wave {

inline int AlsaCode(int err) { return err < 0 ? kAlsaErrorBase - err : err; }

// Opens name non-blocking with format; on success pcm is set and periodFrames holds the period size.
// A format the device refuses gives kBadFormat.
int AlsaOpenPcm(const std::string& name, snd_pcm_stream_t direction, const PcmFormat& format, snd_pcm_t*& pcm,
                snd_pcm_uframes_t& periodFrames);

// The twelve format flags of the capability records and the most channels (at most 2), for one open PCM.
void AlsaProbeFormats(snd_pcm_t* pcm, uint32_t& formats, uint16_t& channels);

} // namespace velmor::platform::wave

/*
 * Opens and configures ALSA PCMs and probes which formats a device offers. AlsaOpenPcm opens the
 * device non-blocking, sets the hardware parameters (interleaved, U8 or S16_LE, channel count,
 * exact rate, periods near 25 ms in a ring near four periods), then the software thresholds, and
 * prepares it. On any failure the handle is closed again, so the caller ends up with an open,
 * prepared PCM or with none.
 */
#include "AlsaPcm.h"

#include <algorithm>

namespace velmor::platform::wave {

namespace {

constexpr unsigned kPeriodMicros = 25000;
constexpr unsigned kPeriods = 4;

snd_pcm_format_t AlsaFormat(const PcmFormat& f) {
    // Any depth other than 8 maps to S16_LE; AlsaOpenPcm checks IsValidWaveFormat before this is
    // reached.
    return f.BitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
}

int SetHardware(snd_pcm_t* pcm, const PcmFormat& format, snd_pcm_uframes_t& periodFrames,
                snd_pcm_uframes_t& bufferFrames) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return kError;
    // A zero direction asks for the exact rate; if the device refuses any of these four settings,
    // the result is kBadFormat.
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, AlsaFormat(format)) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, format.Channels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw, format.SamplesPerSec, 0) < 0)
        return kBadFormat;
    unsigned period = kPeriodMicros;
    int dir = 0;
    // Only a near value is asked for, so the period and buffer sizes actually used are read back
    // after snd_pcm_hw_params has applied the space.
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, &dir);
    unsigned buffer = kPeriodMicros * kPeriods;
    dir = 0;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, &dir);
    if (int err = snd_pcm_hw_params(pcm, hw); err < 0) return AlsaCode(err);
    dir = 0;
    snd_pcm_hw_params_get_period_size(hw, &periodFrames, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames);
    return kNoError;
}

int SetSoftware(snd_pcm_t* pcm, snd_pcm_stream_t direction, snd_pcm_uframes_t periodFrames,
                snd_pcm_uframes_t bufferFrames) {
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (int err = snd_pcm_sw_params_current(pcm, sw); err < 0) return AlsaCode(err);
    // Playback starts once half the ring is filled; the stream starts it itself when no more data is queued.
    const snd_pcm_uframes_t start = direction == SND_PCM_STREAM_PLAYBACK ? std::max(periodFrames, bufferFrames / 2) : 1;
    snd_pcm_sw_params_set_start_threshold(pcm, sw, start);
    // The device counts as ready once a whole period can be moved.
    snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames);
    if (int err = snd_pcm_sw_params(pcm, sw); err < 0) return AlsaCode(err);
    return kNoError;
}

} // namespace

int AlsaOpenPcm(const std::string& name, snd_pcm_stream_t direction, const PcmFormat& format, snd_pcm_t*& pcm,
                snd_pcm_uframes_t& periodFrames) {
    // pcm stays null on every failure path.
    pcm = nullptr;
    if (!IsValidWaveFormat(format)) return kBadFormat;
    snd_pcm_t* p = nullptr;
    if (int err = snd_pcm_open(&p, name.c_str(), direction, SND_PCM_NONBLOCK); err < 0) return AlsaCode(err);
    snd_pcm_uframes_t bufferFrames = 0;
    int rc = SetHardware(p, format, periodFrames, bufferFrames);
    if (rc == kNoError) rc = SetSoftware(p, direction, periodFrames, bufferFrames);
    if (rc == kNoError) rc = AlsaCode(snd_pcm_prepare(p));
    if (rc != kNoError) {
        snd_pcm_close(p);
        return rc;
    }
    pcm = p;
    return kNoError;
}

void AlsaProbeFormats(snd_pcm_t* pcm, uint32_t& formats, uint16_t& channels) {
    formats = 0;
    channels = 0;
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return;
    unsigned maxChannels = 0;
    // The channel count is capped at 2 even if the device offers more.
    if (snd_pcm_hw_params_get_channels_max(hw, &maxChannels) == 0) channels = uint16_t(std::min(maxChannels, 2u));
    const unsigned rates[] = {11025, 22050, 44100};
    // bit moves four places per rate, so 11025 uses bits 0 to 3, 22050 bits 4 to 7 and 44100 bits
    // 8 to 11. For example, 22050 stereo 16-bit is 16 shifted by 3, giving 128.
    uint32_t bit = 1;
    for (unsigned rate : rates) {
        for (snd_pcm_format_t fmt : {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE}) {
            for (unsigned ch : {1u, 2u}) {
                // Flag order per rate: mono 8, stereo 8, mono 16, stereo 16.
                const uint32_t flag = bit << ((fmt == SND_PCM_FORMAT_S16_LE ? 2 : 0) + (ch == 2 ? 1 : 0));
                // The test calls only check a value against the space from snd_pcm_hw_params_any
                // and leave it unchanged, so every combination is tried against the full space.
                if (snd_pcm_hw_params_test_rate(pcm, hw, rate, 0) == 0 &&
                    snd_pcm_hw_params_test_format(pcm, hw, fmt) == 0 &&
                    snd_pcm_hw_params_test_channels(pcm, hw, ch) == 0)
                    formats |= flag;
            }
        }
        bit <<= 4;
    }
}

} // namespace velmor::platform::wave

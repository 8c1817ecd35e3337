/*
 * Builds the ALSA wave-device list from the library's PCM hints and turns device numbers into PCM
 * names for caps queries, format checks and opening streams. devices() starts with the "default"
 * PCM, then adds each hinted PCM that works in both directions and passes IsListedPcm, making
 * friendly names unique. Every numbered call re-enumerates through devices(), but the mapper (-1)
 * goes straight to "default". The open calls hand the opened PCM handle to the new stream object.
 */
#include "AlsaWaveBackend.h"

#include "AlsaPcm.h"
#include "AlsaWaveIn.h"
#include "AlsaWaveOut.h"

#include <alsa/asoundlib.h>

#include <set>

namespace velmor::platform::wave {

namespace {

constexpr const char* kDefaultPcm = "default";
constexpr const char* kDefaultDescription = "Default Audio Device";

// Plug-ins that convert or remix on their way to another PCM, and PCMs that discard or need what a desktop lacks.
const std::set<std::string>& UnlistedPcms() {
    // Matched against the full hint name and against its part before the first colon, so
    // "speexrate:CARD=x" is left out through "speexrate". "default" is here so the hinted default
    // does not repeat the entry devices() adds itself.
    static const std::set<std::string> names = {"null",     "default", "samplerate", "speexrate",  "lavrate", "upmix",
                                                "vdownmix", "a52",     "speex",      "usb_stream", "oss"};
    return names;
}

std::string HintValue(void* hint, const char* id) {
    char* v = snd_device_name_get_hint(hint, id);
    // ALSA returns a malloc'd string, or null for an absent field; null becomes empty, and free of
    // null does nothing.
    std::string s = v ? v : "";
    free(v);
    return s;
}

// The hint's description on one line.
std::string FriendlyName(const std::string& desc, const std::string& pcm) {
    if (desc.empty()) return pcm;
    std::string s;
    // Each newline becomes ", ": "Card\nFront" gives "Card, Front".
    for (char c : desc) s += c == '\n' ? std::string(", ") : std::string(1, c);
    return s;
}

uint32_t DriverVersion() { return (uint32_t(SND_LIB_MAJOR) << 8) | uint32_t(SND_LIB_MINOR); }

int ProbeCaps(const std::string& pcmName, snd_pcm_stream_t direction, uint32_t& formats, uint16_t& channels) {
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking so a PCM held by another client fails at once instead of waiting; the
    // handle is closed right after probing.
    if (int err = snd_pcm_open(&pcm, pcmName.c_str(), direction, SND_PCM_NONBLOCK); err < 0) return AlsaCode(err);
    AlsaProbeFormats(pcm, formats, channels);
    snd_pcm_close(pcm);
    return kNoError;
}

} // namespace

bool AlsaWaveBackend::IsListedPcm(const std::string& pcmName) {
    if (pcmName.empty()) return false;
    // With no colon, find gives npos and substr keeps the whole name.
    const std::string base = pcmName.substr(0, pcmName.find(':'));
    return !UnlistedPcms().count(pcmName) && !UnlistedPcms().count(base);
}

std::vector<WaveDeviceEntry> AlsaWaveBackend::devices() {
    // If the hint query fails, the caller still gets the mapper's PCM as device 0.
    std::vector<WaveDeviceEntry> list{{kDefaultDescription, kDefaultPcm}};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) return list;
    // Seeded with the default entry's description so a hint with the same text gets a suffix; a
    // second PCM described "X" becomes "X (pcmname)".
    std::set<std::string> names{kDefaultDescription};
    for (void** h = hints; *h; ++h) {
        const std::string name = HintValue(*h, "NAME");
        const std::string io = HintValue(*h, "IOID");
        // Output i and input i are one device: only PCMs that work both ways.
        if (!io.empty() || !IsListedPcm(name)) continue;
        std::string friendly = FriendlyName(HintValue(*h, "DESC"), name);
        if (!names.insert(friendly).second) friendly += " (" + name + ")";
        names.insert(friendly);
        list.push_back({friendly, name});
    }
    snd_device_name_free_hint(hints);
    return list;
}

int AlsaWaveBackend::pcmName(int deviceId, std::string& name) {
    if (deviceId == kWaveMapper) {
        name = kDefaultPcm;
        return kNoError;
    }
    // Numbers index a fresh enumeration, so a device added or removed between listing and opening
    // shifts the numbers after it.
    const auto list = devices();
    if (deviceId < 0 || deviceId >= int(list.size())) return kBadDeviceId;
    name = list[size_t(deviceId)].PcmName;
    return kNoError;
}

namespace {

// Both directions report the same fields; only the stream probed differs.
template <typename Caps> int fillCaps(AlsaWaveBackend& backend, int deviceId, snd_pcm_stream_t stream, Caps& caps) {
    // Cleared first so a failed query leaves Mid at 0; the mapper shares entry 0, and any id below
    // -1 is rejected.
    caps = {};
    const auto list = backend.devices();
    if (deviceId < kWaveMapper || deviceId >= int(list.size())) return kBadDeviceId;
    const auto& entry = list[size_t(deviceId == kWaveMapper ? 0 : deviceId)];
    if (int rc = ProbeCaps(entry.PcmName, stream, caps.Formats, caps.Channels); rc != kNoError) return rc;
    caps.Mid = 1;
    caps.Pid = 1;
    caps.DriverVersion = DriverVersion();
    caps.Name = entry.Name;
    caps.PcmName = entry.PcmName;
    return kNoError;
}

} // namespace

int AlsaWaveBackend::outCaps(int deviceId, WaveOutCaps& caps) {
    const int rc = fillCaps(*this, deviceId, SND_PCM_STREAM_PLAYBACK, caps);
    if (rc == kNoError) caps.Support = kSupportSampleAccurate;
    return rc;
}

int AlsaWaveBackend::inCaps(int deviceId, WaveInCaps& caps) {
    return fillCaps(*this, deviceId, SND_PCM_STREAM_CAPTURE, caps);
}

int AlsaWaveBackend::queryOut(int deviceId, const PcmFormat& format) {
    std::string name;
    if (int rc = pcmName(deviceId, name); rc != kNoError) return rc;
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t period = 0;
    if (int rc = AlsaOpenPcm(name, SND_PCM_STREAM_PLAYBACK, format, pcm, period); rc != kNoError) return rc;
    snd_pcm_close(pcm);
    return kNoError;
}

int AlsaWaveBackend::openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                             std::unique_ptr<WaveOutStream>& stream) {
    std::string name;
    if (int rc = pcmName(deviceId, name); rc != kNoError) return rc;
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t period = 0;
    if (int rc = AlsaOpenPcm(name, SND_PCM_STREAM_PLAYBACK, format, pcm, period); rc != kNoError) return rc;
    stream = std::make_unique<AlsaWaveOut>(pcm, format, std::move(callback));
    return kNoError;
}

int AlsaWaveBackend::openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
                            std::unique_ptr<WaveInStream>& stream) {
    std::string name;
    if (int rc = pcmName(deviceId, name); rc != kNoError) return rc;
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t period = 0;
    if (int rc = AlsaOpenPcm(name, SND_PCM_STREAM_CAPTURE, format, pcm, period); rc != kNoError) return rc;
    stream = std::make_unique<AlsaWaveIn>(pcm, format, period, std::move(callback));
    return kNoError;
}

} // namespace velmor::platform::wave

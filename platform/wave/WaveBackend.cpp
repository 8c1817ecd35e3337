/*
 * Holds the process's one wave backend, created as AlsaWaveBackend on first use or replaced by
 * SetWaveBackend, and maps stored device names and result codes for callers. The mutex covers only
 * creating and swapping the shared pointer, so after a null is set the next CurrentWaveBackend
 * call builds a new ALSA backend.
 */
#include "WaveBackend.h"

#include "AlsaWaveBackend.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace velmor::platform::wave {

namespace {
std::mutex backendLock;
std::shared_ptr<WaveBackend> backend;
} // namespace

WaveBackend& CurrentWaveBackend() {
    std::lock_guard<std::mutex> lock(backendLock);
    if (!backend) backend = std::make_shared<AlsaWaveBackend>();
    return *backend;
}

void SetWaveBackend(std::shared_ptr<WaveBackend> b) {
    std::lock_guard<std::mutex> lock(backendLock);
    backend = std::move(b);
}

int FindWaveDevice(WaveBackend& b, const std::string& name) {
    // An empty name, or one no longer listed, selects the mapper. Friendly names are searched
    // before PCM names because friendly names are unique in the list.
    if (name.empty()) return kWaveMapper;
    const auto list = b.devices();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Name == name) return int(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].PcmName == name) return int(i);
    return kWaveMapper;
}

int WaveErrorText(int code, std::string& text) {
    text.clear();
    if (code > kAlsaErrorBase && code < kAlsaErrorEnd) {
        // ALSA codes are kAlsaErrorBase plus the errno, so 1005 is looked up as snd_strerror(-5);
        // both range ends are excluded.
        text = snd_strerror(-(code - kAlsaErrorBase));
        return kNoError;
    }
    switch (code) {
    case kNoError:
        text = "The command completed successfully.";
        break;
    case kError:
        text = "Unspecified error.";
        break;
    case kBadDeviceId:
        text = "The device identifier is out of range.";
        break;
    case kAllocated:
        text = "The device is already in use.";
        break;
    case kInvalidHandle:
        text = "The device handle is invalid.";
        break;
    case kNoDriver:
        text = "No sound device is installed.";
        break;
    case kNoMemory:
        text = "Not enough memory.";
        break;
    case kInvalidFlag:
        text = "An invalid flag was passed.";
        break;
    case kInvalidParam:
        text = "An invalid parameter was passed.";
        break;
    case kBadFormat:
        text = "The wave format is not supported by the device.";
        break;
    case kStillPlaying:
        text = "The device still holds buffers.";
        break;
    case kUnprepared:
        text = "The buffer was not prepared.";
        break;
    default:
        // text was cleared above, so an unknown code leaves it empty.
        return kBadErrorNumber;
    }
    return kNoError;
}

} // namespace velmor::platform::wave

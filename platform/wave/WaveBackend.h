#pragma once
// The wave devices of the machine, the way the callers number them: -1 is the mapper (the system's default device),
// 0.. the list of devices, the default device first. Output i and input i are the same device.
// One backend is current for the process: ALSA unless a test put a fake in its place.

#include "WaveStream.h"

#include <memory>
#include <vector>

namespace velmor::platform::wave {

class WaveBackend {
public:
    virtual ~WaveBackend() = default;

    virtual std::vector<WaveDeviceEntry> devices() = 0;
    virtual int outCaps(int deviceId, WaveOutCaps& caps) = 0;
    virtual int inCaps(int deviceId, WaveInCaps& caps) = 0;

    // Whether the device accepts the format, without keeping it open.
    virtual int queryOut(int deviceId, const PcmFormat& format) = 0;
    virtual int openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                        std::unique_ptr<WaveOutStream>& stream) = 0;
    virtual int openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
                       std::unique_ptr<WaveInStream>& stream) = 0;

    int deviceCount() { return int(devices().size()); }
};

WaveBackend& CurrentWaveBackend();
// Puts a backend in place (tests); null restores the ALSA backend.
void SetWaveBackend(std::shared_ptr<WaveBackend> backend);

// The device number of a stored device name (friendly or backend name), or -1 (the mapper) when it is gone.
int FindWaveDevice(WaveBackend& backend, const std::string& name);

// The text of a result code: kNoError, or kBadErrorNumber (text empty) for a code no one defined.
int WaveErrorText(int code, std::string& text);

} // namespace velmor::platform::wave

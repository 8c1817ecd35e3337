#pragma once
// The wave devices on ALSA. The mapper is the PCM "default"; the list starts with "default" and goes on with the
// PCMs ALSA describes (hints), leaving out the null PCM and the converter and channel-mixing plug-ins, which are
// not devices one plays to.

#include "WaveBackend.h"

namespace velmor::platform::wave {

class AlsaWaveBackend : public WaveBackend {
public:
    std::vector<WaveDeviceEntry> devices() override;
    int outCaps(int deviceId, WaveOutCaps& caps) override;
    int inCaps(int deviceId, WaveInCaps& caps) override;
    int queryOut(int deviceId, const PcmFormat& format) override;
    int openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                std::unique_ptr<WaveOutStream>& stream) override;
    int openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
               std::unique_ptr<WaveInStream>& stream) override;

    // Whether a hinted PCM name belongs in the device list.
    static bool IsListedPcm(const std::string& pcmName);

private:
    int pcmName(int deviceId, std::string& name);
};

} // namespace velmor::platform::wave

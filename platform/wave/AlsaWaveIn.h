#pragma once
// Wave input on an ALSA PCM: the device thread reads at most a period at a time into the first queued header and
// returns it done when full. With no header queued, captured data is dropped, as a wave-input device does.

#include "AlsaDeviceThread.h"
#include "WaveStream.h"

namespace velmor::platform::wave {

class AlsaWaveIn : public WaveInStream, private AlsaDeviceThread {
public:
    AlsaWaveIn(snd_pcm_t* pcm, const PcmFormat& format, snd_pcm_uframes_t periodFrames, WaveCallback callback);
    ~AlsaWaveIn() override;

    int addBuffer(WaveHeader* h) override;
    int start() override;
    int stop() override;
    int reset() override;
    int close() override;
    int positionBytes(uint64_t& bytes) override;

private:
    enum Command { Start = 1, Stop, Reset, Close };

    int execute(int c, std::vector<WaveHeader*>& done) override;
    bool step(std::vector<WaveHeader*>& done) override;

    const snd_pcm_uframes_t periodFrames_;
    bool running_ = false;
    int brokenCode_ = kNoError;
    std::deque<WaveHeader*> queue_;
    std::vector<char> scratch_;
    std::atomic<uint64_t> framesRead_{0};
};

} // namespace velmor::platform::wave

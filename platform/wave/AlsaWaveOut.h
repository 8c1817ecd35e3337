#pragma once
// Wave output on an ALSA PCM. A header is done once its last frame has been played out (frames written minus the
// device's delay), not when it was copied into the ring: callers reset the device right after the last done.

#include "AlsaDeviceThread.h"
#include "WaveStream.h"

namespace velmor::platform::wave {

class AlsaWaveOut : public WaveOutStream, private AlsaDeviceThread {
public:
    AlsaWaveOut(snd_pcm_t* pcm, const PcmFormat& format, WaveCallback callback);
    ~AlsaWaveOut() override;

    int write(WaveHeader* h) override;
    int pause() override;
    int restart() override;
    int reset() override;
    int close() override;
    int positionBytes(uint64_t& bytes) override;

private:
    enum Command { Pause = 1, Restart, Reset, Close };
    struct Written {
        WaveHeader* header;
        uint64_t endFrame;
    };

    int execute(int c, std::vector<WaveHeader*>& done) override;
    bool step(std::vector<WaveHeader*>& done) override;
    bool feed(std::vector<WaveHeader*>& done);
    void collectPlayed(std::vector<WaveHeader*>& done);
    // After an underrun everything written has been played.
    void recover(int err, std::vector<WaveHeader*>& done);
    void finishAll(std::vector<WaveHeader*>& done);

    bool canPause_ = false;
    bool paused_ = false;
    int brokenCode_ = kNoError;
    std::deque<WaveHeader*> toWrite_;
    uint32_t writeOffset_ = 0;
    std::deque<Written> written_;
    uint64_t framesWritten_ = 0;
    std::atomic<uint64_t> framesPlayed_{0};
};

} // namespace velmor::platform::wave

#pragma once
// The fake wave devices for code that calls them from its own threads: every device call and every move of the
// virtual clock runs under one lock, so a test thread may advance the clock while the code under test adds and
// releases buffers. Done callbacks run under that lock on the advancing thread: they may set flags and wake
// threads, never call a device.

#include "FakeWaveBackend.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velmor::platform::wave {

class LockedFakeWaveBackend : public WaveBackend {
public:
    explicit LockedFakeWaveBackend(int deviceCount = 1);

    void advance(uint64_t frames);
    // Runs f with the fake's control (failures to inject, counters, the capture source) under the lock.
    void withControl(const std::function<void(FakeWaveControl&)>& f);
    // Whether an input stream is open and started.
    bool inputRunning();
    // Lets the next `calls` prepares of input headers pass and fails the one after with code (once), so that a
    // test can aim at one header of a ring.
    void failInputPrepareAfter(int calls, int code);

    std::vector<WaveDeviceEntry> devices() override;
    int outCaps(int deviceId, WaveOutCaps& caps) override;
    int inCaps(int deviceId, WaveInCaps& caps) override;
    int queryOut(int deviceId, const PcmFormat& format) override;
    int openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                std::unique_ptr<WaveOutStream>& stream) override;
    int openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
               std::unique_ptr<WaveInStream>& stream) override;

    struct PrepareFault {
        int countdown = -1;
        int code = 0;
    };

private:
    std::shared_ptr<std::recursive_mutex> lock_;
    std::shared_ptr<PrepareFault> prepareFault_;
    FakeWaveBackend fake_;
};

} // namespace velmor::platform::wave

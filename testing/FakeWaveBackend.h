#pragma once
// Wave devices for tests: a virtual clock instead of a sound card. Nothing plays until the test advances the clock;
// then queued output is consumed in order (the played bytes are kept) and input headers are filled from a source
// the test gives. Done callbacks run on the thread that advances the clock. Every device call can be made to fail.
// Streams may be called from several threads (a play thread writes while the test advances): one lock serialises
// every call, and callbacks run under it, so a callback must only set flags.

#include "WaveBackend.h"

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velmor::platform::wave {

class FakeWaveOut;
class FakeWaveIn;

// Shared by the backend and its streams, so that a test can reach a stream that its owner opened.
struct FakeWaveControl {
    std::vector<WaveDeviceEntry> devices;
    std::set<int> failOutCaps, failInCaps; // device numbers, -1 the mapper
    std::set<int> refusedRates;            // formats at these rates are refused
    int failOpen = 0;                      // result code of every open while non-zero
    // Each of these fails the next call of its kind with the code, then clears itself.
    int failPrepare = 0, failWrite = 0, failPause = 0, failRestart = 0, failReset = 0, failClose = 0;
    int failAddBuffer = 0, failStart = 0;
    int failPosition = 0; // every position read fails with this code while non-zero

    std::recursive_mutex lock; // held by every call of the backend and its streams

    FakeWaveOut* out = nullptr; // the last output stream still open
    FakeWaveIn* in = nullptr;
    std::vector<uint8_t> played; // every byte any output stream played
    std::vector<uint8_t> captureSource;
    size_t captureOffset = 0;
    int queries = 0, opens = 0, writes = 0, pauses = 0, restarts = 0, resets = 0, closes = 0;
    std::vector<uint32_t> writeLengths; // of every header an output stream took
    std::vector<std::string> calls;     // "write", "pause", "restart", "reset", "close" of output streams, in order
    int lastOpenDevice = -2;
};

class FakeWaveBackend : public WaveBackend {
public:
    explicit FakeWaveBackend(int deviceCount = 1);

    FakeWaveControl& control() { return *control_; }
    // Plays or captures this many frames on the open streams.
    void advance(uint64_t frames);

    std::vector<WaveDeviceEntry> devices() override;
    int outCaps(int deviceId, WaveOutCaps& caps) override;
    int inCaps(int deviceId, WaveInCaps& caps) override;
    int queryOut(int deviceId, const PcmFormat& format) override;
    int openOut(int deviceId, const PcmFormat& format, WaveCallback callback,
                std::unique_ptr<WaveOutStream>& stream) override;
    int openIn(int deviceId, const PcmFormat& format, WaveCallback callback,
               std::unique_ptr<WaveInStream>& stream) override;

private:
    int check(int deviceId, const PcmFormat& format);
    std::shared_ptr<FakeWaveControl> control_;
};

class FakeWaveOut : public WaveOutStream {
public:
    FakeWaveOut(std::shared_ptr<FakeWaveControl> control, const PcmFormat& format, WaveCallback callback);
    ~FakeWaveOut() override;

    void advance(uint64_t frames);
    bool paused() const { return paused_; }
    size_t queued() const { return queue_.size(); }

    int prepare(WaveHeader* h) override;
    int write(WaveHeader* h) override;
    int pause() override;
    int restart() override;
    int reset() override;
    int close() override;
    int positionBytes(uint64_t& bytes) override;

private:
    std::shared_ptr<FakeWaveControl> control_;
    PcmFormat format_;
    WaveCallback callback_;
    std::deque<WaveHeader*> queue_;
    uint32_t offset_ = 0;
    uint64_t position_ = 0;
    bool paused_ = false;
    bool closed_ = false;
};

class FakeWaveIn : public WaveInStream {
public:
    FakeWaveIn(std::shared_ptr<FakeWaveControl> control, const PcmFormat& format, WaveCallback callback);
    ~FakeWaveIn() override;

    void advance(uint64_t frames);
    bool running() const { return running_; }

    int prepare(WaveHeader* h) override;
    int addBuffer(WaveHeader* h) override;
    int start() override;
    int stop() override;
    int reset() override;
    int close() override;
    int positionBytes(uint64_t& bytes) override;

private:
    void giveBack(WaveHeader* h);
    std::shared_ptr<FakeWaveControl> control_;
    PcmFormat format_;
    WaveCallback callback_;
    std::deque<WaveHeader*> queue_;
    uint64_t position_ = 0;
    bool running_ = false;
    bool closed_ = false;
};

} // namespace velmor::platform::wave

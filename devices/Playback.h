#pragma once
// One playback: what its play thread, its position thread and the engine share. Each playback has its own device,
// buffers and flags, so a new playback can never free or reuse those of one still ending. The engine alone owns
// it and frees it only after its threads have been joined; the threads reach it by reference, and the calls they
// post for the window never hold it (the display call names it by its Serial). The shared PlayState is changed only
// here, under PlayStateLock. The display values of the position thread wait in one slot, so at most one such call is
// pending.

#include "TWaveObject.h"
#include "WaveStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velmor {

struct Playback {
    // The two play buffers alternate on the device.
    static constexpr int kBuffers = 2;

    PlayRequest Request;
    uint64_t Serial = 0; // tells this playback's display calls from those of an earlier one
    std::atomic<int32_t> ViewFormat{0};
    const std::atomic<bool>* Instant = nullptr;                 // the level meter's method; null reads as instant
    std::function<void(int32_t)> StateObserver;                 // told every state this playback sets, under the lock
    std::function<void(std::function<void()>)> Post;            // hands a call to the engine's thread, in order
    std::function<void()> ReportError;                          // posted: shows the play error box
    std::function<void()> ApplyDisplay;                         // posted: shows the pending display values
    std::function<void(const std::string& time)> FinishDisplay; // posted: the last time text, cursor off
    std::function<void()> ResetDisplay;                         // posted: the meter drops to the floor

    // The device and its buffers. The stream is opened and closed by the play thread; other threads reach it only
    // under DeviceLock, and find it null before the open and after the close.
    std::mutex DeviceLock;
    std::unique_ptr<platform::wave::WaveOutStream> Stream;
    int64_t BufferSize = 0; // PlayBufferSize
    char* Buffers[kBuffers] = {nullptr, nullptr};
    platform::wave::WaveHeader Headers[kBuffers];
    char* ReadBuffer = nullptr; // one window of a temporary-file document
    std::atomic<bool> BufferDone{false};
    std::atomic<int32_t> CurrentBuffer{0}; // 0 none, 1 or 2: the buffer the device plays

    // Which bytes of the document each buffer holds, so that the meter reads the samples at the true position.
    std::mutex TapLock;
    int64_t TapStart[kBuffers] = {0, 0};
    int64_t TapLength[kBuffers] = {0, 0};

    std::atomic<bool> Terminated{false};   // StopAndWait or the engine going away
    std::atomic<bool> LoopEnded{false};    // the play thread left its loop (state 4 set)
    std::atomic<bool> PositionDone{false}; // the position thread set state 5
    std::atomic<int32_t> LiveThreads{0};
    std::mutex WakeLock;
    std::condition_variable Wake;

    struct DisplayValues {
        int32_t Left = 96, Right = 96;
        std::string Time;
        int64_t Position = -1;
    };
    std::mutex DisplayLock;
    DisplayValues Pending;
    bool DisplayPosted = false;

    ~Playback();

    void SetState(int32_t state);
    // State 4 unless the position thread already set 5.
    void SetEnded();
    void WakeAll() { Wake.notify_all(); }
    bool StopRequested() const;
    // Sleeps up to ms or until woken; true when the playback is to stop.
    bool Nap(int ms);
};

} // namespace velmor

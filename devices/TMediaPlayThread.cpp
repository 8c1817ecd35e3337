#include "TMediaPlayThread.h"

#include "CriticalSections.h"
#include "Playback.h"
#include "WaveBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmor {

using platform::wave::kHeaderInQueue;
using platform::wave::kNoError;
using platform::wave::WaveHeader;

void TMediaPlayThread::Execute() {
    Playback& pb = *pb_;
    if (pb.Request.Info.DataLength == 0) {
        pb.SetEnded();
    } else if (!StartDevice()) {
        // A refused device or no memory for the buffers: the user is told, as Play has already answered true.
        pb.SetEnded();
        if (pb.ReportError) pb.Post(pb.ReportError);
    } else {
        if (PrepareSource() && PrepareHeaders())
            PlayLoop();
        else
            errorMark_ = true;
        EndPlayback();
    }
    pb.LoopEnded = true;
    pb.WakeAll();
    pb.LiveThreads.fetch_sub(1);
}

bool TMediaPlayThread::PrepareSource() {
    Playback& pb = *pb_;
    const TWaveObjectInfoAndData& info = pb.Request.Info;
    const int64_t selStart = info.Region.SelStart;
    const int64_t rest = int64_t(info.DataLength) - selStart;
    remaining_ = info.Region.SelLength ? std::min<int64_t>(info.Region.SelLength, rest) : rest;
    nextPosition_ = selStart;
    if (info.InMemory) {
        source_ = static_cast<const char*>(info.Data) + selStart;
        return true;
    }
    windowOffset_ = selStart / pb.BufferSize * pb.BufferSize;
    source_ = pb.ReadBuffer + selStart % pb.BufferSize;
    return pb.Request.ReadBlock(windowOffset_, pb.ReadBuffer);
}

bool TMediaPlayThread::PrepareHeaders() {
    Playback& pb = *pb_;
    for (int i = 0; i < Playback::kBuffers; ++i) {
        WaveHeader& h = pb.Headers[i];
        h.clear();
        h.Data = pb.Buffers[i];
        h.BufferLength = uint32_t(pb.BufferSize);
        h.User = uintptr_t(uint32_t(pb.Request.Info.WaveIndex));
        if (pb.Stream->prepare(&h) != kNoError) return false;
    }
    return true;
}

// Buffer 1 is written and left to play; from then on each buffer is refilled and written as soon as the device
// gives it back, so one plays while the other waits in the queue.
void TMediaPlayThread::PlayLoop() {
    Playback& pb = *pb_;
    pb.Request.Stopping->store(false);
    pb.Request.Playing->store(true);
    pb.Request.Paused->store(false);
    pb.BufferDone = false;
    PlayStopRequested = false;
    pb.SetState(plsPlaying);
    pb.CurrentBuffer = 0;
    for (int next = 0, written = 0; remaining_ > 0; next = 1 - next, ++written) {
        Fill(next);
        const int rc = pb.Stream->write(&pb.Headers[next]);
        if (written == 0 && rc != kNoError) {
            errorMark_ = true;
            return;
        }
        if (written == 0)
            pb.CurrentBuffer = 1;
        else if (!WaitForBuffer(1 - next))
            return;
    }
    WaitForBuffer(-1);
    pb.CurrentBuffer = 0;
}

bool TMediaPlayThread::StartDevice() {
    Playback& pb = *pb_;
    const TWaveObjectInfoAndData& info = pb.Request.Info;
    pb.BufferSize = info.InMemory ? 2 * int64_t(info.Format.AvgBytesPerSec) : int64_t(info.BufferSize);
    if (pb.BufferSize <= 0 || pb.BufferSize > INT32_MAX) return false;
    if (!info.InMemory && !(pb.ReadBuffer = static_cast<char*>(std::malloc(size_t(pb.BufferSize))))) return false;
    for (char*& b : pb.Buffers)
        if (!(b = static_cast<char*>(std::malloc(size_t(pb.BufferSize))))) return false;

    Playback* p = &pb;
    auto callback = [p](WaveHeader* h) {
        // Only buffers of this document while it plays: the reset at the end gives back buffers that flip nothing.
        if (h->User != uintptr_t(uint32_t(p->Request.Info.WaveIndex)) || p->Request.Stopping->load()) return;
        const int32_t c = p->CurrentBuffer.load();
        if (c) p->CurrentBuffer = 3 - c;
        p->BufferDone = true;
        p->WakeAll();
    };
    std::unique_ptr<platform::wave::WaveOutStream> stream;
    if (platform::wave::CurrentWaveBackend().openOut(pb.Request.DeviceNumber, info.Format, callback, stream) !=
        kNoError)
        return false;
    std::lock_guard<std::mutex> lock(pb.DeviceLock);
    pb.Stream = std::move(stream);
    return true;
}

void TMediaPlayThread::Fill(int buffer) {
    Playback& pb = *pb_;
    const int64_t size = pb.BufferSize;
    int64_t n;
    if (pb.Request.Info.InMemory || source_ == pb.ReadBuffer)
        n = std::min(size, remaining_);
    else
        n = std::min<int64_t>(pb.ReadBuffer + size - source_, remaining_);
    {
        // The position thread must not read this buffer while it is refilled.
        std::lock_guard<std::mutex> lock(pb.TapLock);
        pb.TapLength[buffer] = 0;
    }
    std::memcpy(pb.Buffers[buffer], source_, size_t(n));
    {
        std::lock_guard<std::mutex> lock(pb.TapLock);
        pb.TapStart[buffer] = nextPosition_;
        pb.TapLength[buffer] = n;
    }
    nextPosition_ += n;
    remaining_ -= n;
    pb.Headers[buffer].BufferLength = uint32_t(n);
    if (pb.Request.Info.InMemory) {
        source_ += n;
        return;
    }
    windowOffset_ += size;
    source_ = pb.ReadBuffer;
    // No window is read past the range: the read beyond the data end would fail for nothing. A window that cannot
    // be read ends the range here: what was read plays, then the box tells.
    if (remaining_ > 0 && !pb.Request.ReadBlock(windowOffset_, pb.ReadBuffer)) {
        errorMark_ = true;
        remaining_ = 0;
    }
}

// A buffer is free again once the device no longer holds it: played out, or never taken (a later write that failed).
// Waiting on the buffer itself, not on a single done flag, loses no completion when both come back at once.
bool TMediaPlayThread::WaitForBuffer(int buffer) {
    Playback& pb = *pb_;
    auto free = [&](int i) { return !(pb.Headers[i].Flags.load() & kHeaderInQueue); };
    while (buffer < 0 ? !(free(0) && free(1)) : !free(buffer))
        if (pb.Nap(1)) return false;
    pb.BufferDone = false;
    return true;
}

void TMediaPlayThread::EndPlayback() {
    Playback& pb = *pb_;
    pb.Request.Stopping->store(true);
    pb.SetEnded();
    pb.LoopEnded = true;
    pb.WakeAll();
    // The position thread reads the device until it has finished.
    if (pb.Request.WithPositionThread)
        while (!pb.PositionDone.load()) pb.Nap(1);
    {
        std::lock_guard<std::mutex> lock(pb.DeviceLock);
        if (pb.Request.Paused->load()) {
            pb.Stream->restart();
            pb.Request.Paused->store(false);
        }
        if (pb.Stream->reset() != kNoError) pb.Stream->reset();
        for (WaveHeader& h : pb.Headers) pb.Stream->unprepare(&h);
        pb.Stream->close();
        pb.Stream.reset();
    }
    pb.SetState(plsFinished);
    // Playing goes first: a window refreshing between the two stores must not read "playing and not stopping".
    pb.Request.Playing->store(false);
    pb.Request.Stopping->store(false);
    // Shown only now: a window waiting for state 6 must not wait behind the box.
    if (errorMark_ && pb.ReportError) pb.Post(pb.ReportError);
}

} // namespace velmor

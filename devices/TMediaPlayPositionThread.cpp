/*
 * Polls the device position every kPollMs while the playback plays or is paused. It turns the
 * bytes played into a document position, a time text and meter levels, reading the samples from
 * whichever play buffer holds that position. Values reach the window through Show's single pending
 * slot. When playing ends, it posts the time at the selection start, the state change and the
 * meter reset, then sets plsPositionDone and wakes the other thread.
 */
#include "TMediaPlayPositionThread.h"

#include "CalculationDB.h"
#include "CriticalSections.h"
#include "Length2Time.h"
#include "Playback.h"
#include "Rounding.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace velmor {

void MeterSamples(const TWaveFormatRecord& format, const uint8_t* frame, int32_t& left, int32_t& right) {
    auto s16 = [](const uint8_t* p) { return int32_t(int16_t(uint16_t(p[0] | (p[1] << 8)))); };
    const bool stereo = format.Channels == 2;
    if (format.BitsPerSample == 8) {
        // 8-bit samples are unsigned and are scaled to the 16-bit range: byte 0 gives -32768, 128
        // gives 0 and 255 gives 32512. A mono frame copies left into right.
        left = (int32_t(frame[0]) - 128) * 256;
        right = stereo ? (int32_t(frame[1]) - 128) * 256 : left;
    } else {
        left = s16(frame);
        right = stereo ? s16(frame + 2) : left;
    }
}

int32_t InstantLevel(int32_t sample) { return int32_t(std::llabs(RoundHalfEven(CalculateDB(sample, 65536)))); }

// Polls per averaged reading, never fewer than 2: 44100 Hz gives 5, and 16000 Hz or less gives 2.
int32_t AverageCount(uint32_t samplesPerSec) { return std::max<int32_t>(2, int32_t(samplesPerSec / 8000)); }

TMediaPlayPositionThread::TMediaPlayPositionThread(Playback& playback) : pb_(&playback) {
    format_ = pb_->Request.Info.Format;
    selStart_ = pb_->Request.Info.Region.SelStart;
    average_ = AverageCount(format_.SamplesPerSec);
}

bool TMediaPlayPositionThread::Playing() const {
    const int32_t s = PlayState.load();
    return (s == plsPlaying || s == plsPaused) && !pb_->Terminated.load() && !pb_->LoopEnded.load();
}

void TMediaPlayPositionThread::Execute() {
    Playback& pb = *pb_;
    auto nap = [&pb] {
        std::unique_lock<std::mutex> lock(pb.WakeLock);
        pb.Wake.wait_for(lock, std::chrono::milliseconds(kPollMs),
                         [&pb] { return pb.Terminated.load() || pb.LoopEnded.load(); });
    };
    while (PlayState.load() == plsStarting && !pb.Terminated.load() && !pb.LoopEnded.load()) nap();
    if (pb.Request.OnPlayStateChange) pb.Post(pb.Request.OnPlayStateChange);
    while (Playing()) {
        uint64_t played = 0;
        bool read = false;
        {
            // The position is read under DeviceLock because the play thread may close the stream
            // at any time.
            std::lock_guard<std::mutex> lock(pb.DeviceLock);
            read = pb.Stream && pb.Stream->positionBytes(played) == platform::wave::kNoError;
        }
        // Poll stops the loop when the position cannot be read after a buffer has started playing,
        // or when playing has ended.
        if (!Poll(read, played)) break;
        nap();
    }
    // The last time text shown points back at the selection start.
    Length2Time(uint64_t(selStart_), format_, pb.ViewFormat.load(), time_);
    if (pb.FinishDisplay) pb.Post([finish = pb.FinishDisplay, time = time_] { finish(time); });
    if (pb.Request.OnPlayStateChange) pb.Post(pb.Request.OnPlayStateChange);
    if (pb.ResetDisplay) pb.Post(pb.ResetDisplay);
    pb.SetState(plsPositionDone);
    pb.PositionDone = true;
    pb.WakeAll();
    // This decrement comes last, so Busy stays true until every call this thread posts is queued.
    pb.LiveThreads.fetch_sub(1);
}

bool TMediaPlayPositionThread::Poll(bool positionRead, uint64_t played) {
    if (!positionRead) return pb_->CurrentBuffer.load() == 0; // no buffer playing yet: try again
    // A device's estimate may read a frame behind the last one (ALSA's pulse plug-in rounds its delay through
    // microseconds); what has been heard does not go back, so such a reading leaves the position where it was.
    if (int64_t(played) > lastPosition_) {
        lastPosition_ = int64_t(played);
        position_ = selStart_ + int64_t(played);
        Length2Time(uint64_t(position_), format_, pb_->ViewFormat.load(), time_);
        sampled_ = SampleAt(position_);
    } else if (!sampled_) {
        // The buffer holding this position may have reached the device since the last poll.
        sampled_ = SampleAt(position_);
    }
    if (!Playing()) return false;
    const bool instant = !pb_->Instant || pb_->Instant->load();
    if (instant) {
        levelLeft_ = InstantLevel(sampleLeft_);
        levelRight_ = InstantLevel(sampleRight_);
    } else {
        // In average mode the squares are summed and a level is shown only every average_ polls.
        // Example: with average_ 5 and samples of 1000 on every poll, sqrt(5000000 / 5) is 1000,
        // the same level instant mode gives.
        sumLeft_ += (long double)sampleLeft_ * sampleLeft_;
        sumRight_ += (long double)sampleRight_ * sampleRight_;
        if (++polls_ < average_) return true;
        auto level = [this](long double sum) {
            return int32_t(std::llabs(RoundHalfEven(CalculateDB(std::sqrt(sum / average_), 65536))));
        };
        levelLeft_ = level(sumLeft_);
        levelRight_ = level(sumRight_);
        sumLeft_ = sumRight_ = 0;
        polls_ = 0;
    }
    Show();
    return true;
}

// The samples at a document position, from the buffer that holds it; the last ones stay when none does (the
// device is between buffers or past the end).
bool TMediaPlayPositionThread::SampleAt(int64_t position) {
    Playback& pb = *pb_;
    const uint32_t align = format_.BlockAlign;
    std::lock_guard<std::mutex> lock(pb.TapLock);
    for (int i = 0; i < Playback::kBuffers; ++i) {
        int64_t offset = position - pb.TapStart[i];
        if (offset < 0 || offset >= pb.TapLength[i]) continue;
        // Moves down to the start of the frame. Example: with BlockAlign 4, offset 10 becomes 8,
        // which is read only if bytes 8 to 11 lie inside the buffer.
        offset -= offset % align;
        if (offset + align > pb.TapLength[i]) continue;
        MeterSamples(format_, reinterpret_cast<const uint8_t*>(pb.Buffers[i]) + offset, sampleLeft_, sampleRight_);
        return true;
    }
    return false;
}

void TMediaPlayPositionThread::Show() {
    Playback& pb = *pb_;
    std::lock_guard<std::mutex> lock(pb.DisplayLock);
    // The pending values are always overwritten, so the single queued ApplyDisplay shows the
    // newest values when it runs.
    pb.Pending = {levelLeft_, levelRight_, time_, position_};
    if (pb.DisplayPosted || !pb.ApplyDisplay) return;
    pb.DisplayPosted = true;
    pb.Post(pb.ApplyDisplay);
}

} // namespace velmor

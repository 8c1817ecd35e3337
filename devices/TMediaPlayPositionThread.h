#pragma once
// The position thread: every 8 ms while the playback plays or is paused, reads how far the device has played and
// hands the window the running time, the levels of the sample being heard and the cursor position, as values in
// one queued call (PlayDisplay). Levels are whole dB below 65536: instant, or averaged over N = rate div 8000 polls
// (at least 2), as the level meter's method flag says at each poll. The sample is read from the bytes the device
// plays at that moment, wherever the buffers begin. The position shown never goes back while the playback runs.
//
// When the playback ends it shows the time of the range start, tells the play-state change, resets the meter and
// sets state 5. A failed position read ends its loop once the playing buffer is known; nothing else fails here.

#include "TWaveObject.h"

#include <cstdint>
#include <string>

namespace velmor {

struct Playback;

// The value of one sample for the meter: 8-bit as (byte - 128) x 256, 16-bit as it is; a mono sample on both sides.
// `frame` points at the first byte of the frame.
void MeterSamples(const TWaveFormatRecord& format, const uint8_t* frame, int32_t& left, int32_t& right);
// The instant level of a sample: |round(CalculateDB(sample, 65536))|; zero and below read as the floor, 96.
int32_t InstantLevel(int32_t sample);
// The number of polls averaged: rate div 8000, at least 2.
int32_t AverageCount(uint32_t samplesPerSec);

class TMediaPlayPositionThread {
public:
    static constexpr int kPollMs = 8;

    explicit TMediaPlayPositionThread(Playback& playback);
    void Execute();

    // One poll given the bytes played so far (false: the read failed); false when the loop is to end. Separate from
    // the sleeping loop so that tests can drive it.
    bool Poll(bool positionRead, uint64_t played);

private:
    bool Playing() const;
    bool SampleAt(int64_t position);
    void Show();

    Playback* pb_; // owned by the engine, which joins this thread before freeing it
    TWaveFormatRecord format_{};
    int64_t selStart_ = 0;
    int32_t average_ = 2;
    int64_t lastPosition_ = -1;
    bool sampled_ = false; // whether the samples of position_ were found in a buffer
    int64_t position_ = 0;
    std::string time_;
    int32_t sampleLeft_ = 0, sampleRight_ = 0;
    long double sumLeft_ = 0, sumRight_ = 0;
    int32_t polls_ = 0;
    int32_t levelLeft_ = 96, levelRight_ = 96;
};

} // namespace velmor

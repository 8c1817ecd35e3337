/*
 * Implements the silence scan. run feeds interleaved samples to sample, which sums each channel's
 * squares and, when a window of W samples completes, passes the truncated RMS and the window's
 * start byte to judge. judge drives one silence/sound state shared by both channels. When a long
 * enough sound run ends a long enough silence, append records that silence, less the kept part, as
 * whole frames. silenceScanReport turns the segments into millisecond lines.
 */
#include "SilenceScan.h"

#include "CalculationDB.h"

#include <charconv>
#include <cmath>

namespace velmor::filters {

namespace {

// Milliseconds to bytes in 64 bits, truncated: 176400 bytes per second and 4 ms give 705.
int64_t msToBytes(uint32_t avgBytesPerSec, int32_t ms) { return int64_t(avgBytesPerSec) * ms / 1000; }

// Decimal text of v, right-aligned with blanks to at least width characters, as %6d would give.
std::string number(int64_t v, size_t width = 0) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    std::string s(text, end);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

} // namespace

int32_t silenceLevelFromPercent(long double percent, int32_t maxAmplitude) {
    // Truncates toward zero: 32767 at 10 % gives 3276.
    return int32_t(std::trunc(maxAmplitude * percent / 100));
}

int32_t silenceLevelFromDb(long double db, int32_t maxAmplitude) {
    return int32_t(std::trunc(DBToRatio(db) * maxAmplitude));
}

// The window counts samples of one channel and is never below 1; 44100 Hz and 4 ms give 176.
SilenceScanner::SilenceScanner(const FrameShape& shape, uint32_t sampleRate, uint32_t avgBytesPerSec,
                               const SilenceKillerValues& v)
    : shape_(shape), window_(std::max<int64_t>(int64_t(sampleRate) * v.rmsWindow / 1000, 1)),
      silenceLevel_(v.silenceLevel), audioLevel_(v.audioLevel) {
    requireSupported(shape);
    // Durations are turned into bytes once here, so judge compares byte distances directly.
    for (size_t c = 0; c < 2; ++c) {
        silenceLeast_[c] = msToBytes(avgBytesPerSec, v.silenceLeast[c]);
        silenceKeep_[c] = msToBytes(avgBytesPerSec, v.silenceReserved[c]);
        audioLeast_[c] = msToBytes(avgBytesPerSec, v.audioLeast[c]);
    }
}

// The offset is unused: positions come from pos_, which carries on across calls, so runs must come
// in selection order.
void SilenceScanner::run(const uint8_t* frames, uint32_t count, uint32_t) {
    // Samples alternate by channel, so frames times channels are read and sample switches the
    // channel itself.
    const uint32_t samples = count * shape_.channels;
    if (shape_.eightBit()) {
        for (uint32_t i = 0; i < samples; ++i) sample(int32_t(frames[i]) - 128);
    } else {
        for (uint32_t i = 0; i < samples; ++i) sample(int16_t(uint16_t(frames[2 * i] | (frames[2 * i + 1] << 8))));
    }
}

void SilenceScanner::sample(int32_t x) {
    const int c = channel_;
    sum_[c] += static_cast<long double>(x) * x;
    bool complete = false;
    if (++count_[c] >= window_) {
        const long double rms = std::sqrt(sum_[c] / window_);
        sum_[c] = 0;
        count_[c] = 0;
        complete = true;
        // The window's start is the byte after the sample that closed this channel's previous
        // window, or 0.
        judge(c, windowStart_[c], int32_t(std::trunc(rms)));
    }
    pos_ += shape_.bytesPerSample();
    // Set after pos_ advances, so the next window of this channel starts at the following byte.
    if (complete) windowStart_[c] = pos_;
    if (shape_.channels == 2) channel_ = 1 - channel_;
}

void SilenceScanner::judge(int c, int64_t windowPos, int32_t r) {
    // The silence test runs first: a quiet window opens or extends the silence and ends any sound
    // run.
    if (r < silenceLevel_[c]) {
        if (inSilence_) {
            silenceEnd_ = windowPos;
        } else {
            silenceStart_ = silenceEnd_ = windowPos;
            inSilence_ = true;
        }
        inAudio_ = false;
    }
    if (r > audioLevel_[c]) {
        if (inAudio_) {
            audioEnd_ = windowPos;
            // A sound run closes the silence only when it is longer than the sound minimum,
            // measured between window starts.
            if (inSilence_ && audioEnd_ - audioStart_ > audioLeast_[c]) {
                inSilence_ = false;
                int64_t length = silenceEnd_ - silenceStart_;
                if (length > silenceLeast_[c]) {
                    // The kept part is taken from the end, since the deletion starts at
                    // silenceStart_.
                    length -= silenceKeep_[c];
                    if (length > 0) append(silenceStart_, length);
                }
            }
        } else {
            audioStart_ = audioEnd_ = windowPos;
            inAudio_ = true;
        }
    }
}

void SilenceScanner::append(int64_t start, int64_t length) {
    // Only whole frames are deleted: a window of the right channel starts inside a frame.
    const int64_t frame = shape_.blockAlign();
    // The start is rounded up and the end down: with frame 4, start 6 and length 10 give bytes 8
    // to 16.
    const int64_t first = (start + frame - 1) / frame * frame;
    const int64_t end = (start + length) / frame * frame;
    if (end > first) segments_.push_back({first, end - first});
}

std::vector<std::string> silenceScanReport(const std::vector<TSilenceSegment>& segments, uint32_t avgBytesPerSec) {
    std::vector<std::string> lines;
    // A rate of 0 is taken as 1 so the divisions stay defined.
    const int64_t perSecond = std::max<int64_t>(avgBytesPerSec, 1);
    int64_t total = 0;
    for (const TSilenceSegment& s : segments) {
        lines.push_back("起始位置:" + number(s.Start * 1000 / perSecond, 6) +
                        "毫秒，删除长度:" + number(s.Length * 1000 / perSecond, 6) + "毫秒");
        total += s.Length;
    }
    lines.emplace_back(30, '-');
    // The total is converted once: two 2-byte stretches at 3 bytes per second show 666 ms each but
    // 1333 ms in total.
    lines.push_back("总共：" + number(int64_t(segments.size())) + "段落，总长度为：" +
                    number(total * 1000 / perSecond) + "毫秒。");
    return lines;
}

} // namespace velmor::filters

/*
 * Builds and queries the smallest and largest sample per bucket of frames. Start records the
 * document's version, format and whole-frame length and empties the tables. Each Step reads
 * forward from done_ through a WaveReader, folds each run of frames into its buckets, and grows
 * the tables only as far as that step reaches. Range combines buckets that are already fully
 * covered. Build is Start followed by one Step over the whole length; Step does nothing before
 * Start.
 */
#include "WaveSummary.h"

#include "WaveReader.h"

#include <algorithm>
#include <cstring>

namespace velmor {

void WaveSummary::Start(const TWaveObject& wave) {
    started_ = true;
    version_ = wave.FDataVersion;
    format_ = wave.FFormat;
    // A trailing partial frame is dropped: 1001 bytes with BlockAlign 4 gives 1000. BlockAlign 0
    // gives 0, so the summary is complete at once.
    length_ = wave.FFormat.BlockAlign ? wave.FDataLength - wave.FDataLength % wave.FFormat.BlockAlign : 0;
    done_ = 0;
    // Only the first one or two channels are summarised, at byte offsets c * bytesPerSample in
    // each frame. A channel count of 0 counts as 1.
    channels_ = int(std::clamp<uint32_t>(wave.FFormat.Channels, 1, 2));
    const int64_t frames = wave.FFormat.BlockAlign ? length_ / wave.FFormat.BlockAlign : 0;
    // Buckets round up: 1000 frames make 4 buckets of 256.
    const size_t buckets = size_t((frames + kBucketFrames - 1) / kBucketFrames);
    // Reserved only: the pages of a long document's summary are first touched by the steps that fill them, so that
    // starting over costs no pass over megabytes at once.
    low_.clear();
    high_.clear();
    low_.reserve(buckets * size_t(channels_));
    high_.reserve(buckets * size_t(channels_));
}

bool WaveSummary::Matches(const TWaveObject& wave) const {
    // The length is recomputed the same way as in Start, so growth inside the last partial frame
    // does not make the summary stale.
    return started_ && version_ == wave.FDataVersion && format_.BlockAlign == wave.FFormat.BlockAlign &&
           format_.BitsPerSample == wave.FFormat.BitsPerSample && format_.Channels == wave.FFormat.Channels &&
           length_ == (wave.FFormat.BlockAlign ? wave.FDataLength - wave.FDataLength % wave.FFormat.BlockAlign : 0);
}

bool WaveSummary::Step(const TWaveObject& wave, int64_t maxBytes) {
    // Because length_ is 0 whenever BlockAlign is 0, this early return also keeps align nonzero
    // below.
    if (!started_ || Complete()) return true;
    const int64_t align = format_.BlockAlign;
    const bool bits16 = format_.BitsPerSample == 16;
    const int bytesPerSample = bits16 ? 2 : 1;
    WaveReader reader(wave);
    // maxBytes is rounded down to whole frames, with at least one frame per step, and capped at
    // length_. With align 4, maxBytes 10 gives 8 and maxBytes 2 gives 4.
    const int64_t end = std::min(length_, done_ + std::max<int64_t>(maxBytes - maxBytes % align, align));
    // The tables grow to cover the frames up to end. New entries start at INT16_MAX for low and
    // INT16_MIN for high, so the first sample replaces both.
    const size_t buckets = size_t((end / align + kBucketFrames - 1) / kBucketFrames) * size_t(channels_);
    if (low_.size() < buckets) {
        low_.resize(buckets, INT16_MAX);
        high_.resize(buckets, INT16_MIN);
    }
    while (done_ < end) {
        const uint8_t* data = nullptr;
        int64_t got = reader.read(done_, end - done_, data);
        // The piece is trimmed to whole frames. A piece shorter than one frame ends the step with
        // false and leaves done_ where it was.
        got -= got % align;
        if (got <= 0) return false;
        // Bucket by bucket, so that the inner loop is a plain run of frames.
        int64_t frame = done_ / align;
        const uint8_t* p = data;
        const uint8_t* const stop = data + got;
        while (p < stop) {
            // This takes the frames left in the current bucket or in the piece, whichever is
            // fewer. Starting at frame 250 with 100 frames in the piece gives 6 frames, then 94 in
            // the next bucket.
            const int64_t inBucket = std::min<int64_t>(kBucketFrames - frame % kBucketFrames, (stop - p) / align);
            const size_t bucket = size_t(frame / kBucketFrames) * size_t(channels_);
            for (int c = 0; c < channels_; ++c) {
                // The running extremes are kept as int and written back once per bucket run rather
                // than once per frame.
                int low = low_[bucket + size_t(c)], high = high_[bucket + size_t(c)];
                const uint8_t* q = p + c * bytesPerSample;
                if (bits16) {
                    for (int64_t i = 0; i < inBucket; ++i, q += align) {
                        int16_t v;
                        // The sample is copied rather than dereferenced because q may not be
                        // 2-byte aligned.
                        std::memcpy(&v, q, 2);
                        low = std::min<int>(low, v);
                        high = std::max<int>(high, v);
                    }
                } else {
                    for (int64_t i = 0; i < inBucket; ++i, q += align) {
                        // An 8-bit sample is stored as byte - 128, which gives the range
                        // -128..127.
                        low = std::min(low, int(*q) - 128);
                        high = std::max(high, int(*q) - 128);
                    }
                }
                low_[bucket + size_t(c)] = int16_t(low);
                high_[bucket + size_t(c)] = int16_t(high);
            }
            p += inBucket * align;
            frame += inBucket;
        }
        // done_ advances only after a piece is fully folded in, so a later failed read keeps the
        // work already done.
        done_ += got;
    }
    return true;
}

bool WaveSummary::Range(int64_t firstFrame, int64_t endFrame, int channel, int& low, int& high) const {
    // A channel beyond the one or two summarised is refused.
    if (!started_ || channel < 0 || channel >= channels_ || format_.BlockAlign == 0) return false;
    const int64_t frames = length_ / format_.BlockAlign;
    firstFrame = std::max<int64_t>(firstFrame, 0);
    endFrame = std::min(endFrame, frames);
    if (firstFrame >= endFrame) return false;
    // The last bucket touched must be whole, or the data's last.
    const int64_t lastBucketEnd = std::min(((endFrame - 1) / kBucketFrames + 1) * kBucketFrames, frames);
    if (done_ < lastBucketEnd * format_.BlockAlign) return false;
    low = INT16_MAX;
    high = INT16_MIN;
    // Edge buckets are taken whole, so a range of frames 250..260 covers buckets 0 and 1.
    for (int64_t b = firstFrame / kBucketFrames; b <= (endFrame - 1) / kBucketFrames; ++b) {
        low = std::min<int>(low, low_[size_t(b) * size_t(channels_) + size_t(channel)]);
        high = std::max<int>(high, high_[size_t(b) * size_t(channels_) + size_t(channel)]);
    }
    return true;
}

WaveSummary WaveSummary::Build(const TWaveObject& wave) {
    WaveSummary summary;
    summary.Start(wave);
    // A single step of length_ bytes covers all the data unless a read fails; in that case the
    // summary returned is incomplete.
    summary.Step(wave, summary.length_);
    return summary;
}

bool WaveSummary::operator==(const WaveSummary& other) const {
    // version_ is not compared, so summaries of equal content made at different data versions
    // compare equal. The format is compared byte for byte.
    return started_ == other.started_ && length_ == other.length_ && done_ == other.done_ &&
           channels_ == other.channels_ && std::memcmp(&format_, &other.format_, sizeof format_) == 0 &&
           low_ == other.low_ && high_ == other.high_;
}

} // namespace velmor

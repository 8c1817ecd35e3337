#pragma once
// The smallest and largest sample of each channel in every bucket of kBucketFrames frames of a document, so that a
// drawing of many frames per pixel column reads a few buckets instead of the data. A summary belongs to one state
// of one document: its data version, length and format; any change of them makes it stale (Matches is false) and
// it is built again from the start. It is built in steps of a given number of bytes, so that the caller can spread
// the work over idle time; a step that cannot read the data leaves it incomplete and says so.

#include "WaveObjectRecords.h"

#include <cstdint>
#include <vector>

namespace velmor {

class TWaveObject;

class WaveSummary {
public:
    static constexpr int64_t kBucketFrames = 256;

    // Forgets everything and starts over for the document's present state.
    void Start(const TWaveObject& wave);
    // Summarises up to maxBytes more data; false when the data could not be read (the summary stays incomplete).
    bool Step(const TWaveObject& wave, int64_t maxBytes);
    bool Complete() const { return started_ && done_ >= length_; }
    // The bytes summarised so far, from the start of the data.
    int64_t DoneBytes() const { return done_; }
    // Made for this state of the document (complete or not).
    bool Matches(const TWaveObject& wave) const;
    // The extremes of a channel over the buckets that hold frames first..end-1 (whole buckets: a column edge inside
    // a bucket takes the whole bucket). False when the range is empty or those buckets are not all summarised yet
    // (the summary grows from the start of the data, so a drawing can use what is there).
    bool Range(int64_t firstFrame, int64_t endFrame, int channel, int& low, int& high) const;

    // A complete summary made at once.
    static WaveSummary Build(const TWaveObject& wave);
    bool operator==(const WaveSummary& other) const;

private:
    bool started_ = false;
    uint64_t version_ = 0;
    int64_t length_ = 0, done_ = 0;
    TWaveFormatRecord format_{};
    int channels_ = 0;
    std::vector<int16_t> low_, high_; // bucket * channels + channel
};

} // namespace velmor

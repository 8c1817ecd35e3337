#pragma once
// The statistics effect's arithmetic: one read-only scan of the selection's frames that gathers per channel the
// smallest and largest sample (in the sample's own scale: 8-bit byte - 128, 16-bit the signed value) with the frame
// of their first occurrence, the samples at or beyond the clip thresholds (8-bit ±127 and beyond, 16-bit 32767 and
// -32768) with the first such frame, an exact sum, and the RMS of complete windows of a fixed number of frames
// (exact sums of squares), and the texts and report the dialog shows.
//
// Rules: frames count from 0 at the selection start, in the order shown. The mean divides by the frames visited,
// 0 when none. Windows that did not complete do not count; without any complete window hasWindow() is false and the
// RMS values are 0. The average RMS is the root of the mean square over the complete windows. A window is at least
// one frame. Shapes other than 8/16-bit mono/stereo throw std::invalid_argument when the scan is made.

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmor::filters {

struct ChannelStatistics {
    int32_t minimum = 0, maximum = 0;
    uint32_t minimumFrame = 0, maximumFrame = 0;
    int64_t clipped = 0;
    uint32_t firstClippedFrame = 0;
    int64_t sum = 0;
    int64_t windows = 0;
    double smallestRms = 0, largestRms = 0;
    uint32_t smallestRmsFrame = 0, largestRmsFrame = 0;
    long double squaredRmsSum = 0;
    int64_t windowSum = 0;
};

class StatisticsScan {
public:
    StatisticsScan(const FrameShape& shape, uint32_t windowFrames);

    void operator()(const uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(const uint8_t* frames, uint32_t count, uint32_t offset);

    const FrameShape& shape() const { return shape_; }
    const ChannelStatistics& channel(uint32_t ch) const { return channels_[ch]; }
    uint64_t frames() const { return frames_; }
    uint32_t windowFrames() const { return windowFrames_; }
    bool hasWindow() const { return channels_[0].windows > 0; }
    double mean(uint32_t ch) const;
    // The larger magnitude of the minimum and the maximum (the minimum's on a tie) and its frame.
    std::pair<int32_t, uint32_t> peak(uint32_t ch) const;
    double averageRms(uint32_t ch) const;

private:
    void sample(ChannelStatistics& c, int32_t v, uint32_t frame) const;
    void closeWindow(ChannelStatistics& c, uint32_t firstFrame) const;

    FrameShape shape_;
    uint32_t windowFrames_;
    std::array<ChannelStatistics, 2> channels_{};
    uint64_t frames_ = 0;
    uint32_t inWindow_ = 0;
};

// The eight texts of one channel, in the rows' order: minimum, maximum, peak, clipped, DC offset, smallest,
// largest and average RMS. Decibels against 255 (8-bit) or 65535 (16-bit), three decimals; the RMS texts are empty
// without a complete window.
std::array<std::string, 8> statisticsTexts(const StatisticsScan& scan, uint32_t ch);

// The report the dialog copies: CR LF line ends, captions and left texts padded to 20 columns of the Chinese code
// page (a character outside ASCII takes two). rows are {caption, left, right}; right texts are used in stereo.
struct ReportRow {
    std::string caption, left, right;
};
std::string statisticsReport(const std::string& fileName, bool stereo, const std::string& leftCaption,
                             const std::string& rightCaption, const std::vector<ReportRow>& rows,
                             const std::string& windowText);

} // namespace velmor::filters

/*
 * Runs the statistics scan frame by frame. run decodes each channel's sample to its signed value,
 * sample folds it into that channel's extremes, clip count, sum and window sum of squares, and
 * closeWindow turns each full window into an RMS kept as smallest, largest and a running mean
 * square. The counters persist across calls, so a selection can be fed in pieces, in order.
 * statisticsTexts and statisticsReport then read the finished ChannelStatistics.
 */
#include "StatisticsKernel.h"

#include "CalculationDB.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmor::filters {

StatisticsScan::StatisticsScan(const FrameShape& shape, uint32_t windowFrames)
    : shape_(shape), windowFrames_(windowFrames < 1 ? 1 : windowFrames) {
    requireSupported(shape);
}

void StatisticsScan::sample(ChannelStatistics& c, int32_t v, uint32_t frame) const {
    // Frame 0 sets both extremes from the first value. Later frames move an extreme only on a
    // strictly smaller or larger value, so each recorded frame is a first occurrence.
    if (frame == 0) {
        c.minimum = c.maximum = v;
    } else if (v < c.minimum) {
        c.minimum = v;
        c.minimumFrame = frame;
    } else if (v > c.maximum) {
        c.maximum = v;
        c.maximumFrame = frame;
    }
    const bool clipped = shape_.eightBit() ? (v >= 127 || v <= -127) : (v >= 32767 || v <= -32768);
    // The post-increment tests the count before it grows, so only the first clipped sample sets
    // firstClippedFrame.
    if (clipped && c.clipped++ == 0) c.firstClippedFrame = frame;
    c.sum += v;
    c.windowSum += int64_t(v) * v;
}

void StatisticsScan::closeWindow(ChannelStatistics& c, uint32_t firstFrame) const {
    // Example: a 3-frame window of 3, -4, 0 has windowSum 25 and RMS sqrt(25 / 3) = 2.887.
    const double r = std::sqrt(double(c.windowSum) / windowFrames_);
    if (c.windows == 0 || r < c.smallestRms) {
        c.smallestRms = r;
        c.smallestRmsFrame = firstFrame;
    }
    if (c.windows == 0 || r > c.largestRms) {
        c.largestRms = r;
        c.largestRmsFrame = firstFrame;
    }
    c.squaredRmsSum += static_cast<long double>(c.windowSum) / windowFrames_;
    ++c.windows;
    c.windowSum = 0;
}

void StatisticsScan::run(const uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    const uint32_t step = shape_.blockAlign(), bytes = shape_.bytesPerSample();
    for (uint32_t i = 0; i < count; ++i, frames += step) {
        const auto frame = uint32_t(frames_);
        for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
            const uint8_t* s = frames + ch * bytes;
            sample(channels_[ch], shape_.eightBit() ? int32_t(s[0]) - 128 : readSample16(s), frame);
        }
        ++frames_;
        if (++inWindow_ == windowFrames_) {
            // With 3-frame windows, the window closed at frame 2 starts at 2 + 1 - 3 = 0.
            for (uint32_t ch = 0; ch < shape_.channels; ++ch) closeWindow(channels_[ch], frame + 1 - windowFrames_);
            inWindow_ = 0;
        }
    }
}

double StatisticsScan::mean(uint32_t ch) const { return frames_ ? double(channels_[ch].sum) / double(frames_) : 0; }

std::pair<int32_t, uint32_t> StatisticsScan::peak(uint32_t ch) const {
    const ChannelStatistics& c = channels_[ch];
    // The test is strictly greater, so a tie such as -100 and 100 reports the minimum's frame.
    if (std::abs(c.maximum) > std::abs(c.minimum)) return {std::abs(c.maximum), c.maximumFrame};
    return {std::abs(c.minimum), c.minimumFrame};
}

double StatisticsScan::averageRms(uint32_t ch) const {
    const ChannelStatistics& c = channels_[ch];
    return c.windows ? double(std::sqrt(c.squaredRmsSum / c.windows)) : 0;
}

namespace {

std::string fixed3(long double v, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f%s", double(v), unit);
    return text;
}

// Columns of a UTF-8 text in the Chinese code page: ASCII one, any other character two.
size_t columns(const std::string& s) {
    // Continuation bytes (10xxxxxx) add nothing, so each multibyte character counts once, as two:
    // RMS窗口宽度 is 3 + 4 x 2 = 11 columns, and pad adds 9 spaces.
    size_t n = 0;
    for (const unsigned char c : s) {
        if (c < 0x80)
            ++n;
        else if ((c & 0xC0) != 0x80)
            n += 2;
    }
    return n;
}

std::string pad(const std::string& s) {
    const size_t n = columns(s);
    // Texts of 20 columns or more come back unchanged, so they push the rest of their row to the
    // right.
    return n >= 20 ? s : s + std::string(20 - n, ' ');
}

} // namespace

std::array<std::string, 8> statisticsTexts(const StatisticsScan& scan, uint32_t ch) {
    const ChannelStatistics& c = scan.channel(ch);
    const bool eight = scan.shape().eightBit();
    const long double reference = eight ? 255 : 65535;
    const long double full = eight ? 127 : 32767;
    auto db = [reference](long double v) { return fixed3(CalculateDB(v, reference), "dB"); };
    // The DC offset is the mean as a percent of full scale: a 16-bit mean of 327.67 shows 1.000%.
    std::array<std::string, 8> t{std::to_string(c.minimum),
                                 std::to_string(c.maximum),
                                 db(scan.peak(ch).first),
                                 std::to_string(c.clipped),
                                 fixed3(scan.mean(ch) / full * 100, "%"),
                                 {},
                                 {},
                                 {}};
    if (scan.hasWindow()) {
        t[5] = db(c.smallestRms);
        t[6] = db(c.largestRms);
        t[7] = db(scan.averageRms(ch));
    }
    return t;
}

std::string statisticsReport(const std::string& fileName, bool stereo, const std::string& leftCaption,
                             const std::string& rightCaption, const std::vector<ReportRow>& rows,
                             const std::string& windowText) {
    const std::string gap(5, ' ');
    std::string r = "文件名：" + fileName + "\r\n";
    // The caption line starts with 20 spaces so the channel captions sit over the text columns;
    // right texts follow the five-space gap unpadded.
    r += std::string(20, ' ') + (stereo ? pad(leftCaption) + gap + rightCaption : leftCaption) + "\r\n";
    for (const ReportRow& row : rows)
        r += pad(row.caption) + (stereo ? pad(row.left) + gap + row.right : row.left) + "\r\n";
    r += "\r\n" + pad("RMS窗口宽度") + windowText + "ms\r\n";
    return r;
}

} // namespace velmor::filters

#pragma once
// The dialog's side of a recording for tests: posted calls queue up until the test thread, standing in for the
// user-interface thread, runs them; notices, levels and the end are kept for checks. Also the small readers the
// recording tests share (the 56-byte header, a counting pattern).

#include "RecordingSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmor::recordtest {

using velmor::record::RecordBufferNotice;
using velmor::record::RecordResult;

class TestRecordHost : public velmor::record::RecordHost {
public:
    void post(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(m_);
        queue_.push_back(std::move(fn));
    }
    // Runs what was posted so far, in order.
    void drain() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (queue_.empty()) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            fn();
        }
    }
    // Drains until pred holds; false after a generous bound.
    bool drainUntil(const std::function<bool()>& pred, std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        for (;;) {
            drain();
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bool waitFinished() {
        return drainUntil([&] { return result.has_value(); });
    }

    void bufferProcessed(const RecordBufferNotice& n) override {
        notices.push_back(n);
        if (onBuffer) onBuffer(n);
    }
    void showLevels(int left, int right) override { levels.push_back({left, right}); }
    void resetMeter() override { ++meterResets; }
    void showElapsed(const std::string& text) override { elapsed = text; }
    void showNoise(const std::string& text) override { noise = text; }
    void recordingFinished(const RecordResult& r) override { result = r; }

    std::vector<RecordBufferNotice> notices;
    std::vector<std::pair<int, int>> levels;
    int meterResets = 0;
    std::string elapsed, noise;
    std::optional<RecordResult> result;
    std::function<void(const RecordBufferNotice&)> onBuffer;

private:
    std::mutex m_;
    std::deque<std::function<void()>> queue_;
};

inline uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
inline uint16_t le16(const std::string& s, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// Checks the 56-byte header of a recorded file against its own size and the format; gives the data back.
inline std::string checkedWavData(const std::string& file, const TWaveFormatRecord& f) {
    if (file.size() < 56) {
        ADD_FAILURE() << "a recorded WAV file of " << file.size() << " bytes";
        return {};
    }
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    EXPECT_EQ(le16(file, 20), 1u);
    EXPECT_EQ(le16(file, 22), f.Channels);
    EXPECT_EQ(le32(file, 24), f.SamplesPerSec);
    EXPECT_EQ(le32(file, 28), f.AvgBytesPerSec);
    EXPECT_EQ(le16(file, 32), f.BlockAlign);
    EXPECT_EQ(le16(file, 34), f.BitsPerSample);
    EXPECT_EQ(file.substr(36, 4), "fact");
    EXPECT_EQ(le32(file, 40), 4u);
    EXPECT_EQ(le32(file, 44), (file.size() - 56) / f.BlockAlign);
    EXPECT_EQ(file.substr(48, 4), "data");
    EXPECT_EQ(le32(file, 52), file.size() - 56);
    EXPECT_EQ((file.size() - 56) % f.BlockAlign, 0u) << "a partial frame";
    return file.substr(56);
}

// 16-bit stereo frames that count: frame n holds n (low word left, high word right).
inline std::vector<uint8_t> countingFrames(uint32_t first, uint32_t count) {
    std::vector<uint8_t> out(size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = first + i;
        std::memcpy(&out[size_t(i) * 4], &n, 4);
    }
    return out;
}

inline std::string bytesOfCounting(uint32_t first, uint32_t count) {
    const std::vector<uint8_t> v = countingFrames(first, count);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

} // namespace velmor::recordtest

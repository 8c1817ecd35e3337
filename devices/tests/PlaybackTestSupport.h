#pragma once
// Documents to play and a driver for the playback engine in tests: documents in memory or in a temporary file made
// from given bytes, every state a playback sets, and a loop that runs the fake clock (when there is one) and the
// queued calls until the playback has ended.

#include "CriticalSections.h"
#include "FakeWaveBackend.h"
#include "Length2Time.h"
#include "PlaybackEngine.h"
#include "ScriptedPrompts.h"
#include "TWaveObject.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace velmor::playtest {

inline std::vector<uint8_t> Pattern(size_t size, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = uint8_t(gen());
    return bytes;
}

// Every state the engine's playbacks set, in order.
class StateLog {
public:
    std::function<void(int32_t)> observer() {
        return [this](int32_t s) {
            std::lock_guard<std::mutex> lock(lock_);
            states_.push_back(s);
        };
    }
    std::vector<int32_t> states() const {
        std::lock_guard<std::mutex> lock(lock_);
        return states_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(lock_);
        states_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<int32_t> states_;
};

class PlayDocument {
public:
    explicit PlayDocument(velmor::Prompts& prompts, int index = 1) : doc(prompts) { doc.Reset(index); }
    ~PlayDocument() { doc.FreeData(); }

    // thresholdKB 0 puts the data in a temporary file (windows of BlockAlign x 131072 bytes).
    bool open(const std::vector<uint8_t>& bytes, const TWaveFormatRecord& format, bool inMemory) {
        velmor::test::writeBytes(folder / "in.raw", bytes);
        std::filesystem::create_directories(folder / "tmp");
        doc.FFormat = format;
        if (!doc.OpenRaw(inMemory ? 1 << 20 : 0, folder.str("tmp"), folder.str("in.raw"))) return false;
        return doc.FInMemory == inMemory;
    }
    void select(int64_t start, int64_t length) {
        doc.FRegion.SelStart = uint32_t(start);
        doc.FRegion.SelLength = uint32_t(length);
        doc.FRegion.SelEnd = uint32_t(start + length);
    }

    velmor::test::TestFolder folder{"play"};
    velmor::TWaveObject doc;
};

// Runs the fake clock `frames` per step (none without a fake) and the queued calls until the engine has no playback
// left, or for at most timeoutMs. False on the time-out.
inline bool RunUntilIdle(velmor::PlaybackEngine& engine, velmor::platform::wave::FakeWaveBackend* fake, uint64_t frames,
                         int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (engine.Busy()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (fake) fake->advance(frames);
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    QCoreApplication::processEvents();
    return true;
}

// Runs the queued calls until `done` holds, or for at most timeoutMs.
template <typename Done> bool RunUntil(Done&& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace velmor::playtest

// The level thread of RecordingSession: the meter's levels, the noise measurement and the elapsed-time display.

#include "RecordingSession.h"

#include "CalculationDB.h"
#include "Rounding.h"

#include <chrono>
#include <cmath>

namespace velmor::record {

namespace {

int levelOf(long double db) { return int(std::llabs(RoundHalfEven(db))); }

} // namespace

// The frame 25 ms behind the newest one captured, as the meter follows the device's position: from the buffer the
// device fills (its bytes below BytesRecorded are written and stay put) or from the newest buffer taken before it.
// Reading the last frame of whole 50 ms buffers instead would show one fixed phase of a steady tone.
bool RecordingSession::frameBehind(int& left, int& right) {
    // Under the lock the capture thread takes before it gives a half back, so the device never writes what is read.
    std::lock_guard<std::mutex> lock(ringLock_);
    const uint32_t align = format_.BlockAlign;
    if (align == 0) return false;
    uint32_t back = format_.SamplesPerSec * 50 / 2000 * align + align; // from the end of what was captured
    if (filling_ != 0) {
        const auto& h = headers_[size_t(filling_)];
        const uint32_t have = h.BytesRecorded.load() / align * align;
        if (have >= back) {
            FrameSamples(h.Data + have - back, format_, left, right);
            return true;
        }
        back -= have;
    }
    if (newest_ == 0) return false;
    const uint32_t bytes = keptSizes_[size_t(newest_)];
    FrameSamples(headers_[size_t(newest_)].Data + (bytes >= back ? bytes - back : 0), format_, left, right);
    return true;
}

void RecordingSession::publishLevels(int left, int right) {
    levelLeft_ = left;
    levelRight_ = right;
    // One refresh waits at a time; it shows the newest values when it runs.
    if (displayPending_.exchange(true)) return;
    auto alive = alive_;
    host_.post([this, alive] {
        if (!*alive) return;
        displayPending_ = false;
        host_.showLevels(levelLeft_.load(), levelRight_.load());
        UpdateRecordDisplay();
    });
}

void RecordingSession::levelMain() {
    const uint32_t averageCount = std::max<uint32_t>(format_.SamplesPerSec / 6 / 1000, 2);
    const bool instant = request_.instantMeter;
    uint64_t lastPosition = UINT64_MAX;
    int left = 0, right = 0;
    long double leftSum = 0, rightSum = 0;
    uint32_t polls = 0;
    while (!levelQuit_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        uint64_t position = 0;
        if (in_->positionBytes(position) != platform::wave::kNoError) break;
        if (position != lastPosition) {
            lastPosition = position;
            frameBehind(left, right);
        }
        long double leftDB, rightDB;
        if (instant) {
            leftDB = CalculateDB(left, 65535);
            rightDB = CalculateDB(right, 65535);
        } else {
            leftSum += (long double)left * left;
            rightSum += (long double)right * right;
            if (++polls < averageCount) continue;
            leftDB = CalculateDB(std::sqrt(leftSum / averageCount), 65535);
            rightDB = CalculateDB(std::sqrt(rightSum / averageCount), 65535);
            leftSum = rightSum = 0;
            polls = 0;
        }
        if (noiseMeasuring_) {
            double noise = noiseLevelDB_.load();
            noise = std::max({noise, double(leftDB), double(rightDB)});
            noiseLevelDB_ = noise;
        }
        publishLevels(levelOf(leftDB), levelOf(rightDB));
    }
    auto alive = alive_;
    host_.post([this, alive] {
        if (!*alive) return;
        host_.resetMeter();
        UpdateRecordDisplay();
    });
}

void RecordingSession::stopLevelThread() {
    levelQuit_ = true;
    if (level_.joinable()) level_.join();
}

} // namespace velmor::record

#pragma once
// Collects the headers a device calls back with, and lets a test wait for them with a generous bound.

#include "WaveTypes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class DoneWaiter {
public:
    velmor::platform::wave::WaveCallback callback() {
        return [this](velmor::platform::wave::WaveHeader* h) {
            std::lock_guard<std::mutex> lock(m_);
            done_.push_back(h);
            cv_.notify_all();
        };
    }
    bool waitFor(size_t count, std::chrono::seconds bound = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, bound, [&] { return done_.size() >= count; });
    }
    std::vector<velmor::platform::wave::WaveHeader*> done() {
        std::lock_guard<std::mutex> lock(m_);
        return done_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<velmor::platform::wave::WaveHeader*> done_;
};

#pragma once
// What the benchmark programs that time whole steps share: their settings from the environment, a timed step and
// the median of the runs. Header only.
//
// Rules: timed syncs the disks first so that earlier writes do not land in the measured step, and gives -1 when the
// step failed; a setting that is not set or empty gives the fallback.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace velmor::bench {

inline long envNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
}

inline double timed(const std::function<bool()>& what) {
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    if (!what()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace velmor::bench

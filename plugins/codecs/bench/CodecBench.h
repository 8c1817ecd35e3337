#pragma once
// What the codec benchmarks share beyond the steps of every timed benchmark (BenchSteps.h): music-like PCM to encode
// and a tool run to its end. Header-only: each benchmark is one program.
//
// Rules: runTool takes an argument vector (never a shell) through the tests' process runner (an hour at most) and is
// true only for exit 0.

#include "BenchSteps.h"
#include "TestProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmor::bench {

// Two sines with a little noise, 44.1 kHz 16-bit stereo, so that an encoder has work like music gives it; written in
// 1 MiB pieces.
inline void writePcm(const std::filesystem::path& file, long minutes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<int16_t> chunk(size_t(1) << 19);
    uint32_t noise = 12345;
    uint64_t frame = 0;
    for (uint64_t left = uint64_t(44100) * 60 * minutes * 4; left > 0;) {
        for (size_t i = 0; i < chunk.size(); i += 2, ++frame) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 24) - 128;
            chunk[i] = int16_t(12000 * std::sin(2 * M_PI * double(frame % 441) / 441) + n);
            chunk[i + 1] = int16_t(9000 * std::sin(4 * M_PI * double(frame % 441) / 441) - n);
        }
        const uint64_t bytes = std::min<uint64_t>(left, chunk.size() * 2);
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(bytes));
        left -= bytes;
    }
}

// The program's path followed by the arguments a plug-in gives it.
inline std::vector<std::string> command(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

inline bool runTool(const std::vector<std::string>& argv) { return velmor::test::runProcess(argv, 3600 * 1000).ok(); }

} // namespace velmor::bench

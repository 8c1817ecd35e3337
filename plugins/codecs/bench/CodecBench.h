#pragma once
// What the codec benchmarks share: their settings from the environment, music-like PCM to encode, a tool run quietly
// to its end, and a timed step. Header-only: each benchmark is one program.
//
// Rules: runTool takes an argument vector (never a shell) with the tool's stderr sent to /dev/null and is true only
// for exit 0; timed syncs the disks first so that earlier writes do not land in the measured step, and gives -1 when
// the step failed.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace velmor::bench {

inline long envNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
}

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

inline bool runTool(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double timed(const std::function<bool()>& what) {
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    if (!what()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace velmor::bench

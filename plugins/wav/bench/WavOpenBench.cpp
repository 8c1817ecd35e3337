// Opening a one-hour 44.1 kHz 16-bit stereo WAV as a temporary-file document, the way the program does it (the
// document manager, the real loader and the WAV plug-in from a PlugIn folder), against `cp` of the same file into
// the same folder, side by side in one run. Prints the median of each and their ratio; the target is <= 1.2.
// Both copy inside the kernel; cp copies byte 0 to byte 0, while the samples start at byte 44 of the WAV and at
// byte 0 of the data file, which copy_file_range splices through a 64 KiB pipe (about 1.6x cp here): the plug-in
// splices through a pipe of 1 MiB instead.
//
// VELMOR_BENCH_DIR: where the files go (default: the system's temporary folder); VELMOR_BENCH_MINUTES: the length
// (default 60); VELMOR_BENCH_REPS: repetitions of each (default 5); VELMOR_BENCH_PLUGIN: another WavIO.so to time.
#include "BenchSteps.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace velmor::bench;

namespace {

void put16(std::string& s, uint16_t v) { s += {char(v & 0xFF), char(v >> 8)}; }
void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v & 0xFFFF));
    put16(s, uint16_t(v >> 16));
}

// A canonical 44-byte header and a sine in each channel, written in 1 MiB pieces.
void writeWave(const fs::path& file, long minutes) {
    constexpr uint32_t rate = 44100, align = 4;
    const uint32_t frames = uint32_t(rate * 60 * minutes);
    const uint32_t bytes = frames * align;
    std::string header = "RIFF";
    put32(header, 36 + bytes);
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);
    put16(header, 2);
    put32(header, rate);
    put32(header, rate * align);
    put16(header, align);
    put16(header, 16);
    header += "data";
    put32(header, bytes);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(header.data(), std::streamsize(header.size()));
    std::vector<int16_t> period(2 * 441);
    for (size_t i = 0; i < 441; ++i) {
        period[2 * i] = int16_t(12000 * std::sin(2 * M_PI * double(i) / 441));
        period[2 * i + 1] = int16_t(9000 * std::sin(4 * M_PI * double(i) / 441));
    }
    std::vector<int16_t> chunk;
    while (chunk.size() < (size_t(1) << 19)) chunk.insert(chunk.end(), period.begin(), period.end());
    for (uint64_t left = bytes; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, chunk.size() * 2);
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(n));
        left -= n;
    }
}

// Opens and copies the file reps times and prints the medians; false when an open or a copy failed.
bool measure(const fs::path& dir, const fs::path& wave, long reps) {
    velmor::ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager(prompts);
    manager.FTempDir = (dir / "tmp").string();
    if (!manager.Initialize((dir / "PlugIn").string())) return false;
    std::vector<double> opens, copies;
    auto open = [&] { return manager.OpenFile(wave.string(), QString()) && !manager.ActiveWave()->FInMemory; };
    auto copy = [&] {
        return velmor::test::runProcess({"cp", wave.string(), (dir / "tmp" / "copy.wav").string()}, 3600 * 1000).ok();
    };
    for (long i = 0; i < reps; ++i) {
        // Alternating which goes first keeps the page cache and the disk fair to both.
        if (i % 2) {
            opens.push_back(timed(open));
            copies.push_back(timed(copy));
        } else {
            copies.push_back(timed(copy));
            opens.push_back(timed(open));
        }
        manager.CloseFile();
        fs::remove(dir / "tmp" / "copy.wav");
        if (opens.back() < 0 || copies.back() < 0) return false;
        std::printf("  run %ld: open %.3f s, cp %.3f s\n", i + 1, opens.back(), copies.back());
    }
    const double openTime = median(opens), copyTime = median(copies);
    std::printf("open as temporary-file document: %.3f s (median)\ncp of the same file:             %.3f s "
                "(median)\nratio open / cp: %.2f (target <= 1.20)\n",
                openTime, copyTime, openTime / copyTime);
    manager.Finalize();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto folder = velmor::test::TestFolder::forBenchmark("wav-bench");
    const fs::path& dir = folder.path();
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    const long reps = std::max(1L, envNumber("VELMOR_BENCH_REPS", 5));
    const char* plugin = std::getenv("VELMOR_BENCH_PLUGIN");

    fs::create_directories(dir / "PlugIn");
    fs::create_directories(dir / "tmp");
    fs::copy_file(plugin && *plugin ? plugin : VELMOR_WAVIO_PLUGIN, dir / "PlugIn" / "WavIO.so");
    const fs::path wave = dir / "hour.wav";
    writeWave(wave, minutes);
    std::printf("file: %s, %.1f MB, %ld repetitions\n", wave.c_str(), double(fs::file_size(wave)) / 1e6, reps);

    const bool measured = measure(dir, wave, reps);
    if (!measured) std::fprintf(stderr, "an open or a copy failed\n");
    return measured ? 0 : 1;
}

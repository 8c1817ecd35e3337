// Resampling one hour of 16-bit stereo from 44.1 to 48 kHz in memory, the way the converter runs it (each channel
// in blocks of 1000 samples through the continuous-phase Lagrange kernel, with a block on each side, clamped to 16
// bits and interleaved again), against `sox rate -q` on the same samples from a file (writing 16 bits to /dev/null,
// no dither), side by side in one run. Target: 10 points at most 1.0x sox's time. 99 points, the dialog's maximum,
// is reported beside it, bounded by its ten times the work (12x). The machine's other work moves single runs by
// 20 % and more; compare the medians.
// Run: build/bench/resample_bench   (VELMOR_BENCH_MINUTES: the length, default 60; VELMOR_BENCH_DIR: where the
// samples go for sox, default the system's temporary folder)
#include "TFrequencyConvertKernel.h"

#include "BenchRatio.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmor::convert::TLAGInterpolationKernel;

constexpr int32_t kInRate = 44100, kOutRate = 48000, kBlock = 1000;

long minutes() {
    const char* value = std::getenv("VELMOR_BENCH_MINUTES");
    return value && *value ? std::max(1L, std::atol(value)) : 60;
}

struct Data {
    std::vector<int16_t> in, out;
    const velmor::test::TestFolder folder = velmor::test::TestFolder::forBenchmark("resample-bench");
    fs::path file;
    Data() {
        const size_t frames = size_t(kInRate) * 60 * size_t(minutes());
        in.resize(2 * frames);
        std::mt19937 rng(1);
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / kInRate;
            in[2 * i] = int16_t(12000 * std::sin(2 * M_PI * 997 * t) + int(rng() % 2001) - 1000);
            in[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * 6011 * t) + int(rng() % 2001) - 1000);
        }
        out.resize(2 * size_t(int64_t(frames) * kOutRate / kInRate));
        file = folder / "input.raw";
        velmor::test::writeFile(file, std::string_view(reinterpret_cast<const char*>(in.data()), in.size() * 2));
    }
};

Data& data() {
    static Data d;
    return d;
}

int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, -32767, 32767)); }

// The interleaved input through one kernel per channel, block by block in step, into the interleaved output; false
// when a block failed or the count came out wrong.
bool resampleStereo(int32_t points, const std::vector<int16_t>& in, std::vector<int16_t>& out) {
    const int64_t frames = int64_t(in.size() / 2);
    TLAGInterpolationKernel kernels[2];
    // Per channel three blocks: the one before, the one converted and the one after; zero outside the channel.
    std::vector<int32_t> windows[2], made[2];
    for (int c = 0; c < 2; ++c) {
        windows[c].assign(3 * kBlock, 0);
        made[c].resize(2 * kBlock);
        kernels[c].SetParams({points, 0});
        kernels[c].SetRates(kInRate, kOutRate);
        kernels[c].SetBuffers(windows[c].data(), 3 * kBlock * 4, made[c].data(), 2 * kBlock * 4);
        kernels[c].Prepare();
    }
    auto fill = [&](int64_t block, int32_t slot) {
        const int64_t from = block * kBlock, to = std::min(frames, from + kBlock);
        int32_t* left = windows[0].data() + slot * kBlock;
        int32_t* right = windows[1].data() + slot * kBlock;
        const int16_t* frame = in.data() + 2 * std::min(from, frames);
        int32_t i = 0;
        for (; i < to - from; ++i, frame += 2) {
            left[i] = frame[0];
            right[i] = frame[1];
        }
        std::fill(left + i, left + kBlock, 0);
        std::fill(right + i, right + kBlock, 0);
    };
    fill(0, 1);
    fill(1, 2);
    size_t written = 0;
    for (int64_t block = 0; block * kBlock < frames; ++block) {
        const auto count = int32_t(std::min<int64_t>(kBlock, frames - block * kBlock));
        int32_t used = 0, bytes[2] = {0, 0};
        for (int c = 0; c < 2; ++c)
            if (!kernels[c].processContinuous(kBlock * 4, count * 4, block * kBlock, used, bytes[c])) return false;
        int16_t* to = out.data() + 2 * written;
        for (int32_t i = 0; i < bytes[0] / 4; ++i) {
            to[2 * i] = clamp16(made[0][size_t(i)]);
            to[2 * i + 1] = clamp16(made[1][size_t(i)]);
        }
        written += size_t(bytes[0] / 4);
        for (int c = 0; c < 2; ++c) std::copy(windows[c].begin() + kBlock, windows[c].end(), windows[c].begin());
        fill(block + 2, 2);
    }
    return written == out.size() / 2;
}

void lagrange(benchmark::State& state, int32_t points) {
    Data& d = data();
    for (auto _ : state) {
        if (!resampleStereo(points, d.in, d.out)) state.SkipWithError("a block was refused");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(d.in.size() * 2));
}

void Lagrange10(benchmark::State& state) { lagrange(state, 10); }
void Lagrange99(benchmark::State& state) { lagrange(state, 99); }

void SoxRateQuick(benchmark::State& state) {
    Data& d = data();
    const std::vector<std::string> argv = {
        "sox",           "-D", "-t",  "raw", "-r",     "44100", "-e", "signed",    "-b",   "16", "-c",   "2",
        d.file.string(), "-t", "raw", "-e",  "signed", "-b",    "16", "/dev/null", "rate", "-q", "48000"};
    for (auto _ : state)
        if (!velmor::test::runProcess(argv, 3600 * 1000).ok()) state.SkipWithError("sox failed or is missing");
    state.SetBytesProcessed(state.iterations() * int64_t(d.in.size() * 2));
}

BENCHMARK(SoxRateQuick)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Lagrange10)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Lagrange99)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    data(); // made and written before timing starts
    return velmor::bench::runWithRatios(argc, argv,
                                        {{"Lagrange10", "SoxRateQuick", 1.0}, {"Lagrange99", "SoxRateQuick", 12.0}});
}

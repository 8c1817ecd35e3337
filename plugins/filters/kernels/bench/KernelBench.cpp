// The per-frame kernels over 100 MB of a 16-bit stereo sine (about ten minutes of CD audio), each walked in place
// in runs of 64 KiB as a selection walker does between window changes (volume also frame by frame), against `cp` of
// the same 100 MB, page-cached, in the same run. A whole-document volume run reads and writes every window through
// the host, which costs about one cp; for that run to stay within 1.5x of cp the volume kernel may add at most half a
// cp: target <= 0.5x. The other kernels are shown for their times only. Run: build/bench/filter_kernel_bench
#include "EmphasisKernel.h"
#include "FadeKernel.h"
#include "HardKernel.h"
#include "SmoothKernel.h"
#include "VolumeKernel.h"

#include "BenchRatio.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace velmor::filters;

namespace {

constexpr uint32_t kBytes = 100u * 1024 * 1024;
constexpr FrameShape kStereo16{2, 16};

struct Buffers {
    std::vector<uint8_t> source, dest;
    velmor::test::TestFolder folder{"kernel-bench"};
    Buffers() : source(kBytes), dest(kBytes) {
        for (size_t i = 0; i < source.size(); i += 2) writeSample16(&source[i], int(20000 * std::sin(i * 0.001)));
        velmor::test::writeBytes(folder / "source", source);
    }
};

Buffers& buffers() {
    static Buffers b;
    return b;
}

constexpr uint32_t kWindow = 64 * 1024; // a run of frames per call, as between two window changes

template <typename Make> void walk(benchmark::State& state, Make make, bool frameByFrame = false) {
    Buffers& b = buffers();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(b.dest.data(), b.source.data(), kBytes); // every run sees the same signal
        state.ResumeTiming();
        auto kernel = make(); // a volume kernel's tables are part of its cost
        uint8_t* data = b.dest.data();
        if (frameByFrame)
            for (uint32_t offset = 0; offset < kBytes; offset += 4) kernel(data + offset, offset);
        else
            for (uint32_t offset = 0; offset < kBytes; offset += kWindow)
                kernel.run(data + offset, kWindow / 4, offset);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void Cp(benchmark::State& state) {
    Buffers& b = buffers();
    const std::string from = b.folder.str("source"), to = b.folder.str("copy");
    for (auto _ : state) {
        if (!velmor::test::runProcess({"cp", from, to}).ok()) state.SkipWithError("cp failed");
        state.PauseTiming();
        std::filesystem::remove(to);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void Volume150(benchmark::State& s) {
    walk(s, [] { return VolumeKernel(kStereo16, ChannelChoice::Both, 1.5L, 1.5L); });
}
void Volume150FrameByFrame(benchmark::State& s) {
    walk(
        s, [] { return VolumeKernel(kStereo16, ChannelChoice::Both, 1.5L, 1.5L); }, true);
}
void FadeIn(benchmark::State& s) {
    walk(s, [] { return FadeKernel(kStereo16, ChannelChoice::Both, FadeDirection::In, 0, 0, kBytes); });
}
void Emphasis(benchmark::State& s) {
    walk(s, [] { return EmphasisKernel(kStereo16, ChannelChoice::Both, 0.5, 0.5); });
}
void Smooth(benchmark::State& s) {
    walk(s, [] { return SmoothKernel(kStereo16, ChannelChoice::Both); });
}
void Hard(benchmark::State& s) {
    walk(s, [] { return HardKernel(kStereo16, ChannelChoice::Both); });
}

BENCHMARK(Cp)->Unit(benchmark::kMillisecond);
BENCHMARK(Volume150)->Unit(benchmark::kMillisecond);
BENCHMARK(Volume150FrameByFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(FadeIn)->Unit(benchmark::kMillisecond);
BENCHMARK(Emphasis)->Unit(benchmark::kMillisecond);
BENCHMARK(Smooth)->Unit(benchmark::kMillisecond);
BENCHMARK(Hard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    buffers(); // filled before timing starts
    return velmor::bench::runWithRatios(argc, argv, {{"Volume150", "Cp", 0.5}, {"Volume150FrameByFrame", "Cp", 0.5}},
                                        5);
}

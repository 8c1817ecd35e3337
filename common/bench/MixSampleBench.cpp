// MixSample on 100 MB of 16-bit stereo (about ten minutes of CD audio), averaged and summed, plus the 8-bit path.
// Run: build/bench/mix_sample_bench
#include "MixSample.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int64_t kBytes = 100ll * 1024 * 1024;

std::vector<uint8_t> noise(uint32_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(kBytes));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < v.size(); i += 4) {
        const uint32_t r = rng();
        for (size_t k = 0; k < 4 && i + k < v.size(); ++k) v[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    return v;
}

void mix(benchmark::State& state, int32_t bits, bool divide) {
    const auto source = noise(1);
    auto dest = noise(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MixSample(source.data(), dest.data(), kBytes, bits, divide));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_MixSample16StereoAveraged(benchmark::State& state) { mix(state, 16, true); }
void BM_MixSample16StereoSummed(benchmark::State& state) { mix(state, 16, false); }
void BM_MixSample8Averaged(benchmark::State& state) { mix(state, 8, true); }
void BM_MixSample8Summed(benchmark::State& state) { mix(state, 8, false); }

BENCHMARK(BM_MixSample16StereoAveraged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixSample16StereoSummed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixSample8Averaged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixSample8Summed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// MixSample on 100 MB (about ten minutes of 16-bit stereo CD audio), summed and averaged, 16-bit and 8-bit, each
// against memcpy of the same 100 MB: mixing reads both buffers and writes one, as a copy reads one and writes one.
// Target: within 1.5x of memcpy. Run: build/bench/mix_sample_bench
#include "MixSample.h"

#include "BenchRatio.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using velmor::MixSample;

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

struct Buffers {
    std::vector<uint8_t> source = noise(1);
    std::vector<uint8_t> dest = noise(2);
};

Buffers& buffers() {
    static Buffers b;
    return b;
}

void mix(benchmark::State& state, int32_t bits, bool divide) {
    Buffers& b = buffers();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MixSample(b.source.data(), b.dest.data(), kBytes, bits, divide));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void Memcpy(benchmark::State& state) {
    Buffers& b = buffers();
    for (auto _ : state) {
        std::memcpy(b.dest.data(), b.source.data(), size_t(kBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void MixSample16Summed(benchmark::State& state) { mix(state, 16, false); }
void MixSample16Averaged(benchmark::State& state) { mix(state, 16, true); }
void MixSample8Summed(benchmark::State& state) { mix(state, 8, false); }
void MixSample8Averaged(benchmark::State& state) { mix(state, 8, true); }

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSample16Summed)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSample16Averaged)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSample8Summed)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSample8Averaged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    buffers(); // filled before timing starts
    return velmor::bench::runWithRatios(argc, argv,
                                        {{"MixSample16Summed", "Memcpy", 1.5},
                                         {"MixSample16Averaged", "Memcpy", 1.5},
                                         {"MixSample8Summed", "Memcpy", 1.5},
                                         {"MixSample8Averaged", "Memcpy", 1.5}},
                                        9);
}

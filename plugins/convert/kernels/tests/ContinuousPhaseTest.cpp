// The continuous-phase entry of the kernels: a channel converted in blocks of any size gives the same samples as in
// one call, output n lies at input position n * InRate / OutRate, the count is exact, a block at phase 0 gives what
// Process gives, and the Lagrange kernel's phase table gives the formula's results bit for bit.
#include "Rounding.h"
#include "RoutinesInterpolate.h"
#include "TFrequencyConvertKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace velmor::convert {
namespace {

constexpr int32_t kPad = 200; // silence on each side of the channel, wider than any window here

struct Rates {
    int32_t in, out;
};

std::vector<int32_t> noiseChannel(size_t samples, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int32_t> v(samples);
    for (int32_t& s : v) s = int32_t(rng() % 60001) - 30000;
    return v;
}

std::unique_ptr<TFCBaseKernel> makeKernel(int32_t points, Rates rates) {
    std::unique_ptr<TFCBaseKernel> k;
    if (points < 0)
        k = std::make_unique<TDirectPickupKernel>();
    else
        k = std::make_unique<TLAGInterpolationKernel>();
    k->SetParams({points, 0});
    k->SetRates(rates.in, rates.out);
    return k;
}

// Converts a whole channel block by block (sizes from nextBlock) through processContinuous; the channel lies in
// one padded buffer, so every block sees its true neighbours.
std::vector<int32_t> convert(TFCBaseKernel& k, const std::vector<int32_t>& channel,
                             const std::function<int32_t()>& nextBlock) {
    std::vector<int32_t> in(size_t(kPad), 0);
    in.insert(in.end(), channel.begin(), channel.end());
    in.resize(in.size() + kPad, 0);
    std::vector<int32_t> block(channel.size() * 8 + 64), out;
    k.SetBuffers(in.data(), int32_t(in.size() * 4), block.data(), int32_t(block.size() * 4));
    k.Prepare();
    for (size_t pos = 0; pos < channel.size();) {
        const auto count = int32_t(std::min<size_t>(size_t(nextBlock()), channel.size() - pos));
        int32_t used = -1, made = -1;
        if (!k.processContinuous(int32_t(kPad + pos) * 4, count * 4, int64_t(pos), used, made)) {
            ADD_FAILURE() << "block at " << pos << " of " << count << " refused";
            return out;
        }
        EXPECT_EQ(used, count * 4);
        out.insert(out.end(), block.begin(), block.begin() + made / 4);
        pos += size_t(count);
    }
    return out;
}

TEST(ContinuousPhase, BlocksOfAnySizeGiveTheSamplesOfOneCallAndTheExactCount) {
    const std::vector<int32_t> channel = noiseChannel(9001, 11);
    for (Rates rates : {Rates{44100, 48000}, Rates{48000, 44100}, Rates{8000, 44100}, Rates{44100, 8000},
                        Rates{22050, 44100}, Rates{44100, 47999}}) {
        for (int32_t points : {-1, 1, 2, 10}) {
            const auto k = makeKernel(points, rates);
            const auto whole = convert(*k, channel, [] { return 1 << 30; });
            const int64_t total = int64_t(channel.size()) * rates.out;
            ASSERT_EQ(int64_t(whole.size()), total / rates.in) << rates.in << " -> " << rates.out;
            std::mt19937 rng(5);
            const std::vector<std::pair<const char*, std::function<int32_t()>>> splits = {
                {"1000", [] { return 1000; }}, {"7", [] { return 7; }}, {"random", [&] {
                                                                             return int32_t(rng() % 3000);
                                                                         }}};
            for (const auto& [name, split] : splits) {
                EXPECT_EQ(convert(*k, channel, split), whole)
                    << rates.in << " -> " << rates.out << ", " << points << " points, blocks of " << name;
            }
        }
    }
}

// The converter's way: a window of three blocks (the one before, the one converted, the one after) slides over the
// channel, zero outside it.
std::vector<int32_t> convertSliding(TFCBaseKernel& k, const std::vector<int32_t>& channel, int32_t blockSize) {
    const auto samples = int64_t(channel.size());
    std::vector<int32_t> window(size_t(3 * blockSize), 0), block(size_t(blockSize) * 8 + 64), out;
    k.SetBuffers(window.data(), int32_t(window.size() * 4), block.data(), int32_t(block.size() * 4));
    k.Prepare();
    auto fill = [&](int64_t b, int32_t slot) {
        for (int32_t i = 0; i < blockSize; ++i) {
            const int64_t at = b * blockSize + i;
            window[size_t(slot * blockSize + i)] = at < samples ? channel[size_t(at)] : 0;
        }
    };
    fill(0, 1);
    fill(1, 2);
    for (int64_t b = 0; b * blockSize < samples; ++b) {
        const auto count = int32_t(std::min<int64_t>(blockSize, samples - b * blockSize));
        int32_t used = 0, made = 0;
        if (!k.processContinuous(blockSize * 4, count * 4, b * blockSize, used, made)) {
            ADD_FAILURE() << "block " << b << " refused";
            return out;
        }
        out.insert(out.end(), block.begin(), block.begin() + made / 4);
        std::copy(window.begin() + blockSize, window.end(), window.begin());
        fill(b + 2, 2);
    }
    return out;
}

TEST(ContinuousPhase, AWindowOfABlockOnEachSideIsAllTheKernelsNeed) {
    const std::vector<int32_t> channel = noiseChannel(7777, 41);
    for (Rates rates : {Rates{44100, 48000}, Rates{48000, 44100}, Rates{8000, 44100}, Rates{44100, 8000}}) {
        for (int32_t points : {-1, 10, 99}) {
            const auto k = makeKernel(points, rates);
            EXPECT_EQ(convertSliding(*k, channel, 1000), convert(*k, channel, [] { return 1000; }))
                << rates.in << " -> " << rates.out << ", " << points << " points";
        }
    }
}

TEST(ContinuousPhase, OutputNLiesAtNTimesTheRatioAndShortChannelsConvert) {
    std::vector<int32_t> ramp(5000);
    for (size_t j = 0; j < ramp.size(); ++j) ramp[j] = int32_t(j);
    for (Rates rates : {Rates{44100, 48000}, Rates{48000, 44100}, Rates{8000, 44100}, Rates{44100, 8000}}) {
        const auto pickup = makeKernel(-1, rates);
        const auto picked = convert(*pickup, ramp, [] { return 1000; });
        for (size_t n = 0; n < picked.size(); ++n) {
            const int64_t nearest = RoundHalfEvenDiv(int64_t(n) * rates.in, rates.out);
            ASSERT_EQ(picked[n], nearest < int64_t(ramp.size()) ? nearest : 0) << n; // silence after the end
        }
        // A line through Lagrange: no phase jump at any block edge (the padding bends the ends).
        const auto lagrange = makeKernel(10, rates);
        const auto line = convert(*lagrange, ramp, [] { return 1000; });
        for (size_t n = 0; n < line.size(); ++n) {
            const double x = double(n) * rates.in / rates.out;
            if (x > 10 && x < double(ramp.size()) - 10) { ASSERT_NEAR(line[n], x, 1.0) << n; }
        }
    }
    // Fewer samples than a block, even fewer than one output needs: nothing is made up.
    const auto k = makeKernel(10, {44100, 8000});
    EXPECT_EQ(convert(*k, std::vector<int32_t>(5, 1000), [] { return 1000; }).size(), 0u);
    EXPECT_EQ(convert(*k, std::vector<int32_t>(6, 1000), [] { return 1000; }).size(), 1u);
    const auto up = makeKernel(10, {8000, 44100});
    EXPECT_EQ(convert(*up, std::vector<int32_t>(3, 1000), [] { return 1000; }).size(), 16u);
}

TEST(ContinuousPhase, ABlockAtPhaseZeroGivesWhatProcessGives) {
    const std::vector<int32_t> channel = noiseChannel(3000, 21);
    for (Rates rates : {Rates{44100, 22050}, Rates{22050, 44100}, Rates{44100, 48000}, Rates{48000, 44100}}) {
        for (int32_t points : {-1, 0, 1, 4, 10}) {
            const auto k = makeKernel(points, rates);
            std::vector<int32_t> in(channel), a(4000, 7), b(4000, 7);
            k->SetBuffers(in.data(), 12000, a.data(), 16000);
            k->Prepare();
            int32_t usedA, madeA, usedB, madeB;
            ASSERT_TRUE(k->Process(4000, 4000, usedA, madeA));
            k->SetBuffers(in.data(), 12000, b.data(), 16000);
            ASSERT_TRUE(k->processContinuous(4000, 4000, 0, usedB, madeB));
            EXPECT_EQ(usedA, usedB);
            ASSERT_EQ(madeA, madeB) << rates.in << " -> " << rates.out << ", " << points << " points";
            // Process runs its positions and times as sums of rounded steps, so the interpolation point may differ
            // in its last bits (the sum then by one at most), and where an exact position is a tie between two
            // samples the sum may fall on either side (output 80 + 160 m from 44.1 to 48 kHz).
            const int tolerance = points >= 2 ? 1 : 0;
            for (int32_t i = 0; i < madeA / 4; ++i) {
                const bool tie = (int64_t(i) * rates.in * 2) % rates.out == 0 && (int64_t(i) * rates.in) % rates.out;
                if (!tie || rates.out % rates.in == 0) {
                    ASSERT_NEAR(a[size_t(i)], b[size_t(i)], tolerance)
                        << rates.in << " -> " << rates.out << ", " << points << " points, output " << i;
                }
            }
        }
    }
}

TEST(ContinuousPhase, ThePhaseTableGivesTheFormulaBitForBit) {
    const std::vector<int32_t> channel = noiseChannel(4000, 31);
    struct Case {
        Rates rates;
        int32_t points;
        bool table;
    };
    for (const Case& c : {Case{{44100, 48000}, 10, true}, Case{{48000, 44100}, 99, true}, Case{{8000, 44100}, 7, true},
                          Case{{44100, 44101}, 10, false}}) {
        TLAGInterpolationKernel k;
        k.SetParams({c.points, 0});
        k.SetRates(c.rates.in, c.rates.out);
        const auto out = convert(k, channel, [] { return 1000; });
        EXPECT_EQ(k.hasPhaseTable(), c.table);
        // The formula, output by output, from exact positions worked out here.
        std::vector<int32_t> padded(size_t(kPad), 0);
        padded.insert(padded.end(), channel.begin(), channel.end());
        padded.resize(padded.size() + kPad, 0);
        const int32_t half = c.points / 2;
        for (size_t n = 0; n < out.size(); ++n) {
            const int64_t p = int64_t(n) * c.rates.in;
            const int64_t nearest = RoundHalfEvenDiv(p, c.rates.out);
            const double x = double(p - nearest * c.rates.out + int64_t(half) * c.rates.out) /
                             (double(c.rates.out) * double(c.rates.in));
            const int32_t* window = padded.data() + kPad + nearest - half;
            ASSERT_EQ(out[n], int32_t(LagrangeInterpolate(window, c.points, 1.0 / c.rates.in, x)))
                << c.rates.in << " -> " << c.rates.out << ", output " << n;
        }
    }
}

TEST(ContinuousPhase, BuffersGivenAfterPrepareStillConvertFromTheTable) {
    // The table keeps a copy of the input as doubles sized at Prepare; a larger buffer given later is read directly.
    const std::vector<int32_t> channel = noiseChannel(10000, 51);
    std::vector<int32_t> small(3000), expected(1200), got(1200);
    TLAGInterpolationKernel late, early;
    for (TLAGInterpolationKernel* k : {&late, &early}) {
        k->SetParams({10, 0});
        k->SetRates(44100, 48000);
    }
    late.SetBuffers(small.data(), 12000, got.data(), 4800);
    late.Prepare();
    std::vector<int32_t> in(channel);
    late.SetBuffers(in.data(), 40000, got.data(), 4800);
    early.SetBuffers(in.data(), 40000, expected.data(), 4800);
    early.Prepare();
    ASSERT_TRUE(late.hasPhaseTable());
    for (int64_t first : {1000, 2500, 5000, 8000}) { // the first within the copy's size, the others beyond
        int32_t used, madeLate, madeEarly;
        ASSERT_TRUE(late.processContinuous(int32_t(first) * 4, 4000, first, used, madeLate));
        ASSERT_TRUE(early.processContinuous(int32_t(first) * 4, 4000, first, used, madeEarly));
        ASSERT_EQ(madeLate, madeEarly);
        EXPECT_EQ(got, expected) << "block at " << first;
    }
}

TEST(ContinuousPhase, ABlockThatCannotRunChangesNothing) {
    std::vector<int32_t> in(3000, 1), out(2000, 0);
    TLAGInterpolationKernel k;
    k.SetParams({10, 0});
    k.SetRates(44100, 48000);
    k.SetBuffers(in.data(), 12000, out.data(), 8000);
    struct Case {
        const char* why;
        int32_t offset, count;
        int64_t first;
        int32_t outSize;
    };
    for (const Case& c :
         {Case{"negative place", 4000, 4000, -1, 8000},
          Case{"place beyond 2^40", 4000, 4000, (int64_t(1) << 40) + 1, 8000},
          Case{"window before the buffer", 8, 4000, 0, 8000}, Case{"first output before the buffer", 20, 4000, 7, 8000},
          Case{"window behind the buffer", 8000, 3990, 0, 8000}, Case{"output too small", 4000, 4000, 0, 4348}}) {
        k.OutSize = c.outSize;
        int32_t used = 9, made = 9;
        EXPECT_FALSE(k.processContinuous(c.offset, c.count, c.first, used, made)) << c.why;
        EXPECT_EQ(used, 9) << c.why;
        EXPECT_EQ(made, 9) << c.why;
    }
}

} // namespace
} // namespace velmor::convert

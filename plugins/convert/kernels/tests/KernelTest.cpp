// The resampling kernels as the converter specifies them: rate and buffer checks, block sizes, the two kernels'
// Process on one block, the facade and the interpolation routine.
#include "RoutinesInterpolate.h"
#include "TFrequencyConvertKernel.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace velmor::convert {
namespace {

// Index 0 gives the pickup kernel and any other index the Lagrange kernel. The parameter goes in
// as the first field of SetParams with 0 as the second. Rates are left unset, so every caller sets
// them itself.
std::unique_ptr<TFCBaseKernel> makeKernel(int index, int32_t param = 0) {
    std::unique_ptr<TFCBaseKernel> k;
    if (index == 0)
        k = std::make_unique<TDirectPickupKernel>();
    else
        k = std::make_unique<TLAGInterpolationKernel>();
    k->SetParams({param, 0});
    return k;
}

// Across these cases the accepted rates run from 20 to 128000 inclusive. A rate below 20 fails
// with code 2 and a rate above 128000 with code 1. For 5 -> 200000, where both bounds are broken,
// the code reported is 1.
TEST(FrequencyConvertKernel, RatesAndBuffersAreCheckedInOrderAndAFailureStoresNothing) {
    struct Case {
        int32_t in, out;
        bool ok;
        int32_t error;
    };
    for (const Case& c :
         {Case{20, 128000, true, 0}, Case{128000, 20, true, 0}, Case{19, 44100, false, 2}, Case{44100, 19, false, 2},
          Case{128001, 44100, false, 1}, Case{44100, 128001, false, 1}, Case{5, 200000, false, 1}}) {
        TDirectPickupKernel k;
        // A known earlier pair, so a refused call can be seen to leave the stored rates as they
        // were.
        k.SetRates(8000, 8000);
        EXPECT_EQ(k.SetRates(c.in, c.out), c.ok) << c.in << " -> " << c.out;
        if (c.ok) {
            EXPECT_EQ(k.InRate, c.in);
            EXPECT_EQ(k.OutRate, c.out);
        } else {
            EXPECT_EQ(k.ErrorCode, c.error) << c.in << " -> " << c.out;
            EXPECT_EQ(k.InRate, 8000);
            EXPECT_EQ(k.OutRate, 8000);
        }
    }
    int32_t a[4], b[4];
    struct BufferCase {
        int32_t *in, inSize, *out, outSize;
        int32_t error;
    };
    // A null pointer gives code 3 even when a size is also bad, as in the second case. A size of
    // zero or below gives 4. In every refused case InBuffer stays null.
    for (const BufferCase& c : {BufferCase{nullptr, 16, b, 16, 3}, BufferCase{a, 0, nullptr, 16, 3},
                                BufferCase{a, 0, b, 16, 4}, BufferCase{a, 16, b, -4, 4}}) {
        TDirectPickupKernel k;
        EXPECT_FALSE(k.SetBuffers(c.in, c.inSize, c.out, c.outSize));
        EXPECT_EQ(k.ErrorCode, c.error);
        EXPECT_EQ(k.InBuffer, nullptr);
    }
    TDirectPickupKernel k;
    ASSERT_TRUE(k.SetBuffers(a, 16, b, 12));
    EXPECT_EQ(k.InBuffer, a);
    EXPECT_EQ(k.OutSize, 12);
}

TEST(FrequencyConvertKernel, ComputeSizesRelatesInputAndOutputBytes) {
    struct Case {
        int kernel;
        int32_t inRate, outRate, in, out;
        int32_t wantIn, wantOut;
        bool ok;
    };
    // With in given as 0 a block of 4000 bytes is assumed, and out is in * OutRate / InRate cut
    // down to a multiple of 4, e.g. 4000 * 48000 / 44100 = 4353.7 -> 4352. With out given, in is
    // derived backwards, e.g. 8704 * 44100 / 48000 = 7996.8 -> 7996.
    const Case cases[] = {
        {0, 44100, 22050, 0, 0, 4000, 2000, true},
        {0, 22050, 44100, 0, 0, 4000, 8000, true},
        {0, 44100, 48000, 0, 0, 4000, 4352, true}, // Trunc(4353.7) down to a multiple of 4
        {1, 44100, 48000, 0, 0, 4000, 4352, true},
        {1, 48000, 44100, 0, 0, 4000, 3672, true},
        {1, 44100, 32000, 0, 0, 4000, 2900, true},
        {1, 44100, 8000, 0, 0, 4000, 724, true},
        {1, 8000, 44100, 0, 0, 4000, 22048, true},
        {1, 96000, 44100, 0, 0, 4000, 1836, true},
        {0, 44100, 48000, 1000, 0, 1000, 1088, true},   // pickup takes any input size
        {0, 44100, 48000, 0, 4352, 3996, 4352, true},   // Trunc(3998.4) down to 4
        {1, 44100, 48000, 100, 0, 4000, 4352, true},    // a Lagrange request below a block is a block
        {1, 44100, 48000, 100, 9999, 4000, 4352, true}, // whatever the output holds
        {1, 44100, 48000, 8000, 0, 8000, 8704, true},
        {1, 44100, 48000, 8000, 8704, 7996, 8704, true},  // Trunc(7996.8)
        {1, 44100, 48000, 8000, 4366, 4011, 4366, true},  // not rounded to 4
        {1, 44100, 48000, 8000, 4352, 3998, 4352, false}, // below a block: stored, and False
    };
    // ComputeSizes writes through both references, so in and out are fresh copies for each case.
    for (const Case& c : cases) {
        auto k = makeKernel(c.kernel);
        k->SetRates(c.inRate, c.outRate);
        int32_t in = c.in, out = c.out;
        EXPECT_EQ(k->ComputeSizes(in, out), c.ok) << c.kernel << ": " << c.inRate << " -> " << c.outRate;
        EXPECT_EQ(in, c.wantIn) << c.kernel << ": " << c.inRate << " -> " << c.outRate << " in " << c.in;
        EXPECT_EQ(out, c.wantOut) << c.kernel << ": " << c.inRate << " -> " << c.outRate << " in " << c.in;
    }
}

// A kernel on a ramp input (sample j holds j) with `lead` samples in front of the block.
struct RampBench {
    // Sample j holds j - lead, so the sample at index lead holds 0. Out starts at -1 so that slots
    // the kernel never writes stand out.
    std::vector<int32_t> in, out;
    int32_t lead;
    RampBench(TFCBaseKernel& k, int32_t samples, int32_t lead, int32_t outSamples) : lead(lead) {
        in.resize(size_t(samples));
        std::iota(in.begin(), in.end(), -lead);
        out.assign(size_t(outSamples), -1);
        k.SetBuffers(in.data(), int32_t(in.size() * 4), out.data(), int32_t(out.size() * 4));
    }
};

// From 44.1 to 22.05 kHz output n lies exactly on input 2n. Upwards, output n lies at n / 2, and
// the halves go to the even side: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4, 4.5 -> 4.
TEST(FrequencyConvertKernel, DirectPickupTakesTheNearestSampleWithTiesToEven) {
    TDirectPickupKernel down;
    down.SetRates(44100, 22050);
    RampBench a(down, 4000, 0, 4000);
    int32_t used = -1, made = -1;
    ASSERT_TRUE(down.Process(0, 4000, used, made));
    EXPECT_EQ(used, 4000);
    ASSERT_EQ(made, 2000);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(a.out[size_t(i)], 2 * i) << i;

    TDirectPickupKernel up;
    up.SetRates(22050, 44100);
    RampBench b(up, 4000, 0, 4000);
    ASSERT_TRUE(up.Process(0, 4000, used, made));
    ASSERT_EQ(made, 8000);
    const std::vector<int32_t> head(b.out.begin(), b.out.begin() + 11);
    EXPECT_EQ(head, (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5}));

    // Offset moves the block: its first sample is picked first.
    ASSERT_TRUE(down.Process(40, 400, used, made));
    // Offset 40 bytes is sample 10 and count 400 bytes is 100 samples, so halving gives 50 outputs
    // (200 bytes). Output 0 holds ramp value 10, output 1 holds 12.
    EXPECT_EQ(made, 200);
    EXPECT_EQ(a.out[0], 10);
    EXPECT_EQ(a.out[1], 12);
}

TEST(FrequencyConvertKernel, LagrangeWithNoPointIsSilentAndWithOneIsPickup) {
    std::mt19937 rng(7);
    for (auto [inRate, outRate] : {std::pair{44100, 48000}, std::pair{22050, 44100}, std::pair{48000, 8000}}) {
        std::vector<int32_t> in(3000);
        for (int32_t& v : in) v = int32_t(rng() % 65535) - 32767;
        std::vector<int32_t> silent(8000, 5), lagrange(8000, 5), pickup(8000, 5);
        TLAGInterpolationKernel zero, one;
        TDirectPickupKernel near;
        zero.SetParams({0, 0});
        one.SetParams({1, 0});
        int32_t made[3], used;
        std::vector<int32_t>* outs[] = {&silent, &lagrange, &pickup};
        TFCBaseKernel* kernels[] = {&zero, &one, &near};
        for (int i = 0; i < 3; ++i) {
            kernels[i]->SetRates(inRate, outRate);
            kernels[i]->SetBuffers(in.data(), 12000, outs[i]->data(), 32000);
            // Offset 4000 bytes starts the block at sample 1000, leaving 1000 samples on each side
            // of the 3000-sample buffer for the window.
            ASSERT_TRUE(kernels[i]->Process(4000, 4000, used, made[i]));
        }
        EXPECT_EQ(made[0], made[2]);
        EXPECT_EQ(made[1], made[2]);
        const auto n = size_t(made[2] / 4);
        EXPECT_EQ(std::vector<int32_t>(silent.begin(), silent.begin() + long(n)), std::vector<int32_t>(n, 0));
        // Pickup multiplies, Lagrange sums the ratio: at an exact tie between two samples (output 80 + 160 m from
        // 44.1 to 48 kHz) the rounding error of the sum may pick the other one.
        for (size_t i = 0; i < n; ++i) {
            // A tie is a position exactly halfway between two samples: 2 i InRate is divisible by
            // OutRate but i InRate is not. For i = 80 at 44100 -> 48000 the position is 80 * 147 /
            // 160 = 73.5.
            const bool tie = (int64_t(i) * inRate * 2) % outRate == 0 && (int64_t(i) * inRate) % outRate != 0;
            // When OutRate is a whole multiple of InRate the outputs are compared even at ties, so
            // there both kernels must land on the same side.
            if (!tie || outRate % inRate == 0) {
                ASSERT_EQ(lagrange[i], pickup[i]) << inRate << " -> " << outRate << ", output " << i;
            }
        }
    }
}

// The input is 8 j, so output i must lie at 8 (1000 + i * 44100 / 48000) within one unit. That
// places the window's centre at the true position for even and odd point counts alike.
TEST(FrequencyConvertKernel, LagrangeFollowsALineAcrossItsWindow) {
    // A line is reproduced by every window of two or more points, centred or not: the window sits where it should.
    for (int32_t n : {2, 3, 4, 10, 99}) {
        TLAGInterpolationKernel k;
        k.SetParams({n, 0});
        k.SetRates(44100, 48000);
        std::vector<int32_t> in(3000), out(2000);
        for (size_t j = 0; j < in.size(); ++j) in[j] = int32_t(8 * j);
        k.SetBuffers(in.data(), 12000, out.data(), 8000);
        int32_t used, made;
        ASSERT_TRUE(k.Process(4000, 4000, used, made));
        ASSERT_EQ(made, 4352);
        for (int i = 0; i < made / 4; ++i)
            ASSERT_NEAR(out[size_t(i)], 8 * (1000 + i * 44100.0 / 48000), 1.0) << n << " points, output " << i;
    }
}

// A count of 100 bytes is still treated as a full 4000-byte block, so used is 4000 and the output
// matches the full block's. Later, 4348 bytes is 4 short of the 4352 a block needs, and both
// kernels refuse without touching used or made.
TEST(FrequencyConvertKernel, LagrangeBelowABlockConvertsABlockAndAShortOutputFails) {
    TLAGInterpolationKernel k;
    k.SetParams({10, 0});
    k.SetRates(44100, 48000);
    std::vector<int32_t> in(3000);
    std::mt19937 rng(3);
    for (int32_t& v : in) v = int32_t(rng() % 20000) - 10000;
    std::vector<int32_t> whole(1088), small(1088);
    int32_t used = 0, made = 0;
    k.SetBuffers(in.data(), 12000, whole.data(), 4352);
    ASSERT_TRUE(k.Process(4000, 4000, used, made));
    k.SetBuffers(in.data(), 12000, small.data(), 4352);
    ASSERT_TRUE(k.Process(4000, 100, used, made));
    EXPECT_EQ(used, 4000);
    EXPECT_EQ(made, 4352);
    EXPECT_EQ(small, whole);

    for (int index : {0, 1}) {
        auto kernel = makeKernel(index, 10);
        kernel->SetRates(44100, 48000);
        kernel->SetBuffers(in.data(), 12000, whole.data(), 4348);
        used = made = 123;
        EXPECT_FALSE(kernel->Process(4000, 4000, used, made)) << index;
        EXPECT_EQ(used, 123);
        EXPECT_EQ(made, 123);
    }
}

// Without a selected kernel every call fails. SetRates still stores the pair in the facade itself.
TEST(FrequencyConvertKernel, FacadeForwardsToTheKernelItOwnsAndFailsWithoutOne) {
    TFCKernel f;
    EXPECT_EQ(f.KernelIndex, -1);
    TFCParamRange range{-1, -1};
    int32_t in = 0, out = 0, used = 0, made = 0;
    EXPECT_FALSE(f.SetRates(44100, 48000));
    EXPECT_EQ(f.InRate, 44100); // stored all the same
    EXPECT_FALSE(f.SetParams({10, 0}));
    EXPECT_FALSE(f.Prepare());
    EXPECT_FALSE(f.GetParamRange(range));
    EXPECT_FALSE(f.ComputeSizes(in, out));
    EXPECT_FALSE(f.Process(0, 4000, used, made));
    EXPECT_FALSE(f.processContinuous(0, 4000, 0, used, made));
    EXPECT_FALSE(f.Done());
    // Only indices 0 and 1 are accepted, and a refused selection keeps the empty state.
    EXPECT_FALSE(f.SelectKernel(2));
    EXPECT_EQ(f.KernelIndex, -1);
    EXPECT_EQ(f.Kernel, nullptr);

    ASSERT_TRUE(f.SelectKernel(0));
    EXPECT_TRUE(f.GetParamRange(range));
    // The pickup kernel has no parameter (max and default 0), while Lagrange runs up to 99 points
    // with 10 by default.
    EXPECT_EQ(range.Max, 0);
    EXPECT_EQ(range.Default, 0);
    ASSERT_TRUE(f.SelectKernel(1));
    EXPECT_EQ(f.KernelIndex, 1);
    EXPECT_TRUE(f.GetParamRange(range));
    EXPECT_EQ(range.Max, 99);
    EXPECT_EQ(range.Default, 10);

    // Rates and parameters reach the kernel at once; buffers only at Prepare.
    EXPECT_TRUE(f.SetRates(44100, 48000));
    // A refused rate is kept by the facade but never reaches the kernel, which keeps 48000.
    EXPECT_FALSE(f.SetRates(44100, 19));
    EXPECT_EQ(f.Kernel->OutRate, 48000);
    EXPECT_EQ(f.OutRate, 19);
    EXPECT_TRUE(f.SetRates(44100, 48000));
    EXPECT_TRUE(f.SetParams({10, 3}));
    EXPECT_EQ(f.Kernel->Param, 10);
    EXPECT_TRUE(f.ComputeSizes(in, out));
    EXPECT_EQ(out, 4352);
    std::vector<int32_t> inBuffer(3000), outBuffer(1088);
    ASSERT_TRUE(f.SetBuffers(inBuffer.data(), 12000, outBuffer.data(), 4352));
    // The facade holds the buffers and hands them to its kernel only in Prepare.
    EXPECT_EQ(f.Kernel->InBuffer, nullptr);
    ASSERT_TRUE(f.Prepare());
    EXPECT_EQ(f.Kernel->InBuffer, inBuffer.data());
    EXPECT_EQ(f.Kernel->OutSize, 4352);
    EXPECT_TRUE(f.Process(4000, 4000, used, made));
    EXPECT_EQ(made, 4352);

    // Done releases the owned kernel, so a second Done finds none and fails.
    EXPECT_TRUE(f.Done());
    EXPECT_EQ(f.Kernel, nullptr);
    EXPECT_FALSE(f.Done());
}

// An index outside 0..1 returns false and clears the name, whatever it held before.
TEST(FrequencyConvertKernel, KernelsAreCountedAndNamed) {
    EXPECT_EQ(KernelCount(), 2);
    std::string name = "x";
    EXPECT_TRUE(KernelName(0, name));
    EXPECT_EQ(name, "直接拾取");
    EXPECT_TRUE(KernelName(1, name));
    EXPECT_EQ(name, "多点插值");
    EXPECT_FALSE(KernelName(2, name));
    EXPECT_EQ(name, "");
    name = "x";
    EXPECT_FALSE(KernelName(-1, name));
    EXPECT_EQ(name, "");
}

// Both rounding forms must equal RoundHalfEven on exact ties, on signed zeros, on values near 2^52
// where halves stop being representable, on huge values, on infinities and on NaN.
TEST(LagrangeInterpolate, ItsRoundingOfTheSumIsTheProjectsRoundHalfEven) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  -1.5,
                                  2.5,
                                  -2.5,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  1e15 + 0.5,
                                  -1e15 - 0.5,
                                  4503599627370495.5,
                                  -4503599627370495.5,
                                  4503599627370496.0,
                                  9007199254740993.0,
                                  1e300,
                                  -1e300,
                                  INFINITY,
                                  -INFINITY,
                                  NAN};
    std::mt19937_64 rng(17);
    for (int i = 0; i < 100000; ++i) {
        // Quarters of integers up to +-250000 give exact ties at .5 as well as their neighbours.
        values.push_back(double(int64_t(rng() % 2000001) - 1000000) / 4); // quarters: ties and near ties
        // Random 53-bit mantissas scaled down by 0 to 63 binary places, with alternating sign,
        // span from integers to tiny fractions.
        values.push_back(std::ldexp(double(rng() >> 11), -int(rng() % 64)) * (i % 2 ? 1 : -1));
    }
    // RoundSumToNearest is only compared under the default mode, which roundsToNearest must
    // report.
    ASSERT_TRUE(roundsToNearest()); // the default the fast form relies on
    for (double v : values) {
        ASSERT_EQ(RoundSum(v), RoundHalfEven(v)) << v;
        ASSERT_EQ(RoundSumToNearest(v), RoundHalfEven(v)) << v;
    }
    // Under another rounding mode the kernels see it and keep to the mode-free form.
    std::fesetround(FE_UPWARD);
    // Read while FE_UPWARD is active; the mode is put back right after, before any assertion, so
    // later tests run under the default.
    const bool nearest = roundsToNearest();
    bool same = true;
    for (double v : values) same = same && RoundSum(v) == RoundHalfEven(v);
    std::fesetround(FE_TONEAREST);
    EXPECT_FALSE(nearest);
    EXPECT_TRUE(same);
}

// A count of 0 gives 0 and a count of 1 returns its one sample. Positions are passed as x * step,
// so x counts samples from the window's first point.
TEST(LagrangeInterpolate, ReproducesPolynomialsBelowItsDegree) {
    const double step = 1.0 / 44100;
    const int32_t none[1] = {77};
    EXPECT_EQ(LagrangeInterpolate(none, 0, step, 0.3 * step), 0);
    EXPECT_EQ(LagrangeInterpolate(none, 1, step, 0.7 * step), 77);
    for (int32_t n : {2, 3, 4, 6, 10}) {
        for (int degree = 1; degree < n && degree <= 3; ++degree) {
            auto p = [&](double x) { return 3.0 * std::pow(x - 2.0, degree) + 1000.0; };
            std::vector<int32_t> values(static_cast<size_t>(n));
            // The values are whole numbers at integer points, so the cast is exact and the
            // tolerance of 1 only covers the output rounding.
            for (int32_t j = 0; j < n; ++j) values[size_t(j)] = int32_t(p(j));
            for (double x : {0.0, 0.25, 0.5, n / 2.0 - 0.3, n - 1.0}) {
                EXPECT_NEAR(double(LagrangeInterpolate(values.data(), n, step, x * step)), p(x), 1.0)
                    << n << " points, degree " << degree << ", at " << x;
            }
        }
    }
}

} // namespace
} // namespace velmor::convert

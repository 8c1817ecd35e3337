// The tone generators: the limits of their checks, the exact sequences of the waveforms, the peaks the volume gives
// each of them, and the wrapper's choice of a waveform.
#include "ToneGenerator.h"
#include "ToneFrames.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kerneltest = velmor::kerneltest;

using namespace velmor::filters;

namespace {

// Picks a waveform by type index through the wrapper, sets a 16-bit format, the frequency, volume
// and amplitude, prepares it, and collects the first n samples. A failed step is recorded without
// stopping, so the values may then be meaningless.
std::vector<double> firstValues(int type, double rate, double frequency, double volume, double amplitude, int n) {
    TToneGenerator g;
    EXPECT_TRUE(g.SelectType(type));
    EXPECT_TRUE(g.SetFormat(rate, 16));
    EXPECT_TRUE(g.SetParams(frequency, 0, volume, amplitude));
    EXPECT_TRUE(g.Prepare());
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(g.NextSample());
    return v;
}

// Largest absolute value, or 0 for an empty vector.
double peak(const std::vector<double>& v) {
    double p = 0;
    for (double x : v) p = std::max(p, std::fabs(x));
    return p;
}

// The table traces each limit. Rates are accepted up to 96000 and widths up to 24 bits.
// Frequencies must be above 0 and at most half the rate (22050 at 44100). Volumes run from 0 to
// 100, and amplitudes from 0 to 2^bits (65536 at 16 bits, 256 at 8).
TEST(ToneGenerator, FormatAndParameterChecksStopAtTheirLimitsAndTheErrorFlagStays) {
    struct Case {
        double rate, bits, frequency, volume, amplitude;
        bool format, params;
    };
    const Case cases[] = {
        {96000, 24, 1000, 1, 1, true, true},       {96001, 16, 1000, 1, 1, false, true},
        {44100, 25, 1000, 1, 1, false, true},      {44100, 16, 22050, 1, 1, true, true},
        {44100, 16, 22050.001, 1, 1, true, false}, {44100, 16, 0, 1, 1, true, false},
        {44100, 16, -5, 1, 1, true, false},        {44100, 16, 1000, 100, 1, true, true},
        {44100, 16, 1000, 100.01, 1, true, false}, {44100, 16, 1000, -0.01, 1, true, false},
        {44100, 16, 1000, 1, 65536, true, true},   {44100, 16, 1000, 1, 65537, true, false},
        {44100, 8, 1000, 1, 256, true, true},      {44100, 8, 1000, 1, 257, true, false},
        {44100, 16, 1000, 1, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bits " << c.frequency << " Hz volume "
                                        << c.volume << " amplitude " << c.amplitude);
        TSineToneGenerator g;
        const bool format = g.SetFormat(c.rate, c.bits);
        EXPECT_EQ(format, c.format);
        // After a refused format a valid one is set, clamping 25 bits to 16, so the parameter
        // check is judged on its own.
        if (!format) { ASSERT_TRUE(g.SetFormat(44100, c.bits > 24 ? 16 : c.bits)); }
        EXPECT_EQ(g.SetParams(c.frequency, 0, c.volume, c.amplitude), c.params);
        // The error flag is set by a failure in either check.
        EXPECT_EQ(g.ErrorFlag, c.format && c.params ? 0 : 1);
        // Gain is the product of volume and amplitude: 1 x 1 up to 100 x 1.
        if (c.params) { EXPECT_DOUBLE_EQ(g.Gain, c.volume * c.amplitude); }
    }
    TSineToneGenerator g;
    int32_t area[4];
    // A null area or a zero length is refused. The later success still leaves the flag set from
    // these failures.
    EXPECT_FALSE(g.SetBuffer(nullptr, 4));
    EXPECT_FALSE(g.SetBuffer(area, 0));
    EXPECT_TRUE(g.SetBuffer(area, 4));
    EXPECT_EQ(g.ErrorFlag, 1) << "never reset";
}

// At 8000 Hz a 1000 Hz period is 8 samples. Type 2, the square, holds +amplitude for four and
// -amplitude for four, repeating over all 16.
TEST(ToneGenerator, SquareAndSineAt8000HzFor1000HzGiveTheExactSequence) {
    const std::vector<double> square = firstValues(2, 8000, 1000, 1, 100, 16);
    const std::vector<double> wantSquare{100, 100, 100, 100, -100, -100, -100, -100};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(square[size_t(i)], wantSquare[size_t(i % 8)]) << "sample " << i;

    // Type 0, the sine, takes the values amplitude x sin(k pi / 4), so k = 1 gives 100 / sqrt(2).
    const std::vector<double> sine = firstValues(0, 8000, 1000, 1, 100, 8);
    const double half = 100 / std::sqrt(2.0);
    const std::vector<double> wantSine{0, half, 100, half, 0, -half, -100, -half};
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(sine[i], wantSine[i], 1e-9) << "sample " << i;
    EXPECT_NEAR(sine[1], 70.71, 0.005);
}

// Type 1 with volume 0.5 and amplitude 32767 has a Gain of 16383.5. Its peak of 8191.75 is 0.5 x
// 16383.5, so the volume is applied a second time.
TEST(ToneGenerator, TriangleAndSawtoothApplyTheVolumeTwice) {
    // Rate 8000 and 1000 Hz put a sample on every quarter of the period.
    const std::vector<double> triangle = firstValues(1, 8000, 1000, 0.5, 32767, 16);
    EXPECT_NEAR(peak(triangle), 8191.75, 1e-9);
    EXPECT_NEAR(triangle[2], 8191.75, 1e-9);
    EXPECT_NEAR(triangle[6], -8191.75, 1e-9);
    EXPECT_EQ(triangle[0], 0);

    // 0.45 x 0.45 x 32767 is about 6635.3.
    EXPECT_NEAR(peak(firstValues(1, 8000, 1000, 0.45, 32767, 8)), 6635.3, 0.05);
    const std::vector<double> saw = firstValues(3, 8000, 1000, 0.5, 32767, 8);
    EXPECT_EQ(saw[0], 0);
    EXPECT_NEAR(saw[2], 4095.875, 1e-9); // 2 x q x V x G at q = 0.25, G = 16383.5
    EXPECT_NEAR(saw[4], -8191.75, 1e-9); // q = 0.5 starts the lower half at -V x G
    // The sine's peak over one second is 0.45 x 32767, so it applies the volume only once.
    EXPECT_NEAR(peak(firstValues(0, 44100, 1000, 0.45, 32767, 44100)), 0.45 * 32767, 0.5);
}

// At half the rate each sample falls on sin(k pi), which is zero up to rounding.
TEST(ToneGenerator, HalfTheRateGivesASineCloseToZero) {
    for (double v : firstValues(0, 44100, 22050, 1, 32767, 100)) EXPECT_LT(std::fabs(v), 1e-6);
}

TEST(ToneGenerator, SampleAdvancesOnlyTheSine) {
    TSineToneGenerator sine;
    TSquareToneGenerator square;
    for (TBaseToneGenerator* g : {static_cast<TBaseToneGenerator*>(&sine), static_cast<TBaseToneGenerator*>(&square)}) {
        ASSERT_TRUE(g->SetFormat(8000, 16));
        ASSERT_TRUE(g->SetParams(1000, 0, 1, 100));
        ASSERT_TRUE(g->Prepare());
    }
    // Sample(t) moves the sine to t, so the next sample is the one after it: t = 2/8000 gives 100,
    // then 3/8000 gives 100 / sqrt(2).
    EXPECT_NEAR(sine.Sample(2.0 / 8000), 100, 1e-9);
    EXPECT_NEAR(sine.NextSample(), 100 / std::sqrt(2.0), 1e-9) << "went on from t";
    // The square's NextSample after Sample(t) gives -100, the value at t.
    EXPECT_EQ(square.Sample(4.0 / 8000), -100);
    EXPECT_EQ(square.NextSample(), -100) << "stayed at t";
}

// The four names come in type order, 0 to 3. An index outside them returns false, and index 4 also
// empties the name.
TEST(ToneGenerator, TheWrapperChoosesByTypeAndAnswersNothingWithoutOne) {
    EXPECT_EQ(ToneTypeCount(), 4);
    const char* names[] = {"正弦波", "三角波", "方波", "锯齿波"};
    std::string name;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ToneTypeName(i, name));
        EXPECT_EQ(name, names[i]);
    }
    EXPECT_FALSE(ToneTypeName(4, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(ToneTypeName(-1, name));

    // Without a chosen type, every step fails and NextSample answers 0.
    TToneGenerator g;
    EXPECT_FALSE(g.Prepare());
    EXPECT_EQ(g.NextSample(), 0.0);
    EXPECT_FALSE(g.FillBuffer());
    EXPECT_FALSE(g.Finish());
    ASSERT_TRUE(g.SelectType(2));
    EXPECT_EQ(g.ToneType, 2);
    // A refused choice resets the type to -1 and drops the generator chosen before it, so Prepare
    // fails again.
    EXPECT_FALSE(g.SelectType(4));
    EXPECT_EQ(g.ToneType, -1);
    EXPECT_FALSE(g.Prepare()) << "the square went with the failed choice";

    // The full order of calls: type, format, parameters, buffer, Prepare, FillBuffer, Finish.
    // Finish succeeds only once.
    ASSERT_TRUE(g.SelectType(2));
    ASSERT_TRUE(g.SetFormat(8000, 16));
    ASSERT_TRUE(g.SetParams(1000, 0, 1, 100));
    int32_t area[8];
    ASSERT_TRUE(g.SetBuffer(area, 8));
    ASSERT_TRUE(g.Prepare());
    ASSERT_TRUE(g.FillBuffer());
    EXPECT_EQ(std::vector<int32_t>(area, area + 8), (std::vector<int32_t>{100, 100, 100, 100, -100, -100, -100, -100}));
    EXPECT_TRUE(g.Finish());
    EXPECT_FALSE(g.Finish()) << "freed by the first";
}

TEST(ToneFrames, SamplesAreTruncatedLimitedAndDisabledChannelsKeepOrSilence) {
    // +1 dB of full scale would reach 36765: limited to 32767, never wrapped.
    TToneGenerator loud;
    ASSERT_TRUE(loud.SelectType(2));
    ASSERT_TRUE(loud.SetFormat(8000, 16));
    // Gain 1.122 x 32767 would give about 36765, limited to 32767. The null right channel keeps
    // its input because the last argument is false.
    ASSERT_TRUE(loud.SetParams(1000, 0, 1.122, 32767));
    ASSERT_TRUE(loud.Prepare());
    const std::vector<int> kept{1, 2, 3, 4, 5, 6, 7, 8};
    ToneFrames overwrite({2, 16}, {&loud, nullptr}, false);
    EXPECT_EQ(kerneltest::walk16(overwrite, kept, 2), (std::vector<int>{32767, 2, 32767, 4, 32767, 6, 32767, 8}));

    TToneGenerator sine;
    ASSERT_TRUE(sine.SelectType(0));
    ASSERT_TRUE(sine.SetFormat(8000, 8));
    ASSERT_TRUE(sine.SetParams(1000, 0, 1, 127));
    ASSERT_TRUE(sine.Prepare());
    // With the last argument true, a null channel is written as silence (byte 128) instead of
    // keeping its bytes.
    ToneFrames inserted({2, 8}, {nullptr, &sine}, true);
    const std::vector<uint8_t> out = kerneltest::walk8(inserted, std::vector<uint8_t>(8, 7), 2);
    // 127 x sin(k pi / 4) truncated, around 128; the left channel is silence.
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 128, 128, 128 + 89, 128, 128 + 127, 128, 128 + 89}));
}

} // namespace

// The converter's kernels beside sox on the same input, with the figures printed: resampling error as the
// difference to `sox rate -v` (tones and an exponential sweep, 44.1 -> 48 kHz, Lagrange over 10 points), alias
// levels of tones near Nyquist (the kernels have no anti-alias filter by design, so the bound is what a correct
// Lagrange kernel gives), and the noise of the dither levels at 8 bits in two bands, with `sox dither -s` beside.
// Without sox the tests skip.
#include "Rounding.h"
#include "RoutinesDither.h"
#include "TFrequencyConvertKernel.h"

#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace velmor::convert {
namespace {

namespace fs = std::filesystem;
using test::TestFolder;

bool haveSox() { return test::runProcess({"sox", "--version"}).ok(); }

std::vector<std::string> rawFormat(int rate, const char* encoding, int bits) {
    return {"-t", "raw", "-r", std::to_string(rate), "-e", encoding, "-b", std::to_string(bits), "-c", "1"};
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

template <typename T> std::vector<T> readRaw(const fs::path& file) {
    const std::string bytes = test::readFile(file);
    std::vector<T> v(bytes.size() / sizeof(T));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
    return v;
}

// A 16-bit mono test signal made by sox: `synth <args>` at the rate, no dither.
std::vector<int16_t> soxSignal(const TestFolder& dir, int rate, const std::vector<std::string>& synth) {
    const fs::path file = dir / "signal.raw";
    EXPECT_TRUE(
        test::run(concat({{"sox", "-D", "-n"}, rawFormat(rate, "signed", 16), {file.string(), "synth"}, synth})));
    return readRaw<int16_t>(file);
}

// sox's resampling of the signal at `quality` (-v, -q), as doubles on the 16-bit scale.
std::vector<double> soxRate(const TestFolder& dir, const std::vector<int16_t>& in, int inRate, int outRate,
                            const char* quality) {
    const fs::path from = dir / "sox-in.raw", to = dir / "sox-out.raw";
    test::writeFile(from, std::string_view(reinterpret_cast<const char*>(in.data()), in.size() * 2));
    EXPECT_TRUE(test::run(concat({{"sox", "-D"},
                                  rawFormat(inRate, "signed", 16),
                                  {from.string()},
                                  rawFormat(outRate, "floating-point", 64),
                                  {to.string(), "rate", quality, std::to_string(outRate)}})));
    std::vector<double> out = readRaw<double>(to);
    for (double& v : out) v *= 32768;
    return out;
}

constexpr size_t kPad = 1200; // silence around the channel: a block and a window

std::vector<int32_t> padded(const std::vector<int16_t>& in) {
    std::vector<int32_t> v(kPad, 0);
    v.insert(v.end(), in.begin(), in.end());
    v.resize(v.size() + kPad, 0);
    return v;
}

// Our conversion of a channel in blocks of 1000 samples: through processContinuous, or (asSpecified) through
// Process, every block restarting its phase and the last converted whole.
std::vector<double> ours(const std::vector<int16_t>& in, int inRate, int outRate, int points,
                         bool asSpecified = false) {
    TLAGInterpolationKernel k;
    k.SetParams({points, 0});
    k.SetRates(inRate, outRate);
    std::vector<int32_t> window = padded(in), block(200000);
    k.SetBuffers(window.data(), int32_t(window.size() * 4), block.data(), int32_t(block.size() * 4));
    k.Prepare();
    std::vector<double> out;
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        const auto count = int32_t(std::min<size_t>(1000, in.size() - pos));
        int32_t used = 0, made = 0;
        const bool ok = asSpecified ? k.Process(int32_t(kPad + pos) * 4, 4000, used, made)
                                    : k.processContinuous(int32_t(kPad + pos) * 4, count * 4, int64_t(pos), used, made);
        EXPECT_TRUE(ok);
        out.insert(out.end(), block.begin(), block.begin() + made / 4);
    }
    return out;
}

// The textbook Lagrange interpolation at the exact positions n * inRate / outRate, in long double: what a correct
// kernel gives, to bound ours by.
std::vector<double> correctLagrange(const std::vector<int16_t>& in, int inRate, int outRate, int points) {
    const std::vector<int32_t> window = padded(in);
    const int64_t outputs = int64_t(in.size()) * outRate / inRate, half = points / 2;
    std::vector<double> out(static_cast<size_t>(outputs));
    for (int64_t n = 0; n < outputs; ++n) {
        const int64_t k = RoundHalfEvenDiv(n * inRate, outRate);
        const long double x = (long double)(n * inRate) / outRate - (long double)(k - half);
        long double sum = 0;
        for (int64_t i = 0; i < points; ++i) {
            long double basis = 1;
            for (int64_t j = 0; j < points; ++j)
                if (j != i) basis *= (x - j) / (i - j);
            sum += basis * window[size_t(int64_t(kPad) + k - half + i)];
        }
        out[size_t(n)] = double(sum);
    }
    return out;
}

// RMS of a - b over [from, to) of the shorter, in dB of 16-bit full scale.
double differenceDb(const std::vector<double>& a, const std::vector<double>& b, size_t from, size_t to) {
    to = std::min({to, a.size(), b.size()});
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return 10 * std::log10(sum / double(to - from) / (32768.0 * 32768.0) + 1e-30);
}

// Amplitude of the tone at f (Hann window over all but `skip` samples at each end), in dB of 16-bit full scale.
double toneDb(const std::vector<double>& x, double f, double rate, size_t skip) {
    const size_t n = x.size() - 2 * skip;
    std::complex<double> acc = 0;
    double wsum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
        acc += w * x[skip + i] * std::polar(1.0, -2 * M_PI * f * double(i) / rate);
        wsum += w;
    }
    return 20 * std::log10(2 * std::abs(acc) / wsum / 32768 + 1e-30);
}

TEST(SoxComparison, ResamplingErrorAgainstSoxVeryHighQualityStaysLow) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TestFolder dir("convert-sox");
    struct Case {
        int tone;
        double bound;
    };
    // Ours comes out in whole numbers on the 16-bit scale, so -101 dB (their rounding) is its floor; "as specified"
    // restarts every block at phase 0 and comes out 0.04 % short, drifting off the reference.
    std::printf("44.1 -> 48 kHz, Lagrange 10 points; difference to sox rate -v (dB of full scale)\n"
                "  tone      ours   as specified   sox rate -q\n");
    for (const Case& c : {Case{1000, -80}, Case{10000, -50}}) {
        const auto in = soxSignal(dir, 44100, {"1", "sine", std::to_string(c.tone), "vol", "0.5"});
        ASSERT_EQ(in.size(), 44100u);
        const auto reference = soxRate(dir, in, 44100, 48000, "-v");
        const auto quick = soxRate(dir, in, 44100, 48000, "-q");
        const auto continuous = ours(in, 44100, 48000, 10);
        const auto specified = ours(in, 44100, 48000, 10, true);
        ASSERT_EQ(continuous.size(), 48000u);
        const double mine = differenceDb(continuous, reference, 1000, 47000);
        std::printf("  %5d  %8.1f  %13.1f  %12.1f\n", c.tone, mine, differenceDb(specified, reference, 1000, 47000),
                    differenceDb(quick, reference, 1000, 47000));
        EXPECT_LE(mine, c.bound) << c.tone << " Hz";
    }
}

TEST(SoxComparison, SweepErrorPerOctaveBesideSox) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TestFolder dir("convert-sox");
    // 20 Hz to 20 kHz in 10 s, exponentially: frequency f sounds at 10 s * log(f / 20) / log(1000).
    const auto in = soxSignal(dir, 44100, {"10", "sine", "20/20000", "vol", "0.5"});
    const auto reference = soxRate(dir, in, 44100, 48000, "-v");
    const auto quick = soxRate(dir, in, 44100, 48000, "-q");
    const auto continuous = ours(in, 44100, 48000, 10);
    std::printf("44.1 -> 48 kHz sweep, difference to sox rate -v per octave (dB of full scale; ours bottoms out at "
                "-101, the rounding to whole numbers)\n"
                "  octave (Hz)       ours  sox rate -q\n");
    for (double low = 20; low < 20000; low *= 2) {
        const double high = std::min(2 * low, 20000.0);
        auto at = [](double f) { return size_t(48000 * 10 * std::log(f / 20) / std::log(1000.0)); };
        const size_t from = std::max<size_t>(at(low), 1000), to = std::min<size_t>(at(high), 479000);
        const double mine = differenceDb(continuous, reference, from, to);
        std::printf("  %5.0f-%5.0f  %9.1f  %11.1f\n", low, high, mine, differenceDb(quick, reference, from, to));
        // Lagrange over 10 points follows the sine closely up to a few kHz, as the tones above show.
        if (high <= 1280) { EXPECT_LE(mine, -80) << low << " Hz"; }
        if (high <= 10240) { EXPECT_LE(mine, -50) << low << " Hz"; }
    }
}

TEST(SoxComparison, AliasOfATonesNearNyquistIsThatOfACorrectKernel) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TestFolder dir("convert-sox");
    struct Case {
        int inRate, outRate, tone, alias;
    };
    std::printf("tone near Nyquist, level at the alias frequency (dB of full scale; the tone is at -6)\n"
                "  conversion            tone   alias     ours  correct kernel  sox -q  sox -v\n");
    for (const Case& c : {Case{44100, 48000, 20000, 23900}, Case{48000, 44100, 23000, 21100}}) {
        const auto in = soxSignal(dir, c.inRate, {"1", "sine", std::to_string(c.tone), "vol", "0.5"});
        const auto mine = ours(in, c.inRate, c.outRate, 10);
        const auto correct = correctLagrange(in, c.inRate, c.outRate, 10);
        const auto quick = soxRate(dir, in, c.inRate, c.outRate, "-q");
        const auto best = soxRate(dir, in, c.inRate, c.outRate, "-v");
        const double level = toneDb(mine, c.alias, c.outRate, 1000);
        const double bound = toneDb(correct, c.alias, c.outRate, 1000);
        std::printf("  %6d -> %6d  %8d  %6d  %7.1f  %14.1f  %6.1f  %6.1f\n", c.inRate, c.outRate, c.tone, c.alias,
                    level, bound, toneDb(quick, c.alias, c.outRate, 1000), toneDb(best, c.alias, c.outRate, 1000));
        EXPECT_LE(level, bound + 0.1) << c.inRate << " -> " << c.outRate;
        EXPECT_LE(differenceDb(mine, correct, 0, mine.size()), -90) << c.inRate << " -> " << c.outRate;
    }
}

// ---- dither

// Radix-2 FFT in place; x.size() a power of two.
void fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

// Mean power spectral density of e in [low, high] Hz (Welch, Hann, 4096 points, half overlap), relative to white
// noise of variance 1/12 (plain rounding's error), in dB.
double bandDb(const std::vector<double>& e, double low, double high, double rate) {
    constexpr size_t n = 4096;
    std::vector<double> window(n), psd(n / 2 + 1, 0.0);
    double wsq = 0;
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
        wsq += window[i] * window[i];
    }
    size_t segments = 0;
    for (size_t start = 0; start + n <= e.size(); start += n / 2, ++segments) {
        std::vector<std::complex<double>> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = e[start + i] * window[i];
        fft(x);
        for (size_t k = 0; k <= n / 2; ++k) psd[k] += std::norm(x[k]) / wsq;
    }
    double sum = 0;
    int bins = 0;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double f = double(k) * rate / double(n);
        if (f >= low && f <= high) {
            sum += psd[k] / double(segments);
            ++bins;
        }
    }
    return 10 * std::log10(sum / bins * 12);
}

// The noise the levels should make, from the design: the dither (rectangular and differenced at level 1,
// triangular at 2 and 3, 92 per cent of a step at 8 bits) and the rounding error, both through 1 / (1 + C(z)) at
// the shaping levels, relative to plain rounding.
double modelDb(int level, double f, double rate) {
    const double p = 0.92, w = 2 * M_PI * f / rate;
    if (level == 1) return 10 * std::log10(1 + p * p * 4 * std::pow(std::sin(w / 2), 2));
    std::complex<double> denominator = 1;
    for (int j = 1; j <= 16; ++j) denominator += double(CoefficientSets[level][j - 1]) * std::polar(1.0, -w * j);
    return 10 * std::log10((1 + 2 * p * p) / std::norm(denominator));
}

double modelBandDb(int level, double low, double high, double rate) {
    double sum = 0;
    int n = 0;
    for (double f = low; f <= high; f += 10, ++n) sum += std::pow(10, modelDb(level, f, rate) / 10);
    return 10 * std::log10(sum / n);
}

TEST(SoxComparison, DitherNoiseBandsAtEightBitsMatchTheDesign) {
    // The figures worked out for these levels (error spectrum against plain rounding, 16 -> 8 bits at 44.1 kHz):
    // the model must agree with them first, then the measured bands with the model.
    struct Point {
        int level;
        double f, db;
    };
    for (const Point& p : {Point{1, 100, 0}, Point{1, 18000, 6}, Point{2, 100, 17.5}, Point{2, 3000, -11.4},
                           Point{2, 5000, -12.4}, Point{2, 16000, 17.2}, Point{2, 20000, 22.8}, Point{3, 100, 13.6},
                           Point{3, 3000, -16.9}, Point{3, 5000, -16.8}, Point{3, 16000, 13.5}, Point{3, 20000, 40.1}})
        EXPECT_NEAR(modelDb(p.level, p.f, 44100), p.db, 2.0) << "level " << p.level << " at " << p.f << " Hz";

    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TestFolder dir("convert-dither");
    const auto in = soxSignal(dir, 44100, {"6", "whitenoise", "vol", "0.25"});
    ASSERT_EQ(in.size(), 6u * 44100);

    const fs::path from = dir / "in.raw", to = dir / "sox-dither.raw";
    test::writeFile(from, std::string_view(reinterpret_cast<const char*>(in.data()), in.size() * 2));
    ASSERT_TRUE(test::run(concat({{"sox"},
                                  rawFormat(44100, "signed", 16),
                                  {from.string()},
                                  rawFormat(44100, "signed", 8),
                                  {to.string(), "dither", "-s"}})));
    const auto soxOut = readRaw<int8_t>(to);
    ASSERT_EQ(soxOut.size(), in.size());
    std::vector<double> soxError(in.size());
    for (size_t i = 0; i < in.size(); ++i) soxError[i] = double(soxOut[i]) - in[i] / 256.0;

    struct Band {
        double low, high;
    };
    const Band bands[] = {{2500, 5500}, {15000, 20000}};
    std::printf("8-bit requantisation noise against plain rounding (dB), per band\n"
                "  level   2.5-5.5 kHz (design)   15-20 kHz (design)\n");
    DitherReset();
    for (int level = 1; level <= 3; ++level) {
        DitherInit(8, level);
        std::vector<double> error(in.size());
        double mean = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = double(in[i]) * 65536;
            error[i] = (double(DitherSample(uint16_t(level), 0, x)) - x) / double(1 << 24);
            mean += error[i];
        }
        double measured[2], design[2];
        for (int b = 0; b < 2; ++b) {
            measured[b] = bandDb(error, bands[b].low, bands[b].high, 44100);
            design[b] = modelBandDb(level, bands[b].low, bands[b].high, 44100);
            EXPECT_NEAR(measured[b], design[b], 2.0) << "level " << level << ", band " << bands[b].low;
        }
        std::printf("  %5d  %8.1f (%6.1f)  %13.1f (%6.1f)\n", level, measured[0], design[0], measured[1], design[1]);
        EXPECT_NEAR(mean / double(in.size()), 0.0, 0.02) << "level " << level;
    }
    std::printf("  sox dither -s  %5.1f  %22.1f\n", bandDb(soxError, 2500, 5500, 44100),
                bandDb(soxError, 15000, 20000, 44100));
}

} // namespace
} // namespace velmor::convert

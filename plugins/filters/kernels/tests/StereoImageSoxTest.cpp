// Echo, the channel mixers, fixed panning and 3-D expansion against sox's own echo, remix, swap/delay/vol and mixing
// on the same raw input made by sox at test time, and the steady mu-law curve against sox's mu-law coding. sox
// rounds where the kernels truncate, and each echo pass truncates again, so the results may differ by a step per
// echo; the mu-law comparison is one of shape (the coding is G.711's segmented approximation of the curve). Dither
// is off (-D) in every sox run.
#include "CompandKernel.h"
#include "EchoKernel.h"
#include "ExpandKernel.h"
#include "MixSample.h"
#include "PanKernel.h"
#include "StereoMixKernel.h"

#include "KernelTestData.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cmath>

using velmor::MixSample;
namespace kerneltest = velmor::kerneltest;

using namespace velmor::filters;
using namespace velmor::test;

namespace {

constexpr uint32_t kRate = 8000, kFrames = 8000;

std::vector<std::string> raw(uint32_t channels, const char* encoding = "signed-integer") {
    return {"-t", "raw", "-r", std::to_string(kRate), "-c", std::to_string(channels), "-b", "16", "-e", encoding};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// White noise at a fraction of full scale, far from clipping after the effects below.
std::vector<uint8_t> noise(const TestFolder& folder, uint32_t channels, const char* volume) {
    const auto file = folder / "in.raw";
    EXPECT_TRUE(run(
        std::vector<std::string>{"sox", "-V1", "-D", "-r", std::to_string(kRate), "-n"} + raw(channels) +
        std::vector<std::string>{file.string(), "synth", std::to_string(kFrames) + "s", "whitenoise", "vol", volume}));
    return readBytes(file);
}

std::vector<int> soxRun(const TestFolder& folder, uint32_t channels, const std::vector<std::string>& effect) {
    const auto in = folder / "in.raw", out = folder / "out.raw";
    EXPECT_TRUE(run(std::vector<std::string>{"sox", "-V1", "-D"} + raw(channels) + std::vector{in.string()} +
                    raw(channels) + std::vector{out.string()} + effect));
    return kerneltest::samples16(readBytes(out));
}

// The largest difference over the first samples of expected (sox may give a longer tail).
int maxDifference(const std::vector<int>& ours, const std::vector<int>& expected) {
    EXPECT_GE(expected.size(), ours.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size() && i < expected.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - expected[i]));
    return worst;
}

// Each pass truncates anew: at 50 % the passes compose to one truncation of x / 2^k (within a step of sox's
// rounding per echo), at other decays echo k may drift by up to 1 / (1 - g) steps.
TEST(StereoImageSox, EchoMatchesSoxEchoWithTheSameTaps) {
    TestFolder folder("sox-echo");
    const std::vector<uint8_t> input = noise(folder, 1, "0.2");
    for (const int intensity : {50, 60})
        for (const int echoes : {1, 3, 7}) {
            SCOPED_TRACE(testing::Message() << intensity << " %, " << echoes << " echoes");
            const int64_t delayFrames = echoDelayFrames(75, kRate); // 600 frames
            const double gain = echoGain(intensity);
            // The effect in memory, the whole data selected: the dry copy scaled once more for every echo.
            std::vector<uint8_t> data = input, copy = input;
            std::vector<std::string> taps = {"echo", "1", "1"};
            long double decay = 1;
            for (int k = 1; k <= echoes; ++k) {
                echoAttenuate(copy.data(), int64_t(copy.size()), 16, gain);
                const int64_t at = k * delayFrames * 2;
                if (at < int64_t(data.size()))
                    MixSample(copy.data(), data.data() + at, int64_t(data.size()) - at, 16, false);
                decay *= intensity / 100.0L;
                taps.push_back(std::to_string(75 * k));
                taps.push_back(std::to_string(double(decay)));
            }
            const int worst = maxDifference(kerneltest::samples16(data), soxRun(folder, 1, taps));
            EXPECT_LE(worst, intensity == 50 ? echoes : int(std::ceil(echoes / (1 - gain))));
            EXPECT_NE(kerneltest::samples16(data), kerneltest::samples16(input));
        }
}

TEST(StereoImageSox, MixersAndFixedPanMatchSoxRemixWithinOneStep) {
    TestFolder folder("sox-remix");
    const std::vector<uint8_t> input = noise(folder, 2, "0.4");
    struct Case {
        const char* name;
        std::function<void(uint8_t*, uint32_t)> kernel;
        std::vector<std::string> remix;
    };
    const FrameShape shape{2, 16};
    const Case cases[] = {
        {"L+R",
         StereoMixKernel(shape, StereoMix::LPlusR, {}, {}, ChannelChoice::Both),
         {"remix", "-m", "1v1,2v1", "1v1,2v1"}},
        {"L+R halved",
         StereoMixKernel(shape, StereoMix::LPlusR, {1, 1, 2}, {1, 1, 2}, ChannelChoice::Both),
         {"remix", "-m", "1v0.5,2v0.5", "1v0.5,2v0.5"}},
        {"L-R",
         StereoMixKernel(shape, StereoMix::LMinusR, {1, 0.5f, 1}, {0.25f, 1, 1}, ChannelChoice::Both),
         {"remix", "-m", "1v1,2v-0.5", "1v0.25,2v-1"}},
        {"R-L",
         StereoMixKernel(shape, StereoMix::RMinusL, {0.75f, 1, 1}, {1, 1, 2}, ChannelChoice::Both),
         {"remix", "-m", "1v-0.75,2v1", "1v-0.5,2v0.5"}},
        {"pan 30", PanKernel(shape, {30, true, false, 0}, kFrames * 4), {"remix", "-m", "1v0.7", "2v1.3"}},
        {"pan -100", PanKernel(shape, {-100, true, false, 0}, kFrames * 4), {"remix", "-m", "1v2", "2v0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data = input;
        kerneltest::walk(c.kernel, data, 4);
        EXPECT_LE(maxDifference(kerneltest::samples16(data), soxRun(folder, 2, c.remix)), 1);
    }
}

TEST(StereoImageSox, ExpansionMatchesTheInputMixedWithItsSwappedDelayedAndScaledCopy) {
    TestFolder folder("sox-3d");
    const std::vector<uint8_t> input = noise(folder, 2, "0.3");
    const int64_t delay = expandDelayFrames(kRate, 10); // 800 frames
    const double width = expandFraction(30);
    std::vector<uint8_t> data = input;
    const ExpandKernel kernel({2, 16}, width);
    const ExpandRange range = expandRange(0, int64_t(data.size()), int64_t(data.size()), delay * 4);
    for (int64_t at = range.length - 4; at >= 0; at -= 4) kernel(data.data() + at, data.data() + at + delay * 4);

    const auto in = folder / "in.raw", copy = folder / "copy.raw", out = folder / "out.raw";
    const std::string samples = std::to_string(delay) + "s";
    ASSERT_TRUE(run(std::vector<std::string>{"sox", "-V1", "-D"} + raw(2) + std::vector{in.string()} + raw(2) +
                    std::vector<std::string>{copy.string(), "swap", "delay", samples, samples, "vol", "0.3"}));
    ASSERT_TRUE(run(std::vector<std::string>{"sox", "-V1", "-D", "-m", "-v", "1"} + raw(2) + std::vector{in.string()} +
                    std::vector<std::string>{"-v", "1"} + raw(2) + std::vector{copy.string()} + raw(2) +
                    std::vector{out.string()}));
    EXPECT_LE(maxDifference(kerneltest::samples16(data), kerneltest::samples16(readBytes(out))), 1);
}

TEST(StereoImageSox, SteadyMuLawCurveHasTheShapeOfSoxMuLawCoding) {
    TestFolder folder("sox-ulaw");
    std::vector<int> ramp;
    for (int x = 0; x <= 32767; x += 7) ramp.push_back(x);
    writeBytes(folder / "in.raw", kerneltest::bytes16(ramp));
    ASSERT_TRUE(run(
        std::vector<std::string>{"sox", "-V1", "-D"} + raw(1) + std::vector{(folder / "in.raw").string()} +
        std::vector<std::string>{"-t", "raw", "-r", "8000", "-c", "1", "-e", "mu-law", (folder / "out.raw").string()}));
    const std::vector<uint8_t> codes = readBytes(folder / "out.raw");
    ASSERT_EQ(codes.size(), ramp.size());
    const CompandChannel channel{255, 0, 0};
    CompandKernel kernel({1, 16}, ChannelChoice::Both, CompandLaw::Mu, CompandDirection::Compress, channel, channel,
                         kRate);
    double worst = 0;
    for (size_t i = 0; i < ramp.size(); ++i) {
        const double ours = kernel.process(0, ramp[i]) / 32767.0 * 128;
        const int code = 0x7F - (codes[i] & 0x7F); // G.711 keeps the bits inverted
        worst = std::max(worst, std::fabs(ours - code));
    }
    EXPECT_LE(worst, 2.5);
}

} // namespace

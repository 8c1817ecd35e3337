// The volume and fade kernels against sox's own vol and linear fade effects on the same raw input, made by sox at
// test time. sox rounds where the kernels truncate, so results may differ by up to 2 steps of the sample size, no
// more. Invert equals sox's vol -1 on every sample value but the most negative one, which sox clips to the most
// positive and invert keeps. Dither is off (-D) in every sox run so that sox's results are exact.
#include "FadeKernel.h"
#include "InvertKernel.h"
#include "LevelTexts.h"
#include "VolumeKernel.h"

#include "KernelTestData.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace kerneltest = velmor::kerneltest;

using namespace velmor::filters;
using namespace velmor::test;

namespace {

constexpr uint32_t kFrames = 8000;

std::vector<std::string> rawFormat(FrameShape shape) {
    return {"-t", "raw",
            "-r", "8000",
            "-c", std::to_string(shape.channels),
            "-b", std::to_string(shape.bits),
            "-e", shape.eightBit() ? "unsigned-integer" : "signed-integer"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// White noise at 60 % of full scale: every sample value turns up, and 150 % of it stays unclipped.
std::vector<uint8_t> soxNoise(const TestFolder& folder, FrameShape shape) {
    const auto file = folder / "in.raw";
    EXPECT_TRUE(run(
        std::vector<std::string>{"sox", "-V1", "-D", "-r", "8000", "-n"} + rawFormat(shape) +
        std::vector<std::string>{file.string(), "synth", std::to_string(kFrames) + "s", "whitenoise", "vol", "0.6"}));
    return readBytes(file);
}

std::vector<uint8_t> soxEffect(const TestFolder& folder, FrameShape shape, const std::vector<std::string>& effect) {
    const auto in = folder / "in.raw", out = folder / "out.raw";
    EXPECT_TRUE(run(std::vector<std::string>{"sox", "-V1", "-D"} + rawFormat(shape) + std::vector{in.string()} +
                    rawFormat(shape) + std::vector{out.string()} + effect));
    return readBytes(out);
}

std::vector<int> values(const std::vector<uint8_t>& data, FrameShape shape) {
    if (!shape.eightBit()) return kerneltest::samples16(data);
    return std::vector<int>(data.begin(), data.end());
}

struct Case {
    const char* name;
    std::vector<std::string> soxEffect;
    std::function<std::function<void(uint8_t*, uint32_t)>(FrameShape, uint32_t length)> kernel;
};

TEST(SoxAgreement, VolumeAndLinearFadesMatchSoxWithinTwoSteps) {
    const Case cases[] = {
        {"vol 1.5",
         {"vol", "1.5"},
         [](FrameShape s, uint32_t) { return VolumeKernel(s, ChannelChoice::Both, 1.5L, 1.5L); }},
        {"vol 0.5",
         {"vol", "0.5"},
         [](FrameShape s, uint32_t) { return VolumeKernel(s, ChannelChoice::Both, 0.5L, 0.5L); }},
        {"vol -6dB",
         {"vol", "-6dB"},
         [](FrameShape s, uint32_t) {
             const long double g = percentFromDb(-6) / 100;
             return VolumeKernel(s, ChannelChoice::Both, g, g);
         }},
        {"fade in",
         {"fade", "t", std::to_string(kFrames) + "s"},
         [](FrameShape s, uint32_t l) { return FadeKernel(s, ChannelChoice::Both, FadeDirection::In, 0, 0, l); }},
        {"fade out",
         {"fade", "t", "0", std::to_string(kFrames) + "s", std::to_string(kFrames) + "s"},
         [](FrameShape s, uint32_t l) { return FadeKernel(s, ChannelChoice::Both, FadeDirection::Out, 0, 0, l); }},
    };
    for (FrameShape shape : {FrameShape{2, 16}, FrameShape{1, 16}, FrameShape{2, 8}, FrameShape{1, 8}}) {
        TestFolder folder("sox-kernels");
        const std::vector<uint8_t> input = soxNoise(folder, shape);
        ASSERT_EQ(input.size(), kFrames * shape.blockAlign());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(shape.bits) + "-bit, " +
                         std::to_string(shape.channels) + " channel(s)");
            const std::vector<int> expected = values(soxEffect(folder, shape, c.soxEffect), shape);
            std::vector<uint8_t> data = input;
            auto kernel = c.kernel(shape, uint32_t(data.size()));
            kerneltest::walk(kernel, data, shape.blockAlign());
            const std::vector<int> ours = values(data, shape), before = values(input, shape);
            ASSERT_EQ(ours.size(), expected.size());
            size_t changed = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                ASSERT_LE(std::abs(ours[i] - expected[i]), 2) << "sample " << i << " was " << before[i];
                changed += ours[i] != before[i];
            }
            EXPECT_GT(changed, ours.size() / 2) << "the effect must change most samples";
        }
    }
}

TEST(SoxAgreement, InvertIsSoxVolMinusOneButForTheMostNegativeValue) {
    TestFolder folder("sox-invert");
    for (FrameShape shape : {FrameShape{1, 16}, FrameShape{2, 8}}) {
        SCOPED_TRACE(shape.bits);
        // Every value of the sample size, in both channels of a stereo frame.
        std::vector<uint8_t> input;
        for (int v = 0; v < (shape.eightBit() ? 256 : 65536); ++v)
            for (uint32_t ch = 0; ch < shape.channels; ++ch) {
                input.push_back(uint8_t(v & 0xFF));
                if (!shape.eightBit()) input.push_back(uint8_t(v >> 8));
            }
        writeBytes(folder / "in.raw", input);
        const std::vector<int> expected = values(soxEffect(folder, shape, {"vol", "-1"}), shape);
        std::vector<uint8_t> data = input;
        InvertKernel kernel(shape, ChannelChoice::Both);
        kerneltest::walk(kernel, data, shape.blockAlign());
        const std::vector<int> ours = values(data, shape), before = values(input, shape);
        ASSERT_EQ(ours.size(), expected.size());
        const int mostNegative = shape.eightBit() ? 0 : -32768;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (before[i] == mostNegative)
                EXPECT_EQ(ours[i], mostNegative);
            else
                ASSERT_EQ(ours[i], expected[i]) << "sample " << i << " was " << before[i];
        }
    }
}

} // namespace

// The rules every kernel shares, checked on all of them: a side not chosen keeps its bytes and its state, mono
// ignores the choice, the two sides of a stereo frame never mix, and runs of frames give what single frames give.
#include "EmphasisKernel.h"
#include "FadeKernel.h"
#include "HardKernel.h"
#include "SmoothKernel.h"
#include "VolumeKernel.h"

#include "KernelTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <type_traits>

using namespace velmor::filters;
using namespace velmor::kerneltest;

namespace {

using Bytes = std::vector<uint8_t>;

// One kernel reached both ways: a frame at a time, and a run of frames.
struct Frame {
    std::function<void(uint8_t*, uint32_t)> frame;
    std::function<void(uint8_t*, uint32_t, uint32_t)> run;

    template <typename Kernel>
    requires(!std::is_same_v<Kernel, Frame>) Frame(Kernel kernel) {
        auto shared = std::make_shared<Kernel>(std::move(kernel));
        frame = [shared](uint8_t* f, uint32_t offset) { (*shared)(f, offset); };
        run = [shared](uint8_t* f, uint32_t count, uint32_t offset) { shared->run(f, count, offset); };
    }
    void operator()(uint8_t* f, uint32_t offset) { frame(f, offset); }
};

struct Effect {
    const char* name;
    // a: the left (or only) channel's parameter, b: the right one's; length: the selection in bytes.
    std::function<Frame(FrameShape, ChannelChoice, double a, double b, uint32_t length)> make;
};

const Effect kEffects[] = {
    {"volume",
     [](FrameShape s, ChannelChoice c, double a, double b, uint32_t) { return Frame(VolumeKernel(s, c, a, b)); }},
    {"fade in", [](FrameShape s, ChannelChoice c, double a, double b,
                   uint32_t l) { return Frame(FadeKernel(s, c, FadeDirection::In, a, b, l)); }},
    {"fade out", [](FrameShape s, ChannelChoice c, double a, double b,
                    uint32_t l) { return Frame(FadeKernel(s, c, FadeDirection::Out, a, b, l)); }},
    {"emphasis",
     [](FrameShape s, ChannelChoice c, double a, double b, uint32_t) { return Frame(EmphasisKernel(s, c, a, b)); }},
    {"smooth", [](FrameShape s, ChannelChoice c, double, double, uint32_t) { return Frame(SmoothKernel(s, c)); }},
    {"hard", [](FrameShape s, ChannelChoice c, double, double, uint32_t) { return Frame(HardKernel(s, c)); }},
};

Bytes noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = uint8_t(random());
    return bytes;
}

Bytes run(const Effect& e, FrameShape shape, ChannelChoice choice, double a, double b, Bytes data) {
    Frame frame = e.make(shape, choice, a, b, uint32_t(data.size()));
    walk(frame, data, shape.blockAlign());
    return data;
}

// The bytes of one side of stereo data, as mono data.
Bytes side(const Bytes& stereo, uint32_t bits, int channel) {
    const uint32_t size = bits / 8;
    Bytes mono;
    for (size_t at = channel * size; at < stereo.size(); at += 2 * size)
        mono.insert(mono.end(), stereo.begin() + at, stereo.begin() + at + size);
    return mono;
}

TEST(KernelRules, AStereoSideNotChosenKeepsItsBytesAndTheOtherRunsAsIfAlone) {
    const double a = 0.3, b = 0.7;
    for (const Effect& e : kEffects) {
        for (uint32_t bits : {8u, 16u}) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(bits) + "-bit");
            const FrameShape stereo{2, bits}, mono{1, bits};
            const Bytes in = noise(4096, bits);
            const Bytes left = run(e, stereo, ChannelChoice::Left, a, b, in);
            const Bytes right = run(e, stereo, ChannelChoice::Right, a, b, in);
            const Bytes both = run(e, stereo, ChannelChoice::Both, a, b, in);
            EXPECT_EQ(side(left, bits, 1), side(in, bits, 1));
            EXPECT_EQ(side(right, bits, 0), side(in, bits, 0));
            // A processed side is exactly the mono result of that side alone with its own parameter: no state
            // advanced on the skipped side, and both sides of a frame share the frame's offset.
            const Bytes leftAlone = run(e, mono, ChannelChoice::Both, a, 0, side(in, bits, 0));
            const Bytes rightAlone = run(e, mono, ChannelChoice::Both, b, 0, side(in, bits, 1));
            EXPECT_EQ(side(left, bits, 0), leftAlone);
            EXPECT_EQ(side(right, bits, 1), rightAlone);
            EXPECT_EQ(side(both, bits, 0), leftAlone);
            EXPECT_EQ(side(both, bits, 1), rightAlone);
            EXPECT_NE(leftAlone, side(in, bits, 0)) << "the case must change something";
        }
    }
}

TEST(KernelRules, MonoIsProcessedWholeWithTheLeftParameterWhateverTheChoice) {
    for (const Effect& e : kEffects) {
        for (uint32_t bits : {8u, 16u}) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(bits) + "-bit");
            const FrameShape mono{1, bits};
            const Bytes in = noise(2048, bits + 1);
            const Bytes both = run(e, mono, ChannelChoice::Both, 0.4, 0.9, in);
            EXPECT_EQ(run(e, mono, ChannelChoice::Left, 0.4, 0.9, in), both);
            EXPECT_EQ(run(e, mono, ChannelChoice::Right, 0.4, 0.9, in), both);
            EXPECT_EQ(run(e, mono, ChannelChoice::Right, 0.4, 0.1, in), both) << "the right parameter is not used";
        }
    }
}

TEST(KernelRules, RunsOfFramesGiveWhatSingleFramesGive) {
    // Runs of every length the walker may pass: one frame, a few, across what would be window ends.
    const uint32_t runs[] = {1, 1, 7, 100, 3, 250, 1};
    for (const Effect& e : kEffects) {
        for (FrameShape shape : {FrameShape{1, 8}, FrameShape{2, 8}, FrameShape{1, 16}, FrameShape{2, 16}}) {
            for (ChannelChoice choice : {ChannelChoice::Both, ChannelChoice::Left, ChannelChoice::Right}) {
                SCOPED_TRACE(std::string(e.name) + " " + std::to_string(shape.bits) + "-bit x" +
                             std::to_string(shape.channels) + " choice " + std::to_string(int(choice)));
                const uint32_t align = shape.blockAlign();
                Bytes in = noise(363 * align, align);
                const Bytes single = run(e, shape, choice, 0.35, 0.8, in);
                Frame kernel = e.make(shape, choice, 0.35, 0.8, uint32_t(in.size()));
                uint32_t frame = 0;
                for (uint32_t count : runs) {
                    kernel.run(&in[frame * align], count, frame * align);
                    frame += count;
                }
                ASSERT_EQ(frame * align, in.size());
                EXPECT_EQ(in, single);
            }
        }
    }
}

TEST(KernelRules, EveryKernelRefusesAShapeItCannotWalk) {
    for (const Effect& e : kEffects)
        for (FrameShape bad : {FrameShape{3, 16}, FrameShape{2, 24}, FrameShape{0, 8}})
            EXPECT_THROW(e.make(bad, ChannelChoice::Both, 1, 1, 64), std::invalid_argument) << e.name;
}

} // namespace

// The reversal of the selection against a host in memory: in the document's block and through two window buffers,
// for every selection of a short document and windows of one to seven frames, each block read and written once;
// byte-equal to sox's reverse; a stop leaves the file as the memory run leaves its block; a refused window fails.
#include "ReverseSelection.h"
#include "ContractHost.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace velmor::filters;
using velmor::filters::test::ContractHost;

// The multiplier 37 is odd, so any 256 bytes in a row all differ: 0, 1, 2 give 11, 48, 85. A byte
// moved to the wrong place therefore shows up.
std::vector<uint8_t> pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 37 + 11);
    return bytes;
}

struct Reversed {
    WalkOutcome outcome;
    std::vector<uint8_t> data;
};

// The static current is set so that the host's callbacks find this host. A work buffer of the
// document's BufferSize is passed only for a file document, and in memory the walk gets nullptr.
Reversed reverse(ContractHost& host, ChannelChoice choice) {
    ContractHost::current = &host;
    EffectLink link(host.doc, &ContractHost::progressProc, &ContractHost::hostProc, &host);
    HostBlocks blocks(&ContractHost::hostProc, &host, host.doc.WaveIndex);
    std::vector<uint8_t> work(host.doc.BufferSize);
    const FrameExchanger exchange({host.doc.Format.Channels, host.doc.Format.BitsPerSample}, choice);
    const WalkOutcome outcome = reverseSelection(link, blocks, host.doc.InMemory ? nullptr : work.data(), exchange);
    return {outcome, host.data()};
}

// The selection's frames in the opposite order, the chosen channel's samples only.
std::vector<uint8_t> expected(std::vector<uint8_t> data, uint32_t frame, uint32_t sample, uint32_t start,
                              uint32_t length, ChannelChoice choice) {
    // A selection with an odd frame count keeps its middle frame, because k stops at frames / 2.
    const uint32_t frames = length / frame;
    for (uint32_t k = 0; k < frames / 2; ++k)
        for (uint32_t b = 0; b < frame; ++b) {
            const bool left = b < sample;
            // Bytes of the unchosen channel are skipped only when a frame holds two samples. In
            // mono every byte swaps whatever the choice. Example: a 16-bit stereo frame of 4 bytes
            // with Right chosen swaps only its bytes 2 and 3.
            if (frame > sample &&
                ((choice == ChannelChoice::Left && !left) || (choice == ChannelChoice::Right && left)))
                continue;
            std::swap(data[start + k * frame + b], data[start + (frames - 1 - k) * frame + b]);
        }
    return data;
}

TEST(ReverseSelection, ShortSelectionsInMemory) {
    for (uint32_t frames = 1; frames <= 4; ++frames) {
        ContractHost host(pattern(frames * 2), 1, 16);
        host.select(0, frames * 2);
        const Reversed r = reverse(host, ChannelChoice::Both);
        EXPECT_EQ(r.outcome, WalkOutcome::Done);
        EXPECT_EQ(r.data, expected(pattern(frames * 2), 2, 2, 0, frames * 2, ChannelChoice::Both)) << frames;
    }
    ContractHost single(pattern(1), 1, 8);
    single.select(0, 1);
    EXPECT_EQ(reverse(single, ChannelChoice::Both).data, pattern(1));
    EXPECT_EQ(single.progress, std::vector<std::string>{"pos 0"});
    // Right only in stereo: the left channel stays byte for byte.
    ContractHost stereo({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 2, 16);
    stereo.select(0, 12);
    EXPECT_EQ(reverse(stereo, ChannelChoice::Right).data, (std::vector<uint8_t>{1, 0, 6, 0, 3, 0, 4, 0, 5, 0, 2, 0}));
}

TEST(ReverseSelection, EverySelectionThroughWindowsOfOneToSevenFramesEqualsMemory) {
    constexpr uint32_t kFrames = 40;
    struct Shape {
        uint32_t channels, bits;
        ChannelChoice choice;
    };
    // Mono 8-bit reversing both channels, and stereo 16-bit reversing only the right.
    for (const Shape shape : {Shape{1, 8, ChannelChoice::Both}, Shape{2, 16, ChannelChoice::Right}}) {
        const uint32_t sample = shape.bits / 8, frame = shape.channels * sample;
        const std::vector<uint8_t> original = pattern(kFrames * frame);
        for (uint32_t window = 1; window <= 7; ++window)
            for (uint32_t s = 0; s < kFrames; ++s)
                for (uint32_t l = 1; s + l <= kFrames; ++l) {
                    SCOPED_TRACE(testing::Message()
                                 << shape.bits << " bits, window " << window << ", start " << s << ", length " << l);
                    // The last argument is the window in bytes, one to seven frames here. A
                    // nonzero window makes the document a file document.
                    ContractHost host(original, shape.channels, shape.bits, window * frame);
                    host.select(s * frame, l * frame);
                    const Reversed r = reverse(host, shape.choice);
                    ASSERT_EQ(r.outcome, WalkOutcome::Done);
                    ASSERT_EQ(r.data, expected(original, frame, sample, s * frame, l * frame, shape.choice));
                    // Every block a cursor visits read once and written once; no other block touched.
                    std::multiset<uint32_t> reads, writes;
                    // Calls are split only by whether they are reads, so any service other than a
                    // block read counts as a write.
                    for (const ContractHost::Service& c : host.services)
                        (c.service == hsReadBlock ? reads : writes).insert(c.length);
                    std::set<uint32_t> visited;
                    const uint32_t bytes = window * frame, first = s * frame, last = (s + l - 1) * frame;
                    // Two cursors start at the first and last frame of the selection and step one
                    // frame inward while under half its bytes. Each visit adds the start of its
                    // block. Example: mono, window 3, start 1, length 5: positions 1,5 then 2,4
                    // give blocks {0,3}, and the middle frame at 3 is never visited.
                    for (uint32_t advanced = 0; advanced < l * frame / 2; advanced += frame) {
                        visited.insert((first + advanced) / bytes * bytes);
                        visited.insert((last - advanced) / bytes * bytes);
                    }
                    const std::multiset<uint32_t> once(visited.begin(), visited.end());
                    ASSERT_EQ(reads, once);
                    ASSERT_EQ(writes, once);
                }
    }
}

// sox writes 4999 frames of white noise, an odd count so there is a middle frame, in each of four
// raw layouts with dither off. Its reverse is the reference.
TEST(ReverseSelection, EqualsSoxReverseByteForByte) {
    velmor::test::TestFolder folder("sox-reverse");
    for (const uint32_t channels : {1u, 2u})
        for (const uint32_t bits : {8u, 16u}) {
            SCOPED_TRACE(testing::Message() << channels << " channel(s), " << bits << " bits");
            const std::vector<std::string> raw = {"-t", "raw",
                                                  "-r", "8000",
                                                  "-c", std::to_string(channels),
                                                  "-b", std::to_string(bits),
                                                  "-e", bits == 8 ? "unsigned-integer" : "signed-integer"};
            const auto in = folder / "in.raw", out = folder / "out.raw";
            std::vector<std::string> make = {"sox", "-V1", "-D", "-r", "8000", "-n"};
            make.insert(make.end(), raw.begin(), raw.end());
            make.insert(make.end(), {in.string(), "synth", "4999s", "whitenoise", "vol", "0.8"});
            ASSERT_TRUE(velmor::test::run(make));
            std::vector<std::string> rev = {"sox", "-V1", "-D"};
            rev.insert(rev.end(), raw.begin(), raw.end());
            rev.push_back(in.string());
            rev.insert(rev.end(), raw.begin(), raw.end());
            rev.insert(rev.end(), {out.string(), "reverse"});
            ASSERT_TRUE(velmor::test::run(rev));
            const std::vector<uint8_t> input = velmor::test::readBytes(in), reference = velmor::test::readBytes(out);
            ASSERT_EQ(input.size(), 4999u * channels * bits / 8);
            // The reverse is checked in memory (0), with a window of seven frames, and with a
            // window of 4096 bytes.
            for (const uint32_t window : {0u, 7u * channels * bits / 8, 4096u}) {
                ContractHost host(input, channels, bits, window);
                host.select(0, uint32_t(input.size()));
                const Reversed r = reverse(host, ChannelChoice::Both);
                EXPECT_EQ(r.outcome, WalkOutcome::Done);
                EXPECT_TRUE(r.data == reference) << "window " << window;
            }
        }
}

TEST(ReverseSelection, AStopLeavesTheFileAsMemoryAndARefusedWindowFails) {
    const std::vector<uint8_t> original = pattern(400 * 4);
    std::vector<uint8_t> stopped[2];
    for (const uint32_t window : {0u, 28u}) {
        ContractHost host(original, 2, 16, window);
        // The selection starts two frames in and covers 380 of the 400 frames. The host cancels at
        // its 50th call.
        host.select(8, 380 * 4);
        host.cancelAt = 50;
        const Reversed r = reverse(host, ChannelChoice::Both);
        EXPECT_EQ(r.outcome, WalkOutcome::Stopped);
        // The memory run and the 28-byte window run must stop with the same bytes, and those bytes
        // are not the original.
        stopped[window != 0] = r.data;
        EXPECT_EQ(host.progress.back(), "poll 3");
    }
    EXPECT_TRUE(stopped[0] == stopped[1]);
    EXPECT_FALSE(stopped[0] == original);
    // A read failing at the first, second or fifth read makes the walk fail.
    for (const int failing : {1, 2, 5}) {
        ContractHost host(original, 2, 16, 28);
        host.select(0, 400 * 4);
        host.failReadAt = failing;
        EXPECT_EQ(reverse(host, ChannelChoice::Both).outcome, WalkOutcome::Failed) << failing;
    }
}

} // namespace

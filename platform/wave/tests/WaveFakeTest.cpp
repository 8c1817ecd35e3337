// The fake device's input side, which the recording code is tested on: fill order, partial buffers on stop and
// reset, refusals.

#include "DoneWaiter.h"
#include "FakeWaveBackend.h"

#include <gtest/gtest.h>

using namespace velmor::platform::wave;

TEST(WaveFakeIn, FillsBuffersInOrderAndReturnsPartOnStopAndReset) {
    FakeWaveBackend backend(1);
    // The source holds bytes 0 to 99 in order, so each recorded byte shows where in the source it
    // came from.
    for (int i = 0; i < 100; ++i) backend.control().captureSource.push_back(uint8_t(i));
    DoneWaiter waiter;
    std::unique_ptr<WaveInStream> in;
    ASSERT_EQ(backend.openIn(0, MakeWaveFormat(8000, 1, 16), waiter.callback(), in), kNoError);
    std::vector<char> a(8), b(8), c(8);
    WaveHeader ha, hb, hc;
    ha.Data = a.data();
    hb.Data = b.data();
    hc.Data = c.data();
    ha.BufferLength = hb.BufferLength = hc.BufferLength = 8;
    EXPECT_EQ(in->addBuffer(&ha), kUnprepared);
    for (WaveHeader* h : {&ha, &hb, &hc}) {
        ASSERT_EQ(in->prepare(h), kNoError);
        ASSERT_EQ(in->addBuffer(h), kNoError);
    }
    // Advancing before start() records nothing and consumes no source: the first buffer still
    // starts at byte 0.
    backend.advance(3);
    EXPECT_TRUE(waiter.done().empty()) << "nothing before start";
    ASSERT_EQ(in->start(), kNoError);
    backend.advance(5); // ten bytes: the first buffer and two bytes of the second
    ASSERT_EQ(waiter.done().size(), 1u);
    EXPECT_EQ(a, std::vector<char>({0, 1, 2, 3, 4, 5, 6, 7}));
    // stop() returns the partly filled second buffer at once with its two bytes, 8 and 9; the
    // third buffer stays queued.
    ASSERT_EQ(in->stop(), kNoError);
    ASSERT_EQ(waiter.done().size(), 2u);
    EXPECT_EQ(hb.BytesRecorded.load(), 2u);
    EXPECT_EQ(b[1], 9);
    EXPECT_EQ(in->close(), kStillPlaying) << "the third buffer is still queued";
    uint64_t position = 0;
    in->positionBytes(position);
    EXPECT_EQ(position, 10u);
    // reset() returns the untouched third buffer, marked done with nothing recorded, and sets the
    // position back to 0.
    ASSERT_EQ(in->reset(), kNoError);
    ASSERT_EQ(waiter.done().size(), 3u);
    EXPECT_EQ(waiter.done()[2], &hc);
    EXPECT_EQ(hc.BytesRecorded.load(), 0u);
    EXPECT_TRUE(hc.done());
    in->positionBytes(position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(in->close(), kNoError);
    // After close() the stream handle is invalid, even for a header that was prepared.
    EXPECT_EQ(in->addBuffer(&ha), kInvalidHandle);
}

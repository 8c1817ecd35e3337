// The ALSA backend against real ALSA PCMs that need no sound card: file PCMs that keep what was played and
// deliver what a file holds.

#include "AlsaTestConfig.h"
#include "AlsaWaveBackend.h"
#include "DoneWaiter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wavetest = velmor::wavetest;

using namespace velmor::platform::wave;

namespace {

// Installs the test ALSA configuration on first call and keeps it for the whole run; the tests
// take the tap and capture file paths from it.
wavetest::AlsaTestConfig& Config() {
    static wavetest::AlsaTestConfig c = wavetest::InstallAlsaTestConfig();
    return c;
}

// Deterministic bytes from a linear congruential generator, each byte taken from bits 16 to 23 of
// the state. With a different seed per header, a header played twice or out of order changes the
// file and fails the comparison.
std::vector<char> Pattern(size_t n, uint32_t seed) {
    std::vector<char> v(n);
    for (auto& c : v) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return v;
}

class WaveAlsa : public ::testing::Test {
protected:
    // Runs before the first test of the suite, so the configuration is installed before any
    // fixture and its backend are constructed.
    static void SetUpTestSuite() { Config(); }
    int tapDevice() { return FindWaveDevice(backend, wavetest::AlsaTestConfig::kTapName); }
    AlsaWaveBackend backend;
};

TEST_F(WaveAlsa, ListsDefaultFirstAndNoNullOrConverters) {
    const auto list = backend.devices();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].PcmName, "default");
    for (const auto& d : list) {
        // Every entry except "default" must pass the backend's own filter; the name is printed
        // with any failure.
        EXPECT_TRUE(AlsaWaveBackend::IsListedPcm(d.PcmName) || d.PcmName == "default") << d.PcmName;
        EXPECT_NE(d.PcmName, "null");
    }
    for (const char* hidden :
         {"null", "samplerate", "speexrate", "lavrate", "upmix", "vdownmix", "speex", "a52", "usb_stream", "oss"})
        EXPECT_FALSE(AlsaWaveBackend::IsListedPcm(hidden)) << hidden;
    EXPECT_TRUE(AlsaWaveBackend::IsListedPcm("pulse"));
    EXPECT_TRUE(AlsaWaveBackend::IsListedPcm("plughw:CARD=PCH,DEV=0"));
}

TEST_F(WaveAlsa, StoredDeviceIsFoundAgainByName) {
    const int tap = tapDevice();
    // The list starts with "default", so a real device is found at index 1 or above.
    ASSERT_GE(tap, 1);
    EXPECT_EQ(backend.devices()[size_t(tap)].PcmName, wavetest::AlsaTestConfig::kTapPcm);
    // The lookup accepts the PCM name as well as the display name. A name that is no longer listed
    // falls back to kWaveMapper instead of failing.
    EXPECT_EQ(FindWaveDevice(backend, wavetest::AlsaTestConfig::kTapPcm), tap);
    EXPECT_EQ(FindWaveDevice(backend, "A device that was unplugged"), kWaveMapper);
    WaveOutCaps caps;
    ASSERT_EQ(backend.outCaps(tap, caps), kNoError);
    EXPECT_EQ(caps.Mid, 1);
    EXPECT_EQ(caps.Name, wavetest::AlsaTestConfig::kTapName);
    // Only requires both bits to be set; other format bits may be present too.
    EXPECT_EQ(caps.Formats & (kFormat4S16 | kFormat1M08), kFormat4S16 | kFormat1M08);
    // An unknown index is refused and also clears the caps it was given: Mid goes from 1 back to
    // 0.
    EXPECT_EQ(backend.outCaps(999, caps), kBadDeviceId);
    EXPECT_EQ(caps.Mid, 0);
}

struct PlayCase {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    std::vector<uint32_t> lengths; // bytes per header, the last one short
};

class WaveAlsaPlay : public WaveAlsa, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(WaveAlsaPlay, FilePcmGetsExactlyTheBytesPlayed) {
    const PlayCase& c = GetParam();
    const PcmFormat format = MakeWaveFormat(c.rate, c.channels, c.bits);
    DoneWaiter waiter;
    std::unique_ptr<WaveOutStream> out;
    ASSERT_EQ(backend.openOut(tapDevice(), format, waiter.callback(), out), kNoError);

    std::vector<std::vector<char>> data;
    std::vector<WaveHeader> headers(c.lengths.size());
    std::vector<char> expected;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
        // Seeds start at 7 and differ per header, so no two headers carry the same bytes.
        data.push_back(Pattern(c.lengths[i], uint32_t(i + 7)));
        expected.insert(expected.end(), data[i].begin(), data[i].end());
        headers[i].Data = data[i].data();
        headers[i].BufferLength = c.lengths[i];
        ASSERT_EQ(out->prepare(&headers[i]), kNoError);
        ASSERT_EQ(out->write(&headers[i]), kNoError);
    }
    // One completion per header must arrive before position and file are read.
    ASSERT_TRUE(waiter.waitFor(headers.size()));
    const auto done = waiter.done();
    for (size_t i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(done[i], &headers[i]) << "headers come back in the order written";
        EXPECT_TRUE(headers[i].done());
        EXPECT_EQ(out->unprepare(&headers[i]), kNoError);
    }
    uint64_t position = 0;
    // Position counts the bytes handed to the PCM, for example 150000 in the first case.
    out->positionBytes(position);
    EXPECT_EQ(position, expected.size());
    ASSERT_EQ(out->close(), kNoError);
    // The file is read only after close() has returned kNoError.
    EXPECT_EQ(velmor::test::readBytes<char>(Config().tapFile), expected);
}

// Totals: 65536 + 65536 + 18928 = 150000 bytes of stereo 16-bit, which is 37500 frames of 4 bytes;
// 3 × 4000 + 1 = 12001 bytes of 8-bit mono; and one 2-byte header, a single 16-bit mono frame.
INSTANTIATE_TEST_SUITE_P(Formats, WaveAlsaPlay,
                         ::testing::Values(PlayCase{2, 44100, 16, {65536, 65536, 18928}},
                                           PlayCase{1, 11025, 8, {4000, 4000, 4000, 1}}, PlayCase{1, 22050, 16, {2}}));

TEST_F(WaveAlsa, CloseIsRefusedWhileBuffersAreOutAndResetReturnsThem) {
    DoneWaiter waiter;
    std::unique_ptr<WaveOutStream> out;
    ASSERT_EQ(backend.openOut(tapDevice(), MakeWaveFormat(44100, 2, 16), waiter.callback(), out), kNoError);
    ASSERT_EQ(out->pause(), kNoError); // nothing moves while paused
    std::vector<char> data(4096, 1);
    WaveHeader h;
    h.Data = data.data();
    h.BufferLength = 4096;
    // write() needs prepare() first. While the header is queued, writing it again, unpreparing it
    // and closing the stream are each refused with kStillPlaying.
    EXPECT_EQ(out->write(&h), kUnprepared);
    ASSERT_EQ(out->prepare(&h), kNoError);
    ASSERT_EQ(out->write(&h), kNoError);
    EXPECT_EQ(out->write(&h), kStillPlaying);
    EXPECT_EQ(out->unprepare(&h), kStillPlaying);
    EXPECT_EQ(out->close(), kStillPlaying);
    // reset() hands the queued header back through the callback marked done; after that close
    // succeeds and the handle is dead.
    ASSERT_EQ(out->reset(), kNoError);
    ASSERT_TRUE(waiter.waitFor(1));
    EXPECT_TRUE(h.done());
    EXPECT_EQ(out->close(), kNoError);
    EXPECT_EQ(out->write(&h), kInvalidHandle);
}

TEST_F(WaveAlsa, CaptureFromFilePcmDeliversTheFileInOrder) {
    // Skips rather than fails when capture from a file PCM cannot run here; the helper returns the
    // reason as text.
    if (const std::string why = wavetest::NullCaptureProblem(); !why.empty()) GTEST_SKIP() << why;
    const std::vector<char> source = Pattern(200000, 3); // longer than the recording: past its end reads are stale
    velmor::test::writeBytes(Config().captureFile, source);
    const int device = FindWaveDevice(backend, wavetest::AlsaTestConfig::kCapturePcm);
    ASSERT_GE(device, 1);
    DoneWaiter waiter;
    std::unique_ptr<WaveInStream> in;
    ASSERT_EQ(backend.openIn(device, MakeWaveFormat(44100, 2, 16), waiter.callback(), in), kNoError);
    // Three buffers of 30000 bytes (7500 stereo 16-bit frames each) make 90000 bytes in all, fewer
    // than the 200000 in the file.
    std::vector<std::vector<char>> buffers(3, std::vector<char>(30000));
    std::vector<WaveHeader> headers(3);
    for (size_t i = 0; i < 3; ++i) {
        headers[i].Data = buffers[i].data();
        headers[i].BufferLength = 30000;
        ASSERT_EQ(in->prepare(&headers[i]), kNoError);
        ASSERT_EQ(in->addBuffer(&headers[i]), kNoError);
    }
    ASSERT_EQ(in->start(), kNoError);
    ASSERT_TRUE(waiter.waitFor(3));
    // reset() stops the capture before close().
    ASSERT_EQ(in->reset(), kNoError);
    ASSERT_EQ(in->close(), kNoError);
    std::vector<char> got;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(headers[i].BytesRecorded.load(), 30000u);
        got.insert(got.end(), buffers[i].begin(), buffers[i].end());
    }
    // Compares only the 90000 bytes recorded, which must equal the first 90000 bytes of the file
    // in order.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), source.begin()));
}

TEST(WaveErrors, TextsForLayerAndAlsaCodes) {
    std::string text;
    EXPECT_EQ(WaveErrorText(kBadFormat, text), kNoError);
    EXPECT_FALSE(text.empty());
    // ALSA codes are offset by kAlsaErrorBase and get the system text for that errno.
    EXPECT_EQ(WaveErrorText(kAlsaErrorBase + ENOENT, text), kNoError);
    EXPECT_EQ(text, "No such file or directory");
    // An unknown number is refused and leaves the text empty.
    EXPECT_EQ(WaveErrorText(999, text), kBadErrorNumber);
    EXPECT_TRUE(text.empty());
}

} // namespace

// Document playback into ALSA's file PCM, which keeps every byte the device was given: documents in memory and in
// temporary files, 8-bit mono and 16-bit stereo, a selection off every buffer and window boundary.

#include "AlsaTestConfig.h"
#include "AlsaWaveBackend.h"
#include "Length2Time.h"
#include "PlaybackTestSupport.h"

using namespace velmor;
using playtest::PlayDocument;

namespace {

wavetest::AlsaTestConfig& Config() {
    // The function-local static installs the test configuration once per process and keeps it,
    // including the tap file path.
    static wavetest::AlsaTestConfig c = wavetest::InstallAlsaTestConfig();
    return c;
}

struct Case {
    TWaveFormatRecord format;
    bool inMemory;
    int64_t size, start, length; // bytes; length 0: to the end
};

TEST(PlaybackAlsa, FilePcmGetsExactlyTheRangePlayed) {
    Config();
    // Clears any backend installed by another test, so CurrentWaveBackend is the platform's own
    // one.
    platform::wave::SetWaveBackend(nullptr);
    const int tap =
        platform::wave::FindWaveDevice(platform::wave::CurrentWaveBackend(), wavetest::AlsaTestConfig::kTapName);
    ASSERT_GE(tap, 0);
    const TWaveFormatRecord mono8 = MakeWaveFormat(11025, 1, 8), stereo16 = MakeWaveFormat(44100, 2, 16);
    // Both windows are 131072 frames: 1 byte per frame in 8-bit mono and 4 bytes in 16-bit stereo.
    const int64_t window8 = 131072, window16 = 4 * 131072;
    // The cases cover a start inside a window, a range crossing a window edge from 5 bytes before
    // it, ranges starting at odd offsets past whole seconds (176400 bytes is one second of 44.1
    // kHz 16-bit stereo), and playing to the end.
    const std::vector<Case> cases = {
        {mono8, true, 5 * 11025 + 7, 3001, 0},
        {mono8, false, 3 * window8 + 999, window8 - 5, window8 + 10},
        {stereo16, true, 3 * 176400 + 400, 176400 + 44, 2 * 176400 + 4},
        {stereo16, false, 3 * window16, 12, 0},
    };
    for (const Case& c : cases) {
        for (const bool withPosition : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.format.BitsPerSample << " bits, " << (c.inMemory ? "memory" : "file")
                                            << ", start " << c.start << (withPosition ? ", position thread" : ""));
            ScriptedPrompts prompts;
            PlaybackEngine engine(prompts);
            playtest::StateLog log;
            engine.SetStateObserver(log.observer());
            PlayDocument d(prompts);
            // The pattern is seeded with the start offset, so each case plays different bytes.
            const auto bytes = playtest::Pattern(size_t(c.size), unsigned(c.start));
            ASSERT_TRUE(d.open(bytes, c.format, c.inMemory));
            d.select(c.start, c.length);
            ASSERT_TRUE(d.doc.Play(&engine, tap, withPosition, vfByte, nullptr));
            ASSERT_TRUE(playtest::RunUntilIdle(engine, nullptr, 0));
            const int64_t length = c.length ? c.length : c.size - c.start;
            const auto played = velmor::test::readBytes(Config().tapFile);
            // The tap file must hold the selected range and nothing more.
            ASSERT_EQ(played.size(), size_t(length));
            EXPECT_TRUE(std::equal(played.begin(), played.end(), bytes.begin() + c.start));
            const std::vector<int32_t> states = {1, 2, 4, 5, 6}, statesAlone = {1, 2, 4, 6};
            // State 5 appears only when a position thread runs.
            EXPECT_EQ(log.states(), withPosition ? states : statesAlone);
            EXPECT_TRUE(prompts.asked().empty());
        }
    }
}

} // namespace

// The decode engine on real GStreamer with Kestrin.so loaded from a test program folder: whole and partial decodes,
// cancel, probes, previews on a fakesink and a sink that cannot start, and the volume scale.
#include "GstDecodeEngine.h"
#include "GstTesting.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "VideoMedia.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmor;
using namespace velmor::codecs;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding Kestrin.so and its own engine, which dumps to dump.raw;
// the suite skips when the MP3 decoder elements are absent.
class Engine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareGstForTests(); }

    void SetUp() override {
        if (const auto missing = MissingGstElements({"mpg123audiodec", "mpegaudioparse"}); !missing.empty())
            GTEST_SKIP() << missing.front() << " is missing (gstreamer1.0-plugins-good)";
        AddKestrin(folder.path());
        std::string error;
        // StartGstDecoding returns at once when an earlier test already registered the sink, so
        // only the first test in the process goes through loading.
        ASSERT_TRUE(StartGstDecoding(folder.str(), error)) << error;
        engine.SetDumpFile(folder.str("dump.raw"));
    }

    TestFolder folder{"gstengine"};
    GstDecodeEngine engine;
};

TEST(EngineStart, RefusesAKestrinOthersMayChange) {
    PrepareGstForTests();
    TestFolder folder{"gstuntrusted"};
    AddKestrin(folder.path());
    ::chmod(folder.str("Kestrin.so").c_str(), 0777);
    std::string error;
    // A process that started GStreamer before keeps it; only a first start looks at the file.
    if (StartGstDecoding(folder.str(), error)) GTEST_SKIP() << "GStreamer was started earlier in this process";
    // The refusal names the file it rejected.
    EXPECT_NE(error.find("Kestrin.so"), std::string::npos) << error;
}

TEST_F(Engine, DecodesTheWholeFileOrARangeAtTheForcedFormat) {
    std::string pcm;
    ASSERT_TRUE(MakeMp3(folder / "tone.mp3", 44100, 2, 3.0, {}, &pcm));
    engine.SetSourceFile(folder.str("tone.mp3"));
    engine.SetOutputFormat(44100, 2);
    ASSERT_EQ(engine.Decode({0, 3, true}), GstDecodeOutcome::Done) << engine.LastError();
    // pcm is the sound the encoder was given, so equal sizes show the decode yields exactly as
    // many bytes.
    EXPECT_EQ(fs::file_size(folder / "dump.raw"), pcm.size()) << "the encoder's delay and padding are removed";
    EXPECT_EQ(engine.DecodedFormat().Rate, 44100);
    EXPECT_EQ(engine.DecodedFormat().Channels, 2);
    EXPECT_EQ(engine.DecodedFormat().Bits, 16);

    ASSERT_EQ(engine.Decode({1, 2, false}), GstDecodeOutcome::Done) << engine.LastError();
    // The second from 1 to 2 at 44100 frames, 2 channels and 16 bits is 44100 * 2 * 2 = 176400
    // bytes.
    EXPECT_EQ(fs::file_size(folder / "dump.raw"), 176400u);

    engine.SetOutputFormat(22050, 1);
    ASSERT_EQ(engine.Decode({0, 3, true}), GstDecodeOutcome::Done) << engine.LastError();
    // Three seconds of 22050 Hz mono 16-bit sound is 3 * 22050 * 2 = 132300 bytes, the same as 3 *
    // 44100, with 64 bytes of slack.
    EXPECT_NEAR(double(fs::file_size(folder / "dump.raw")), 3 * 44100.0, 64);
    EXPECT_EQ(engine.DecodedFormat().Channels, 1);
}

// AVI stamps its sound chunk by chunk, milliseconds off the samples they hold: a range still holds exactly its
// frames, at the start of the file and in its middle; one past the sound's end holds what there is.
TEST_F(Engine, ARangeOfAVideoHoldsExactlyItsFrames) {
    std::string missing;
    if (!videoToolsPresent(missing)) GTEST_SKIP() << missing;
    engine.SetSourceFile(videoFile(VideoKind::Avi).string());
    engine.SetOutputFormat(44100, 2);
    // The file's whole decoded sound is the reference for ranges that run past its end.
    const std::string reference = decodedSound(videoFile(VideoKind::Avi));
    for (const auto& [begin, end] : {std::pair{0, 1}, {1, 2}, {0, 2}, {2, 4}}) {
        SCOPED_TRACE(std::to_string(begin) + " s to " + std::to_string(end) + " s");
        ASSERT_EQ(engine.Decode({begin, end, false}), GstDecodeOutcome::Done) << engine.LastError();
        const auto bytes = int64_t(fs::file_size(folder / "dump.raw"));
        if (end < 3) {
            // Inside the sound each second is 44100 frames of 4 bytes, so 0 s to 2 s gives 352800
            // bytes.
            EXPECT_EQ(bytes, (end - begin) * 44100 * 4);
        } else {
            // The sound ends inside the range: everything behind its begin, give or take the seek's landing.
            EXPECT_NEAR(double(bytes), double(int64_t(reference.size()) - begin * 44100 * 4), 4 * 44100 / 25);
        }
    }
}

TEST_F(Engine, ACancelStopsWithWhatWasWritten) {
    // Five minutes of 22050 Hz mono sound, far more than can be decoded before the handler
    // returns.
    ASSERT_TRUE(MakeMp3(folder / "long.mp3", 22050, 1, 300.0));
    engine.SetSourceFile(folder.str("long.mp3"));
    engine.SetOutputFormat(22050, 1);
    const fs::path dump = folder / "dump.raw";
    int calls = 0;
    // The user cancels once something was written; five minutes of sound cannot be decoded by then.
    engine.SetProgressHandler([&](int64_t, int64_t stop) {
        // Returning false lets the decode go on.
        if (stop == 0) return false; // still starting: nothing can be written yet
        ++calls;
        // The stop is in whole seconds of the 300-second file, and either of the two values is
        // accepted.
        EXPECT_TRUE(stop == 300 || stop == 299) << stop;
        while (!fs::exists(dump) || fs::file_size(dump) == 0) ::usleep(1000);
        // True from the handler cancels the decode, which then reports Cancelled.
        return true;
    });
    EXPECT_EQ(engine.Decode({0, 300, true}), GstDecodeOutcome::Cancelled);
    EXPECT_GE(calls, 1);
    const auto written = fs::file_size(dump);
    EXPECT_GT(written, 0u);
    // 300 * 44100 bytes is the full 300 s of 2-byte frames at 22050 Hz, so a smaller size shows
    // the decode stopped early.
    EXPECT_LT(written, 300u * 44100);
    // Only whole 16-bit samples are written, so the size is even.
    EXPECT_EQ(written % 2, 0u);
}

TEST_F(Engine, BadSourcesFailWithAReason) {
    writeFile(folder / "text.mp3", "this is no sound at all, only some text\n");
    writeFile(folder / "empty.mp3", "");
    // Text, an empty file and a file that does not exist each fail both the decode and the probe,
    // with a reason.
    for (const char* name : {"text.mp3", "empty.mp3", "missing.mp3"}) {
        SCOPED_TRACE(name);
        engine.SetSourceFile(folder.str(name));
        EXPECT_EQ(engine.Decode({0, 0, true}), GstDecodeOutcome::Failed);
        EXPECT_FALSE(engine.LastError().empty());
        GstStreamInfo info;
        EXPECT_FALSE(engine.Probe(info));
    }
    engine.SetSourceFile(folder.str("text.mp3"));
    // A preview of an unreadable source fails as well.
    EXPECT_FALSE(engine.Preview(0));
}

TEST_F(Engine, ProbeReportsTheSoundAndItsLength) {
    ASSERT_TRUE(MakeMp3(folder / "mono.mp3", 22050, 1, 2.0));
    engine.SetSourceFile(folder.str("mono.mp3"));
    GstStreamInfo info;
    ASSERT_TRUE(engine.Probe(info)) << engine.LastError();
    EXPECT_TRUE(info.HasAudio);
    EXPECT_FALSE(info.HasVideo);
    // The length lies within a tenth of a second of the 2.0 s that were encoded.
    EXPECT_NEAR(info.DurationSeconds, 2.0, 0.1);
    EXPECT_EQ(info.Format.Rate, 22050);
    EXPECT_EQ(info.Format.Channels, 1);
    EXPECT_FALSE(fs::exists(folder / "dump.raw")) << "a probe writes nothing";
}

TEST_F(Engine, AVideoWithoutSoundIsReadButCannotBeDecoded) {
    if (!MissingGstElements({"jpegenc", "avimux"}).empty()) GTEST_SKIP() << "jpegenc or avimux is missing";
    // Ten JPEG frames in an AVI with no sound track.
    ASSERT_TRUE(GstLaunch({"videotestsrc", "num-buffers=10", "!", "video/x-raw,width=64,height=48", "!", "jpegenc", "!",
                           "avimux", "!", "filesink", "location=" + folder.str("silent.avi")}));
    engine.SetSourceFile(folder.str("silent.avi"));
    GstStreamInfo info;
    ASSERT_TRUE(engine.Probe(info)) << engine.LastError();
    EXPECT_FALSE(info.HasAudio);
    EXPECT_TRUE(info.HasVideo);
    // The probe succeeds, but the decode fails because there is no audio.
    EXPECT_EQ(engine.Decode({0, 0, true}), GstDecodeOutcome::Failed);
}

TEST_F(Engine, PreviewRunsToItsEndOnAFakesinkAndASinkThatCannotStartFails) {
    ASSERT_TRUE(MakeMp3(folder / "short.mp3", 44100, 2, 1.5));
    engine.SetSourceFile(folder.str("short.mp3"));
    ASSERT_TRUE(engine.Preview(0)) << engine.LastError();
    EXPECT_TRUE(engine.IsPlaying());
    while (!engine.PreviewEnded()) ::usleep(10000);
    int64_t current = -1, stop = -1;
    EXPECT_TRUE(engine.GetPositions(current, stop));
    // The 1.5 s file reads back as 1 because positions are whole seconds.
    EXPECT_EQ(stop, 1);
    EXPECT_TRUE(engine.Stop());
    EXPECT_FALSE(engine.IsPlaying());
    // After Stop the positions cannot be read.
    EXPECT_FALSE(engine.GetPositions(current, stop));

    // A pulsesink aimed at a socket path that does not exist cannot start, so the preview fails
    // with a reason.
    engine.SetPreviewSink("pulsesink server=unix:" + folder.str("no-such-server"));
    EXPECT_FALSE(engine.Preview(0));
    EXPECT_FALSE(engine.LastError().empty());
    // An element name that GStreamer does not know fails as well.
    engine.SetPreviewSink("nosuchsinkelement");
    EXPECT_FALSE(engine.Preview(0));
    engine.SetPreviewSink("fakesink sync=true");
    // The failed starts leave the engine ready for a preview on a working sink.
    EXPECT_TRUE(engine.Preview(1)) << "usable again";
}

TEST(EngineVolume, HundredthsOfADecibelOnALinearFactor) {
    // Volume in hundredths of a decibel maps to 10^(v / 2000): 0 gives 1.0, -2000 (-20 dB) gives
    // 0.1 and -600 gives about 0.501.
    EXPECT_DOUBLE_EQ(GstDecodeEngine::VolumeFactor(0), 1.0);
    EXPECT_NEAR(GstDecodeEngine::VolumeFactor(-2000), 0.1, 1e-12);
    EXPECT_NEAR(GstDecodeEngine::VolumeFactor(-600), 0.501, 0.001);
    // -10000 gives exactly 0 rather than 10^-5, so the bottom of the scale is silence.
    EXPECT_EQ(GstDecodeEngine::VolumeFactor(-10000), 0.0);
    for (int32_t v : {0, -1, -600, -2000, -9999, -10000})
        EXPECT_EQ(GstDecodeEngine::VolumeOfFactor(GstDecodeEngine::VolumeFactor(v)), v);
    GstDecodeEngine engine;
    // A volume below the scale is accepted and reads back as -10000.
    EXPECT_TRUE(engine.SetVolume(-20000));
    int32_t volume = 1;
    EXPECT_TRUE(engine.GetVolume(volume));
    EXPECT_EQ(volume, -10000);
}

} // namespace

// The probe of video files made with gst-launch-1.0 and the format their sound is extracted in.
#include "AEFormat.h"
#include "GstTesting.h"
#include "TAE.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "VideoMedia.h"

#include <gtest/gtest.h>

using namespace velmor::ostrane;
using namespace velmor::test;

namespace {

// The tools check runs in every SetUp, so each test is skipped on its own when they are missing.
class AEProbe : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareGstForTests();
        std::string missing;
        if (!videoToolsPresent(missing)) GTEST_SKIP() << missing;
    }
};

struct FileCase {
    VideoKind kind;
    int32_t source; // SetSourceFile's answer
    int channels;   // of the decoded track
    double slack;   // seconds the duration may be off: MPEG-PS only knows an estimate from its clock references
};

TEST_F(AEProbe, EachFileShowsItsSoundAndPicture) {
    // The first four are pictures with sound in several containers and sample formats, then one
    // video without sound and one file that is sound only.
    const FileCase cases[] = {
        {VideoKind::Avi, kAEOk, 2, 0.1},
        {VideoKind::Mpg, kAEOk, 2, 1.0},
        {VideoKind::Wmv, kAEOk, 2, 0.1},
        {VideoKind::AviWithoutSound, kAENoAudio, 0, 0},
        {VideoKind::AviAc3Surround, kAEOk, 6, 0.1},
        {VideoKind::AviS24, kAEOk, 2, 0.1},
        {VideoKind::SoundOnly, kAENoVideo, 2, 0.1},
    };
    for (const FileCase& c : cases) {
        const std::string file = videoFile(c.kind).string();
        SCOPED_TRACE(file);
        TAE ae;
        ASSERT_EQ(ae.SetSourceFile(file), c.source);
        // A file without sound has nothing more to check.
        if (c.source == kAENoAudio) continue;
        EXPECT_EQ(ae.Probe().Channels, c.channels);
        // NoVideo holds only for the file that SetSourceFile answered with kAENoVideo.
        EXPECT_EQ(ae.NoVideo(), c.source == kAENoVideo);
        TWaveFormatRecord format{};
        ASSERT_EQ(ae.GetFormat(format), kAEOk);
        // Whatever the source holds, six channels or 24-bit samples, the output is 44100 Hz, two
        // channels and 16 bits: BlockAlign 2*16/8 = 4, AvgBytesPerSec 4*44100 = 176400.
        EXPECT_EQ(format.SamplesPerSec, 44100u);
        EXPECT_EQ(format.Channels, 2u);
        EXPECT_EQ(format.BitsPerSample, 16u);
        EXPECT_EQ(format.BlockAlign, 4u);
        EXPECT_EQ(format.AvgBytesPerSec, 176400u);
        double seconds = 0;
        ASSERT_EQ(ae.GetDuration(seconds), kAEOk);
        EXPECT_NEAR(seconds, 3.0, c.slack);
    }
}

// Plain text, an empty file, the first 600 bytes of a real AVI and a path with no file. Each is
// refused, and GetFormat stays unusable afterwards.
TEST_F(AEProbe, FilesThatAreNoVideosAreRefused) {
    TestFolder folder("ae-probe");
    writeFile(folder / "text.avi", "This is a text file, not a video.\n");
    writeFile(folder / "empty.avi", "");
    writeFile(folder / "cut.avi", readFile(videoFile(VideoKind::Avi)).substr(0, 600));
    for (const char* name : {"text.avi", "empty.avi", "cut.avi", "missing.avi"}) {
        SCOPED_TRACE(name);
        TAE ae;
        const int32_t answer = ae.SetSourceFile(folder.str(name));
        EXPECT_TRUE(answer == kAEFailed || answer == kAENoAudio) << answer;
        TWaveFormatRecord format{};
        EXPECT_NE(ae.GetFormat(format), kAEOk);
    }
}

struct FormatCase {
    const char* format;
    int rate, channels;
    AEFormatCheck check;
    uint32_t outChannels, outBits;
};

// More than two channels are folded to two and one stays one, U8 stays 8 bits and every other
// format becomes 16. For example, F32LE at 48000 Hz with 6 channels gives 2 channels, BlockAlign 4
// and 192000 bytes a second. Zero channels fail the channel check, and an empty format or a zero
// rate fails the bits check.
TEST(AEFormatOf, SoundIsConvertedToWhatTheHostHoldsUnlessNothingIsKnown) {
    const FormatCase cases[] = {
        {"F32LE", 48000, 6, AEFormatCheck::Ok, 2, 16},      {"U8", 8000, 1, AEFormatCheck::Ok, 1, 8},
        {"S24LE", 44100, 2, AEFormatCheck::Ok, 2, 16},      {"S16LE", 22050, 1, AEFormatCheck::Ok, 1, 16},
        {"F32LE", 44100, 0, AEFormatCheck::Channels, 0, 0}, {"", 44100, 2, AEFormatCheck::Bits, 0, 0},
        {"F32LE", 0, 2, AEFormatCheck::Bits, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.channels));
        TVideoProbe probe;
        probe.HasAudio = true;
        probe.AudioFormat = c.format;
        probe.Rate = c.rate;
        probe.Channels = c.channels;
        TWaveFormatRecord format{};
        ASSERT_EQ(DumpFormatOf(probe, format), c.check);
        // A failed check leaves nothing to compare.
        if (c.check != AEFormatCheck::Ok) continue;
        EXPECT_EQ(format.SamplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(format.Channels, c.outChannels);
        EXPECT_EQ(format.BitsPerSample, c.outBits);
        EXPECT_EQ(format.BlockAlign, c.outChannels * c.outBits / 8);
        EXPECT_EQ(format.AvgBytesPerSec, format.BlockAlign * uint32_t(c.rate));
        // The output format's name follows its width: 8 bits is U8, 16 is S16LE.
        EXPECT_STREQ(DumpSampleFormat(format), c.outBits == 8 ? "U8" : "S16LE");
    }
}

} // namespace

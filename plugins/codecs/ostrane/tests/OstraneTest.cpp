// Ostrane end to end: the real document manager and loader, Ostrane.so and Kestrin.so, real GStreamer, and video
// files made with gst-launch-1.0; the dialog answered by object name as it appears.
#include "CodecTestHost.h"

#include "FileSizeLimit.h"
#include "GstTesting.h"
#include "Module.h"
#include "TestFiles.h"
#include "VideoMedia.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>

#include <cmath>
#include <cstring>

namespace platform = velmor::platform;

using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// One picture at 25 frames a second, in sound frames at 44100 Hz.
constexpr int64_t kOneVideoFrame = 44100 / 25;
// Bytes in one second of 16-bit stereo: 44100 frames of 4 bytes, 176400.
constexpr int64_t kBytesPerSecond = 44100 * 4;
// The start of the prompt raised for a file that cannot be opened.
const QString kInvalidFile = QStringLiteral("不是一个有效的文件!");

// Reads the bytes as 16-bit samples in host byte order. An odd last byte is dropped, so 5 bytes
// give 2 samples.
std::vector<int16_t> samplesOf(const std::string& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Pearson correlation of a and b over n values from their starts.
double correlation(const std::vector<double>& a, const std::vector<double>& b, size_t n) {
    // n is clamped to the shorter input. With nothing to compare, or when either side is constant,
    // the variance test below returns 0.
    n = std::min({n, a.size(), b.size()});
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= double(n), mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Channels stay interleaved, two values per stereo frame. A start at or past the end gives an
// empty vector.
std::vector<double> asDouble(const std::string& pcm16, size_t fromByte = 0) {
    std::vector<double> out;
    for (int16_t s : samplesOf(fromByte < pcm16.size() ? pcm16.substr(fromByte) : std::string())) out.push_back(s);
    return out;
}

// One program folder for the whole program: the dump sink's library, once loaded, stays for the process, as in
// the real program.
CodecTestHost* sharedHost = nullptr;

// Every test shares the host made in SetUpTestSuite. SetUp clears what it recorded, and TearDown
// closes every document.
class Ostrane : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PrepareGstForTests();
        sharedHost = new CodecTestHost(VELMOR_OSTRANE_PLUGIN, "Ostrane.so", "", {}, AddKestrin);
        sharedHost->modals.boxesTakeNoStep = true;
    }
    static void TearDownTestSuite() {
        delete sharedHost;
        sharedHost = nullptr;
    }

    void SetUp() override {
        std::string missing;
        if (!videoToolsPresent(missing)) GTEST_SKIP() << missing;
        host.modals.clear();
        host.prompts.clear();
        host.progress.clear();
        // A 1 MiB threshold holds a three-second decode in memory (3*176400 = 529200 bytes), while
        // 0 sends it to a data file.
        host.manager.FThresholdOfMemoryOrDisk = 1 << 20;
    }
    void TearDown() override { EXPECT_TRUE(host.manager.CloseAllFiles()); }

    void expectCdFormat() {
        const TWaveFormatRecord& f = host.manager.ActiveWave()->FFormat;
        EXPECT_EQ(f.SamplesPerSec, 44100u);
        EXPECT_EQ(f.Channels, 2u);
        EXPECT_EQ(f.BitsPerSample, 16u);
        EXPECT_EQ(f.BlockAlign, 4u);
    }

    // Checks that a failed open left no temporary file and no document.
    void expectNothingLeft() {
        EXPECT_EQ(folderNames(host.path("tmp")), std::vector<std::string>{});
        EXPECT_EQ(documentCount(host.manager), 0);
    }

    // Presses Set Begin at begin, Set End at end (or leaves the end at the maximum), then Decode!.
    static ModalScript::Step range(int begin, int end = -1) {
        // The bar is set before each Set button is clicked, so each press takes the value just
        // set.
        return [begin, end](QWidget* dialog) {
            auto* bar = dialog->findChild<QSlider*>("TrackBarDuration");
            bar->setValue(begin);
            dialog->findChild<QAbstractButton*>("ButtonSetBegin")->click();
            if (end >= 0) {
                bar->setValue(end);
                dialog->findChild<QAbstractButton*>("ButtonSetEnd")->click();
            }
            dialog->findChild<QAbstractButton*>("ButtonDecode")->click();
        };
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite.
    CodecTestHost& host = *sharedHost;
};

// Each file is opened twice, once in memory and once in a data file. Its length is compared with
// GStreamer's plain decode and with the known sound length, allowing one picture, 1764 frames.
TEST_F(Ostrane, EachVideoOpensAsCdSoundOfItsWholeLength) {
    const VideoKind kinds[] = {VideoKind::Avi,    VideoKind::Mpg,       VideoKind::Wmv,
                               VideoKind::AviS24, VideoKind::SoundOnly, VideoKind::AviAc3Surround};
    for (const VideoKind kind : kinds) {
        const fs::path file = videoFile(kind);
        // Four bytes to a 16-bit stereo frame.
        const int64_t reference = int64_t(decodedSound(file).size()) / 4;
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(file.filename().string() + (inMemory ? " in memory" : " in a data file"));
            host.manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
            ASSERT_TRUE(host.open(file));
            EXPECT_EQ(host.manager.ActiveWave()->FInMemory, inMemory);
            expectCdFormat();
            const int64_t frames = int64_t(host.manager.ActiveWave()->FDataLength) / 4;
            EXPECT_LE(std::abs(frames - reference), kOneVideoFrame) << frames << " against " << reference;
            // MPEG-PS loses the sound before the first picture in GStreamer's demuxer; the others hold it all.
            if (kind != VideoKind::Mpg) { EXPECT_LE(std::abs(frames - kVideoSoundFrames), kOneVideoFrame) << frames; }
            // The last progress caption shown during the open.
            EXPECT_EQ(host.progress.captions.back(), QStringLiteral("正在解码"));
            ASSERT_TRUE(host.manager.CloseAllFiles());
        }
    }
}

// The expected values come from the raw 24-bit little-endian source. Bytes i+1 and i+2 go into
// bits 16 to 31, and an arithmetic shift by 16 keeps the upper 16 bits with their sign, while byte
// i is dropped. For example, 00 34 12 gives 0x12340000 >> 16 = 0x1234.
TEST_F(Ostrane, WideSamplesComeBackAsTheirUpperSixteenBits) {
    ASSERT_TRUE(host.open(videoFile(VideoKind::AviS24)));
    expectCdFormat();
    const std::string s24 = readFile(videoS24Samples());
    std::vector<double> source;
    for (size_t i = 0; i + 3 <= s24.size(); i += 3)
        source.push_back(
            double(int32_t(uint32_t(uint8_t(s24[i + 1])) << 16 | uint32_t(uint8_t(s24[i + 2])) << 24) >> 16));
    // Correlation rather than equality, since conversion may round the low bits differently.
    EXPECT_GT(correlation(asDouble(host.samples()), source, source.size()), 0.999);
}

TEST_F(Ostrane, ARangeFromOneSecondHoldsTheSoundFromOneSecond) {
    const fs::path file = videoFile(VideoKind::Avi);
    const std::string reference = decodedSound(file);
    // Begin at second 1 and end at second 2 gives exactly one second, 176400 bytes.
    ASSERT_TRUE(host.open(file, range(1, 2)));
    const std::string second = host.samples();
    EXPECT_EQ(second.size(), size_t(kBytesPerSecond));
    // Where the range's sound lies in the plain decode: one second in, give or take the encoder's delay, which the
    // plain decode keeps at its start and a seek does not count.
    const std::vector<double> extracted = asDouble(second);
    const std::vector<double> whole = asDouble(reference);
    // 4000 values, that is 2000 stereo frames, starting 10000 frames into the extracted second.
    const std::vector<double> probe(extracted.begin() + 20000, extracted.begin() + 24000);
    double best = 0;
    int64_t at = -1;
    // Looks through start frames within one picture of 44100 in the whole decode. The offset is
    // 2*frame because each frame holds two values, and the frame that matches best is kept.
    for (int64_t frame = 44100 - kOneVideoFrame; frame <= 44100 + kOneVideoFrame; ++frame) {
        const std::vector<double> part(whole.begin() + 2 * frame + 20000, whole.begin() + 2 * frame + 24000);
        const double c = correlation(probe, part, probe.size());
        if (c > best) best = c, at = frame;
    }
    EXPECT_GT(best, 0.99) << "at frame " << at;
    ASSERT_TRUE(host.manager.CloseAllFiles());

    // From one second to the bar's end: everything behind the first second.
    ASSERT_TRUE(host.open(file, range(1)));
    const int64_t frames = int64_t(host.samples().size()) / 4;
    // Without Set End the range runs to the end, so the expected length is the whole decode less
    // 44100 frames.
    EXPECT_LE(std::abs(frames - (int64_t(reference.size()) / 4 - 44100)), kOneVideoFrame);
}

TEST_F(Ostrane, TheWholeBarKeepsEverySample) {
    const fs::path file = videoFile(VideoKind::Wmv);
    const std::string reference = decodedSound(file);
    // The bar counts whole seconds; Set End at its maximum still means everything behind them.
    ASSERT_TRUE(host.open(file, [](QWidget* dialog) {
        auto* bar = dialog->findChild<QSlider*>("TrackBarDuration");
        bar->setValue(bar->maximum());
        dialog->findChild<QAbstractButton*>("ButtonSetEnd")->click();
        dialog->findChild<QAbstractButton*>("ButtonDecode")->click();
    }));
    const std::string samples = host.samples();
    // With the end at the bar's maximum, the byte count is the same as the plain decode's.
    ASSERT_EQ(samples.size(), reference.size());
    // Both went through audioconvert's dither, so they agree closely rather than bit for bit.
    EXPECT_GT(correlation(asDouble(samples), asDouble(reference), samples.size() / 2), 0.999);
}

// The box is answered by the modal script, and the invalid-file prompt is answered No. Exactly one
// prompt is raised.
TEST_F(Ostrane, AVideoWithoutSoundIsNamedAndInvalid) {
    host.prompts.answer(velmor::PromptAnswer::No);
    EXPECT_FALSE(host.open(videoFile(VideoKind::AviWithoutSound)));
    EXPECT_EQ(host.modals.boxTexts, std::vector<QString>{QStringLiteral("filter not found, maybe no audio.")});
    ASSERT_EQ(host.prompts.texts().size(), 1);
    EXPECT_TRUE(host.prompts.texts()[0].startsWith(kInvalidFile)) << host.prompts.texts()[0].toStdString();
    expectNothingLeft();
}

// Each case overwrites the same bad.avi and clears prompts and modals first. A good file opens at
// the end, to show the failures left the manager usable.
TEST_F(Ostrane, FilesThatAreNoVideosFailAndLeaveTheProgramUsable) {
    const std::string good = readFile(videoFile(VideoKind::Avi));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a text file named .avi", "This is a text file, not a video.\n"},
        {"empty", ""},
        {"cut inside its header", good.substr(0, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = host.path("bad.avi");
        writeFile(file, c.bytes);
        host.prompts.clear();
        host.prompts.answer(velmor::PromptAnswer::No);
        EXPECT_FALSE(host.open(file));
        ASSERT_EQ(host.prompts.texts().size(), 1);
        EXPECT_TRUE(host.prompts.texts()[0].startsWith(kInvalidFile)) << host.prompts.texts()[0].toStdString();
        expectNothingLeft();
        host.modals.clear();
    }
    ASSERT_TRUE(host.open(videoFile(VideoKind::SoundOnly)));
    expectCdFormat();
}

// Threshold 0 forces a data file. The 64 KiB limit, below the 529200 bytes the file needs, lasts
// only for the first open, so the second open succeeds.
TEST_F(Ostrane, AFullDiskWhileExtractingFailsWithABoxAndNoDataFile) {
    const fs::path file = videoFile(VideoKind::Avi);
    host.manager.FThresholdOfMemoryOrDisk = 0;
    host.prompts.answer(velmor::PromptAnswer::No);
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(host.open(file));
    }
    EXPECT_EQ(host.modals.boxTexts, std::vector<QString>{QStringLiteral("解码失败！")});
    expectNothingLeft();
    ASSERT_TRUE(host.open(file));
    expectCdFormat();
}

// The progress window reports a cancel once any position is set. The open still succeeds, with
// less than 60 seconds of data (60*176400 = 10584000 bytes) and without any prompt.
TEST_F(Ostrane, ACancelWhileExtractingKeepsWhatWasExtracted) {
    const fs::path file = host.path("minute.avi");
    ASSERT_TRUE(makeLongAvi(file, 60));
    host.progress.cancelOnPosition = true;
    ASSERT_TRUE(host.open(file));
    expectCdFormat();
    EXPECT_LT(host.manager.ActiveWave()->FDataLength, uint32_t(60 * kBytesPerSecond));
    EXPECT_TRUE(host.prompts.asked().empty()) << host.prompts.texts().join('\n').toStdString();
}

// The dialog's Cancel makes OpenFile fail without any prompt and leaves nothing behind.
TEST_F(Ostrane, TheDialogsCancelEndsTheOpenQuietly) {
    host.modals.press("ButtonCancel");
    EXPECT_FALSE(host.manager.OpenFile(videoFile(VideoKind::Avi).string(), QString()));
    EXPECT_TRUE(host.prompts.asked().empty()) << host.prompts.texts().join('\n').toStdString();
    expectNothingLeft();
}

// The entry as the loader binds it: open only, and a save asked all the same fails.
TEST_F(Ostrane, ASaveAskedOfItFails) {
    // The library is loaded directly, and its entry is taken by ordinal 1.
    platform::Module* module = platform::loadLibrary((host.plugIns.plugIn() / "Ostrane.so").string());
    ASSERT_NE(module, nullptr);
    const TPluginEntryProc entry = platform::getProcByOrdinal(module, 1);
    ASSERT_NE(entry, nullptr);
    TPluginInfoRecord info{};
    int32_t result = -1;
    entry(pmGetInfo, &info, int32_t(sizeof info), &result);
    // The flags advertise opening only.
    EXPECT_EQ(info.Flags, uint32_t(pfOpen));
    EXPECT_EQ(info.ExtensionMasks.str(), "*.mpg;*.mpeg;*.avi;*.wmv;*.asf");
    EXPECT_EQ(info.FileTypeDescription.str(), "视频文件(*.mpg;*.mpeg;*.avi;*.wmv;*.asf)");

    // A save request on an empty wave object.
    TWaveObjectInfoAndData wave{};
    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.Operation = poSave;
    rec.DataKind = pkWaveObject;
    rec.Data = &wave;
    rec.HostExeName = (host.root_ / "velmor").string();
    entry(pmExecute, &rec, int32_t(sizeof rec), &result);
    // The call answers 1 and reports prSaveFailed in the record.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rec.Result, prSaveFailed);
    platform::freeLibrary(module);
}

} // namespace

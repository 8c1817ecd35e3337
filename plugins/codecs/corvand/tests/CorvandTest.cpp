// Corvand end to end: the real document manager and loader with Corvand.so, documents in memory and in temporary
// files, the options dialog answered by object name, and every saved file decoded again by GStreamer's mpg123
// decoder; failed and cancelled saves leave the user's old file as it was.
#include "FileSizeLimit.h"
#include "GstTesting.h"
#include "ManagerTestHost.h"
#include "ModalAnswer.h"
#include "PlugInTestFolder.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "TMP3SHAudio.h"
#include "TestFiles.h"
#include "TestProcess.h"
#include "WaveFormatRules.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

using namespace velmor;
using namespace velmor::test;

namespace {

namespace fs = std::filesystem;

// Indexes of the document's info lists used by the tag test; kTone is the sine's frequency in Hz.
constexpr int kArtist = 0, kAlbum = 1, kTitle = 2, kTrack = 3, kYear = 6, kComment = 8, kGenre = 10;
constexpr int kTone = 440;

// Checks the check boxes and presses the buttons of the options dialog by object name, in order, once it shows.
void answerOptions(std::vector<const char*> buttons) {
    // The callback runs once the options dialog shows and works through the names in the given
    // order, so check boxes must come before the button that closes the dialog.
    whenModal([buttons](QWidget* dialog) {
        for (const char* name : buttons) {
            auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
            // An ASSERT inside the lambda only returns from the lambda, so a missing name stops
            // the remaining buttons and fails the test.
            ASSERT_NE(b, nullptr) << name;
            // Check boxes are set rather than clicked, because a click would toggle a box that is
            // already checked and leave it unchecked.
            if (b->isCheckable()) {
                b->setChecked(true);
            } else {
                b->click();
            }
        }
    });
}

// A sine of the tone in every channel, as the document's bytes.
std::string sine(const TWaveFormatRecord& f, int64_t frames) {
    std::string pcm;
    for (int64_t i = 0; i < frames; ++i) {
        // Half of full scale: at the peak v = 0.5 gives 128 + lround(63.5) = 192 for 8 bits and
        // lround(16383.5) = 16384 for 16 bits.
        const double v = 0.5 * std::sin(2 * M_PI * kTone * double(i) / f.SamplesPerSec);
        for (uint32_t c = 0; c < f.Channels; ++c) {
            if (f.BitsPerSample == 8) {
                pcm += char(uint8_t(128 + std::lround(v * 127)));
            } else {
                const int16_t s = int16_t(std::lround(v * 32767));
                // Appends the two bytes of the sample in the host's byte order.
                pcm.append(reinterpret_cast<const char*>(&s), 2);
            }
        }
    }
    return pcm;
}

// Takes the first sample of each interleaved frame, scaled to about -1..1: 8-bit samples are
// unsigned around 128, 16-bit ones signed; a trailing partial frame is dropped by the loop bound.
std::vector<double> firstChannel(const std::string& pcm, int channels, int bits) {
    std::vector<double> out;
    const size_t step = size_t(channels) * (bits / 8);
    for (size_t at = 0; at + step <= pcm.size(); at += step) {
        if (bits == 8) {
            out.push_back((uint8_t(pcm[at]) - 128) / 128.0);
        } else {
            int16_t s;
            std::memcpy(&s, pcm.data() + at, 2);
            out.push_back(s / 32768.0);
        }
    }
    return out;
}

// The best normalised correlation of the decoded samples with the source over the decoder's delays.
double correlation(const std::vector<double>& source, const std::vector<double>& decoded) {
    double best = -1;
    // Tries each shift of the decoded samples from 0 to 5999, covering the delay the encoder and
    // decoder add at the start.
    for (size_t lag = 0; lag < 6000 && lag < decoded.size(); ++lag) {
        const size_t n = std::min(source.size(), decoded.size() - lag);
        double sd = 0, ss = 0, dd = 0;
        // The first and last 1000 samples of the overlap are left out, where the encoder's padding
        // and the ends of the stream do not follow the sine.
        for (size_t i = 1000; i + 1000 < n; ++i) {
            sd += source[i] * decoded[i + lag];
            ss += source[i] * source[i];
            dd += decoded[i + lag] * decoded[i + lag];
        }
        if (ss > 0 && dd > 0) best = std::max(best, sd / std::sqrt(ss * dd));
    }
    return best;
}

class Corvand : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareGstForTests();
        // Every test decodes with mpg123audiodec, so without it the test is skipped; the
        // constructor has still run and the destructor still finalizes the manager.
        if (runProcess({"gst-inspect-1.0", "mpg123audiodec"}).exitCode != 0)
            GTEST_SKIP() << "GStreamer's mpg123audiodec is missing (gstreamer1.0-plugins-good)";
    }

    // The constructor runs before SetUp: it registers Corvand.so in the test's plug-in folder and
    // points the manager's temporary folder and program name into the test root.
    Corvand() {
        plugIns.addLibrary(VELMOR_CORVAND_PLUGIN, "Corvand.so");
        fs::create_directory(root / "tmp");
        manager.FTempDir = (root / "tmp").string();
        manager.FHostExeName = (root / "velmor").string();
        manager.FBackupFile = false;
        EXPECT_TRUE(manager.Initialize(plugIns.plugIn().string()));
    }
    // Runs for skipped and failed tests too, since the manager was initialised in the constructor.
    ~Corvand() override { manager.Finalize(); }

    // A document of the format holding a sine, in memory or in its temporary file.
    std::string newDocument(const TWaveFormatRecord& format, int64_t frames, bool inMemory) {
        const std::string pcm = sine(format, frames);
        // The counter gives each document its own data file in the manager's temporary folder.
        const fs::path data = root / "tmp" / ("QZ_DOC" + std::to_string(++documents) + ".TMP");
        writeFile(data, pcm);
        // A 1 MiB threshold keeps the test documents in memory and 0 sends them to their temporary
        // file; the check on FInMemory below confirms the choice took effect.
        manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
        EXPECT_TRUE(manager.NewFromRecording(data.string(), format));
        EXPECT_EQ(bool(manager.ActiveWave()->FInMemory), inMemory);
        return pcm;
    }

    // The decoded samples of an MP3 file at its own rate and the given channels.
    std::string decode(const fs::path& mp3, int channels) {
        const fs::path raw = root / "decoded.raw";
        // Caps on the channel count and S16LE make GStreamer hand back interleaved 16-bit samples
        // for exactly the channels asked for; decoded.raw is overwritten by each call.
        const ProcessResult r = runProcess({"gst-launch-1.0", "-q", "filesrc", "location=" + mp3.string(), "!",
                                            "mpegaudioparse", "!", "mpg123audiodec", "!", "audioconvert", "!",
                                            "audio/x-raw,format=S16LE,channels=" + std::to_string(channels), "!",
                                            "filesink", "location=" + raw.string()});
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        return readFile(raw);
    }

    // Reads the saved file's frame headers and tags with Corvand's own reader; OnError is cleared
    // before the file is read.
    corvand::TMP3SHAudio analysed(const fs::path& file) {
        corvand::TMP3SHAudio a;
        a.OnError = nullptr;
        a.SetFileName(file.string());
        return a;
    }

    // Members initialise in declaration order: root needs plugIns, and manager needs prompts and
    // window, all declared above it.
    PlugInTestFolder plugIns{"corvand"};
    const fs::path root = plugIns.root();
    ScriptedPrompts prompts;
    RecordingWindow window;
    TWaveObjectManager manager{prompts, &window};
    ScriptedProgress progress;
    int documents = 0;
};

TEST_F(Corvand, SavedDocumentsDecodeToTheSameSineAndLength) {
    const struct {
        int rate, channels, bits;
        bool inMemory;
    } cases[] = {{44100, 2, 16, true},  {44100, 2, 16, false}, {22050, 1, 16, true},
                 {22050, 1, 16, false}, {44100, 2, 8, true},   {22050, 1, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz " + std::to_string(c.channels) + " channel(s) " +
                     std::to_string(c.bits) + "-bit " + (c.inMemory ? "in memory" : "in a temporary file"));
        const TWaveFormatRecord format = MakeWaveFormat(c.rate, c.channels, c.bits);
        // The extra 77 frames keep the length off any MPEG frame boundary, so the last frame is
        // partial; at 22050 Hz this is 66227 frames.
        const int64_t frames = int64_t(c.rate) * 3 + 77;
        const std::string pcm = newDocument(format, frames, c.inMemory);
        const fs::path mp3 = root / "saved.mp3";
        answerOptions({"ButtonOK"});
        ASSERT_TRUE(manager.SaveFileAs(mp3.string(), QString())) << prompts.texts().join('\n').toStdString();

        const corvand::TMP3SHAudio a = analysed(mp3);
        EXPECT_EQ(a.SampleRate, c.rate);
        // Mode 3 is the MPEG header's single-channel mode; stereo documents must not come out as
        // mono.
        EXPECT_EQ(a.Mode == 3, c.channels == 1);
        EXPECT_EQ(a.BitRate, 128);
        EXPECT_TRUE(a.HasTag()) << "ID3v1 by default";

        const std::string decoded = decode(mp3, c.channels);
        const int64_t decodedFrames = int64_t(decoded.size()) / (2 * c.channels);
        // MPEG-1 rates hold 1152 samples per frame and the MPEG-2 rates 576, so the tolerance is
        // 2304 samples at 44.1 kHz and 1152 at 22.05 kHz.
        const int64_t frameSamples = c.rate > 24000 ? 1152 : 576;
        EXPECT_LE(std::abs(decodedFrames - frames), 2 * frameSamples) << decodedFrames << " against " << frames;
        // The decoded samples are 16-bit whatever the source, because decode() asks GStreamer for
        // S16LE.
        EXPECT_GE(correlation(firstChannel(pcm, c.channels, c.bits), firstChannel(decoded, c.channels, 16)), 0.99);
        ASSERT_TRUE(manager.CloseAllFiles());
    }
    // Progress must end at 100 after the last save.
    EXPECT_EQ(progress.positions().back(), 100);
}

// Each tag value carries a codec prefix such as "FLAC - Title: ", which must be stripped before
// the text lands in the ID3v1 tag.
TEST_F(Corvand, TagsOfAnyCodecGoIntoTheID3v1Tag) {
    newDocument(MakeWaveFormat(44100, 2, 16), 44100, true);
    VTextList** lists = manager.ActiveWave()->InfoLists();
    lists[kTitle]->add("FLAC - Title: 中文标题");
    lists[kArtist]->add("MPC - Artist: 艺术家");
    lists[kAlbum]->add("MP3 - Album: Album");
    lists[kYear]->add("2026");
    lists[kTrack]->add("7a");
    lists[kComment]->add("a comment");
    lists[kGenre]->add("FLAC - Genre:  rock ");
    const fs::path mp3 = root / "tagged.mp3";
    answerOptions({"ButtonOK"});
    ASSERT_TRUE(manager.SaveFileAs(mp3.string(), QString())) << prompts.texts().join('\n').toStdString();
    // In an MPEG-1 stereo frame the 4-byte header and 32 bytes of side information come first, so
    // the tag frame's name starts at byte 36; CBR writes "Info" because the header room is left
    // also without VBR.
    EXPECT_EQ(readFile(mp3).substr(36, 4), "Info") << "the tag frame of a constant bit rate";
    const corvand::TMP3SHAudio a = analysed(mp3);
    ASSERT_TRUE(a.HasTag());
    EXPECT_FALSE(a.VBR);
    EXPECT_EQ(a.Title, "中文标题");
    EXPECT_EQ(a.Artist, "艺术家");
    EXPECT_EQ(a.Album, "Album");
    EXPECT_EQ(a.Year, "2026");
    EXPECT_EQ(a.Track, 0) << "7a is no number";
    EXPECT_EQ(a.Comment, "a comment");
    // "  rock " with surrounding spaces must match Rock, index 17 in the ID3v1 genre list.
    EXPECT_EQ(a.Genre, 17);
}

TEST_F(Corvand, VbrWritesXingUnlessTheTagIsDisabledAndTheID3v1TagEitherWay) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "VBR tag disabled" : "VBR tag written");
        newDocument(MakeWaveFormat(44100, 2, 16), 44100 * 2, true);
        const fs::path mp3 = root / "vbr.mp3";
        std::vector<const char*> buttons{"CheckBoxVBR"};
        if (disabled) buttons.push_back("CheckBoxVBRDisableTag");
        buttons.push_back("ButtonOK");
        answerOptions(buttons);
        ASSERT_TRUE(manager.SaveFileAs(mp3.string(), QString())) << prompts.texts().join('\n').toStdString();
        const std::string bytes = readFile(mp3);
        // Disabling the VBR tag removes the Xing frame, while the ID3v1 tag in the last 128 bytes
        // stays in both cases.
        EXPECT_EQ(bytes.substr(36, 4) == "Xing", !disabled);
        EXPECT_EQ(bytes.substr(bytes.size() - 128, 3), "TAG");
        const corvand::TMP3SHAudio a = analysed(mp3);
        EXPECT_EQ(a.VBR, !disabled);
        EXPECT_EQ(decode(mp3, 2).empty(), false);
        ASSERT_TRUE(manager.CloseAllFiles());
    }
}

// Each failure test starts from an old file in its own folder and a 10-second document in a
// temporary file, long enough for a save to fail or be cancelled part way.
class CorvandFailure : public Corvand {
protected:
    void SetUp() override {
        Corvand::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so the derived one must
        // check for it before writing any files.
        if (IsSkipped()) return;
        fs::create_directory(folder);
        writeFile(target, old);
        newDocument(MakeWaveFormat(44100, 2, 16), 44100 * 10, false);
        // Declines the offer to save the raw data that follows a failed save.
        prompts.answer(PromptAnswer::No); // no raw save after a failure
    }
    void expectOldFileAlone() {
        EXPECT_EQ(readFile(target), old);
        // The folder must hold only the target, so no partial or temporary file may be left beside
        // it.
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"song.mp3"}) << "no work file stays";
    }
    const fs::path folder = root / "out";
    const fs::path target = folder / "song.mp3";
    const std::string old = "the user's old file";
};

TEST_F(CorvandFailure, ACancelHalfWayLeavesTheOldFileWithoutAQuestion) {
    // The scripted progress reports a cancel once the save reaches 50 percent.
    progress.cancelAt(50);
    answerOptions({"ButtonOK"});
    EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    expectOldFileAlone();
}

TEST_F(CorvandFailure, ACancelledDialogLeavesTheOldFileWithoutAQuestion) {
    answerOptions({"ButtonCancel"});
    EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
    EXPECT_TRUE(prompts.asked().empty());
    expectOldFileAlone();
}

TEST_F(CorvandFailure, AFullDiskFailsTheSaveAndLeavesTheOldFile) {
    answerOptions({"ButtonOK"});
    bool saved = true;
    {
        // 64 KiB is below the output: 10 seconds at 128 kbit/s is about 160000 bytes, so the write
        // must fail part way; the limit ends with this block, before the checks.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        saved = manager.SaveFileAs(target.string(), QString());
    }
    EXPECT_FALSE(saved);
    // The raw-data offer names the plug-in's own failure and a copy beside the target, never the target itself.
    EXPECT_TRUE(prompts.texts().value(0).contains(QStringLiteral("保存文件失败!")))
        << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.texts().value(0).contains(QStringLiteral("song.mp3.raw")));
    expectOldFileAlone();
}

// Root writes into read-only folders: the save then runs as the user nobody, who may not write there either.
TEST_F(CorvandFailure, AReadOnlyFolderFailsTheSaveAndLeavesTheOldFile) {
    // Swaps the 10-second temporary-file document for a one-second document in memory.
    manager.CloseAllFiles();
    newDocument(MakeWaveFormat(44100, 2, 16), 44100, true);
    // The root folder must stay traversable for the user nobody, or the save would fail on
    // reaching the folder instead of on writing into it.
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    answerOptions({"ButtonOK"});
    bool saved = true;
    {
        const bool asRoot = geteuid() == 0;
        // 65534 is the user id given to nobody; the effective id is switched back to root before
        // the folder is made writable again.
        if (asRoot) { ASSERT_EQ(seteuid(65534), 0); }
        saved = manager.SaveFileAs(target.string(), QString());
        if (asRoot) { ASSERT_EQ(seteuid(0), 0); }
    }
    // Restores write access so the folder and its contents can be removed after the test.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(saved);
    expectOldFileAlone();
}

} // namespace

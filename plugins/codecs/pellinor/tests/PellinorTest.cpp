// Pellinor end to end: the real document manager and loader, Pellinor.so and Debian's speexenc and speexdec in
// BACKEND, media made by sox and speexenc at test time; dialogs answered by object name as they appear.
#include "FileSizeLimit.h"
#include "ManagerTestHost.h"
#include "ModalAnswer.h"
#include "PlugInTestFolder.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Every channel of each tone carries this pitch; after the round trip it must come back within 5
// Hz, which is the step of dominantFrequency's search.
constexpr int kTone = 700;
// The first prompt text of a failed open must start with this; the tests compare with startsWith,
// so whatever follows it may vary.
const QString kOpenFailed = QStringLiteral("打开文件失败!");
// The same kind of prefix, for the first prompt of a failed Speex save.
const QString kSaveFailed = QStringLiteral("以“Speex语音 (*.spx)”格式保存失败：保存文件失败!");

// Finds the button by object name among the modal's children and clicks it.
void press(QWidget* modal, const char* button) {
    auto* b = modal->findChild<QAbstractButton*>(QString::fromLatin1(button));
    // ASSERT in a void helper returns only from press: a missing button fails the test, and the
    // lambda that called press goes on.
    ASSERT_NE(b, nullptr) << button << " on " << modal->objectName().toStdString();
    b->click();
}

// The strongest frequency between 100 Hz and 2 kHz, in 5 Hz steps, of one channel of 16-bit samples over a second
// from the middle.
int dominantFrequency(const std::string& pcm, int rate, int channels, int channel) {
    // Reads the bytes as interleaved 16-bit samples; callers use it only on decoded documents,
    // whose BitsPerSample the tests check to be 16.
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
    // Frames are bytes over two bytes per sample per channel: 3 s of 44.1 kHz stereo is 529,200
    // bytes, so 132,300 frames.
    const size_t frames = pcm.size() / (2 * size_t(channels));
    // The window starts a quarter of the way in and is at most one second or half the frames long.
    // For 132,300 frames that gives first 33,075 and count min(44,100, 66,150) = 44,100, so the
    // window ends well before the data does.
    const size_t first = frames / 4, count = std::min<size_t>(size_t(rate), frames / 2);
    int best = 0;
    double bestPower = -1;
    // 381 candidate frequencies from 100 to 2000 Hz; a tone between two steps lands on the nearer
    // one, hence the tolerance of 5.
    for (int f = 100; f <= 2000; f += 5) {
        double re = 0, im = 0;
        // Phase advance per sample for frequency f, e.g. about 0.0997 rad for 700 Hz at 44.1 kHz.
        const double w = 2 * M_PI * f / rate;
        for (size_t i = 0; i < count; ++i) {
            const double s = samples[(first + i) * size_t(channels) + size_t(channel)];
            re += s * std::cos(w * double(i));
            im += s * std::sin(w * double(i));
        }
        // Power of one DFT bin. The strict comparison keeps the lower frequency on a tie, and
        // bestPower starting at -1 means silence (power 0 everywhere) returns 100.
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

class Pellinor : public ::testing::Test {
protected:
    // tools names the programs linked into BACKEND; PellinorDecoderOnly passes only speexdec so
    // that the encoder is absent.
    explicit Pellinor(const std::vector<std::string>& tools = {"speexenc", "speexdec"}) {
        plugIns.addLibrary(VELMOR_PELLINOR_PLUGIN, "Pellinor.so");
        plugIns.addLibrary(VELMOR_WAVIO_PLUGIN, "WavIO.so");
        fs::create_directory(root / "tmp");
        fs::create_directory(root / "BACKEND");
        // Symlinks to the installed tools. fakeTool later swaps one of them for a script.
        for (const std::string& tool : tools) fs::create_symlink("/usr/bin/" + tool, root / "BACKEND" / tool);
        // The work folder lies under root, so the tests can check that it ends empty.
        manager.FTempDir = (root / "tmp").string();
        manager.FHostExeName = (root / "velmor").string();
        manager.FBackupFile = false;
        EXPECT_TRUE(manager.Initialize(plugIns.plugIn().string()));
    }
    ~Pellinor() override { manager.Finalize(); }

    fs::path path(const std::string& name) const { return root / name; }

    void openWave(const WaveSpec& spec, bool inMemory) {
        const fs::path wav = path("source.wav");
        makeWave(wav, spec);
        // A threshold of 1 MiB keeps these small documents in memory and 0 puts their data in a
        // file; the ASSERT_EQ checks that the choice took effect.
        manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
        ASSERT_TRUE(manager.OpenFile(wav.string(), QString()));
        ASSERT_EQ(manager.ActiveWave()->FInMemory, inMemory);
    }
    // Three seconds of kTone at half scale in every channel: Speex codes stereo as one signal and its position, so
    // channels of different pitch do not come back apart.
    void openTone(int rate, int channels, int bits, bool inMemory) {
        const fs::path wav = path("tone.wav");
        // The "s" suffix makes the length rate*3 samples, so three seconds at any rate. 8-bit WAV
        // samples are unsigned, hence the encoding switch.
        ASSERT_TRUE(run({"sox", "-V1", "-r", std::to_string(rate), "-c", std::to_string(channels), "-n", "-b",
                         std::to_string(bits), "-e", bits == 8 ? "unsigned-integer" : "signed-integer", wav.string(),
                         "synth", std::to_string(rate * 3) + "s", "sine", std::to_string(kTone), "vol", "0.5"}));
        manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
        ASSERT_TRUE(manager.OpenFile(wav.string(), QString()));
        ASSERT_EQ(manager.ActiveWave()->FInMemory, inMemory);
    }
    bool saveSpeex(const fs::path& target) {
        // The answer is registered before the call that raises the dialog, and OK accepts the
        // options dialog with its defaults.
        whenModal([](QWidget* dialog) { press(dialog, "ButtonOK"); });
        return manager.SaveFileAs(target.string(), QString());
    }
    bool openSpeex(const fs::path& file) {
        whenModal([](QWidget* dialog) { press(dialog, "ButtonDecode"); });
        return manager.OpenFile(file.string(), QString());
    }
    std::string samples() const {
        const TWaveObject& w = *manager.ActiveWave();
        // An in-memory document copies FDataLength bytes from FData, or gives "" when FData is
        // null. On disk the data file is cut at FDataLength, so bytes behind the data are not
        // counted.
        if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
        return readFile(w.FDataFileName).substr(0, w.FDataLength);
    }
    // A fake tool under the real one's name.
    void fakeTool(const std::string& name, const std::string& script) const {
        const fs::path file = root / "BACKEND" / name;
        // The path is a symlink to /usr/bin. Removing it first makes writeFile create a new file
        // instead of writing through the link into the real tool.
        fs::remove(file);
        writeFile(file, "#!/bin/sh\n" + script + "\n");
        // The script must be executable, or the tool run fails before the script starts.
        fs::permissions(file, fs::perms(0755));
    }
    // A Speex file made by speexenc itself.
    fs::path speexFile(const std::string& name, int rate, int channels, double seconds) {
        const fs::path wav = path(name + ".wav"), raw = path(name + ".raw"), spx = path(name + ".spx");
        makeWave(wav, {.rate = rate, .channels = channels, .frames = int(rate * seconds)});
        // Headerless samples from sox; the arguments below tell speexenc their byte order, rate
        // and width, since raw input carries none.
        writeFile(raw, soxSamples(wav));
        std::vector<std::string> argv{"speexenc", "--le", "--rate", std::to_string(rate), "--16bit"};
        if (channels == 2) argv.push_back("--stereo");
        argv.insert(argv.end(), {raw.string(), spx.string()});
        EXPECT_TRUE(run(argv));
        return spx;
    }

    // Members initialize in declaration order: root needs plugIns first, and manager comes last
    // because it takes prompts and window.
    PlugInTestFolder plugIns{"pellinor"};
    const fs::path root = plugIns.root();
    ScriptedPrompts prompts;
    RecordingWindow window;
    ScriptedProgress progress;
    TWaveObjectManager manager{prompts, &window};
};

TEST_F(Pellinor, SavedDocumentsReopenWithTheirRateChannelsLengthAndPitch) {
    const struct {
        int rate, channels, bits;
        bool inMemory;
    } cases[] = {{16000, 1, 16, true}, {44100, 2, 16, false}, {8000, 1, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s), " +
                     std::to_string(c.bits) + " bits");
        openTone(c.rate, c.channels, c.bits, c.inMemory);
        const fs::path spx = path("saved.spx");
        ASSERT_TRUE(saveSpeex(spx)) << prompts.texts().join('\n').toStdString();
        ASSERT_TRUE(manager.CloseAllFiles());
        ASSERT_TRUE(openSpeex(spx)) << prompts.texts().join('\n').toStdString();
        const TWaveObject& w = *manager.ActiveWave();
        EXPECT_EQ(w.FFormat.SamplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(w.FFormat.Channels, uint32_t(c.channels));
        EXPECT_EQ(w.FFormat.BitsPerSample, 16u);
        // Length in seconds is data bytes over AvgBytesPerSec; 20 ms of slack allows for Speex
        // framing.
        const double seconds = double(w.FDataLength) / w.FFormat.AvgBytesPerSec;
        EXPECT_NEAR(seconds, 3.0, 0.020);
        const std::string pcm = samples();
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_NEAR(dominantFrequency(pcm, c.rate, c.channels, channel), kTone, 5) << channel;
        ASSERT_TRUE(manager.CloseAllFiles());
        // Closing must remove every work file the save and the open made.
        EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{}) << "no input or data file stays";
    }
    // No prompt may appear in any of the cases.
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(Pellinor, TheProgramsOpenAndSaveFiltersOfferSpeex) {
    for (const QString& filter : {manager.OpenFilter(), manager.SaveFilter()})
        EXPECT_TRUE(filter.contains(QStringLiteral("Speex语音 (*.spx)")) && filter.contains(QStringLiteral("*.spx")))
            << filter.toStdString();
}

TEST_F(Pellinor, BytesBehindADocumentsDataInItsFileAreNotEncoded) {
    openTone(16000, 1, 16, false);
    // A data file that could not be cut back after an edit keeps unused bytes behind the data.
    const std::string dataFile = manager.ActiveWave()->FDataFileName;
    // 32,000 bytes of 0x7f is one second of 16 kHz mono 16-bit audio. If the save encoded it, the
    // reopened document would be about 4 s instead of 3.
    writeFile(dataFile, readFile(dataFile) + std::string(32000, '\x7f'));
    const fs::path spx = path("trimmed.spx");
    ASSERT_TRUE(saveSpeex(spx)) << prompts.texts().join('\n').toStdString();
    ASSERT_TRUE(manager.CloseAllFiles());
    ASSERT_TRUE(openSpeex(spx));
    // 32,000 is AvgBytesPerSec of the decoded 16 kHz mono 16-bit document.
    EXPECT_NEAR(double(manager.ActiveWave()->FDataLength) / 32000, 3.0, 0.020);
    ASSERT_TRUE(manager.CloseAllFiles());
    EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{}) << "the copy goes";
}

TEST_F(Pellinor, TheDecodeDialogsChoicesReachTheDecoder) {
    const fs::path spx = speexFile("mono", 16000, 1, 1.0);
    whenModal([](QWidget* dialog) {
        // Asks for two output channels from a mono file.
        dialog->findChild<QRadioButton*>("RadioGroupChannels2")->setChecked(true);
        press(dialog, "ButtonDecode");
    });
    ASSERT_TRUE(manager.OpenFile(spx.string(), QString()));
    EXPECT_EQ(manager.ActiveWave()->FFormat.Channels, 2u);
    // A stereo 16-bit frame is 4 bytes; 320 frames is 20 ms at 16 kHz.
    EXPECT_NEAR(manager.ActiveWave()->FDataLength / 4.0, 16000, 320) << "one second, within 20 ms";
    // The first progress command must be Show with range 0 and the decoding caption.
    const std::vector<ScriptedProgress::Command> shown{{ScriptedProgress::Command::Show, 0, "正在解码"}};
    ASSERT_FALSE(progress.log().empty());
    EXPECT_EQ(progress.log().front(), shown.front()) << "the running strip: no range";
}

TEST_F(Pellinor, ForeignEmptyOrCutFilesFailToOpenAndLeaveNoDataFile) {
    const std::string good = readFile(speexFile("good", 16000, 1, 2.0));
    // A WAV with the default spec, renamed below to .spx.
    makeWave(path("a.wav"), {});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a WAV file named .spx", readFile(path("a.wav"))},
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"only the headers", good.substr(0, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = path("bad.spx");
        writeFile(file, c.bytes);
        // Cleared for each case, so index 0 is this case's first prompt.
        prompts.clear();
        EXPECT_FALSE(openSpeex(file));
        ASSERT_FALSE(prompts.asked().empty());
        EXPECT_TRUE(prompts.texts()[0].startsWith(kOpenFailed)) << prompts.texts()[0].toStdString();
        EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{});
        // A failed open must leave no document open.
        EXPECT_EQ(documentCount(manager), 0);
    }
}

TEST_F(Pellinor, AFullDiskWhileDecodingFailsTheOpenAndLeavesNoDataFile) {
    // 529,200 bytes of samples: far beyond the first limit, and only a 4 KiB write short under the second.
    const fs::path spx = speexFile("full", 44100, 2, 3.0);
    // 3 s × 44,100 frames × 4 bytes = 529,200, the decoded size of this file.
    constexpr int64_t kWhole = 3 * 44100 * 4;
    for (const int64_t bytes : {int64_t(64 * 1024), kWhole - 4096}) {
        SCOPED_TRACE("limit " + std::to_string(bytes));
        prompts.clear();
        whenModal([](QWidget* dialog) { press(dialog, "ButtonDecode"); });
        bool opened = true;
        {
            // The limit lives only in this block, so the assertions and the next case run without
            // it.
            FileSizeLimit limit{rlim_t(bytes)};
            ASSERT_TRUE(limit.active());
            opened = manager.OpenFile(spx.string(), QString());
        }
        EXPECT_FALSE(opened);
        EXPECT_TRUE(prompts.texts().value(0).startsWith(kOpenFailed)) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{});
        EXPECT_EQ(documentCount(manager), 0);
        // Resets the manager before the next limit.
        ASSERT_TRUE(manager.CloseAllFiles());
    }
    ASSERT_TRUE(openSpeex(spx)) << "the same file opens whole with room";
    // Allows 640 frames (4 bytes each) of difference from the stream's count.
    EXPECT_NEAR(double(manager.ActiveWave()->FDataLength), double(kWhole), 640 * 4);
}

TEST_F(Pellinor, DecodesEndingBesideTheStreamsCountOpenInEveryBand) {
    // speexdec ends up to a frame before the count the stream gives, and a forced band doubles or halves it.
    const struct {
        int rate;
        double seconds;
        int band; // the dialog's: 0 as it is, 1 narrow, 2 wide, 3 ultra-wide
        int decodedRate;
    } cases[] = {{11025, 3.0, 0, 11025}, {16000, 1.2345, 1, 8000}, {8000, 1.2345, 3, 32000}, {44100, 3.0, 2, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz in band " + std::to_string(c.band));
        const fs::path spx = speexFile("band", c.rate, 1, c.seconds);
        whenModal([band = c.band](QWidget* dialog) {
            // Radio buttons are named by appending the band number, e.g. RadioGroupBandwidth3.
            dialog->findChild<QRadioButton*>("RadioGroupBandwidth" + QString::number(band))->setChecked(true);
            press(dialog, "ButtonDecode");
        });
        ASSERT_TRUE(manager.OpenFile(spx.string(), QString())) << prompts.texts().join('\n').toStdString();
        const TWaveObject& w = *manager.ActiveWave();
        EXPECT_EQ(w.FFormat.SamplesPerSec, uint32_t(c.decodedRate));
        // 25 ms, slightly wider than the other tests, for the frame the decoder may leave out.
        EXPECT_NEAR(double(w.FDataLength) / w.FFormat.AvgBytesPerSec, c.seconds, 0.025);
        ASSERT_TRUE(manager.CloseAllFiles());
    }
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
}

TEST_F(Pellinor, ADecoderThatNamesNoFormatFailsTheOpen) {
    const fs::path spx = speexFile("any", 16000, 1, 0.5);
    // Writes data but no "Decoding" line: the format of an earlier open must not be taken.
    fakeTool("speexdec", "eval out=\\${$#}; head -c 3200 /dev/zero > \"$out\"; echo 'Encoded with Speex' >&2");
    EXPECT_FALSE(openSpeex(spx));
    EXPECT_TRUE(prompts.texts().value(0).startsWith(kOpenFailed));
    EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{});
}

TEST_F(Pellinor, ACancelWhileDecodingEndsTheOpenWithoutARawOffer) {
    // Twenty seconds of stereo, so decoding is still under way when the scripted cancel comes.
    const fs::path spx = speexFile("long", 44100, 2, 20.0);
    progress.cancelAt(0);
    EXPECT_FALSE(openSpeex(spx));
    // A cancel must not lead to any question, such as an offer to open the file as raw data.
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{});
}

TEST_F(Pellinor, ACancelledDecodeDialogEndsTheOpenWithoutARawOffer) {
    const fs::path spx = speexFile("any", 16000, 1, 0.5);
    whenModal([](QWidget* dialog) { press(dialog, "ButtonCancel"); });
    EXPECT_FALSE(manager.OpenFile(spx.string(), QString()));
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(folderNames(root / "tmp"), std::vector<std::string>{});
}

class PellinorDecoderOnly : public Pellinor {
protected:
    PellinorDecoderOnly() : Pellinor({"speexdec"}) {}
};

TEST_F(PellinorDecoderOnly, OpensWithTheDecoderAloneAndNamesTheMissingEncoderOnSave) {
    ASSERT_TRUE(openSpeex(speexFile("any", 16000, 1, 0.5))) << prompts.texts().join('\n').toStdString();
    QString box;
    whenModal([&box](QWidget* modal) {
        // Records a message box's text, or the object name of any other modal, and accepts it so
        // that the save can return.
        box = qobject_cast<QMessageBox*>(modal) ? static_cast<QMessageBox*>(modal)->text() : modal->objectName();
        static_cast<QDialog*>(modal)->accept();
    });
    // The existing target must come through the failed save unchanged.
    writeFile(path("out.spx"), "the user's old file");
    EXPECT_FALSE(manager.SaveFileAs(path("out.spx").string(), QString()));
    // The message must name the missing encoder by its full BACKEND path.
    EXPECT_TRUE(box.contains(QString::fromStdString((root / "BACKEND" / "speexenc").string()))) << box.toStdString();
    EXPECT_EQ(readFile(path("out.spx")), "the user's old file");
}

class PellinorSaveFailure : public Pellinor {
protected:
    void SetUp() override {
        fs::create_directory(path("out"));
        writeFile(target, old);
        // Ten seconds of stereo noise, kept on disk. Its data file is already in tmp, so that
        // listing is the baseline.
        openWave({.rate = 44100, .channels = 2, .frames = 44100 * 10, .signal = "whitenoise"}, false);
        tmpBefore = folderNames(root / "tmp");
    }
    void expectOldFileAlone() {
        EXPECT_EQ(readFile(target), old);
        // Only the old target may be in out: no partial or work file beside it.
        EXPECT_EQ(folderNames(path("out")), std::vector<std::string>{"song.spx"}) << "no work file stays";
        EXPECT_EQ(folderNames(root / "tmp"), tmpBefore) << "no input file stays";
    }

    const fs::path target = path("out") / "song.spx";
    const std::string old = "the user's old file";
    std::vector<std::string> tmpBefore;
};

TEST_F(PellinorSaveFailure, AnEncoderDyingHalfWayLeavesTheOldFile) {
    // The fake encoder writes the start of an Ogg file to its output, then kills itself with
    // SIGKILL.
    fakeTool("speexenc", "eval out=\\${$#}; printf 'OggS partial' > \"$out\"; kill -9 $$");
    EXPECT_FALSE(saveSpeex(target));
    EXPECT_TRUE(prompts.texts().value(0).startsWith(kSaveFailed)) << prompts.texts().join('\n').toStdString();
    expectOldFileAlone();
}

TEST_F(PellinorSaveFailure, AnEncoderThatWritesNothingFailsTheSave) {
    // Exits with success but writes no output, which must still fail the save.
    fakeTool("speexenc", "exit 0");
    EXPECT_FALSE(saveSpeex(target));
    EXPECT_TRUE(prompts.texts().value(0).startsWith(kSaveFailed));
    expectOldFileAlone();
}

TEST_F(PellinorSaveFailure, AFullDiskLeavesTheOldFile) {
    whenModal([](QWidget* dialog) { press(dialog, "ButtonOK"); });
    bool saved = true;
    {
        // 16 KiB is far below the encoded size of ten seconds of noise.
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.active());
        saved = manager.SaveFileAs(target.string(), QString());
    }
    EXPECT_FALSE(saved);
    expectOldFileAlone();
}

TEST_F(PellinorSaveFailure, ACancelledOptionsDialogLeavesTheOldFileWithoutAQuestion) {
    whenModal([](QWidget* dialog) { press(dialog, "ButtonCancel"); });
    EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
    EXPECT_TRUE(prompts.asked().empty());
    expectOldFileAlone();
}

TEST_F(PellinorSaveFailure, ACancelWhileEncodingLeavesTheOldFileWithoutAQuestion) {
    progress.cancelAt(0);
    EXPECT_FALSE(saveSpeex(target));
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    expectOldFileAlone();
}

TEST_F(PellinorSaveFailure, ASuccessfulSaveReplacesTheOldFile) {
    ASSERT_TRUE(saveSpeex(target)) << prompts.texts().join('\n').toStdString();
    // The replaced file must start with the Ogg capture pattern.
    EXPECT_EQ(readFile(target).substr(0, 4), "OggS");
    EXPECT_EQ(folderNames(path("out")), std::vector<std::string>{"song.spx"});
    EXPECT_EQ(folderNames(root / "tmp"), tmpBefore);
}

} // namespace

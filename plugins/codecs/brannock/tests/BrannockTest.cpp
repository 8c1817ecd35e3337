// Brannock end to end: the real document manager and loader, Brannock.so and Debian's mpcdec and mpcenc in BACKEND,
// with media made by sox and mpcenc at test time; dialogs answered by object name as they appear.
#include "CodecTestHost.h"

#include "FileSizeLimit.h"
#include "Module.h"
#include "SoxMedia.h"
#include "TGrowingFileProgress.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include <QAbstractButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace platform = velmor::platform;

using namespace velmor::test;

namespace {

namespace fs = std::filesystem;

// Index passed to host.lines for the title tag line.
constexpr int kTitle = 2;
// One second of CD audio: 44100 frames × 2 channels × 2 bytes = 176400 bytes.
constexpr int64_t kCdBytesPerSecond = 176400;
// Host messages the tests compare exactly or by prefix.
const QString kOpenFailed = QStringLiteral("打开文件失败!");
const QString kSaveFailed = QStringLiteral("以“MusePack音乐(*.mpc)”格式保存失败：保存文件失败!");
const QString kCdOnly = QStringLiteral("MPC格式本身只支持CD音质格式的数据，即\n44.1kHz，立体声，16位的音频数据。");

// The encoder's input names a save leaves in the temporary folder.
std::vector<std::string> encoderInputs(const fs::path& folder) {
    // Collects names starting with "FE_"; rfind with position 0 only tests the prefix.
    std::vector<std::string> found;
    for (const std::string& n : folderNames(folder))
        if (n.rfind("FE_", 0) == 0) found.push_back(n);
    return found;
}

// Names in folder that are not in the allowed list.
std::vector<std::string> strayFiles(const fs::path& folder, const std::vector<std::string>& names) {
    std::vector<std::string> stray;
    for (const std::string& n : folderNames(folder))
        if (std::find(names.begin(), names.end(), n) == names.end()) stray.push_back(n);
    return stray;
}

class Brannock : public ::testing::Test {
protected:
    // Both tools are installed in BACKEND for every test of this fixture.
    Brannock() : host(VELMOR_BRANNOCK_PLUGIN, "Brannock.so", VELMOR_WAVIO_PLUGIN, {"mpcdec", "mpcenc"}) {}

    void openWave(const WaveSpec& spec, bool inMemory, const std::string& name = "source.wav") {
        ASSERT_TRUE(host.openWave(spec, inMemory, name));
    }

    bool saveMpc(const fs::path& target) { return host.save(target); }

    bool openMpc(const fs::path& file) {
        // The press is queued before OpenFile because the range dialog is modal and appears during
        // the open.
        host.modals.press("ButtonDecode");
        return host.manager.OpenFile(file.string(), QString());
    }

    // An MPC file made by mpcenc itself from CD-format samples.
    fs::path mpcFile(const std::string& name, int seconds) {
        // A sine WAV from the sox helper becomes raw samples, which mpcenc encodes; --overwrite is
        // needed because the tool otherwise keeps asking.
        const fs::path wav = host.path(name + ".wav"), raw = host.path(name + ".raw"), mpc = host.path(name + ".mpc");
        makeWave(wav, {.rate = 44100, .channels = 2, .frames = 44100 * seconds, .signal = "sine"});
        writeFile(raw, soxSamples(wav));
        EXPECT_TRUE(run({"mpcenc", "--silent", "--overwrite", raw.string(), mpc.string()}));
        return mpc;
    }

    std::string text() const { return host.prompts.texts().join('\n').toStdString(); }

    CodecTestHost host;
};

TEST_F(Brannock, SavedDocumentsReopenWithTheSourceLengthAndTheirDataFileStays) {
    // The same save-and-reopen runs for a document in memory and one in a temporary data file.
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "temporary file");
        // 3 seconds plus 17 frames, not a whole number of seconds, so the reopened length shows
        // that no padding was added.
        openWave({.rate = 44100, .channels = 2, .frames = 44100 * 3 + 17}, inMemory);
        const int64_t length = host.manager.ActiveWave()->FDataLength;
        const std::string dataFile = host.manager.ActiveWave()->FDataFileName;
        const fs::path mpc = host.path("saved.mpc");
        ASSERT_TRUE(saveMpc(mpc)) << text();
        if (!inMemory) {
            // Saving must neither rename nor resize the document's data file.
            EXPECT_EQ(host.manager.ActiveWave()->FDataFileName, dataFile) << "the data file is never renamed";
            EXPECT_EQ(fs::file_size(dataFile), uintmax_t(length));
        }
        // The encoder's input file is removed after the save.
        EXPECT_EQ(encoderInputs(host.tempFolder()), std::vector<std::string>{});
        const ProcessResult info = runProcess({"mpcdec", "-i", mpc.string()});
        EXPECT_TRUE(info.errors.contains("samplerate: 44100 Hz")) << info.errors.toStdString();
        ASSERT_TRUE(host.manager.CloseAllFiles());

        ASSERT_TRUE(openMpc(mpc)) << text();
        EXPECT_EQ(host.manager.ActiveWave()->FDataLength, length) << "mpcenc is gapless";
        EXPECT_EQ(host.manager.ActiveWave()->FFormat.SamplesPerSec, 44100u);
        EXPECT_EQ(host.manager.ActiveWave()->FFormat.Channels, 2u);
        // The last position shown under the decoding caption reaches 100.
        EXPECT_EQ(host.progress.positionsUnder[QStringLiteral("正在解码")].back(), 100);
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
    EXPECT_TRUE(host.prompts.asked().empty()) << text();
    EXPECT_TRUE(host.modals.allUsed());
    // After both rounds the root holds only the fixture's folders, the source and the saved file.
    EXPECT_EQ(strayFiles(host.root_, {"BACKEND", "PlugIn", "tmp", "source.wav", "saved.mpc"}),
              std::vector<std::string>{});
}

// The data file is one second longer than FDataLength (44100 × 4 = 176400 bytes), and the saved
// file must still count only the document's 44100 samples.
TEST_F(Brannock, BytesBehindTheDataInTheDataFileAreNotEncoded) {
    openWave({.rate = 44100, .channels = 2, .frames = 44100}, false);
    const velmor::TWaveObject& doc = *host.manager.ActiveWave();
    // As an edit leaves a file it could not cut back.
    fs::resize_file(doc.FDataFileName, uintmax_t(doc.FDataLength) + 44100 * 4);
    const fs::path mpc = host.path("shorter.mpc");
    ASSERT_TRUE(saveMpc(mpc)) << text();
    EXPECT_EQ(encoderInputs(host.tempFolder()), std::vector<std::string>{});
    const ProcessResult info = runProcess({"mpcdec", "-i", mpc.string()});
    EXPECT_TRUE(info.errors.contains("(44100 samples)")) << info.errors.toStdString();
}

TEST_F(Brannock, TagsWithAnyTextComeBackAsMpcLines) {
    openWave({.rate = 44100, .channels = 2, .frames = 44100}, true);
    // Tag texts that would do harm if run through a shell; the file "pwned" must not appear, so no
    // tag text ran as a command.
    host.addHostileTags("FLAC - ");
    const fs::path mpc = host.path("tagged.mpc");
    ASSERT_TRUE(saveMpc(mpc)) << text();
    EXPECT_FALSE(fs::exists(host.path("pwned")));
    ASSERT_TRUE(host.manager.CloseAllFiles());

    ASSERT_TRUE(openMpc(mpc)) << text();
    host.expectTagLines("MPC - ");
}

// A ten-second file decoded whole gives 10 × 176400 bytes; that decode is the reference for the
// ranged opens.
TEST_F(Brannock, ARangeOfTheFileIsThatPartOfTheWholeDecode) {
    const fs::path mpc = mpcFile("ten", 10);
    ASSERT_TRUE(openMpc(mpc));
    const std::string whole = host.samples();
    ASSERT_EQ(int64_t(whole.size()), 10 * kCdBytesPerSecond);
    // A file without tags still gets its title line with an empty value.
    EXPECT_TRUE(host.lines(kTitle) == std::vector<std::string>{"MPC - Title: "}) << "a file without tags";
    ASSERT_TRUE(host.manager.CloseAllFiles());
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "data file");
        host.modals.then([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Decode MPC");
            auto* bar = dialog->findChild<QSlider*>("TrackBarDuration");
            EXPECT_EQ(bar->maximum(), 10);
            bar->setValue(2);
            dialog->findChild<QAbstractButton*>("ButtonSetBegin")->click();
            bar->setValue(5);
            dialog->findChild<QAbstractButton*>("ButtonSetEnd")->click();
            dialog->findChild<QAbstractButton*>("ButtonDecode")->click();
        });
        // 1 << 20 is 1048576 bytes; the three-second range (529200 bytes) fits under it and stays
        // in memory, while a threshold of 0 sends it to a data file.
        host.manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
        ASSERT_TRUE(host.manager.OpenFile(mpc.string(), QString()));
        EXPECT_EQ(host.manager.ActiveWave()->FInMemory, inMemory);
        // Range 2 s to 5 s: bytes from 2 × 176400 = 352800, length 3 × 176400 = 529200.
        EXPECT_TRUE(host.samples() == whole.substr(2 * kCdBytesPerSecond, 3 * kCdBytesPerSecond));
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
}

TEST_F(Brannock, DocumentsNotInCdFormatAreRefusedWithTheirBox) {
    // Each spec differs from CD format in one property: rate, channels or bits.
    for (const WaveSpec& spec : {WaveSpec{.rate = 48000, .channels = 2, .bits = 16, .frames = 4800},
                                 WaveSpec{.rate = 44100, .channels = 1, .bits = 16, .frames = 4410},
                                 WaveSpec{.rate = 44100, .channels = 2, .bits = 8, .frames = 4410}}) {
        SCOPED_TRACE(std::to_string(spec.rate) + " Hz " + std::to_string(spec.channels) + " channel(s)");
        openWave(spec, true);
        host.prompts.clear();
        host.modals.clear();
        EXPECT_FALSE(host.manager.SaveFileAs(host.path("refused.mpc").string(), QString()));
        // Each refusal shows exactly one box with the CD-only text and one failed-save prompt, and
        // creates no target file.
        EXPECT_EQ(host.modals.boxTexts, std::vector<QString>{kCdOnly});
        ASSERT_EQ(host.prompts.asked().size(), 1u);
        EXPECT_TRUE(host.prompts.texts()[0].startsWith(kSaveFailed)) << text();
        EXPECT_FALSE(fs::exists(host.path("refused.mpc")));
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
}

TEST_F(Brannock, ForeignEmptyOrTruncatedFilesFailToOpenAndLeaveNoDataFile) {
    const std::string good = readFile(mpcFile("good", 3));
    makeWave(host.path("ok.wav"), {.rate = 44100, .channels = 2, .frames = 4410});
    // A wrong format, an empty file, and two truncations of a valid file.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a WAV file named .mpc", readFile(host.path("ok.wav"))},
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"only its head", good.substr(0, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = host.path("bad.mpc");
        writeFile(file, c.bytes);
        host.prompts.clear();
        host.modals.press("ButtonDecode");
        EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
        ASSERT_FALSE(host.prompts.asked().empty());
        EXPECT_TRUE(host.prompts.texts()[0].startsWith(kOpenFailed)) << text();
        // Every failed open leaves the temporary folder empty and no document open.
        EXPECT_EQ(folderNames(host.tempFolder()), std::vector<std::string>{});
        EXPECT_EQ(documentCount(host.manager), 0);
        host.modals.clear();
    }
}

TEST_F(Brannock, AFullDiskWhileDecodingFailsTheOpenAndLeavesNoDataFile) {
    const fs::path mpc = mpcFile("full", 3);
    host.manager.FThresholdOfMemoryOrDisk = 1 << 20;
    host.modals.press("ButtonDecode");
    bool opened = true;
    {
        // The size limit holds only inside this block; the decoded three seconds (529200 bytes)
        // exceed 64 KiB, so the decode's writes fail.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        opened = host.manager.OpenFile(mpc.string(), QString());
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(folderNames(host.tempFolder()), std::vector<std::string>{});
}

TEST_F(Brannock, CancelsWhileDecodingOrInTheRangeDialogEndTheOpenWithoutARawOffer) {
    const fs::path mpc = mpcFile("long", 20);
    // First cancel: the range dialog is cancelled before any decode.
    host.modals.press("ButtonCancel");
    EXPECT_FALSE(host.manager.OpenFile(mpc.string(), QString()));
    // Second cancel: the first progress position under the decoding caption cancels the running
    // decode; neither cancel may ask a question.
    host.progress.cancelOnPosition = true;
    host.progress.cancelUnder = QStringLiteral("正在解码");
    EXPECT_FALSE(openMpc(mpc));
    EXPECT_TRUE(host.prompts.asked().empty()) << text();
    EXPECT_EQ(folderNames(host.tempFolder()), std::vector<std::string>{});
}

TEST_F(Brannock, OpenAndSaveAsOfferMusepackFiles) {
    // Both filters must list the MPC entry.
    EXPECT_TRUE(host.manager.OpenFilter().contains(QStringLiteral("MusePack音乐(*.mpc)|*.mpc")))
        << host.manager.OpenFilter().toStdString();
    EXPECT_TRUE(host.manager.SaveFilter().contains(QStringLiteral("MusePack音乐(*.mpc)|*.mpc")))
        << host.manager.SaveFilter().toStdString();
}

TEST(BrannockTools, AMissingDecoderIsNamedInABoxAndTheOpenFails) {
    // Only mpcenc is installed; the open must name the missing mpcdec path in its box.
    CodecTestHost host(VELMOR_BRANNOCK_PLUGIN, "Brannock.so", VELMOR_WAVIO_PLUGIN, {"mpcenc"});
    const fs::path file = host.path("any.mpc");
    writeFile(file, "MPCK");
    EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
    ASSERT_EQ(host.modals.boxTexts.size(), 1u);
    EXPECT_TRUE(host.modals.boxTexts[0].contains(QString::fromStdString((host.backend() / "mpcdec").string())));
}

TEST(BrannockTools, AFailingDetailsRunFailsTheOpen) {
    CodecTestHost host(VELMOR_BRANNOCK_PLUGIN, "Brannock.so", VELMOR_WAVIO_PLUGIN, {"mpcenc"});
    // Reports rate and channels but no length, then exits with 3; the open must fail and leave no
    // file in the temporary folder.
    host.fakeTool("mpcdec", "echo 'samplerate: 44100 Hz' >&2; echo 'channels: 2' >&2; exit 3");
    const fs::path file = host.path("any.mpc");
    writeFile(file, "MPCK");
    EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
    EXPECT_EQ(folderNames(host.tempFolder()), std::vector<std::string>{});
}

// mpcdec prints nothing until its end: the bar follows its growing output.
TEST(BrannockTools, TheDecodeProgressFollowsTheGrowingOutput) {
    CodecTestHost host(VELMOR_BRANNOCK_PLUGIN, "Brannock.so", VELMOR_WAVIO_PLUGIN, {"mpcenc"});
    const fs::path go = host.path("go");
    // Half the data, then the rest once the test has seen the half (or after ten seconds).
    host.fakeTool("mpcdec",
                  "if [ \"$1\" = -i ]; then\n"
                  "  printf 'samplerate: 44100 Hz\\nchannels: 2\\nlength: 0:01 (44100 samples)\\n' >&2; exit 0\n"
                  "fi\n"
                  "head -c 88200 /dev/zero > \"$3\"\n"
                  "n=0; while [ ! -e '" +
                      go.string() +
                      "' ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done\n"
                      "head -c 88200 /dev/zero >> \"$3\"\n"
                      "echo '44100 samples decoded in 1 ms' >&2");
    QTimer watch;
    // Polls every 5 ms; once 50 has been shown, which is 88200 of 176400 bytes, it creates the go
    // file that lets the fake tool finish.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::vector<int>& seen = host.progress.positionsUnder[QStringLiteral("正在解码")];
        if (std::find(seen.begin(), seen.end(), 50) != seen.end()) writeFile(go, "");
    });
    watch.start(5);
    const fs::path file = host.path("any.mpc");
    writeFile(file, "MPCK");
    host.modals.press("ButtonDecode");
    ASSERT_TRUE(host.manager.OpenFile(file.string(), QString())) << host.prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(fs::exists(go)) << "the half was shown while the tool ran";
    EXPECT_EQ(host.progress.positionsUnder[QStringLiteral("正在解码")].back(), 100);
    EXPECT_EQ(host.manager.ActiveWave()->FDataLength, 176400);
}

// The entry as the loader binds it: what it reports, and the tool check before the data kind.
TEST(BrannockEntry, DescribesItselfAndChecksTheToolBeforeTheDataKind) {
    // Only mpcdec is installed, so the save operation must fail on the missing mpcenc.
    CodecTestHost host(VELMOR_BRANNOCK_PLUGIN, "Brannock.so", VELMOR_WAVIO_PLUGIN, {"mpcdec"});
    platform::Module* module = platform::loadLibrary((host.plugIns.plugIn() / "Brannock.so").string());
    ASSERT_NE(module, nullptr);
    const TPluginEntryProc entry = platform::getProcByOrdinal(module, 1);
    ASSERT_NE(entry, nullptr);
    TPluginInfoRecord info{};
    int32_t result = -1;
    // Ordinal 1 is the entry point; pmGetInfo fills the flags and captions.
    entry(pmGetInfo, &info, int32_t(sizeof info), &result);
    EXPECT_EQ(info.Flags, uint32_t(pfOpen | pfSave));
    EXPECT_EQ(info.AboutCaption.str(), "I/O PlugIn MusePack(*.mpc)");
    EXPECT_EQ(info.MenuGroup.str(), "About I/O Plugins");

    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.DataKind = pkAboutData;
    rec.HostExeName = (host.root_ / "velmor").string();
    // With a data kind the plug-in does not handle, the open reports an unsupported kind, while
    // the save fails first on the missing encoder.
    for (const auto& [operation, expected] : {std::pair{poOpen, prUnsupportedKind}, std::pair{poSave, prSaveFailed}}) {
        rec.Operation = operation;
        entry(pmExecute, &rec, int32_t(sizeof rec), &result);
        EXPECT_EQ(rec.Result, expected) << "mpcdec is there, mpcenc is not";
    }
    // Only the save's missing-tool check shows a box.
    EXPECT_EQ(host.modals.boxTexts.size(), 1u);
    platform::freeLibrary(module);
}

// Each test starts with the user's old text at the target and a five-second noise document, which
// must survive every failed save.
class BrannockSaveFailure : public Brannock {
protected:
    // The user's file under the target name, and a document kept in its data file.
    void SetUp() override {
        writeFile(target, old);
        openWave({.rate = 44100, .channels = 2, .frames = 44100 * 5, .signal = "whitenoise"}, inMemory());
    }
    virtual bool inMemory() const { return false; }

    void expectOldFileAlone() {
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(strayFiles(host.path("out"), {"song.mpc"}), std::vector<std::string>{});
        EXPECT_EQ(encoderInputs(host.tempFolder()), std::vector<std::string>{});
    }

    // Creates the "out" folder when the fixture is built, so SetUp can write the old file into it.
    const fs::path target = [this] {
        fs::create_directory(host.path("out"));
        return host.path("out") / "song.mpc";
    }();
    const std::string old = "the user's old file";
};

TEST_F(BrannockSaveFailure, AnEncoderDyingHalfWayLeavesTheOldFile) {
    // The fake encoder writes "partial" to its last argument, reports 45.3 percent and then kills
    // itself.
    host.fakeTool("mpcenc", "eval out=\\${$#}; printf partial > \"$out\"; printf ' 45.3 x\\r' >&2; kill -9 $$");
    EXPECT_FALSE(saveMpc(target));
    EXPECT_TRUE(host.prompts.texts().value(0).startsWith(kSaveFailed)) << text();
    expectOldFileAlone();
}

TEST_F(BrannockSaveFailure, AMissingEncoderLeavesTheOldFile) {
    fs::remove(host.backend() / "mpcenc");
    EXPECT_FALSE(host.manager.SaveFileAs(target.string(), QString()));
    EXPECT_EQ(host.modals.boxTexts.size(), 1u);
    expectOldFileAlone();
}

TEST_F(BrannockSaveFailure, AFullDiskLeavesTheOldFile) {
    // A 4 KiB file-size limit during the save makes the writes fail.
    EXPECT_FALSE(host.save(target, "ButtonOK", 4 * 1024));
    expectOldFileAlone();
}

TEST_F(BrannockSaveFailure, ACancelledOptionsDialogLeavesTheOldFileWithoutAQuestion) {
    EXPECT_FALSE(host.save(target, "ButtonCancel"));
    EXPECT_TRUE(host.prompts.asked().empty());
    expectOldFileAlone();
}

TEST_F(BrannockSaveFailure, ACancelWhileEncodingLeavesTheOldFileWithoutAQuestion) {
    host.progress.cancelOnPosition = true;
    host.progress.cancelUnder = QStringLiteral("正在编码");
    EXPECT_FALSE(saveMpc(target));
    EXPECT_TRUE(host.prompts.asked().empty()) << text();
    expectOldFileAlone();
}

TEST_F(BrannockSaveFailure, ASuccessfulSaveReplacesTheOldFile) {
    ASSERT_TRUE(saveMpc(target)) << text();
    EXPECT_EQ(readFile(target).substr(0, 4), "MPCK");
    EXPECT_EQ(strayFiles(host.path("out"), {"song.mpc"}), std::vector<std::string>{});
}

class BrannockSaveFailureInMemory : public BrannockSaveFailure {
protected:
    bool inMemory() const override { return true; }
};

// Cancelling on any progress position stops the save while the in-memory samples are written out
// as the encoder's input.
TEST_F(BrannockSaveFailureInMemory, ACancelWhileWritingTheInputLeavesTheOldFile) {
    host.progress.cancelOnPosition = true;
    EXPECT_FALSE(saveMpc(target));
    EXPECT_TRUE(host.prompts.asked().empty()) << text();
    expectOldFileAlone();
}

// PercentOf truncates to a whole percent and never passes 99: 455 of 1000 gives 45, 1000 or more
// of 1000 gives 99, and an expected size of 0 gives 0.
TEST(TGrowingFileProgress, TheShareOfTheExpectedBytesStaysBelowTheEnd) {
    using velmor::codecs::TGrowingFileProgress;
    EXPECT_EQ(TGrowingFileProgress::PercentOf(0, 1000), 0);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(455, 1000), 45);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(1000, 1000), 99);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(5000, 1000), 99);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(500, 0), 0);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(INT64_MAX, INT64_MAX / 2), 99);
    // INT64_MAX / 4 is just under half of INT64_MAX / 2, so truncation gives 49; these cases also
    // check that the largest sizes do not overflow.
    EXPECT_EQ(TGrowingFileProgress::PercentOf(INT64_MAX / 4, INT64_MAX / 2), 49);
    EXPECT_EQ(TGrowingFileProgress::PercentOf(INT64_MAX / 2 - 1, INT64_MAX / 2), 99);
}

} // namespace

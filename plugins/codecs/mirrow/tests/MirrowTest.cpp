// Mirrow end to end: the real document manager and loader, Mirrow.so and Debian's flac and metaflac in BACKEND, with
// media made by sox and flac at test time; dialogs answered by object name as they appear.
#include "CodecTestHost.h"

#include "FileSizeLimit.h"
#include "Module.h"
#include "SoxMedia.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>

namespace platform = velmor::platform;

using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Indexes into the active document's information lists, as passed to host.lines.
constexpr int kArtist = 0, kAlbum = 1, kTitle = 2, kTrack = 3;
// Failed opens are matched by this prefix, since more text may follow it in the same prompt.
const QString kOpenFailed = QStringLiteral("打开文件失败!");
// The raw offer after a failed save names the plug-in and its answer first.
const QString kSaveFailed = QStringLiteral("以“FLAC音乐(*.flac;*.fla)”格式保存失败：保存文件失败!");

// Hidden work files a save leaves beside its target, and anything else that is not in names.
std::vector<std::string> strayFiles(const fs::path& folder, const std::vector<std::string>& names) {
    // Keeps every name in the folder that names does not list; an empty result means the folder
    // holds only listed names, not necessarily all of them.
    std::vector<std::string> stray;
    for (const std::string& n : folderNames(folder))
        if (std::find(names.begin(), names.end(), n) == names.end()) stray.push_back(n);
    return stray;
}

// Each test gets its own host, built with the Mirrow and WavIO plug-ins and both tools linked, so
// files and documents never carry over between tests.
class Mirrow : public ::testing::Test {
protected:
    // gtest's ASSERT_TRUE returns only from this helper on failure, so the calling test goes on
    // and fails at its later checks.
    void openWave(const WaveSpec& spec, bool inMemory, const std::string& name = "source.wav") {
        ASSERT_TRUE(host.openWave(spec, inMemory, name));
    }

    // These return the host's verdict so a test can assert on it and print the prompts when it
    // fails.
    bool saveFlac(const fs::path& target) { return host.save(target); }

    bool openFlac(const fs::path& file) { return host.open(file); }

    // A FLAC file made by flac itself from raw samples, with metaflac's tags.
    fs::path flacFile(const std::string& name, const std::string& raw, int rate, int channels, int bits,
                      const std::vector<std::string>& tags = {}) {
        // The raw input and the FLAC output share the stem, both under the host's root.
        const fs::path rawFile = host.path(name + ".raw"), flac = host.path(name + ".flac");
        writeFile(rawFile, raw);
        // The raw-format flags describe the bytes sox wrote: 8-bit samples are unsigned as in
        // 8-bit WAV, wider ones signed, all little-endian; -f lets a loop reuse the same name.
        EXPECT_TRUE(run({"flac", "-s", "-f", "-o", flac.string(), "--force-raw-format",
                         bits == 8 ? "--sign=unsigned" : "--sign=signed", "--endian=little",
                         "--channels=" + std::to_string(channels), "--bps=" + std::to_string(bits),
                         "--sample-rate=" + std::to_string(rate), rawFile.string()}));
        // --no-utf8-convert hands the tag bytes to the file as given; metaflac runs only when
        // there are tags.
        std::vector<std::string> set{"metaflac", "--no-utf8-convert"};
        for (const std::string& t : tags) set.push_back("--set-tag=" + t);
        set.push_back(flac.string());
        if (!tags.empty()) { EXPECT_TRUE(run(set)); }
        return flac;
    }

    // Writes a WAV by spec and returns the sample bytes sox reads from it, the reference that
    // decoded documents are compared with.
    std::string rawOf(const WaveSpec& spec, const std::string& name) {
        const fs::path wav = host.path(name);
        makeWave(wav, spec);
        return soxSamples(wav);
    }

    CodecTestHost host{VELMOR_MIRROW_PLUGIN, "Mirrow.so", VELMOR_WAVIO_PLUGIN, {"flac", "metaflac"}};
};

TEST_F(Mirrow, SavedDocumentsReopenWithTheSameSamples) {
    const struct {
        int rate, channels;
        bool inMemory;
    } cases[] = {{11025, 1, true}, {22050, 2, true}, {44100, 2, true}, {11025, 1, false}, {44100, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s), " +
                     (c.inMemory ? "memory" : "temporary file"));
        // Three seconds at each rate, e.g. 11025 * 3 = 33075 frames of 16-bit white noise.
        openWave({.rate = c.rate, .channels = c.channels, .bits = 16, .frames = c.rate * 3, .signal = "whitenoise"},
                 c.inMemory);
        const std::string pcm = host.samples();
        const fs::path flac = host.path("saved.flac");
        ASSERT_TRUE(saveFlac(flac)) << host.prompts.texts().join('\n').toStdString();
        const ProcessResult info =
            runProcess({"metaflac", "--show-sample-rate", "--show-channels", "--show-bps", flac.string()});
        // metaflac prints each requested field on its own line in the order asked, e.g.
        // "22050\n2\n16\n".
        EXPECT_EQ(info.output.toStdString(), std::to_string(c.rate) + "\n" + std::to_string(c.channels) + "\n16\n");
        // Closing first makes the reopened file the active document that samples() reads.
        ASSERT_TRUE(host.manager.CloseAllFiles());
        ASSERT_TRUE(openFlac(flac)) << host.prompts.texts().join('\n').toStdString();
        EXPECT_EQ(host.samples(), pcm);
        EXPECT_EQ(host.manager.ActiveWave()->FFormat.SamplesPerSec, uint32_t(c.rate));
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
    // After all five saves: no question was asked, no scripted step is left, and the root holds
    // nothing but the listed names, so no work file survived.
    EXPECT_TRUE(host.prompts.asked().empty()) << host.prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(host.modals.allUsed());
    EXPECT_EQ(strayFiles(host.root_, {"BACKEND", "PlugIn", "tmp", "source.wav", "saved.flac", "calls.log"}),
              std::vector<std::string>{});
}

TEST_F(Mirrow, TagsWithAnyTextComeBackAsFlacLines) {
    openWave({.rate = 44100, .channels = 2, .frames = 4410}, true);
    host.addHostileTags("MP3 - ");
    const fs::path flac = host.path("tagged.flac");
    ASSERT_TRUE(saveFlac(flac));
    EXPECT_FALSE(fs::exists(host.path("pwned")));
    const ProcessResult exported = runProcess({"metaflac", "--no-utf8-convert", "--export-tags-to=-", flac.string()});
    // The title's Chinese text and quotes must reach the file byte for byte, which is why the
    // export also skips UTF-8 conversion.
    EXPECT_NE(exported.output.toStdString().find("TITLE=中文标题 \"quoted\"\n"), std::string::npos)
        << exported.output.toStdString();

    ASSERT_TRUE(host.manager.CloseAllFiles());
    ASSERT_TRUE(openFlac(flac));
    // Tags added with the "MP3 - " prefix come back with "FLAC - " after the reopen.
    host.expectTagLines("FLAC - ");
}

TEST_F(Mirrow, FilesMadeByFlacOpenEqualToTheirSourceWithTheirTags) {
    const struct { int rate, channels, bits; } cases[] = {{8000, 1, 8}, {22050, 2, 8}, {44100, 2, 16}, {48000, 1, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit " + std::to_string(c.channels) + " channel(s) at " +
                     std::to_string(c.rate));
        const std::string raw =
            rawOf({.rate = c.rate, .channels = c.channels, .bits = c.bits, .frames = c.rate * 2}, "src.wav");
        const fs::path flac = flacFile("made", raw, c.rate, c.channels, c.bits,
                                       {"title=lower case", "ARTIST=A", "ARTIST=B", "TRACKNUMBER=07"});
        ASSERT_TRUE(openFlac(flac)) << host.prompts.texts().join('\n').toStdString();
        EXPECT_EQ(host.samples(), raw);
        EXPECT_EQ(host.lines(kTitle), std::vector<std::string>{"FLAC - Title: lower case"});
        EXPECT_EQ(host.lines(kArtist), std::vector<std::string>{"FLAC - Artist: B"});
        EXPECT_EQ(host.lines(kTrack), std::vector<std::string>{"FLAC - Track: 07"});
        EXPECT_EQ(host.lines(kAlbum), std::vector<std::string>{"FLAC - Album: "});
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
}

// flac reports progress by time: a decode of five minutes is over before its second report, an encode is not.
TEST_F(Mirrow, FiveMinutesShowRisingProgressAndComeBackWhole) {
    // 44100 * 300 frames of 16-bit stereo is about 53 MB, held in a temporary file rather than in
    // memory.
    openWave({.rate = 44100, .channels = 2, .frames = 44100 * 300, .signal = "whitenoise"}, false);
    const std::string pcm = host.samples();
    const fs::path flac = host.path("long.flac");
    ASSERT_TRUE(saveFlac(flac));
    std::vector<int> inside;
    // Only positions strictly between 0 and 100 under the encoding caption count: at least two of
    // them, in rising order.
    for (int p : host.progress.positionsUnder[QStringLiteral("正在编码")])
        if (p > 0 && p < 100) inside.push_back(p);
    EXPECT_GE(inside.size(), 2u) << "progress between the ends";
    EXPECT_TRUE(std::is_sorted(inside.begin(), inside.end()));
    EXPECT_EQ(host.progress.positionsUnder[QStringLiteral("正在编码")].back(), 100);

    ASSERT_TRUE(host.manager.CloseAllFiles());
    ASSERT_TRUE(openFlac(flac));
    EXPECT_EQ(host.samples(), pcm);
    EXPECT_EQ(host.progress.positionsUnder[QStringLiteral("正在解码")].back(), 100);
}

TEST_F(Mirrow, ARangeOfTheFileOpensInMemoryOrInItsDataFileByTheThreshold) {
    const int rate = 11025;
    const std::string raw =
        rawOf({.rate = rate, .channels = 1, .frames = rate * 10, .signal = "whitenoise"}, "ten.wav");
    const fs::path flac = flacFile("ten", raw, rate, 1, 16);
    // Mono 16-bit at 11025 Hz is 22050 bytes a second, so the expected range from second 2 to 5
    // starts at byte 44100 and is 66150 bytes long.
    const int64_t bytesPerSecond = rate * 2;
    const std::string expected = raw.substr(2 * bytesPerSecond, 3 * bytesPerSecond);
    // 66150 / 1024 is 64, so the thresholds are 63, 64 and 65 KiB (64512, 65536, 66560 bytes);
    // only 65 KiB exceeds the range, so only delta 1 opens it in memory.
    for (const int delta : {-1, 0, 1}) {
        SCOPED_TRACE("threshold " + std::to_string(delta) + " from the range's size");
        // The manager takes the threshold in KiB; the range is 66150 bytes, so choose around it by the range.
        host.modals.then([](QWidget* dialog) {
            auto* bar = dialog->findChild<QSlider*>("TrackBarDuration");
            bar->setValue(2);
            dialog->findChild<QAbstractButton*>("ButtonSetBegin")->click();
            bar->setValue(5);
            dialog->findChild<QAbstractButton*>("ButtonSetEnd")->click();
            dialog->findChild<QAbstractButton*>("ButtonDecode")->click();
        });
        const int64_t thresholdKB = (int64_t(expected.size()) / 1024) + delta;
        host.manager.FThresholdOfMemoryOrDisk = int32_t(thresholdKB);
        ASSERT_TRUE(host.manager.OpenFile(flac.string(), QString()));
        EXPECT_EQ(host.samples(), expected);
        EXPECT_EQ(host.manager.ActiveWave()->FInMemory, int64_t(expected.size()) < thresholdKB * 1024);
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
}

TEST_F(Mirrow, SetEndAtTheEndKeepsEveryDecodedByte) {
    const int rate = 11025;
    // Ten seconds and 99 frames: the bar counts ten whole seconds.
    const std::string raw = rawOf({.rate = rate, .channels = 1, .frames = rate * 10 + 99}, "tail.wav");
    const fs::path flac = flacFile("tail", raw, rate, 1, 16);
    host.modals.then([](QWidget* dialog) {
        auto* bar = dialog->findChild<QSlider*>("TrackBarDuration");
        EXPECT_EQ(bar->maximum(), 10);
        bar->setValue(10);
        dialog->findChild<QAbstractButton*>("ButtonSetEnd")->click();
        dialog->findChild<QAbstractButton*>("ButtonDecode")->click();
    });
    ASSERT_TRUE(host.manager.OpenFile(flac.string(), QString()));
    EXPECT_EQ(host.samples(), raw);
}

// A 48000 Hz document and an 8-bit one must both fail the save with one prompt, no plug-in dialog
// and no file.
TEST_F(Mirrow, DocumentsOfOtherRatesOrEightBitsAreRefusedWithoutABox) {
    for (const WaveSpec& spec : {WaveSpec{.rate = 48000, .channels = 2, .bits = 16, .frames = 4800},
                                 WaveSpec{.rate = 44100, .channels = 2, .bits = 8, .frames = 4410}}) {
        SCOPED_TRACE(std::to_string(spec.rate) + " Hz " + std::to_string(spec.bits) + "-bit");
        openWave(spec, true);
        // Clearing first leaves only the save's own prompt to count.
        host.prompts.clear();
        EXPECT_FALSE(host.manager.SaveFileAs(host.path("refused.flac").string(), QString()));
        EXPECT_EQ(host.modals.seen, std::vector<QString>{}) << "no dialog and no box of the plug-in";
        ASSERT_EQ(host.prompts.asked().size(), 1u);
        EXPECT_TRUE(host.prompts.texts()[0].startsWith(kSaveFailed)) << host.prompts.texts()[0].toStdString();
        EXPECT_FALSE(fs::exists(host.path("refused.flac")));
        ASSERT_TRUE(host.manager.CloseAllFiles());
    }
}

TEST_F(Mirrow, DamagedOrForeignFilesFailToOpenAndLeaveNoDataFile) {
    const std::string raw = rawOf({.rate = 22050, .channels = 2, .frames = 22050}, "ok.wav");
    const std::string good = readFile(flacFile("good", raw, 22050, 2, 16));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a WAV file named .flac", readFile(host.path("ok.wav"))},
        {"empty", ""},
        {"the stream cut in half", good.substr(0, good.size() / 2)},
        {"frames overwritten", good.substr(0, good.size() / 2) + std::string(good.size() / 2, '\x55')},
        {"24-bit samples", readFile(flacFile("wide", std::string(3 * 2 * 4410, '\x10'), 44100, 2, 24))},
        {"three channels", readFile(flacFile("three", std::string(2 * 3 * 4410, '\x10'), 44100, 3, 16))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = host.path("bad.flac");
        writeFile(file, c.bytes);
        host.prompts.clear();
        // The button is queued in case the range dialog appears; modals.clear at the end drops it
        // when it did not.
        host.modals.press("ButtonDecode");
        EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
        ASSERT_FALSE(host.prompts.asked().empty());
        EXPECT_TRUE(host.prompts.texts()[0].startsWith(kOpenFailed)) << host.prompts.texts()[0].toStdString();
        EXPECT_EQ(folderNames(host.path("tmp")), std::vector<std::string>{});
        EXPECT_EQ(velmor::test::documentCount(host.manager), 0);
        host.modals.clear();
    }
}

// flac checks its own writes and fails: nothing of ours is needed, and this keeps it so.
TEST_F(Mirrow, AFullDiskWhileDecodingFailsTheOpenAndLeavesNoDataFile) {
    // Three seconds of 16-bit stereo is 529200 sample bytes, far above the 64 KiB limit set during
    // the open.
    const std::string raw = rawOf({.rate = 44100, .channels = 2, .frames = 44100 * 3}, "full.wav");
    const fs::path flac = flacFile("full", raw, 44100, 2, 16);
    host.modals.press("ButtonDecode");
    bool opened = true;
    {
        // The limit object lives only for this block and is destroyed before the checks run.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        opened = host.manager.OpenFile(flac.string(), QString());
    }
    EXPECT_FALSE(opened);
    // value(0) gives an empty string when nothing was prompted, so the check fails instead of
    // indexing past the end.
    EXPECT_TRUE(host.prompts.texts().value(0).startsWith(kOpenFailed)) << host.prompts.texts().join('\n').toStdString();
    EXPECT_EQ(folderNames(host.path("tmp")), std::vector<std::string>{});
    EXPECT_EQ(velmor::test::documentCount(host.manager), 0);
}

TEST_F(Mirrow, ACancelWhileDecodingEndsTheOpenWithoutARawOffer) {
    const std::string raw = rawOf({.rate = 44100, .channels = 2, .frames = 44100 * 60}, "minute.wav");
    const fs::path flac = flacFile("minute", raw, 44100, 2, 16);
    // GetState reports a cancel once any position is recorded, so the decode is stopped at its
    // first progress report.
    host.progress.cancelOnPosition = true;
    EXPECT_FALSE(openFlac(flac));
    EXPECT_TRUE(host.prompts.asked().empty()) << host.prompts.texts().join('\n').toStdString();
    EXPECT_EQ(folderNames(host.path("tmp")), std::vector<std::string>{});
}

TEST(MirrowTools, AMissingToolIsNamedInABoxAndTheOpenFails) {
    // Only flac is linked; the open must fail with one box naming the missing metaflac by its full
    // BACKEND path.
    CodecTestHost host(VELMOR_MIRROW_PLUGIN, "Mirrow.so", VELMOR_WAVIO_PLUGIN, {"flac"});
    const fs::path file = host.path("any.flac");
    writeFile(file, "fLaC");
    EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
    ASSERT_EQ(host.modals.boxTexts.size(), 1u);
    EXPECT_TRUE(host.modals.boxTexts[0].contains(QString::fromStdString((host.backend() / "metaflac").string())))
        << host.modals.boxTexts[0].toStdString();
}

TEST(MirrowTools, AToolOthersMayWriteIsNotRun) {
    CodecTestHost host(VELMOR_MIRROW_PLUGIN, "Mirrow.so", VELMOR_WAVIO_PLUGIN, {"flac"});
    // The script leaves a marker beside itself if it runs; made writable by all with 0777, it must
    // stay unrun while the open fails with one box.
    host.fakeTool("metaflac", "touch \"$0.ran\"; exit 0");
    fs::permissions(host.backend() / "metaflac", fs::perms(0777));
    const fs::path file = host.path("any.flac");
    writeFile(file, "fLaC");
    EXPECT_FALSE(host.manager.OpenFile(file.string(), QString()));
    EXPECT_EQ(host.modals.boxTexts.size(), 1u);
    EXPECT_FALSE(fs::exists(host.backend() / "metaflac.ran"));
}

// The entry as the loader binds it: the tool check comes before the data kind, records of another interface
// version are left alone.
TEST(MirrowEntry, ChecksToolsBeforeTheDataKindAndLeavesOtherVersionsAlone) {
    for (const bool toolsThere : {true, false}) {
        SCOPED_TRACE(toolsThere ? "tools there" : "metaflac missing");
        CodecTestHost host(VELMOR_MIRROW_PLUGIN, "Mirrow.so", VELMOR_WAVIO_PLUGIN,
                           toolsThere ? std::vector<std::string>{"flac", "metaflac"}
                                      : std::vector<std::string>{"flac"});
        // The plug-in is loaded directly and its entry taken by ordinal 1, as the loader does.
        platform::Module* module = platform::loadLibrary((host.plugIns.plugIn() / "Mirrow.so").string());
        ASSERT_NE(module, nullptr);
        const TPluginEntryProc entry = platform::getProcByOrdinal(module, 1);
        ASSERT_NE(entry, nullptr);
        // An open of about-data: with the tools present the answer is prUnsupportedKind, with
        // metaflac missing it is prOpenFailed plus a box, showing the tool check comes first.
        THostPluginInterfaceRecord rec{};
        rec.Version = kInterfaceVersion;
        rec.Operation = poOpen;
        rec.DataKind = pkAboutData;
        rec.HostExeName = (host.root_ / "velmor").string();
        int32_t result = -1;
        entry(pmExecute, &rec, int32_t(sizeof rec), &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(rec.Result, toolsThere ? prUnsupportedKind : prOpenFailed);
        EXPECT_EQ(host.modals.boxTexts.size(), toolsThere ? 0u : 1u);

        // The about box: the four texts go to the host's hsShowAbout.
        struct AboutSeen {
            int calls = 0;
            std::string name, comment;
        } seen;
        THostProcAboutData about{};
        THostPluginInterfaceRecord aboutRec{};
        aboutRec.Version = kInterfaceVersion;
        aboutRec.DataKind = pkAboutData;
        aboutRec.Data = &about;
        aboutRec.Context = &seen;
        // A captureless lambda converts to the callback pointer; it ignores other services, and
        // data points at a pointer to the about record.
        aboutRec.HostCallback = [](void* context, int32_t service, void** data, int32_t*, int32_t* result) {
            auto& s = *static_cast<AboutSeen*>(context);
            if (service != hsShowAbout) return;
            const auto& a = **reinterpret_cast<THostProcAboutData**>(data);
            ++s.calls;
            s.name = a.AboutName.str();
            s.comment = a.AboutComment.str();
            *result = 0;
        };
        entry(pmAbout, &aboutRec, int32_t(sizeof aboutRec), &result);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.name, "PlugIn of file type FLAC (*.flac) for Velmor");
        EXPECT_FALSE(seen.comment.empty());

        // A record of interface version 2 with Result preset to 77: the call still returns 1 but
        // must leave Result as it was.
        rec.Version = 2;
        rec.Result = 77;
        entry(pmExecute, &rec, int32_t(sizeof rec), &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(rec.Result, 77);
        platform::freeLibrary(module);
    }
}

// Each test starts with the user's old file at out/song.flac and a ten-second stereo noise
// document in a temporary file, and checks that file afterwards.
class MirrowSaveFailure : public Mirrow {
protected:
    // The user's file under the target name before the save.
    void SetUp() override {
        writeFile(target, old);
        openWave({.rate = 44100, .channels = 2, .frames = 44100 * 10, .signal = "whitenoise"}, false);
    }

    void expectOldFileAlone() {
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(strayFiles(host.path("out"), {"song.flac"}), std::vector<std::string>{});
    }

    // Runs as the fixture is built, after the host declared in Mirrow, so the out folder exists
    // before SetUp writes into it.
    const fs::path target = [this] {
        fs::create_directory(host.path("out"));
        return host.path("out") / "song.flac";
    }();
    const std::string old = "the user's old file";
};

TEST_F(MirrowSaveFailure, AnEncoderFailingHalfWayLeavesTheOldFile) {
    // Writes part of its output and progress, then fails.
    host.fakeTool("flac", "printf partial > \"$3\"; printf 'in: 40%% complete\\b\\b\\b' >&2; exit 1");
    EXPECT_FALSE(saveFlac(target));
    EXPECT_TRUE(host.prompts.texts().value(0).startsWith(kSaveFailed));
    expectOldFileAlone();
}

TEST_F(MirrowSaveFailure, AFailingTagStepFailsTheSaveAndLeavesTheOldFile) {
    // The real flac encodes, then the tag step fails.
    host.fakeTool("metaflac", "exit 1");
    EXPECT_FALSE(saveFlac(target));
    EXPECT_TRUE(host.prompts.texts().value(0).startsWith(kSaveFailed));
    expectOldFileAlone();
}

TEST_F(MirrowSaveFailure, AFullDiskLeavesTheOldFile) {
    // Ten seconds of 16-bit stereo is 1764000 bytes, well past the 64 KiB limit.
    EXPECT_FALSE(host.save(target, "ButtonOK", 64 * 1024));
    expectOldFileAlone();
}

TEST_F(MirrowSaveFailure, ACancelledOptionsDialogLeavesTheOldFileWithoutAQuestion) {
    EXPECT_FALSE(host.save(target, "ButtonCancel"));
    EXPECT_TRUE(host.prompts.asked().empty());
    expectOldFileAlone();
}

TEST_F(MirrowSaveFailure, ACancelWhileEncodingLeavesTheOldFileWithoutAQuestion) {
    host.progress.cancelOnPosition = true;
    EXPECT_FALSE(saveFlac(target));
    EXPECT_TRUE(host.prompts.asked().empty()) << host.prompts.texts().join('\n').toStdString();
    expectOldFileAlone();
}

TEST_F(MirrowSaveFailure, ASuccessfulSaveReplacesTheOldFileWithVerifyOn) {
    host.modals.then([](QWidget* dialog) {
        // Turns verify on before pressing OK; the saved file must start with the fLaC marker and
        // leave no other files in out.
        dialog->findChild<QAbstractButton*>("CheckBoxVerifyOutput")->click();
        dialog->findChild<QAbstractButton*>("ButtonOK")->click();
    });
    ASSERT_TRUE(host.manager.SaveFileAs(target.string(), QString())) << host.prompts.texts().join('\n').toStdString();
    EXPECT_EQ(readFile(target).substr(0, 4), "fLaC");
    EXPECT_EQ(strayFiles(host.path("out"), {"song.flac"}), std::vector<std::string>{});
}

} // namespace

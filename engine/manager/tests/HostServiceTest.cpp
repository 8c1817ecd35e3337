// The host services and the two processing hooks as a plug-in meets them: the probe plug-in loaded by the real
// loader runs on documents in memory and in temporary files, records undo and redo, changes data, files and
// formats, asks for everything else the host offers, and hands in records the host must refuse.
#include "CriticalSections.h"
#include "FakeWaveBackend.h"
#include "HostAbout.h"
#include "ManagerTestHost.h"
#include "PlaybackEngine.h"
#include "PlugInTestFolder.h"
#include "ScriptedPrompts.h"
#include "TClipboardArrayManager.h"
#include "TWaveObjectManager.h"
#include "TWavePreview.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace platform = velmor::platform;

namespace {

namespace fs = std::filesystem;
using namespace velmor::test;
using velmor::TWaveObject;

// Slots of the probe's entries.
enum Probe { Invert = 1, StopHalfWay, AbortAtOnce, Append, ToMemory, SameData, Services, Invalid, AbortWhileRecording };

// Byte strings compared without printing them: the first difference and the sizes.
::testing::AssertionResult same(const std::string& a, const std::string& b) {
    // Equal strings pass at once; otherwise i stops at the first differing index or at the end of
    // the shorter string, so "abc" against "abd" reports sizes 3 and 3, first difference at 2.
    if (a == b) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << i;
}

// Most document tests run once for each storage kind the manager can choose: data in memory and
// data in a file.
enum class Kind { Memory, Disk };
const Kind kKinds[] = {Kind::Memory, Kind::Disk};
const char* name(Kind k) { return k == Kind::Memory ? "memory" : "disk"; }

class HostServices : public ::testing::Test {
protected:
    // A threshold of 64 KB keeps the 8000-byte recording in memory and puts the 300000-byte one on
    // disk, which open asserts; the temp folder makes every data file land where TearDown looks
    // for leftovers.
    void SetUp() override {
        fs::create_directory(tmp());
        plugIns.addLibrary(VELMOR_PROBE_PLUGIN, "HostServiceProbe.so");
        manager.FTempDir = tmp().string();
        manager.FThresholdOfMemoryOrDisk = 64;
        ASSERT_TRUE(manager.Initialize(plugIns.plugIn().string()));
    }

    // Finalize frees every document with its undo files, so any name still in the temp folder is a
    // file the host failed to delete.
    void TearDown() override {
        manager.Finalize();
        const std::vector<std::string> left = folderNames(tmp());
        EXPECT_TRUE(left.empty()) << "temporary files left behind: " << ::testing::PrintToString(left);
    }

    fs::path tmp() const { return root / "tmp"; }
    TWaveObject& active() { return *manager.ActiveWave(); }

    // A document in memory (stereo, 16 bits, 8000 bytes) or in a data file (mono, 8 bits, three windows).
    void open(Kind kind) {
        const bool disk = kind == Kind::Disk;
        std::string bytes(disk ? 300000 : 8000, '\0');
        // Bytes vary from one to the next and from one 251-byte stretch to the next, so shifted or
        // misplaced data shows up as a difference.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
        writeFile(tmp() / "recorded.raw", bytes);
        const auto format = disk ? MakeWaveFormat(8000, 1, 8) : MakeWaveFormat(8000, 2, 16);
        // The recording becomes a new untitled document, and that document is the active one.
        ASSERT_TRUE(manager.NewFromRecording((tmp() / "recorded.raw").string(), format));
        ASSERT_EQ(active().FInMemory, !disk);
    }

    std::string samples() {
        const TWaveObject& w = active();
        // A memory document is its block up to FDataLength; a disk document is the start of its
        // data file, cut to FDataLength in case the file holds more.
        if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
        return readFile(w.FDataFileName).substr(0, size_t(w.FDataLength));
    }

    void select(int64_t start, int64_t end) {
        // Goes through ChangeView, so the selection is set the way the main window sets it, along
        // with the redraw it asks for.
        manager.ChangeView([&](velmor::WaveObjectView& v) { return v.SetSelection(start, end); });
    }

    // Clicks the probe's entry of this slot, just as its menu item would.
    void run(Probe slot) { manager.PlugInManager()->PlugInClick(slot); }

    // What the probe wrote since the last call.
    std::map<std::string, std::string> logged() {
        std::map<std::string, std::string> out;
        std::istringstream in(readFile(plugIns.log()));
        // Each line is a key, then spaces, then the rest of the line as its value; a later line
        // with the same key wins.
        for (std::string key, value; in >> key && std::getline(in >> std::ws, value);) out[key] = value;
        // Removing the log means the next call sees only what the probe writes after this point.
        fs::remove(plugIns.log());
        return out;
    }

    static std::string inverted(std::string s, size_t from, size_t to) {
        // Applies a bitwise not to each byte in [from, to), which is what the probe's Invert entry
        // does to the selection.
        for (size_t i = from; i < to; ++i) s[i] = char(~s[i]);
        return s;
    }

    PlugInTestFolder plugIns{"services", "VELMOR_PROBE_LOG"};
    const fs::path root = plugIns.root();
    velmor::ScriptedPrompts prompts;
    // Outlives the documents it played.
    velmor::PlaybackEngine engine{prompts};
    RecordingWindow window;
    // Declared last, so it is destroyed first, before the window, engine and prompts it refers to.
    velmor::TWaveObjectManager manager{prompts, &window};
};

TEST_F(HostServices, APlugInRunWithoutADocumentIsNeverCalled) {
    // No document is open, so the run must not reach the probe (empty log) and must ask the user
    // nothing.
    run(Invert);
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(HostServices, RecordedRunIsUndoneAndRedoneByteForByte) {
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples();
        // Across a window boundary of the disk document.
        const int64_t start = 4 * 1000, end = kind == Kind::Disk ? 200000 : 6000;
        select(start, end);
        // Input must be switched off exactly once during the run and be back on after it.
        const int inputOff = window.inputOffCount;
        run(Invert);
        EXPECT_TRUE(same(samples(), inverted(before, start, end)));
        EXPECT_FALSE(active().FSaved);
        EXPECT_EQ(window.inputOffCount, inputOff + 1) << "no input while the plug-in runs";
        EXPECT_TRUE(window.inputEnabled);
        QString caption;
        manager.GetLastFilterName(caption);
        // The probe's own name for this entry becomes the caption of the last filter.
        EXPECT_EQ(caption, QStringLiteral("反相"));
        ASSERT_TRUE(manager.CanUndo());

        // The selection is cleared first, so the check after Undo proves that Undo restored the
        // run's selection rather than simply keeping it.
        select(0, 0);
        EXPECT_TRUE(manager.Undo());
        EXPECT_TRUE(same(samples(), before));
        EXPECT_EQ(active().FRegion.SelStart, start) << "the selection of the run comes back";
        EXPECT_EQ(active().FRegion.SelEnd, end);
        EXPECT_TRUE(manager.Redo());
        EXPECT_TRUE(same(samples(), inverted(before, start, end)));
        EXPECT_FALSE(manager.CanRedo());
        EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
        // The run left the document unsaved; answering No to the save question lets CloseFile
        // close it, so the next kind starts with no document.
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
}

// The play thread reads a disk document window by window: a processing run begins only once it has let go.
TEST_F(HostServices, ProcessingWaitsUntilThePlaybackOfTheDocumentHasEnded) {
    // A fake wave backend stands in for the audio output during this test and is removed at its
    // end.
    auto backend = std::make_shared<platform::wave::FakeWaveBackend>(1);
    platform::wave::SetWaveBackend(backend);
    {
        open(Kind::Disk);
        const std::string before = samples();
        select(1000, 5000);
        // Plays the disk document through the engine, then pumps events for up to about five
        // seconds until the device reports that it is playing.
        ASSERT_TRUE(active().Play(&engine, 0, true, 1, nullptr));
        for (int i = 0; i < 5000 && !active().FPlaying; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(active().FPlaying) << "the device never started";
        // The run must end the playback and wait for the play thread: afterwards the engine is
        // idle, the play state is finished and the inversion is in place.
        run(Invert);
        EXPECT_FALSE(engine.Busy()) << "the plug-in ran while the play thread still held the document";
        EXPECT_FALSE(active().FPlaying);
        EXPECT_EQ(velmor::PlayState.load(), plsFinished);
        EXPECT_TRUE(same(samples(), inverted(before, 1000, 5000)));
    }
    platform::wave::SetWaveBackend(nullptr);
}

TEST_F(HostServices, AbortedRunTakesBackOnlyItsOwnStep) {
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples();
        // StopHalfWay begins a step, changes part of the data and stops; the host takes that step
        // back, which leaves neither an undo nor a redo.
        run(StopHalfWay);
        EXPECT_TRUE(same(samples(), before)) << "the half-done change is undone";
        EXPECT_FALSE(manager.CanUndo());
        EXPECT_FALSE(manager.CanRedo()) << "and not offered for redo";

        // The user's own edit stays when a run stops without having begun a step ...
        select(0, 400);
        ASSERT_TRUE(manager.Delete());
        const std::string edited = samples();
        // (also when the undo side it began was never finished)
        for (const Probe probe : {AbortAtOnce, AbortWhileRecording}) {
            run(probe);
            EXPECT_TRUE(same(samples(), edited));
            EXPECT_TRUE(manager.CanUndo());
        }
        // ... and when one that began a step is taken back.
        run(StopHalfWay);
        EXPECT_TRUE(same(samples(), edited));
        EXPECT_TRUE(manager.CanUndo());
        EXPECT_FALSE(manager.CanRedo());
        EXPECT_TRUE(manager.Undo());
        EXPECT_TRUE(same(samples(), before));
        EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
}

// A step the user declines to record leaves no history at all: the older steps could not be replayed over it.
TEST_F(HostServices, DeclinedLargeStepEmptiesTheHistory) {
    velmor::UndoWarningSettings warning;
    // The limit is small enough that recording the run's whole-document step asks the user first.
    warning.URDataSizeWarning = 4;
    manager.UndoRedoManager()->SetWarningSettings(warning);
    open(Kind::Memory);
    select(0, 400);
    ASSERT_TRUE(manager.Delete());
    ASSERT_TRUE(manager.CanUndo());
    const std::string edited = samples();
    select(0, 0);
    // The answer to the size question is No, with the no-more choice left off.
    prompts.answerNoMore(velmor::PromptAnswer::No, false);
    run(Invert);
    // There is exactly one question; the data still changes, but the history is emptied.
    EXPECT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(same(samples(), inverted(edited, 0, edited.size())));
    EXPECT_FALSE(active().FSaved);
    EXPECT_FALSE(manager.CanUndo());
}

TEST_F(HostServices, NewBlockOrNewDataFileIsAdoptedAndUndone) {
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples(), oldFile = active().FDataFileName;
        // The probe appends 1000 frames, so extra is 1000 x BlockAlign: 4000 bytes for stereo
        // 16-bit in memory and 1000 for mono 8-bit on disk.
        const int64_t extra = 1000 * active().FFormat.BlockAlign;
        run(Append);
        ASSERT_EQ(active().FDataLength, int64_t(before.size()) + extra);
        // Silence is 0x80, the midpoint of unsigned 8-bit samples, on disk, and 0 for signed
        // 16-bit samples in memory.
        const char silence = kind == Kind::Disk ? char(0x80) : 0;
        EXPECT_TRUE(same(samples(), before + std::string(size_t(extra), silence)));
        // The selection becomes exactly the appended part, which is the selection the plug-in set.
        EXPECT_EQ(active().FRegion.SelStart, before.size()) << "the plug-in's selection";
        EXPECT_EQ(active().FRegion.SelLength, extra);
        // On disk the plug-in hands in a new data file and the old one is deleted; in memory it
        // hands in a new block whose buffer size equals the data length.
        if (kind == Kind::Disk) {
            EXPECT_NE(active().FDataFileName, oldFile);
            EXPECT_FALSE(fs::exists(oldFile)) << "the replaced data file goes";
            EXPECT_EQ(fs::file_size(active().FDataFileName), before.size() + extra);
        } else {
            EXPECT_EQ(active().FBufferSize, active().FDataLength);
        }
        EXPECT_TRUE(manager.Undo());
        EXPECT_TRUE(same(samples(), before));
        EXPECT_TRUE(manager.Redo());
        EXPECT_TRUE(same(samples(), before + std::string(size_t(extra), silence)));
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
}

TEST_F(HostServices, DiskDocumentMadeSmallMovesIntoMemory) {
    open(Kind::Disk);
    const std::string before = samples(), oldFile = active().FDataFileName;
    // ToMemory hands back the first 4000 bytes of the 300000-byte document as a memory block; the
    // old data file goes, yet Undo restores the full disk data.
    run(ToMemory);
    EXPECT_TRUE(active().FInMemory);
    EXPECT_TRUE(active().FDataFileName.empty());
    EXPECT_FALSE(fs::exists(oldFile));
    EXPECT_TRUE(same(samples(), before.substr(0, 4000)));
    EXPECT_EQ(active().FBufferSize, 4000);
    EXPECT_TRUE(manager.Undo());
    EXPECT_TRUE(same(samples(), before));
    EXPECT_TRUE(manager.Redo());
    EXPECT_TRUE(same(samples(), before.substr(0, 4000)));
}

TEST_F(HostServices, HandingBackTheDocumentsOwnBlockAndFileKeepsThem) {
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples(), file = active().FDataFileName;
        const uint8_t* block = active().FData;
        // SameData hands back the document's own block and file; the host must keep them rather
        // than free or delete data still in use.
        run(SameData);
        const auto log = logged();
        EXPECT_EQ(log.at("same-memory"), "0");
        EXPECT_EQ(log.at("same-data"), "0");
        EXPECT_EQ(active().FData, block);
        EXPECT_TRUE(same(samples(), before));
        if (kind == Kind::Disk) { EXPECT_TRUE(fs::exists(file)); }
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
}

TEST_F(HostServices, EveryOtherServiceAnswersThePlugIn) {
    open(Kind::Memory);
    select(0, 400);
    ASSERT_TRUE(manager.Delete());
    ASSERT_TRUE(manager.CanUndo());
    QStringList about;
    // The handler captures the four strings of the about box instead of showing it, and it is
    // reset after the run.
    velmor::SetShowAboutHandler([&](const QString& n, const QString& v, const QString& c, const QString& m) {
        about = {n, v, c, m};
    });
    run(Services);
    velmor::SetShowAboutHandler(nullptr);
    const auto log = logged();
    const std::map<std::string, std::string> expected = {
        {"getmem0", "1"},      {"getmem", "0"},        {"realloc", "0"},        {"freemem", "0"},
        {"about", "0"},        {"temp-result", "0"},   {"summary", "0"},        {"playstate", "-7"},
        {"preview1", "1"},     {"preview2", "0"},      {"preview-play", "0"},   {"preview-other", "9"},
        {"preview-free", "0"}, {"preview3", "1"},      {"pump", "0"},           {"purge", "0"},
        {"unknown", "0"},      {"threshold", "65536"}, {"interface-size", "1"},
    };
    // A key the probe never logged is reported as "missing", so the failure names that key.
    for (const auto& [key, value] : expected) EXPECT_EQ(log.count(key) ? log.at(key) : "missing", value) << key;
    EXPECT_EQ(about, QStringList({"探针", "1.2", "(C) 探针", "服务"}));
    // The temporary name must sit in the manager's temp folder and read QZP, then five capital
    // letters, then .TMP.
    const QRegularExpression temp("^" + QRegularExpression::escape(QString::fromStdString(tmp().string())) +
                                  "/QZP[A-Z]{5}\\.TMP$");
    EXPECT_TRUE(temp.match(QString::fromStdString(log.at("temp"))).hasMatch()) << log.at("temp");
    EXPECT_EQ(active().FDescription, "8000Hz,1 Channels,8 Bits");
    // The probe's purge call removed the Delete's step.
    EXPECT_FALSE(manager.CanUndo()) << "purged";
    // No preview document is left after the run.
    EXPECT_FALSE(manager.Preview().Exists());
}

TEST_F(HostServices, RecordsThePlugInGetsWrongAreRefusedAndChangeNothing) {
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples(), file = active().FDataFileName;
        const TWaveObject& w = active();
        const auto format = w.FFormat;
        run(Invalid);
        const auto log = logged();
        // The key "run" is skipped; nil-records must log 0, the temp- name checks other than
        // temp-count must log 11, and every other key must log 1.
        ASSERT_GT(log.size(), 20u);
        for (const auto& [key, value] : log) {
            if (key == "run") continue;
            const bool name = key.rfind("temp-", 0) == 0 && key != "temp-count";
            const std::string want = key == "nil-records" ? "0" : name ? "11" : "1";
            EXPECT_EQ(value, want) << key;
        }
        // After all the refused calls, the data, the data file, the block alignment and the
        // history are unchanged.
        EXPECT_TRUE(same(samples(), before));
        EXPECT_EQ(w.FDataFileName, file);
        EXPECT_EQ(w.FFormat.BlockAlign, format.BlockAlign);
        EXPECT_FALSE(manager.CanUndo());
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
}

TEST_F(HostServices, EditingCommandsGoThroughTheCurrentClip) {
    // The clipboard array is global; it gets a small threshold and this test's temp folder so
    // clips land where TearDown checks, and it is freed at the end.
    velmor::CreateClipboardArray(prompts);
    velmor::ClipboardArray->SetTempDir(tmp().string());
    velmor::ClipboardArray->SetThreshold(1024);
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(name(kind));
        open(kind);
        const std::string before = samples();
        select(400, 800);
        ASSERT_TRUE(manager.Cut());
        // Cutting 400..800 leaves the first 400 bytes followed by everything from 800 on.
        EXPECT_TRUE(same(samples(), before.substr(0, 400) + before.substr(800)));
        select(0, 0);
        ASSERT_TRUE(manager.Paste());
        // Pasting at 0 puts the 400 cut bytes at the front.
        EXPECT_TRUE(same(samples().substr(0, 400), before.substr(400, 400)));
        select(0, 400);
        // CopyToNew opens a new document holding the selected 400 bytes and activates it.
        ASSERT_TRUE(manager.CopyToNew());
        EXPECT_TRUE(same(samples(), before.substr(400, 400))) << "the new document is active";
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        // Closing the copy makes the first document active again; its two steps, Paste and Cut,
        // undo back to the original, and a third Undo finds nothing.
        EXPECT_TRUE(manager.Undo());
        EXPECT_TRUE(manager.Undo());
        EXPECT_TRUE(same(samples(), before));
        EXPECT_FALSE(manager.Undo());
        prompts.answer(velmor::PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
        prompts.clear();
    }
    velmor::FreeClipboardArray();
}

// The preview document plays through the program's play engine on device 0 and reports its states as any playback.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // The two-device fake backend is installed before any playback, and the preview plays
        // through the test's engine.
        platform::wave::SetWaveBackend(backend);
        preview.SetPlayEngine(&engine);
    }
    void TearDown() override {
        // Free stops a preview that is still playing before the backend is removed.
        preview.Free();
        platform::wave::SetWaveBackend(nullptr);
    }
    void fill(const std::string& bytes) {
        TWaveObject& w = *preview.Wave();
        // Fills the preview by hand as 16-bit mono at 8000 Hz, in a malloc'd block whose buffer
        // size equals its length.
        w.FFormat = MakeWaveFormat(8000, 1, 16);
        w.FData = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(w.FData, bytes.data(), bytes.size());
        w.FDataLength = w.FBufferSize = int64_t(bytes.size());
    }
    uint8_t control(int32_t command) {
        // Control never writes 9, so a 9 returned means the call left Done unchanged.
        uint8_t done = 9;
        preview.Control(command, done);
        return done;
    }
    // Runs the device clock and the queued calls until the condition holds (at most 10 s).
    template <typename Condition> bool runUntil(Condition&& condition, uint64_t frames = 0) {
        for (int i = 0; i < 10000 && !condition(); ++i) {
            if (frames) backend->advance(frames);
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    std::vector<uint8_t> played() {
        std::lock_guard<std::recursive_mutex> lock(backend->control().lock);
        return backend->control().played;
    }
    std::shared_ptr<platform::wave::FakeWaveBackend> backend = std::make_shared<platform::wave::FakeWaveBackend>(2);
    velmor::ScriptedPrompts prompts;
    velmor::PlaybackEngine engine{prompts};
    velmor::TWavePreview preview{prompts};
};

TEST_F(Preview, PlaysToTheEndOnDeviceZero) {
    ASSERT_TRUE(preview.Create());
    // Create made an empty document, so pvPlay answers 0.
    EXPECT_EQ(control(pvPlay), 0) << "nothing to play in an empty preview";
    const std::string bytes(200000, '\x11');
    fill(bytes);
    EXPECT_EQ(control(pvPlay), 1);
    ASSERT_TRUE(runUntil([&] { return velmor::PlayState.load() == plsPlaying; }));
    // The backend offers two devices, but the preview opens device 0.
    EXPECT_EQ(backend->control().lastOpenDevice, 0);
    // The clock is advanced 16384 frames per round until the play thread ends; every byte must
    // have reached the device, in order.
    ASSERT_TRUE(runUntil([&] { return !preview.Playing(); }, 16384));
    EXPECT_EQ(velmor::PlayState.load(), plsFinished);
    EXPECT_EQ(played(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(Preview, PauseResumeStopAndFreeWhilePlaying) {
    ASSERT_TRUE(preview.Create());
    fill(std::string(400000, '\x22'));
    EXPECT_EQ(control(pvStop), 0) << "nothing plays yet";
    ASSERT_EQ(control(pvPlay), 1);
    // A second play is refused while the first is still running.
    EXPECT_EQ(control(pvPlay), 0) << "one playback at a time";
    ASSERT_TRUE(runUntil([&] { return preview.Wave()->FPlaying.load(); }));
    EXPECT_EQ(control(pvPause), 1);
    EXPECT_EQ(velmor::PlayState.load(), plsPaused);
    // Both commands call PauseResume, so either one toggles the state.
    EXPECT_EQ(control(pvResume), 1) << "pause and resume both toggle";
    EXPECT_EQ(velmor::PlayState.load(), plsPlaying);
    // An unknown command leaves Done as it was.
    EXPECT_EQ(control(99), 9);
    // Freeing during playback stops it and waits for the play thread; afterwards the engine is
    // idle and the device is closed.
    preview.Free();
    EXPECT_FALSE(preview.Exists());
    EXPECT_FALSE(engine.Busy()) << "freed only after the play thread let go";
    EXPECT_EQ(velmor::PlayState.load(), plsFinished);
    EXPECT_EQ(backend->control().out, nullptr) << "device closed";
}

TEST_F(Preview, FreeingAPreviewThatNeverPlayedIsImmediate) {
    ASSERT_TRUE(preview.Create());
    fill(std::string(1000, '\x01'));
    preview.Free();
    EXPECT_FALSE(preview.Exists());
    // The preview never played, so no device was opened and Free did not wait.
    EXPECT_EQ(backend->control().opens, 0);
}

} // namespace

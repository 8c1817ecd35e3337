// The document manager end to end: the real loader, the real WAV plug-in copied into a private PlugIn folder, WAV
// files made by sox, scripted answers for every box and dialog.
#include "TWaveObjectManager.h"
#include "FileSizeLimit.h"
#include "FileStatus.h"
#include "HostAbout.h"
#include "HostServices.h"
#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "ProgressWindow.h"
#include "RiffInfoTable.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

using velmor::kRiffInfoCount;
using velmor::RIFFInfoDetail;
namespace platform = velmor::platform;

namespace {

namespace fs = std::filesystem;
using namespace velmor::test;
using velmor::PromptAnswer;
using velmor::ScriptedPrompts;
using velmor::TWaveObject;

// The question asked when no plug-in opens a file. Tests compare its exact text, and when the
// plug-in rejects a file its own error message comes first in the same box.
const QString kRawOpenQuestion = QStringLiteral("根据文件的类型无法打开文件，以“无格式数据”方式打开文件吗？");
// Builds the tail of the raw-save question for a given raw file name. It begins with a newline
// because it is always appended after a failure message or a no-plug-in message.
QString rawSaveQuestion(const std::string& rawName) {
    return QStringLiteral("\n要把音频数据以“无格式数据”方式保存为：") + QString::fromStdString(rawName) +
           QStringLiteral(" 吗？");
}

// Maps a four-letter INFO id to a zero-based list index. RIFFInfoDetail.IDs is searched from 1 to
// kRiffInfoCount, so an id found at IDs[3] gives list 2. An unknown id records a test failure and
// returns 0, so the caller's indexing stays in range.
int infoList(const std::string& id) {
    for (int i = 1; i <= kRiffInfoCount; ++i)
        if (RIFFInfoDetail.IDs[i] == id) return i - 1;
    ADD_FAILURE() << "no INFO tag " << id;
    return 0;
}

// Gives each test a private plug-in folder holding the WAV plug-in, a tmp folder for data files,
// scripted prompts and a recording window. The members are declared in dependency order: root is
// taken from plugIns, and manager receives prompts and window after they are built.
class Manager : public ::testing::Test {
protected:
    // tmp must exist before the manager writes data files into FTempDir. The fields are set before
    // Initialize so the loader sees them. The raw format of 2 channels at 16 bits gives 4-byte
    // frames, which the raw-open test relies on. With a plug-in present, Initialize must ask
    // nothing.
    void SetUp() override {
        fs::create_directory(tmp());
        plugIns.addLibrary(VELMOR_WAVIO_PLUGIN, "WavIO.so");
        manager.FTempDir = tmp().string();
        manager.FRawFormat = MakeWaveFormat(8000, 2, 16);
        manager.FHostExeName = (root / "velmor").string();
        ASSERT_TRUE(manager.Initialize(plugIns.plugIn().string()));
        ASSERT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
    }

    // Every test, including those that fail midway, must leave tmp empty after Finalize, the
    // window's busy depth back at 0, and input enabled again.
    void TearDown() override {
        manager.Finalize();
        const std::vector<std::string> left = folderNames(tmp());
        EXPECT_TRUE(left.empty()) << "temporary files left behind: " << ::testing::PrintToString(left);
        EXPECT_EQ(window.busyDepth, 0);
        EXPECT_TRUE(window.inputEnabled);
    }

    fs::path tmp() const { return root / "tmp"; }
    fs::path path(const std::string& name) const { return root / name; }
    TWaveObject& active() { return *manager.ActiveWave(); }

    // Returns the active document's sample bytes from wherever they live: the memory block, or the
    // data file cut at FDataLength so that only the document's own bytes are compared. A null
    // memory block reads as empty.
    std::string samples() {
        const TWaveObject& w = active();
        if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
        return readFile(w.FDataFileName).substr(0, w.FDataLength);
    }

    // Copies each of the kFileInfoListCount INFO lists of the active document into plain strings,
    // so whole tag sets can be compared before and after a save.
    std::vector<std::vector<std::string>> tags() {
        std::vector<std::vector<std::string>> out;
        VTextList** lists = active().InfoLists();
        for (int i = 0; i < kFileInfoListCount; ++i) {
            out.emplace_back();
            for (int32_t k = 0; k < lists[i]->Count; ++k) out.back().emplace_back(lists[i]->get(k));
        }
        return out;
    }

    int documentCount() const { return velmor::test::documentCount(manager); }

    // plugIns must be declared first: root is initialised from it, and SetUp copies the plug-in
    // into its folder.
    PlugInTestFolder plugIns{"manager"};
    const fs::path root = plugIns.root();
    ScriptedPrompts prompts;
    RecordingWindow window;
    velmor::TWaveObjectManager manager{prompts, &window};
};

// The plug-in's type table supplies these strings. The open filter starts with an entry that
// combines every supported extension and ends with a catch-all for any file.
TEST_F(Manager, FiltersComeFromTheWavPlugIn) {
    EXPECT_EQ(manager.OpenFilter(), QStringLiteral("所有支持的文件|*.wav;|WAV音频(*.wav)|*.wav|任何文件(*.*)|*.*"));
    EXPECT_EQ(manager.SaveFilter(), QStringLiteral("WAV音频(*.wav)|*.wav|任何文件 (*.*)|*.*"));
}

// An empty plug-in folder is not fatal: Initialize still returns true and shows exactly one
// warning.
TEST(ManagerWithoutPlugIns, WarnsThatNoPlugInWasFound) {
    const PlugInTestFolder empty("empty-plugin");
    ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager(prompts);
    EXPECT_TRUE(manager.Initialize(empty.plugIn().string()));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("找不到任何插件！可能没有正确安装本软件！")});
    manager.Finalize();
}

// Every sample layout the plug-in handles, with and without tags: open, save under a new name, reopen.
TEST_F(Manager, OpenSaveReopenKeepsSamplesAndTags) {
    // A case name such as "16x2t" means 16 bits, 2 channels, with tags. It serves both as the file
    // name stem and as the trace label.
    struct Case {
        int channels, bits;
        InfoTags tags;
    };
    const std::vector<Case> cases = {
        {1, 8, {}},
        {2, 8, {{"IART", "Artist 艺术家"}, {"ICMT", "comment"}}},
        {1, 16, {{"INAM", "Name"}}},
        {2, 16, {}},
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.bits) + "x" + std::to_string(c.channels) + (c.tags.empty() ? "" : "t");
        SCOPED_TRACE(name);
        const fs::path source = path(name + ".wav"), saved = path(name + "-saved.wav"), again = path(name + "-2.wav");
        // The source is written by sox with 1001 frames at 8000 Hz, and the tags are appended
        // after it.
        makeWave(source, {.channels = c.channels, .bits = c.bits, .frames = 1001});
        appendInfoTags(source, c.tags);
        // sox's reading of the source is the reference. The manager's copy and every saved file
        // must match it byte for byte.
        const std::string expected = soxSamples(source);

        ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
        EXPECT_EQ(samples(), expected);
        EXPECT_TRUE(active().FSaved);
        EXPECT_FALSE(active().FUntitled);
        // For 16 bits and 2 channels this expects "8000Hz,2 Channels,16 Bits".
        EXPECT_EQ(active().FDescription,
                  "8000Hz," + std::to_string(c.channels) + " Channels," + std::to_string(c.bits) + " Bits");
        EXPECT_EQ(window.tabs[manager.GetActiveWave()], QString::fromStdString(name + ".wav"));
        // The tags read right after opening become the expected set for the reopen, while only the
        // ids listed in the case are checked against their texts here.
        auto expectedTags = tags();
        for (const auto& [id, text] : c.tags) EXPECT_EQ(expectedTags[infoList(id)], std::vector<std::string>{text});

        ASSERT_TRUE(manager.SaveFileAs(saved.string(), QString()));
        EXPECT_EQ(active().FFileName, saved.string());
        EXPECT_EQ(soxSamples(saved), expected);
        ASSERT_TRUE(manager.CloseFile());

        ASSERT_TRUE(manager.OpenFile(saved.string(), QString()));
        EXPECT_EQ(samples(), expected);
        EXPECT_EQ(tags(), expectedTags);
        ASSERT_TRUE(manager.SaveFileAs(again.string(), QString()));
        // After one round trip, saving again yields identical bytes, so what the plug-in writes is
        // stable when reread.
        EXPECT_EQ(readFile(again), readFile(saved)) << "a reopened file saves to the same bytes";
        ASSERT_TRUE(manager.CloseFile());
    }
    // inputOffCount counts the times the window's input was switched off around plug-in work. It
    // accumulates over all cases.
    EXPECT_GT(window.inputOffCount, 0) << "input is off while the plug-in runs";
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
}

// Below the threshold the plug-in hands over a memory block, above it its data file; both read the same, and a
// document on disk saves through the host's block reads.
TEST_F(Manager, MemoryThresholdDecidesOnlyWhereTheDataLives) {
    const fs::path source = path("long.wav");
    // 40000 frames × 2 channels × 2 bytes = 160000 bytes of samples.
    makeWave(source, {.channels = 2, .bits = 16, .frames = 40000}); // 160000 bytes
    appendInfoTags(source, {{"IART", "x"}});
    const std::string expected = soxSamples(source);
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        // Per the assertion below, a threshold of 1024 keeps this 160000-byte document in memory
        // and 64 sends it to a data file. The unit is whatever the manager uses.
        manager.FThresholdOfMemoryOrDisk = inMemory ? 1024 : 64;
        ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
        EXPECT_EQ(active().FInMemory, inMemory);
        EXPECT_EQ(active().FDataLength, int64_t(expected.size()));
        EXPECT_EQ(samples(), expected);
        const fs::path saved = path(inMemory ? "m.wav" : "d.wav");
        ASSERT_TRUE(manager.SaveFileAs(saved.string(), QString()));
        EXPECT_EQ(soxSamples(saved), expected);
        // Only a document on disk has a data file. DeleteTempFiles removes it, and CloseFile must
        // still succeed afterwards.
        if (!inMemory) {
            const std::string dataFile = active().FDataFileName;
            manager.DeleteTempFiles();
            EXPECT_FALSE(fs::exists(dataFile));
        }
        ASSERT_TRUE(manager.CloseFile());
    }
    // The memory path and the disk path must produce byte-identical files.
    EXPECT_EQ(readFile(path("m.wav")), readFile(path("d.wav")));
}

// When the plug-in cannot open a file, it may still be opened as headerless PCM in the raw format.
TEST_F(Manager, RawOpenIsOfferedWhenNoPlugInOpensTheFile) {
    // The raw format has 4-byte frames: 17 = 4 × 4 + 1, so the document gets 3 zero bytes of
    // padding, making 20.
    const std::string bytes = "0123456789abcdefX"; // 17 bytes: not whole 4-byte frames
    writeFile(path("data.xyz"), bytes);
    // A RIFF header whose size field is 4, followed by 40 bytes of 'z'. The plug-in rejects it,
    // and its error text precedes the raw-open question.
    writeFile(path("broken.wav"), "RIFF\x04\0\0\0WAVE" + std::string(40, 'z'));
    struct Case {
        const char* file;
        QString question;
        PromptAnswer answer;
    };
    const std::vector<Case> cases = {
        {"data.xyz", kRawOpenQuestion, PromptAnswer::No},
        {"data.xyz", kRawOpenQuestion, PromptAnswer::Yes},
        {"broken.wav", QStringLiteral("不是一个有效的文件!") + kRawOpenQuestion, PromptAnswer::No},
        {"broken.wav", QStringLiteral("不是一个有效的文件!") + kRawOpenQuestion, PromptAnswer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.answer == PromptAnswer::Yes ? " yes" : " no"));
        // Each case starts with an empty record and exactly one scripted answer, so the single
        // prompt seen below is the raw-open question.
        prompts.clear();
        prompts.answer(c.answer);
        const bool opened = manager.OpenFile(path(c.file).string(), QString());
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("提醒"));
        EXPECT_EQ(prompts.asked()[0].request.text, c.question);
        // Only Yes opens the file. No returns false and leaves no document.
        EXPECT_EQ(opened, c.answer == PromptAnswer::Yes);
        if (!opened) {
            EXPECT_EQ(documentCount(), 0);
            continue;
        }
        const std::string raw = readFile(path(c.file));
        EXPECT_EQ(samples(), raw + std::string(3, '\0')) << "completed to a whole frame";
        EXPECT_EQ(active().FFormat.BlockAlign, 4u);
        // A raw-opened document keeps the real file's name and counts as titled, unlike a new
        // file.
        EXPECT_EQ(active().FFileName, path(c.file).string());
        EXPECT_FALSE(active().FUntitled);
        ASSERT_TRUE(manager.CloseFile());
    }
}

// Creating kMaxWaves documents fills every slot, and FindFreeSlot then reports 0 for "none free".
// NewDefaultFile refuses without a box, leaving the report to its caller. OpenFile shows an error
// box with the error caption instead.
TEST_F(Manager, SixtyFifthDocumentIsRefused) {
    makeWave(path("a.wav"), {.channels = 1, .bits = 8, .frames = 10});
    for (int i = 0; i < velmor::kMaxWaves; ++i) ASSERT_TRUE(manager.NewDefaultFile());
    EXPECT_EQ(manager.FindFreeSlot(), 0);
    EXPECT_FALSE(manager.NewDefaultFile());
    EXPECT_TRUE(prompts.asked().empty()) << "the main window reports a refused new file";
    EXPECT_FALSE(manager.OpenFile(path("a.wav").string(), QString()));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("已经达到最大打开文件数上限，无法再打开文件！")});
    EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("错误"));
    EXPECT_EQ(documentCount(), velmor::kMaxWaves);
    EXPECT_EQ(window.tabs.size(), size_t(velmor::kMaxWaves));
}

// Slots and untitled names are numbered independently. After slot 2 is closed, the next new
// document reuses slot 2, but its name carries number 3 because the name counter keeps rising.
TEST_F(Manager, UntitledNamesCountOnAfterCloses) {
    ASSERT_TRUE(manager.NewDefaultFile());
    ASSERT_TRUE(manager.NewDefaultFile());
    EXPECT_EQ(active().FFileName, "未命名2");
    ASSERT_TRUE(manager.CloseFile());
    // Closing the active document in slot 2 makes the remaining slot 1 active.
    EXPECT_EQ(manager.GetActiveWave(), 1);
    ASSERT_TRUE(manager.NewDefaultFile());
    EXPECT_EQ(manager.GetActiveWave(), 2) << "the lowest free number";
    EXPECT_EQ(active().FFileName, "未命名3");
    EXPECT_EQ(window.tabs, (std::map<int, QString>{{1, QStringLiteral("未命名1")}, {2, QStringLiteral("未命名3")}}));
    EXPECT_EQ(window.active, 2);
    // A new document takes its frame layout from FNewFileFormat.
    EXPECT_EQ(active().FFormat.BlockAlign, manager.FNewFileFormat.BlockAlign);
    EXPECT_EQ(active().FView.VerticalRange, 32767.0);
}

// A failed save leaves the user's file as it was, with or without a backup, whether the raw save is declined or
// fails as well.
TEST_F(Manager, FailedSaveKeepsTheOriginalFile) {
    const fs::path source = path("source.wav"), target = path("target.wav"), backup = path("target.wav.BAK");
    // The 160000-byte source with threshold 64 opens on disk, which gives it a data file that can
    // be taken away.
    makeWave(source, {.channels = 2, .bits = 16, .frames = 40000});
    makeWave(target, {.channels = 1, .bits = 8, .frames = 100});
    const std::string original = readFile(target);
    manager.FThresholdOfMemoryOrDisk = 64;
    ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
    ASSERT_FALSE(active().FInMemory);
    // The data file is gone: the plug-in's block reads fail, and so does the raw save.
    const std::string dataFile = active().FDataFileName;
    // With the data file gone, every block read the plug-in makes fails, and the raw save cannot
    // read the samples either.
    fs::remove(dataFile);
    // All four combinations of backup setting and answer to the raw-save question are tried
    // against the same target.
    for (const bool withBackup : {false, true}) {
        for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            SCOPED_TRACE(std::string(withBackup ? "backup" : "no backup") +
                         (answer == PromptAnswer::Yes ? " yes" : " no"));
            manager.FBackupFile = withBackup;
            prompts.clear();
            // The first answer acknowledges the failed-read message and the second answers the
            // raw-save question, in that order.
            prompts.answer(PromptAnswer::Ok); // the failed block read
            prompts.answer(answer);
            EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
            ASSERT_FALSE(prompts.texts().isEmpty());
            // The failure message names the plug-in's format, the reason and the document's audio
            // format, then asks about target + ".raw".
            EXPECT_TRUE(prompts.texts().contains(QStringLiteral("以“WAV音频(*.wav)”格式保存失败：保存文件失败!\n"
                                                                "音频格式：8000赫兹, 16位, 立体声") +
                                                 rawSaveQuestion(target.string() + ".raw")))
                << prompts.texts().join('\n').toStdString();
            // Accepting the raw save only leads to a second failure, reported as the last message.
            if (answer == PromptAnswer::Yes) {
                EXPECT_EQ(prompts.texts().last(), QStringLiteral("无法以RAW格式保存文件！"));
            }
            // Whatever the path, the target keeps its bytes, no backup survives, and the root
            // holds exactly four entries, so no stray raw or temporary file is left.
            EXPECT_EQ(readFile(target), original);
            EXPECT_FALSE(fs::exists(backup));
            EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4)
                << "PlugIn, tmp, source and target only";
            // A failed save leaves the document's own file name unchanged.
            EXPECT_EQ(active().FFileName, source.string());
        }
    }
    // A new file that could not be written leaves nothing behind either.
    prompts.answer(PromptAnswer::Ok);
    prompts.answer(PromptAnswer::No);
    EXPECT_FALSE(manager.SaveFileAs(path("new.wav").string(), QString()));
    EXPECT_FALSE(fs::exists(path("new.wav")));
}

// Each file keeps its own backup: the extension stays in the backup's name, so "target.wav" and "target.raw" (or a
// "target.flac") never replace each other's.
TEST_F(Manager, BackupReplacesTheOldBackup) {
    // Backups append ".BAK" to the full name, so the backup of target.wav is target.wav.BAK.
    const fs::path source = path("source.wav"), target = path("target.wav"), backup = path("target.wav.BAK");
    makeWave(source, {.channels = 1, .bits = 16, .frames = 500});
    writeFile(target, "previous file");
    writeFile(backup, "old backup");
    // A decoy for a backup name built without the extension. It must stay untouched.
    writeFile(path("target.BAK"), "a backup of another format's file");
    manager.FBackupFile = true;
    ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
    ASSERT_TRUE(manager.SaveFileAs(target.string(), QString()));
    // The previous target moved into the backup, replacing the old backup's content.
    EXPECT_EQ(readFile(backup), "previous file");
    EXPECT_EQ(readFile(target), readFile(source)) << "sox and the plug-in write the same canonical file";
    EXPECT_TRUE(prompts.asked().empty());

    const fs::path raw = path("target.raw");
    writeFile(raw, "previous raw file");
    // No plug-in writes ".raw", so the question is asked. Because the chosen name already ends in
    // ".raw", the headerless samples go to that name itself, as the next check shows.
    prompts.answer(PromptAnswer::Yes); // no plug-in saves ".raw"
    ASSERT_TRUE(manager.SaveFileAs(raw.string(), QString()));
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("没有能保存“.raw”类型文件的插件。") + rawSaveQuestion(raw.string())});
    // The raw file holds exactly the sample bytes, and the previous target.raw became
    // target.raw.BAK while the other two backups stayed as they were.
    EXPECT_EQ(readFile(raw), samples());
    EXPECT_EQ(readFile(path("target.raw.BAK")), "previous raw file");
    EXPECT_EQ(readFile(backup), "previous file");
    EXPECT_EQ(readFile(path("target.BAK")), "a backup of another format's file");
    prompts.clear();

    // A read-only target is refused before anything is touched.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("目标文件已设置为只读属性，无法保存。")});
    EXPECT_EQ(readFile(backup), "previous file");

    // Saved as a backup's name, the backup's backup is one more ".BAK" behind; the headerless copy goes beside it.
    const fs::path own = path("own.BAK");
    writeFile(own, "own file");
    prompts.clear();
    prompts.answer(PromptAnswer::Yes);
    ASSERT_TRUE(manager.SaveFileAs(own.string(), QString()));
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("没有能保存“.BAK”类型文件的插件。") + rawSaveQuestion(own.string() + ".raw")});
    EXPECT_EQ(readFile(own), "own file");
    EXPECT_EQ(readFile(own.string() + ".raw"), samples());
    EXPECT_FALSE(fs::exists(own.string() + ".BAK")) << "the file the save was meant for was not replaced";
}

// A modified untitled document needs a name before it can be saved on close. Here the first
// attempt answers Yes, and its save dialog is cancelled.
TEST_F(Manager, ClosingAModifiedUntitledDocumentAsksForAName) {
    ASSERT_TRUE(manager.NewDefaultFile());
    active().FSaved = false;
    const QString question = QStringLiteral("文件：未命名1 内容已改变，需要保存吗？");

    prompts.answer(PromptAnswer::Yes);
    prompts.answerFiles(QStringList()); // the save dialog is cancelled
    // A cancelled save dialog aborts the close, and the document stays open.
    EXPECT_FALSE(manager.CloseFile());
    EXPECT_EQ(prompts.texts(), QStringList{question});
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[1].kind, ScriptedPrompts::Asked::Kind::SaveFile);
    EXPECT_EQ(documentCount(), 1);

    prompts.clear();
    // Cancel on the save question stops CloseAllFiles. ContinueClosing then also reports false,
    // and nothing is closed.
    prompts.answer(PromptAnswer::Cancel);
    EXPECT_FALSE(manager.CloseAllFiles());
    EXPECT_FALSE(manager.ContinueClosing());
    EXPECT_EQ(documentCount(), 1);

    prompts.clear();
    prompts.answer(PromptAnswer::Yes);
    // Filter index 0 is the WAV filter, so "named" is saved as named.wav before the document
    // closes.
    prompts.answerFiles(QStringList{QString::fromStdString(path("named").string())},
                        0); // the WAV filter: its extension is added
    EXPECT_TRUE(manager.CloseFile());
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(fs::exists(path("named.wav")));
    // With no document left, the active index is 0.
    EXPECT_EQ(manager.GetActiveWave(), 0);
}

// A progress window whose user has pressed Cancel.
class CancelledProgress : public velmor::ProgressWindow {
public:
    void ShowProgress(int, int, const QString&) override {}
    void HideProgress() override {}
    void ResetProgress() override {}
    void SetPosition(int) override {}
    void SetInformation(const QString&) override {}
    int32_t GetState() override { return psCancelled; }
};

// A cancelled open or save shows nothing and leaves nothing: no document, no data file, the old file in place.
TEST_F(Manager, CancelledOpenAndSaveLeaveNothingBehind) {
    const fs::path source = path("source.wav"), target = path("target.wav");
    makeWave(source, {.channels = 2, .bits = 16, .frames = 40000});
    writeFile(target, "previous file");
    CancelledProgress progress;
    // Cancellation is tried with the document in memory (1024) and on disk (64), since each path
    // makes and must drop different temporary data.
    for (const int32_t threshold : {1024, 64}) {
        SCOPED_TRACE(threshold);
        manager.FThresholdOfMemoryOrDisk = threshold;
        // The progress window is set only around the call and cleared at once, so the following
        // calls run uncancelled.
        velmor::SetProgressWindow(&progress);
        EXPECT_FALSE(manager.OpenFile(source.string(), QString()));
        velmor::SetProgressWindow(nullptr);
        EXPECT_EQ(documentCount(), 0);
        // A cancelled disk open must remove the data file it had started.
        EXPECT_TRUE(fs::is_empty(tmp()));

        ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
        manager.FBackupFile = true;
        velmor::SetProgressWindow(&progress);
        EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
        velmor::SetProgressWindow(nullptr);
        EXPECT_EQ(readFile(target), "previous file");
        EXPECT_FALSE(fs::exists(path("target.BAK")));
        ASSERT_TRUE(manager.CloseFile());
    }
    EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
}

// The same file under another spelling of its path is the document already open.
TEST_F(Manager, AnOpenFileUnderAnotherNameActivatesItsDocument) {
    fs::create_directory(path("dir"));
    const fs::path file = path("dir/a.wav");
    makeWave(file, {.channels = 1, .bits = 16, .frames = 100});
    fs::create_symlink(file, path("link.wav"));
    ASSERT_TRUE(manager.OpenFile(file.string(), QString()));
    // One spelling goes through a symlink and the other through "dir/..".
    for (const fs::path& other : {path("link.wav"), root / "dir" / ".." / "dir" / "a.wav"}) {
        SCOPED_TRACE(other.string());
        // A second, untitled document in slot 2 is made active first, so the switch back to slot 1
        // is visible.
        ASSERT_TRUE(manager.NewDefaultFile());
        EXPECT_EQ(manager.GetActiveWave(), 2);
        EXPECT_FALSE(manager.OpenFile(other.string(), QString()));
        EXPECT_EQ(manager.GetActiveWave(), 1);
        EXPECT_EQ(window.active, 1);
        EXPECT_EQ(documentCount(), 2);
        // Slot 2 is closed again, so each spelling starts from the same two documents.
        manager.ActivateWave(2);
        ASSERT_TRUE(manager.CloseFile());
    }
    EXPECT_TRUE(prompts.asked().empty());
    // A path that does not exist gives exactly one message and no plug-in call.
    EXPECT_FALSE(manager.OpenFile(path("missing.wav").string(), QString()));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("文件不存在")});
}

// Slots keep their numbers: the survivor is still document 2 after slots 1 and 3 are closed, and
// the window's active tab follows.
TEST_F(Manager, CloseAllExceptCurrentKeepsTheActiveDocument) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(manager.NewDefaultFile());
    manager.ActivateWave(2);
    EXPECT_TRUE(manager.CloseAllExceptCurrent());
    EXPECT_EQ(documentCount(), 1);
    EXPECT_EQ(manager.GetActiveWave(), 2);
    EXPECT_EQ(window.active, 2);
    int before = 0;
    // With one document left, the callback ran exactly once.
    EXPECT_TRUE(manager.CloseAllFiles([&] { ++before; }));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(window.tabs.empty());
    // ChangeView reports false when there is no document to change.
    EXPECT_FALSE(manager.ChangeView([](velmor::WaveObjectView& view) { return view.SelectAll(); }));
}

// A recording's data file becomes the new document's; one that cannot be read is kept and no document is made.
TEST_F(Manager, NewFromRecordingAdoptsTheDataFile) {
    // The recording is 100000 bytes of 0x11 in tmp, and a cue is added to the recording cue list
    // beforehand.
    const TWaveFormatRecord format = MakeWaveFormat(8000, 1, 16);
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        manager.FThresholdOfMemoryOrDisk = inMemory ? 1024 : 64;
        const fs::path recording = tmp() / "QZ_RECRD.TMP";
        const std::string pcm(100000, '\x11');
        writeFile(recording, pcm);
        int32_t cue = 0;
        ASSERT_TRUE(manager.CueListManager()->RecordAdd(velmor::TCueItem{}, cue));
        // The recording's cues move into the document's cue list, leaving the recording list
        // empty. The new document is untitled and unsaved.
        ASSERT_TRUE(manager.NewFromRecording(recording.string(), format));
        EXPECT_EQ(samples(), pcm);
        EXPECT_EQ(manager.CueListManager()->GetCount(), 1) << "the recording's cue list comes along";
        EXPECT_EQ(manager.CueListManager()->RecordGetCount(), 0);
        EXPECT_FALSE(active().FSaved);
        EXPECT_TRUE(active().FUntitled);
        // In memory the recording file is consumed and removed, while on disk it stays as the
        // document's data file.
        EXPECT_EQ(fs::exists(recording), !inMemory);
        // The unsaved document asks on close, and No discards it.
        prompts.answer(PromptAnswer::No);
        ASSERT_TRUE(manager.CloseFile());
    }
    // A recording file that does not exist makes no document and shows an error.
    EXPECT_FALSE(manager.NewFromRecording((tmp() / "QZ_NONE.TMP").string(), format));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("临时文件打开错误！"));
    EXPECT_EQ(documentCount(), 0);
}

// The services the I/O plug-ins call: Result is 0 before anything else, and a nil record or a document number
// without a document does nothing.
TEST_F(Manager, HostServicesAnswerTheIoPlugIns) {
    // Result starts as 7, a value that is neither 0 nor 1, so the check shows each service wrote
    // Result itself.
    auto call = [&](int32_t service, void*& data, int32_t size) {
        int32_t result = 7;
        DispatchHostService(&manager, service, &data, &size, &result);
        return result;
    };
    void* block = &block;
    // Asking hsGetMem for size 0 sets the block to null with result 0. A size of -1 fails with
    // result 1, and 16 gives a real block that is then grown to 1 MiB and freed.
    EXPECT_EQ(call(hsGetMem, block, 0), 0);
    EXPECT_EQ(block, nullptr) << "size 0 is no block and no failure";
    EXPECT_EQ(call(hsGetMem, block, -1), 1);
    EXPECT_EQ(call(hsGetMem, block, 16), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(call(hsReallocMem, block, 1 << 20), 0);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(call(hsFreeMem, block, 0), 0);
    // A null record makes each of these services do nothing and report 0. The same holds for 99,
    // an unknown service number.
    for (const int32_t service : {hsReadBlock, hsNotifyFileExtraInformation, hsShowAbout, hsWriteBlock, 99}) {
        void* none = nullptr;
        EXPECT_EQ(call(service, none, 0), 0) << service;
    }

    const fs::path source = path("long.wav");
    makeWave(source, {.channels = 2, .bits = 16, .frames = 40000});
    manager.FThresholdOfMemoryOrDisk = 64;
    ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
    ASSERT_FALSE(active().FInMemory);
    // This local window is a zeroed read buffer of FBufferSize bytes. Within this test it hides
    // the fixture's window member.
    std::string window(size_t(active().FBufferSize), '\0');
    // Document 2 does not exist, so the read must leave the buffer all zeros and still return 0.
    TWaveBlockRecord read{2, 0, window.data()};
    void* data = &read;
    EXPECT_EQ(call(hsReadBlock, data, sizeof(read)), 0);
    EXPECT_EQ(window, std::string(size_t(active().FBufferSize), '\0')) << "no document 2";
    read.WaveIndex = 1;
    read.Position = 4;
    // Position 4 reads from byte 4 of the samples, as the comparison with samples().substr(4,
    // 1000) shows.
    EXPECT_EQ(call(hsReadBlock, data, sizeof(read)), 0);
    EXPECT_EQ(window.substr(0, 1000), samples().substr(4, 1000));

    TNotifyFileExtraInformationRecord info{};
    info.WaveIndex = 1;
    info.Text = "summary";
    data = &info;
    // The plug-in's text replaces the document's description.
    EXPECT_EQ(call(hsNotifyFileExtraInformation, data, sizeof(info)), 0);
    EXPECT_EQ(active().FDescription, "summary");

    QString shown;
    // The handler is installed only around AboutClick, which shows plug-in 1's about box, and is
    // cleared before the check.
    velmor::SetShowAboutHandler(
        [&](const QString& name, const QString&, const QString&, const QString&) { shown = name; });
    manager.PlugInManager()->AboutClick(1);
    velmor::SetShowAboutHandler(nullptr);
    EXPECT_EQ(shown, QStringLiteral("PlugIn of file type WAV (*.wav) for Velmor"));
}

// A recording that ended in a crash: its data chunk claims more than the file holds. The whole frames that are there
// open, and the user hears that the file was cut short; a file cut inside its header keeps the header error.
TEST_F(Manager, AFileCutShortOpensWithTheFramesThereAndSaysSo) {
    const fs::path whole = path("whole.wav"), cut = path("cut.wav"), head = path("head.wav");
    makeWave(whole, {.channels = 2, .bits = 16, .frames = 40000});
    const std::string bytes = readFile(whole);
    const std::string expected = soxSamples(whole).substr(0, 100000);
    // The header is 44 bytes, and 100002 = 25000 × 4 + 2, so half a frame follows the last whole
    // one. The header still claims 160000 bytes.
    writeFile(cut, bytes.substr(0, 44 + 100002)); // half a frame behind the last whole one
    writeFile(head, bytes.substr(0, 30));
    for (const int32_t threshold : {1024, 64}) {
        SCOPED_TRACE(threshold);
        manager.FThresholdOfMemoryOrDisk = threshold;
        prompts.clear();
        ASSERT_TRUE(manager.OpenFile(cut.string(), QString()));
        // Only whole frames are kept: the opened length is 100000 in both memory and disk modes.
        EXPECT_EQ(active().FDataLength, 100000);
        EXPECT_EQ(samples(), expected);
        // Exactly one warning box with a warning icon, naming the file, the claimed byte count and
        // the bytes actually present.
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("警告"));
        EXPECT_EQ(prompts.asked()[0].request.icon, velmor::PromptIcon::Warning);
        EXPECT_EQ(
            prompts.asked()[0].request.text,
            QStringLiteral("文件不完整（可能是录音时中断）：\n") + QString::fromStdString(cut.string()) +
                QStringLiteral("\n文件头记载 160000 字节音频数据，文件中只有 100002 字节，已打开其中完整的部分。"));
        ASSERT_TRUE(manager.CloseFile());
    }
    prompts.clear();
    prompts.answer(PromptAnswer::No);
    // 30 bytes end inside the header. That gives the header error followed by the raw-open
    // question, answered No.
    EXPECT_FALSE(manager.OpenFile(head.string(), QString()));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("读文件头出错!") + kRawOpenQuestion});
    EXPECT_EQ(documentCount(), 0);
}

// Root reads every file whatever its mode: while this object lives, the calling thread gives up the two capabilities
// that allow it (they stay permitted and come back at the end). An ordinary user keeps what it has.
class WithoutReadOverride {
public:
    // capget fills saved_. The copy clears only the two bits from the first word's effective set,
    // leaving the permitted set intact, so the destructor can raise them again. active_ is set
    // only when capset succeeds, so a failure leaves the thread as it was.
    WithoutReadOverride() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    // Version 3 uses two data words. Pid 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

// A file that cannot be read is named with the reason; no plug-in runs and no raw open is offered, since that could
// not read it either.
TEST_F(Manager, AFileThatCannotBeReadIsNamedWithTheReason) {
    // Four unreadable cases: a file of mode 0000, a file inside a directory of mode 0000, two
    // symlinks pointing at each other, and a symlink to a missing file.
    makeWave(path("a.wav"), {.channels = 1, .bits = 16, .frames = 100});
    fs::copy_file(path("a.wav"), path("locked.wav"));
    fs::permissions(path("locked.wav"), fs::perms::none);
    fs::create_directory(path("closed"));
    fs::copy_file(path("a.wav"), path("closed/inside.wav"));
    fs::permissions(path("closed"), fs::perms::none);
    fs::create_symlink(path("loop2.wav"), path("loop1.wav"));
    fs::create_symlink(path("loop1.wav"), path("loop2.wav"));
    fs::create_symlink(path("gone.wav"), path("dangling.wav"));
    const QString noPermission = QStringLiteral("没有读取权限");
    struct Case {
        const char* file;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"loop1.wav", QStringLiteral("符号链接太多或成环")},
        {"dangling.wav", QStringLiteral("链接指向的文件不存在")},
        {"locked.wav", noPermission},
        {"closed/inside.wav", noPermission},
    };
    std::string skipped;
    {
        const WithoutReadOverride withoutOverride;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            const std::string file = path(c.file).string();
            // If the permission cases still read, for instance because the capabilities could not
            // be dropped, they are collected and skipped instead of failing.
            if (c.reason == noPermission && platform::readError(file) == 0) {
                skipped += std::string(" ") + c.file;
                continue;
            }
            prompts.clear();
            // A raw-open question, if one were shown, would take this Yes and open the file. The
            // single prompt checked below proves that no such question came.
            prompts.answer(PromptAnswer::Yes); // taken by a raw open question, were there one
            EXPECT_FALSE(manager.OpenFile(file, QString()));
            EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("无法读取文件：") + QString::fromStdString(file) +
                                                   QStringLiteral("\n原因：") + c.reason});
            ASSERT_EQ(prompts.asked().size(), 1u);
            EXPECT_EQ(prompts.asked()[0].request.caption, QStringLiteral("错误"));
            EXPECT_EQ(documentCount(), 0);
            // Zero input switch-offs show that the check happened before any plug-in ran.
            EXPECT_EQ(window.inputOffCount, 0) << "no plug-in was called";
        }
    }
    // The directory's permissions are restored before the possible skip, so its contents can be
    // removed afterwards.
    fs::permissions(path("closed"), fs::perms::owner_all);
    if (!skipped.empty())
        GTEST_SKIP() << "this process reads files of mode 0000 (root keeping its capabilities):" << skipped;
}

// A plug-in that fails to write: the raw copy goes beside the chosen name with ".raw" appended, and the file of that
// name stays as it was.
TEST_F(Manager, TheRawCopyAfterAFailedSaveGoesBesideTheChosenName) {
    // 500 frames × 2 bytes = 1000 sample bytes.
    const fs::path source = path("source.wav"), target = path("target.wav");
    makeWave(source, {.channels = 1, .bits = 16, .frames = 500});
    writeFile(target, "previous file");
    ASSERT_TRUE(manager.OpenFile(source.string(), QString()));
    const std::string pcm = samples();
    prompts.answer(PromptAnswer::Yes);
    {
        // Room for the samples but not for the header in front of them.
        const FileSizeLimit fullDisk(pcm.size() + 10);
        // SaveFileAs returns true because the raw copy succeeded after the plug-in's write failed.
        EXPECT_TRUE(manager.SaveFileAs(target.string(), QString()));
    }
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("以“WAV音频(*.wav)”格式保存失败：无法写数据!\n"
                                                          "音频格式：8000赫兹, 16位, 单声道") +
                                           rawSaveQuestion(target.string() + ".raw")});
    EXPECT_EQ(readFile(target), "previous file");
    EXPECT_EQ(readFile(target.string() + ".raw"), pcm);
    // The document now belongs to the raw copy: it is named target.wav.raw and counts as saved.
    EXPECT_EQ(active().FFileName, target.string() + ".raw");
    EXPECT_TRUE(active().FSaved);
    EXPECT_EQ(window.tabs[manager.GetActiveWave()], QStringLiteral("target.wav.raw"));

    // An existing raw copy is named in the question, and a No leaves everything as it was.
    prompts.clear();
    // No declines the raw copy, so the save fails and both files keep their bytes.
    prompts.answer(PromptAnswer::No);
    {
        const FileSizeLimit fullDisk(pcm.size() + 10);
        EXPECT_FALSE(manager.SaveFileAs(target.string(), QString()));
    }
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].endsWith(QStringLiteral("\n（该文件已经存在，将被替换。）")))
        << prompts.texts()[0].toStdString();
    EXPECT_EQ(readFile(target), "previous file");
    EXPECT_EQ(readFile(target.string() + ".raw"), pcm);
}

} // namespace

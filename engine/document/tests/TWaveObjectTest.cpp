/*
 * Tests the document's data handling through its public fields and calls. Raw files are opened
 * into memory or a temporary file depending on a threshold in KB. Other tests cover window loads
 * and stores, moves inside the data file, what takeData refuses and accepts, failure messages
 * recorded by ScriptedPrompts, saving, the play state and Describe. The Document fixture gives
 * each test a fresh folder with a tmp subfolder and a document after Reset(1), and frees the data
 * afterwards. The helpers write the input, read the whole data back window by window, and list the
 * temporary files.
 */
#include "TWaveObject.h"

#include "FileSizeLimit.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using namespace velmor;
using velmor::test::FileSizeLimit;

namespace {

// With a fixed seed the bytes repeat, so tests can call pattern(n) again to get the expected data.
std::vector<uint8_t> pattern(size_t size, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

using velmor::test::readBytes;
using velmor::test::writeBytes;

class Document : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        doc.Reset(1);
    }
    // FreeData removes the temporary data file (checked by the temporary-file test), so no test
    // leaves one behind.
    void TearDown() override { doc.FreeData(); }

    // Opens `bytes` as raw PCM; thresholdKB 0 puts any non-empty file in a temporary file.
    bool openRaw(const std::vector<uint8_t>& bytes, const TWaveFormatRecord& format, int64_t thresholdKB) {
        writeBytes(dir / "in.raw", bytes);
        doc.FFormat = format;
        return doc.OpenRaw(thresholdKB, (dir / "tmp").string(), (dir / "in.raw").string());
    }

    // The document's whole data, read through windows when it lives in a file.
    std::vector<uint8_t> contents() {
        if (doc.FInMemory) return {doc.FData, doc.FData + doc.FDataLength};
        std::vector<uint8_t> out;
        std::vector<uint8_t> window(size_t(doc.FBufferSize));
        // Each window is read into a buffer of the full window size, and only bytes up to
        // FDataLength are kept. For 3000 bytes with a 131072-byte window, one read is made and
        // 3000 bytes are kept.
        for (int64_t at = 0; at < doc.FDataLength; at += doc.FBufferSize) {
            EXPECT_TRUE(doc.ReadBlock(at, window.data()));
            out.insert(out.end(), window.begin(), window.begin() + std::min(doc.FBufferSize, doc.FDataLength - at));
        }
        return out;
    }

    std::vector<fs::path> tempFiles() {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir / "tmp")) out.push_back(e.path());
        return out;
    }

    velmor::test::TestFolder folder{"doc"};
    const fs::path dir = folder.path();
    ScriptedPrompts prompts;
    TWaveObject doc{prompts};
};

TEST_F(Document, ResetGivesAnEmptyUntitledDocument) {
    EXPECT_EQ(doc.FFileName, "未命名");
    EXPECT_TRUE(doc.FUntitled);
    EXPECT_TRUE(doc.FSaved);
    EXPECT_TRUE(doc.FInMemory);
    EXPECT_EQ(doc.FWindowOffset, -1);
    EXPECT_EQ(doc.FView.VerticalRange, 0.0);
    EXPECT_EQ(doc.FFormat.BlockAlign, 0u);
    ASSERT_NE(doc.InfoLists()[0], nullptr);
    EXPECT_EQ(doc.InfoLists()[22]->Count, 0);
}

struct RawCase {
    uint32_t channels, bits;
    size_t size;
    int64_t thresholdKB;
};

class RawRoundTrip : public Document, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawRoundTrip, LoadsAndSavesByteExactlyCompletingTheLastFrameWithZeros) {
    const RawCase c = GetParam();
    const auto format = MakeWaveFormat(22050, c.channels, c.bits);
    const auto bytes = pattern(c.size);
    ASSERT_TRUE(openRaw(bytes, format, c.thresholdKB));

    auto expected = bytes;
    // The expected data is padded with zeros to a whole frame: 1001 bytes of 16-bit stereo
    // (BlockAlign 4) become 1004.
    expected.resize(size_t(RoundUpToFrame(int64_t(c.size), format.BlockAlign)), 0);
    EXPECT_EQ(doc.FDataLength, int64_t(expected.size()));
    // An empty file with threshold 1024 stays in memory, as does any size up to threshold * 1024.
    // With threshold 0, every non-empty size here goes to a file.
    EXPECT_EQ(doc.FInMemory, int64_t(c.size) <= c.thresholdKB * 1024);
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(doc.FView.ViewEnd, expected.size());
    EXPECT_EQ(doc.FView.VerticalRange, c.bits == 8 ? 127.0 : 32767.0);
    EXPECT_FALSE(doc.FUntitled);

    ASSERT_TRUE(doc.SaveRaw((dir / "out.raw").string()));
    EXPECT_EQ(readBytes(dir / "out.raw"), expected);
    EXPECT_TRUE(doc.FSaved);
    // A successful open and save must ask nothing.
    EXPECT_TRUE(prompts.asked().empty());
}

// The cases are an empty file, sizes a few bytes past a whole frame, and file-backed sizes a few
// bytes past multiples of 131072 and 524288, or exactly 1048576.
INSTANTIATE_TEST_SUITE_P(Formats, RawRoundTrip,
                         ::testing::Values(RawCase{1, 8, 0, 1024}, RawCase{2, 16, 1001, 1024},
                                           RawCase{1, 16, 1001, 1024}, RawCase{2, 8, 777, 1024},
                                           RawCase{2, 16, 1001, 0}, RawCase{1, 8, 3 * 131072 + 5, 0},
                                           RawCase{2, 16, 5 * 524288 + 3, 0}, RawCase{1, 16, 524288 * 2, 0}));

TEST_F(Document, PartialFrameBelowTheThresholdEndsInZeros) {
    const auto bytes = pattern(1001);
    ASSERT_TRUE(openRaw(bytes, MakeWaveFormat(44100, 2, 16), 1024));
    ASSERT_EQ(doc.FDataLength, 1004);
    // Below the threshold the block size equals the padded data length.
    EXPECT_EQ(doc.FBufferSize, 1004);
    EXPECT_EQ(doc.FData[1000], bytes[1000]);
    EXPECT_EQ(doc.FData[1001] | doc.FData[1002] | doc.FData[1003], 0);
}

TEST_F(Document, AboveTheThresholdTheDataGoesToATemporaryFileReadThroughWindows) {
    ASSERT_TRUE(openRaw(pattern(3000), MakeWaveFormat(8000, 1, 8), 0));
    const auto files = tempFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.substr(0, 3), "QZ_");
    EXPECT_EQ(name.size(), 3 + 5 + 4u);
    EXPECT_EQ(name.substr(8), ".TMP");
    EXPECT_EQ(doc.FDataFileName, files[0].string());
    EXPECT_FALSE(doc.FInMemory);
    EXPECT_EQ(doc.FBufferSize, 131072);
    EXPECT_EQ(doc.FWindowOffset, 0);
    // Shorter than one window: the rest of the window reads as 8-bit silence.
    EXPECT_EQ(doc.FData[2999], pattern(3000)[2999]);
    EXPECT_EQ(doc.FData[3000], 0x80);
    EXPECT_EQ(doc.FData[131071], 0x80);

    doc.FreeData();
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(Document, WindowsNeverGrowTheFileAndForeignBuffersKeepTheWindowOffset) {
    ASSERT_TRUE(openRaw(pattern(600000), MakeWaveFormat(44100, 2, 16), 0));
    // A window size is used here as an offset, so the block below lies entirely past the 600000
    // bytes of data.
    const int64_t window = doc.FBufferSize; // 524288
    std::vector<uint8_t> mine(size_t(window), 0x55);
    // A write into the window past the data's end keeps the file at 600000 bytes. Writing or
    // reading through the caller's buffer leaves the loaded window at offset 0.
    EXPECT_TRUE(doc.WriteBlock(window, mine.data()));
    EXPECT_EQ(fs::file_size(doc.FDataFileName), 600000u);
    EXPECT_EQ(doc.FWindowOffset, 0);
    EXPECT_TRUE(doc.ReadBlock(window, mine.data()));
    EXPECT_EQ(doc.FWindowOffset, 0);
    // A window exactly at FDataLength is accepted; one frame past it is refused.
    EXPECT_TRUE(doc.LoadWindow(600000)); // the end itself: a window of silence
    EXPECT_EQ(doc.FData[0], 0);
    EXPECT_FALSE(doc.LoadWindow(600004));
    EXPECT_FALSE(doc.ReadBlock(0, nullptr));
}

TEST_F(Document, AdoptingATemporaryFileHonoursTheThresholdBoundary) {
    const auto format = MakeWaveFormat(8000, 1, 16);
    struct Case {
        size_t size;
        int64_t thresholdKB;
        bool inMemory;
    } cases[] = {{1023, 1, true}, {1024, 1, false}, {1025, 1, false}, {0, 1, true}};
    for (const auto& c : cases) {
        doc.Reset(1);
        doc.FFormat = format;
        doc.FDataFileName = (dir / "tmp" / "QZ_RECRD.TMP").string();
        writeBytes(doc.FDataFileName, pattern(c.size));
        ASSERT_TRUE(doc.LoadFromTempFile(c.thresholdKB)) << c.size;
        EXPECT_EQ(doc.FInMemory, c.inMemory) << c.size;
        // 1023 bytes of 16-bit mono pad to 1024.
        EXPECT_EQ(doc.FDataLength, RoundUpToFrame(int64_t(c.size), 2)) << c.size;
        EXPECT_EQ(fs::exists(dir / "tmp" / "QZ_RECRD.TMP"), !c.inMemory) << c.size;
        doc.FreeData();
    }
}

TEST_F(Document, MovesInsideTheDataFileMatchAPlainMemmove) {
    const auto bytes = pattern(1000000);
    ASSERT_TRUE(openRaw(bytes, MakeWaveFormat(8000, 2, 16), 0)); // two seconds = 64000 bytes
    struct Move {
        int64_t from, to, length;
    } moves[] = {{0, 4, 200000}, {300000, 100000, 500000}, {0, 0, 10}, {999996, 0, 4}};
    auto model = bytes;
    platform::File file;
    ASSERT_TRUE(file.open(doc.FDataFileName, platform::File::Mode::ReadWrite));
    for (const auto& m : moves) {
        ASSERT_TRUE(doc.MoveFileData(file, m.from, m.to, m.length));
        std::memmove(model.data() + m.to, model.data() + m.from, size_t(m.length));
    }
    EXPECT_EQ(contents(), model);
}

// Every way new data reaches a document (a plug-in's open, its host services, the editor) goes through takeData: one
// table of what it must refuse, each refusal leaving the document as it was.
TEST_F(Document, TakeDataRefusesWhatTheDocumentCannotLiveWithAndChangesNothing) {
    ASSERT_TRUE(openRaw(pattern(4000), MakeWaveFormat(8000, 2, 16), 1024));
    const TWaveFormatRecord format = doc.FFormat;
    const uint8_t* block = doc.FData;
    writeBytes(dir / "short.TMP", pattern(2000));
    writeBytes(dir / "data.TMP", pattern(4000));
    const std::string shortFile = (dir / "short.TMP").string(), dataFile = (dir / "data.TMP").string();
    std::vector<uint8_t> other(8192);
    void* mine = other.data();
    // One byte past the document limit, rounded up to whole 4-byte frames.
    const int64_t beyond = RoundUpToFrame(kMaxDocumentBytes + 1, 4);
    struct Case {
        const char* what;
        TWaveFormatRecord format;
        WaveData data;
        FrameCheck frames = FrameCheck::Now;
    };
    // As these cases use it, a WaveData holds in order: in memory, data length, block, block or
    // window size, and data file name.
    const Case cases[] = {
        {"format without whole bytes", MakeWaveFormat(8000, 1, 4), {true, 400, mine, 400, {}}},
        {"format with its own block align", {8000, 2, 16, 32000, 2}, {true, 400, mine, 400, {}}},
        {"format not even checked later",
         MakeWaveFormat(8000, 3, 8),
         {true, 402, mine, 402, {}},
         FrameCheck::WhenTheFormatFollows},
        {"data not whole frames", format, {true, 402, mine, 402, {}}},
        {"negative length", format, {true, -4, mine, 0, {}}},
        {"beyond the contract's fields", format, {true, beyond, mine, beyond, {}}},
        {"memory: no block", format, {true, 400, nullptr, 400, {}}},
        {"memory: no block, format to follow", format, {true, 402, nullptr, 402, {}}, FrameCheck::WhenTheFormatFollows},
        {"memory: block shorter than the data", format, {true, 400, mine, 396, {}}},
        {"memory: block beyond the contract's fields", format, {true, 400, mine, int64_t(INT32_MAX) + 1, {}}},
        {"disk: no window", format, {false, 4000, nullptr, 4096, dataFile}},
        {"disk: empty window", format, {false, 4000, mine, 0, dataFile}},
        {"disk: window not whole frames", format, {false, 4000, mine, 4098, dataFile}},
        {"disk: no data file", format, {false, 4000, mine, 4096, (dir / "missing.TMP").string()}},
        {"disk: no name", format, {false, 0, mine, 4096, {}}},
        {"disk: data file shorter than the data", format, {false, 4000, mine, 4096, shortFile}},
        {"disk: a folder as data file", format, {false, 0, mine, 4096, dir.string()}},
    };
    // After each refusal the format, block pointer, lengths and empty file name are checked
    // against their state after openRaw. The bytes themselves are checked once at the end.
    for (const Case& c : cases) {
        EXPECT_FALSE(doc.takeData(c.format, c.data, c.frames)) << c.what;
        EXPECT_EQ(doc.FFormat, format) << c.what;
        EXPECT_TRUE(doc.FInMemory) << c.what;
        EXPECT_EQ(doc.FData, block) << c.what;
        EXPECT_EQ(doc.FDataLength, 4000) << c.what;
        EXPECT_EQ(doc.FBufferSize, 4000) << c.what;
        EXPECT_EQ(doc.FDataFileName, "") << c.what;
    }
    EXPECT_EQ(contents(), pattern(4000));
}

TEST_F(Document, TakenDataReplacesTheFieldsAndAFormatMayFollowItsData) {
    doc.FFormat = MakeWaveFormat(8000, 2, 16);
    writeBytes(dir / "data.TMP", pattern(9000));
    auto* window = static_cast<uint8_t*>(std::malloc(4096));
    // The data file holds 9000 bytes, but FDataFileSize becomes the 8000 given as the data length.
    ASSERT_TRUE(doc.takeData(doc.FFormat, {false, 8000, window, 4096, (dir / "data.TMP").string()}));
    EXPECT_FALSE(doc.FInMemory);
    EXPECT_EQ(doc.FDataFileName, (dir / "data.TMP").string());
    EXPECT_EQ(doc.FDataFileSize, 8000);
    EXPECT_EQ(doc.FWindowOffset, 0);
    ASSERT_TRUE(doc.LoadWindow(4096));
    // Taking the current data again with a 16-bit mono format keeps the window loaded at 4096 and
    // recomputes BlockAlign as 2.
    ASSERT_TRUE(doc.takeData(MakeWaveFormat(8000, 1, 16), doc.currentData()));
    EXPECT_EQ(doc.FWindowOffset, 4096) << "the same window buffer still holds its window";
    EXPECT_EQ(doc.FFormat.BlockAlign, 2u);

    // Stereo 16 to mono 8: the plug-in reports three bytes before the format they are whole frames of.
    auto* block = static_cast<uint8_t*>(std::malloc(3));
    const WaveData converted{true, 3, block, 3, {}};
    // Three bytes are not whole 16-bit stereo frames, so they are refused unless
    // WhenTheFormatFollows defers the frame check.
    EXPECT_FALSE(doc.takeData(doc.FFormat, converted));
    ASSERT_TRUE(doc.takeData(doc.FFormat, converted, FrameCheck::WhenTheFormatFollows));
    std::free(window); // the caller's, as the old block always is
    EXPECT_TRUE(doc.FInMemory);
    EXPECT_EQ(doc.FDataFileName, "");
    EXPECT_EQ(doc.FDataFileSize, 0);
    EXPECT_EQ(doc.FWindowOffset, -1);
    // The 3-byte block is kept as FData through both calls: refused for 16-bit stereo, accepted
    // for 8-bit mono.
    EXPECT_FALSE(doc.takeData(MakeWaveFormat(8000, 2, 16), doc.currentData())) << "3 bytes are no stereo frames";
    EXPECT_TRUE(doc.takeData(MakeWaveFormat(8000, 1, 8), doc.currentData()));
    EXPECT_EQ(doc.FData, block);
    EXPECT_EQ(doc.FDataLength, 3);
}

TEST_F(Document, FailuresShowTheirMessageAndKeepTheDocument) {
    doc.FFormat = MakeWaveFormat(8000, 1, 8);
    // A missing input fails with the first message recorded and keeps the reset file name.
    EXPECT_FALSE(doc.OpenRaw(1024, (dir / "tmp").string(), (dir / "missing.raw").string()));
    EXPECT_EQ(doc.FFileName, "未命名");

    // Formats that would divide by zero or make no sense are refused before any arithmetic.
    for (auto bad : {TWaveFormatRecord{8000, 1, 8, 8000, 0}, TWaveFormatRecord{8000, 3, 16, 48000, 6},
                     TWaveFormatRecord{8000, 1, 12, 12000, 2}, TWaveFormatRecord{0, 1, 8, 0, 1}}) {
        writeBytes(dir / "in.raw", pattern(10));
        doc.FFormat = bad;
        EXPECT_FALSE(doc.LoadRawFile((dir / "in.raw").string(), (dir / "tmp").string()));
    }
    ASSERT_TRUE(openRaw(pattern(100), MakeWaveFormat(8000, 1, 8), 1024));
    // A save into a missing folder fails, leaves FSaved false, and keeps the opened name and data.
    EXPECT_FALSE(doc.SaveRaw((dir / "no-such-folder" / "out.raw").string()));
    EXPECT_FALSE(doc.FSaved);
    EXPECT_EQ(doc.FFileName, (dir / "in.raw").string());
    EXPECT_EQ(contents(), pattern(100));

    EXPECT_EQ(prompts.texts(), QStringList({"无法打开文件", "音频格式无效！", "音频格式无效！", "音频格式无效！",
                                            "音频格式无效！", "无法创建文件"}));
}

TEST_F(Document, ADataFileThatCannotBeWrittenReportsIt) {
    ASSERT_TRUE(openRaw(pattern(5000), MakeWaveFormat(8000, 1, 8), 0));
    {
        // The size limit lasts only for this block, so the later calls write normally.
        FileSizeLimit full(0); // not a byte more may be written
        EXPECT_FALSE(doc.StoreWindow(0));
    }
    const std::string real = doc.FDataFileName;
    // The real name is restored afterwards so that TearDown's FreeData deals with the real
    // temporary file.
    doc.FDataFileName = (dir / "gone.TMP").string();
    EXPECT_FALSE(doc.LoadWindow(0));
    EXPECT_EQ(prompts.texts(), QStringList({"临时文件写入错误！", "临时文件打开错误！"}));
    doc.FDataFileName = real;
}

TEST_F(Document, SavingOverAnExistingFileReplacesItOnlyWhenComplete) {
    writeBytes(dir / "out.raw", pattern(50, 9));
    ASSERT_TRUE(openRaw(pattern(70000), MakeWaveFormat(8000, 1, 8), 0));
    const std::string real = doc.FDataFileName;
    // With no loaded window the save must read from the missing file and fail midway. out.raw
    // keeps its old 50 bytes and the folder holds exactly three entries.
    doc.FDataFileName = (dir / "gone.TMP").string(); // the copy fails half way
    doc.FWindowOffset = -1;
    EXPECT_FALSE(doc.SaveRaw((dir / "out.raw").string()));
    EXPECT_EQ(readBytes(dir / "out.raw"), pattern(50, 9));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 3); // in.raw, out.raw, tmp: no work file left
    doc.FDataFileName = real;
}

// Start records the call and sets the request's Playing flag. Pause and restart succeed or fail
// with deviceOk.
class FakeEngine : public PlayEngine {
public:
    bool Start(const PlayRequest& r) override {
        started = true;
        r.Playing->store(true);
        return true;
    }
    bool PauseDevice() override { return deviceOk; }
    bool RestartDevice() override { return deviceOk; }
    bool SetViewFormat(int32_t) override { return true; }
    bool started = false;
    bool deviceOk = true;
};

TEST_F(Document, PlayPauseAndStop) {
    ASSERT_TRUE(openRaw(pattern(4000), MakeWaveFormat(8000, 1, 8), 1024));
    FakeEngine engine;
    // A selection starting at the data's end (4000) makes Play refuse without starting the engine,
    // and Stop with nothing playing returns false.
    doc.FRegion.SelStart = 4000;
    EXPECT_FALSE(doc.Play(&engine, 0, false, 1, nullptr));
    EXPECT_FALSE(engine.started);
    EXPECT_FALSE(doc.Stop());

    doc.FRegion.SelStart = 0;
    int changes = 0;
    ASSERT_TRUE(doc.Play(&engine, 0, false, 1, [&] { ++changes; }));
    // Each successful pause or resume moves the global PlayState and calls the callback, so
    // changes counts 2.
    EXPECT_EQ(PlayState.load(), plsStarting);
    EXPECT_TRUE(doc.PauseResume());
    EXPECT_EQ(PlayState.load(), plsPaused);
    EXPECT_TRUE(doc.PauseResume());
    EXPECT_EQ(PlayState.load(), plsPlaying);
    EXPECT_EQ(changes, 2);

    engine.deviceOk = false;
    // A device failure makes PauseResume return false and asks exactly one prompt with the caption
    // and text checked below.
    EXPECT_FALSE(doc.PauseResume());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].request.caption, "严重错误");
    EXPECT_EQ(prompts.asked()[0].request.text, "无法暂停/恢复播放");

    EXPECT_TRUE(doc.Stop());
    EXPECT_TRUE(PlayStopRequested.load());
    // While FStopping is set a second Stop is refused. PlayStopRequested is global, so it is
    // cleared for later tests.
    doc.FStopping = true;
    EXPECT_FALSE(doc.Stop());
    PlayStopRequested = false;
}

TEST_F(Document, ADocumentBeyondTheContractFieldsCannotBeDescribed) {
    ASSERT_TRUE(openRaw(pattern(400), MakeWaveFormat(8000, 1, 8), 1024));
    TWaveObjectInfoAndData info{};
    ASSERT_TRUE(doc.Describe(info));
    EXPECT_EQ(info.DataLength, 400u);
    EXPECT_EQ(info.FileInfoLists, doc.InfoLists());
    // 3 << 30 is 3221225472 bytes, which Describe refuses. 400 is restored before TearDown.
    doc.FDataLength = int64_t(3) << 30;
    EXPECT_FALSE(doc.Describe(info));
    doc.FDataLength = 400;
}

} // namespace

// The clipboard on real temporary files, with the program's own outlets: the preview on the buffered wave output over
// the fake wave device, thumbnails drawn by the component.

#include "FakeWaveBackend.h"
#include "MixSample.h"
#include "ScriptedPrompts.h"
#include "TClipThumbnail.h"
#include "TClipboardArrayManager.h"
#include "TWaveOutClipPlayer.h"
#include "TestFiles.h"
#include "WaveFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// A linear congruential sequence: the same seed always gives the same bytes, and each byte is bits
// 16..23 of the running state.
std::vector<char> Bytes(size_t n, uint32_t seed) {
    std::vector<char> v(n);
    for (auto& c : v) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return v;
}

using velmor::test::readBytes;
using velmor::test::writeBytes;

// Both outlets are given, a player maker and a thumbnail maker, so fixture clips can preview and
// draw.
const ClipOutlets kOutlets{MakeWaveOutClipPlayer, MakeClipThumbnail};

// The static_cast holds only for clips built with kOutlets, whose thumbnail comes from
// MakeClipThumbnail.
const QImage& Picture(const TInternalClipboard& clip) { return static_cast<TClipThumbnail*>(clip.Thumbnail())->Image; }

// Each test gets a new temporary folder, and clip files go to its "clips" subfolder. A threshold
// of 1024 KB means 1048576 bytes.
class ClipboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        temp = dir.path().toStdString() + "/clips";
        clip.SetTempDir(temp);
        clip.SetThreshold(1024);
        clip.SetMaxSamplesPerColumn(2);
    }
    QStringList clipFiles() const {
        // Clip files are counted by the name pattern QZ_ plus five characters plus .TMP, so files
        // the tests write themselves are not counted.
        return QDir(QString::fromStdString(temp)).entryList({"QZ_?????.TMP"}, QDir::Files);
    }
    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }

    QTemporaryDir dir;
    std::string temp;
    ScriptedPrompts prompts;
    TInternalClipboard clip{prompts, kOutlets};
    const TWaveFormatRecord stereo16 = MakeWaveFormat(44100, 2, 16);
    const TWaveFormatRecord mono8slow = MakeWaveFormat(1000, 1, 8); // two seconds = 2000 bytes
};

// Each case refills the same clip from offset 16, checking the size, the place the clip is kept,
// and that pasting returns exactly the source bytes from offset 16 on.
TEST_F(ClipboardFixture, ThresholdDecidesMemoryOrFile) {
    const std::vector<char> data = Bytes(1048576 + 16, 1);
    writeBytes(path("source.raw"), data);
    struct Case {
        bool fromFile;
        int64_t size;
        bool inMemory;
    } cases[] = {{false, 1048575, true}, {false, 1048576, false}, {true, 1048575, true}, {true, 1048576, false}};
    for (const Case& c : cases) {
        const bool ok = c.fromFile ? clip.CopyFromFile(stereo16, path("source.raw"), 16, c.size)
                                   : clip.CopyFromMemory(stereo16, data.data(), 16, c.size);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(clip.HasData);
        EXPECT_EQ(clip.InMemory, c.inMemory) << c.size;
        EXPECT_EQ(clip.GetDataSize(), c.size);
        EXPECT_EQ(clipFiles().size(), c.inMemory ? 0 : 1) << "a refilled clip leaves no old file";
        std::vector<char> out(size_t(c.size));
        EXPECT_EQ(clip.PasteToMemory(stereo16, out.data(), 0), TInternalClipboard::kDone);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 16));
    }
    clip.Clear();
    EXPECT_FALSE(clip.HasData);
    EXPECT_TRUE(clipFiles().isEmpty());
    // Successful copies, pastes and clearing raise no prompt.
    EXPECT_TRUE(prompts.texts().isEmpty());

    clip.SetThreshold(0); // unconfigured: always a file
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, data.data(), 0, 8));
    EXPECT_FALSE(clip.InMemory);
}

// A clip in memory of several megabytes is filled piece by piece: every byte arrives, from memory and from a file.
TEST_F(ClipboardFixture, LongClipsInMemoryHoldEveryByte) {
    // 3 MB + 5 bytes is under the 8192 KB threshold set below, so the clip stays in memory yet is
    // larger than one piece.
    std::vector<char> data(3 * 1048576 + 5);
    for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 2654435761u) >> 13);
    writeBytes(path("long.raw"), data);
    clip.SetThreshold(8192);
    for (bool fromFile : {false, true}) {
        // Starting at offset 4 and taking size bytes reaches the very last source byte.
        const int64_t size = int64_t(data.size()) - 4;
        ASSERT_TRUE(fromFile ? clip.CopyFromFile(stereo16, path("long.raw"), 4, size)
                             : clip.CopyFromMemory(stereo16, data.data(), 4, size));
        EXPECT_TRUE(clip.InMemory);
        std::vector<char> out(static_cast<size_t>(size));
        EXPECT_EQ(clip.PasteToMemory(stereo16, out.data(), 0), TInternalClipboard::kDone);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 4)) << (fromFile ? "file" : "memory");
    }
}

// The first copy fails to open the missing file. The second asks 400 bytes of a 100-byte file for
// a memory clip, and the third does the same for a file clip once the threshold is 0; each raises
// its own prompt, in that order.
TEST_F(ClipboardFixture, CopyFailures) {
    EXPECT_FALSE(clip.CopyFromFile(stereo16, path("missing.raw"), 0, 4));
    writeBytes(path("short.raw"), Bytes(100, 2));
    EXPECT_FALSE(clip.CopyFromFile(stereo16, path("short.raw"), 0, 400));
    clip.SetThreshold(0);
    EXPECT_FALSE(clip.CopyFromFile(stereo16, path("short.raw"), 0, 400));
    EXPECT_FALSE(clip.HasData);
    // The file-clip attempt fails after its clip file was made, and the file is gone again.
    EXPECT_TRUE(clipFiles().isEmpty()) << "a failed copy leaves no partial file";
    EXPECT_EQ(prompts.texts(), QStringList({"打开源文件出错", "读取源文件出错", "读取源文件出错"}));
}

TEST_F(ClipboardFixture, PasteAndMixCodes) {
    // This format differs from mono8slow only in AvgBytesPerSec, so that field alone must make
    // formats differ.
    TWaveFormatRecord otherAvg = mono8slow;
    otherAvg.AvgBytesPerSec += 1;
    std::vector<char> buffer(64, 7);
    // An empty clip answers kEmpty even when the format also differs: emptiness is checked first.
    EXPECT_EQ(clip.PasteToMemory(otherAvg, buffer.data(), 0), TInternalClipboard::kEmpty) << "empty before format";
    EXPECT_EQ(clip.MixToMemory(mono8slow, buffer.data(), 0, 4), TInternalClipboard::kEmpty);
    const std::vector<char> data = Bytes(32, 3);
    ASSERT_TRUE(clip.CopyFromMemory(mono8slow, data.data(), 0, 32));
    EXPECT_EQ(clip.PasteToMemory(otherAvg, buffer.data(), 0), TInternalClipboard::kFormatDiffers);
    EXPECT_EQ(clip.PasteToFile(otherAvg, path("any.raw"), 0), TInternalClipboard::kFormatDiffers);
    // Mixing 33 bytes from a 32-byte clip fails before any byte of the buffer changes.
    EXPECT_EQ(clip.MixToMemory(mono8slow, buffer.data(), 0, 33), TInternalClipboard::kFailed);
    EXPECT_EQ(buffer, std::vector<char>(64, 7)) << "nothing mixed";
    EXPECT_EQ(clip.PasteToFile(mono8slow, path("missing/target.raw"), 0), TInternalClipboard::kFailed);
    // Only the target file that cannot be opened raises a prompt; kEmpty, kFormatDiffers and the
    // mix overrun raise none.
    EXPECT_EQ(prompts.texts(), QStringList({"打开目标文件错误"}));
}

// Memory and file clips, with pieces smaller than the clip: the results match a plain copy and MixSample.
TEST_F(ClipboardFixture, PasteAndMixMoveTheRightBytes) {
    const std::vector<char> data = Bytes(5001, 4);
    const std::vector<char> base = Bytes(6000, 5);
    // Threshold 1024 keeps the 5001 bytes in memory and 0 forces a clip file; each is tried with
    // and without DivideMix, four rounds in all.
    for (int32_t threshold : {1024, 0}) {
        for (bool divide : {false, true}) {
            clip.SetThreshold(threshold);
            clip.SetDivideMix(divide);
            ASSERT_TRUE(clip.CopyFromMemory(mono8slow, data.data(), 0, 5001));
            ASSERT_EQ(clip.InMemory, threshold != 0);

            std::vector<char> pasted = base;
            // Pasting at offset 500 fills bytes 500..5500 of the 6000-byte base and leaves the
            // rest untouched.
            ASSERT_EQ(clip.PasteToMemory(mono8slow, pasted.data(), 500), 0);
            std::vector<char> expected = base;
            std::copy(data.begin(), data.end(), expected.begin() + 500);
            EXPECT_EQ(pasted, expected);
            writeBytes(path("target.raw"), base);
            ASSERT_EQ(clip.PasteToFile(mono8slow, path("target.raw"), 500), 0);
            EXPECT_EQ(readBytes<char>(path("target.raw")), expected);

            std::vector<char> mixed = base;
            // A mix may take fewer bytes than the clip holds: 4999 of 5001, starting at byte 300
            // of the target.
            ASSERT_EQ(clip.MixToMemory(mono8slow, mixed.data(), 300, 4999), 0);
            expected = base;
            // MixSample at 8 bits, with the same divide flag, gives the bytes the clipboard must
            // produce.
            MixSample(data.data(), expected.data() + 300, 4999, 8, divide);
            EXPECT_EQ(mixed, expected);
            writeBytes(path("target.raw"), base);
            ASSERT_EQ(clip.MixToFile(mono8slow, path("target.raw"), 300, 4999), 0);
            EXPECT_EQ(readBytes<char>(path("target.raw")), expected);
        }
    }
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(ClipboardFixture, LostClipFileEmptiesTheClip) {
    clip.SetThreshold(0);
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, Bytes(64, 1).data(), 0, 64));
    ASSERT_EQ(clipFiles().size(), 1);
    // Removing the clip file from outside is what makes the next read fail.
    std::remove(clip.FileName.c_str());
    std::vector<char> buffer(64);
    EXPECT_EQ(clip.PasteToMemory(stereo16, buffer.data(), 0), TInternalClipboard::kFailed);
    EXPECT_FALSE(clip.HasData);
    EXPECT_EQ(prompts.texts(), QStringList({"打开剪贴板临时文件出错"}));
    // The failed paste emptied the clip, so a second paste reports kEmpty and raises no new
    // prompt.
    EXPECT_EQ(clip.PasteToMemory(stereo16, buffer.data(), 0), TInternalClipboard::kEmpty);
}

// 16-bit stereo, 1000 frames, 100 pixels wide, at most 2 samples per column: every 4th frame is drawn.
TEST_F(ClipboardFixture, ThumbnailDrawsEveryStepthFrame) {
    clip.SetThumbnailSize(32, 100);
    auto frames = [](int phase) {
        std::vector<int16_t> s(2000, 0);
        for (int f = phase; f < 1000; f += 4) {
            s[size_t(2 * f)] = 20000;      // left up
            s[size_t(2 * f + 1)] = -20000; // right down
        }
        return s;
    };
    // Phase 2 puts every spike between the drawn frames, so the spike colour checked below must
    // not appear anywhere.
    const auto skipped = frames(2);
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, skipped.data(), 0, 4000));
    auto count = [&](QRgb colour) {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 100; ++x) n += Picture(clip).pixel(x, y) == colour;
        return n;
    };
    EXPECT_EQ(count(0xFF008080), 0) << "frames between the steps are not drawn";
    const auto drawn = frames(0);
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, drawn.data(), 0, 4000));
    // C = 16, Q = 8, V = 2 * 32767 / 16: 20000 is 5 pixels; strokes from Q up to 3 and from 3Q down to 29.
    EXPECT_EQ(Picture(clip).pixel(50, 4), 0xFF008080u);
    EXPECT_EQ(Picture(clip).pixel(50, 3), 0xFFC0C0C0u);
    EXPECT_EQ(Picture(clip).pixel(50, 28), 0xFF0000FFu);
    EXPECT_EQ(Picture(clip).pixel(50, 29), 0xFFC0C0C0u);
    for (int x : {0, 37, 99}) {
        // Row 16 is the line between the two channels, rows 8 and 24 are the channel centres Q and
        // 3Q, and row 0 is background, at the left, middle and right edge alike.
        EXPECT_EQ(Picture(clip).pixel(x, 16), 0xFFFFFF00u);
        EXPECT_EQ(Picture(clip).pixel(x, 8), 0xFF00FFFFu);
        EXPECT_EQ(Picture(clip).pixel(x, 24), 0xFF00FFFFu);
        EXPECT_EQ(Picture(clip).pixel(x, 0), 0xFFC0C0C0u);
    }
    clip.Clear();
    // Clearing the clip also clears its picture, and with no data DrawThumbnail refuses.
    EXPECT_NE(Picture(clip).pixel(50, 4), 0xFF008080u) << "cleared with the clip";
    EXPECT_FALSE(clip.DrawThumbnail());
}

// With 200 samples per column the drawing of a 5001-byte clip read piece by piece from its file
// must match the drawing from memory pixel for pixel.
TEST_F(ClipboardFixture, ThumbnailOfAFileClipMatchesTheSameClipInMemory) {
    clip.SetThumbnailSize(40, 90);
    clip.SetMaxSamplesPerColumn(200);
    const std::vector<char> data = Bytes(5001, 9);
    ASSERT_TRUE(clip.CopyFromMemory(mono8slow, data.data(), 0, 5001));
    const QImage inMemory = Picture(clip).copy();
    clip.SetThreshold(0);
    ASSERT_TRUE(clip.CopyFromMemory(mono8slow, data.data(), 0, 5001));
    ASSERT_FALSE(clip.InMemory);
    EXPECT_EQ(Picture(clip), inMemory);
    // The middle of the picture is drawn, not left all zero.
    EXPECT_NE(inMemory.pixel(45, 20), 0u);
}

// Each preview test installs a wave backend with one device. TearDown clears the clip before the
// backend is removed, so a running preview ends on the backend it started on.
class ClipPreview : public ClipboardFixture {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        backend = std::make_shared<platform::wave::FakeWaveBackend>(1);
        platform::wave::SetWaveBackend(backend);
    }
    void TearDown() override {
        clip.Clear();
        platform::wave::SetWaveBackend(nullptr);
    }
    // Each round advances the backend by 16384, then delivers posted events and then deferred
    // deletions, so the player the clip drops is destroyed. It stops early once the preview has
    // ended.
    void play(int rounds) {
        for (int i = 0; i < rounds && clip.Previewing; ++i) {
            backend->advance(16384);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    std::shared_ptr<platform::wave::FakeWaveBackend> backend;
    int changes = 0;
};

TEST_F(ClipPreview, PlaysTheClipAndEndsByItself) {
    // 150000 bytes stay in memory at threshold 1024 and go to a clip file at 0, so both read paths
    // of the preview are played.
    for (int32_t threshold : {1024, 0}) {
        clip.SetThreshold(threshold);
        const std::vector<char> data = Bytes(150000, 6);
        ASSERT_TRUE(clip.CopyFromMemory(stereo16, data.data(), 0, 150000));
        backend->control().played.clear();
        changes = 0;
        ASSERT_TRUE(clip.PlayPreview(nullptr, [&] { ++changes; }));
        EXPECT_TRUE(clip.Previewing);
        EXPECT_EQ(changes, 1);
        play(20);
        EXPECT_FALSE(clip.Previewing);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(clip.FWaveOut, nullptr);
        // The device received exactly the clip's bytes in order.
        EXPECT_EQ(backend->control().played, std::vector<uint8_t>(data.begin(), data.end()));
    }
}

TEST_F(ClipPreview, PauseResumeAndStop) {
    const std::vector<char> data = Bytes(400000, 6);
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, data.data(), 0, 400000));
    // With no preview running there is nothing to pause.
    EXPECT_FALSE(clip.PausePreview()) << "nothing to pause";
    ASSERT_TRUE(clip.PlayPreview(nullptr, [&] { ++changes; }));
    EXPECT_TRUE(clip.PausePreview());
    EXPECT_TRUE(backend->control().out->paused());
    // A second PausePreview resumes the output and returns false.
    EXPECT_FALSE(clip.PausePreview());
    EXPECT_FALSE(backend->control().out->paused());
    play(1);
    std::vector<char> buffer(400000);
    // Pasting while previewing ends the preview, with the second change call and the device
    // closed.
    EXPECT_EQ(clip.PasteToMemory(stereo16, buffer.data(), 0), 0) << "pasting stops the preview";
    EXPECT_FALSE(clip.Previewing);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(backend->control().out, nullptr) << "device closed";
}

TEST_F(ClipPreview, DeviceRefusalReportsFailureAndEndsThePreview) {
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, Bytes(1000, 1).data(), 0, 1000));
    // Opening the device is made to fail. PlayPreview returns false, but the change callback still
    // runs twice, as for a start and a stop.
    backend->control().failOpen = platform::wave::kAllocated;
    EXPECT_FALSE(clip.PlayPreview(nullptr, [&] { ++changes; }));
    EXPECT_FALSE(clip.Previewing);
    EXPECT_EQ(clip.FWaveOut, nullptr);
    EXPECT_EQ(changes, 2);
    backend->control().failOpen = 0;
    clip.SetThreshold(1024);
    // A zero-byte copy below the threshold makes an empty clip that plays. The preview starts and
    // ends at once, adding two more change calls for four in all.
    ASSERT_TRUE(clip.CopyFromMemory(stereo16, Bytes(1, 1).data(), 0, 0));
    EXPECT_TRUE(clip.PlayPreview(nullptr, [&] { ++changes; }));
    EXPECT_FALSE(clip.Previewing) << "an empty clip has nothing to play and ends at once";
    EXPECT_EQ(changes, 4);
}

TEST(ClipWithoutOutlets, CopiesAndPastesButHasNoPreviewOrThumbnail) {
    ScriptedPrompts prompts;
    TInternalClipboard clip(prompts);
    clip.SetThreshold(1024);
    clip.SetThumbnailSize(20, 60);
    const std::vector<char> data = Bytes(400, 3);
    ASSERT_TRUE(clip.CopyFromMemory(MakeWaveFormat(8000, 1, 8), data.data(), 0, 400));
    EXPECT_EQ(clip.Thumbnail(), nullptr);
    EXPECT_FALSE(clip.DrawThumbnail());
    int changes = 0;
    // Without a player maker PlayPreview fails as it does for a busy device, and still makes both
    // change calls.
    EXPECT_FALSE(clip.PlayPreview(nullptr, [&] { ++changes; })) << "no player: refused like a busy device";
    EXPECT_FALSE(clip.Previewing);
    EXPECT_EQ(changes, 2);
    std::vector<char> back(400);
    EXPECT_EQ(clip.PasteToMemory(MakeWaveFormat(8000, 1, 8), back.data(), 0), TInternalClipboard::kDone);
    EXPECT_EQ(back, data);
}

// The array has ten slots numbered from 1, starting at slot 1. Settings reach every slot, and
// freeing the array removes every clip file and resets both globals.
TEST(ClipboardArray, SlotsSettingsAndFilesGoneOnExit) {
    QTemporaryDir dir;
    const std::string temp = dir.path().toStdString();
    ScriptedPrompts prompts;
    CreateClipboardArray(prompts, kOutlets);
    ASSERT_NE(ClipboardArray, nullptr);
    EXPECT_EQ(ClipboardArray->GetCount(), 10);
    EXPECT_EQ(ClipboardArray->GetCurrentIndex(), 1);
    EXPECT_EQ(CurrentClipboard, &ClipboardArray->Clip(1));
    ClipboardArray->SetTempDir(temp);
    // Threshold 0 puts each slot's 100-byte clip in its own file, hence three files below for
    // slots 1, 3 and 10.
    ClipboardArray->SetThreshold(0);
    ClipboardArray->SetDevice(3);
    ClipboardArray->SetDivideMix(true);
    ClipboardArray->SetThumbnailSize(20, 60);
    const TWaveFormatRecord format = MakeWaveFormat(8000, 1, 8);
    const std::vector<char> data = Bytes(100, 1);
    for (int slot : {1, 3, 10}) {
        ClipboardArray->SetCurrentIndex(slot);
        ASSERT_TRUE(CurrentClipboard->CopyFromMemory(format, data.data(), 0, 100));
    }
    // An index past the last slot is taken as slot 10.
    ClipboardArray->SetCurrentIndex(11);
    EXPECT_EQ(ClipboardArray->GetCurrentIndex(), 10);
    EXPECT_EQ(CurrentClipboard, &ClipboardArray->Clip(10));
    EXPECT_EQ(ClipboardArray->Clip(7).DeviceNumber, 3);
    EXPECT_TRUE(ClipboardArray->Clip(7).DivideMix);
    EXPECT_EQ(Picture(ClipboardArray->Clip(3)).size(), QSize(60, 20));
    const QStringList files = QDir(dir.path()).entryList({"QZ_?????.TMP"}, QDir::Files);
    EXPECT_EQ(files.size(), 3);
    ClipboardArray->SetThumbnailSize(10, 30);
    EXPECT_EQ(Picture(ClipboardArray->Clip(3)).size(), QSize(30, 10));
    // At height 10 row 5 is the middle line, so the clip was redrawn for the new size, not just
    // scaled.
    EXPECT_EQ(Picture(ClipboardArray->Clip(3)).pixel(0, 5), 0xFFFFFF00u) << "redrawn at the new size";
    FreeClipboardArray();
    EXPECT_EQ(ClipboardArray, nullptr);
    EXPECT_EQ(CurrentClipboard, nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList({"QZ_?????.TMP"}, QDir::Files).isEmpty());
}

} // namespace

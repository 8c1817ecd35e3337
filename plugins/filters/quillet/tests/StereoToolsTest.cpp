// The three channel tools through the real program: the loader, the document manager, its host services and undo
// store, and Quillet.so, on documents in memory and in temporary files of several windows; sox as the reference.
#include "EffectTestHost.h"
#include "SoxMedia.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

// Ordinals passed to host.run for the three tools.
constexpr int kSwap = 11, kLeftOverRight = 12, kRightOverLeft = 13;

// Each tool paired with its sox remix argument, listing the source channel of each output channel:
// "2 1" swaps the channels, "1 1" puts the left on both and "2 2" puts the right on both.
struct Tool {
    int ordinal;
    const char* remix;
};
const Tool kTools[] = {{kSwap, "2 1"}, {kLeftOverRight, "1 1"}, {kRightOverLeft, "2 2"}};

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class StereoTools : public ::testing::Test {
protected:
    // Noise long enough for three windows of a temporary-file document.
    std::vector<uint8_t> noiseOf(int bits) {
        const fs::path wav = host.root() / ("noise" + std::to_string(bits) + ".wav");
        // 300000 stereo frames of white noise at 22050 Hz. The raw samples sox reads back from the
        // WAV become the document's bytes.
        makeWave(wav, {.rate = 22050, .channels = 2, .bits = bits, .frames = 300000, .signal = "whitenoise"});
        return bytesOf(soxSamples(wav));
    }

    std::vector<uint8_t> soxRemix(const std::vector<uint8_t>& pcm, int bits, const char* remix) {
        const fs::path in = host.root() / "in.raw", out = host.root() / "out.raw";
        writeBytes(in, pcm);
        // 8-bit samples are unsigned and 16-bit ones signed. The raw options must match for sox to
        // read the bytes as the program stores them.
        const std::string encoding = bits == 8 ? "unsigned-integer" : "signed-integer";
        std::vector<std::string> argv{
            "sox", "-D",     "-t",        "raw", "-r",  "22050",      "-c",   "2", "-b", std::to_string(bits),
            "-e",  encoding, in.string(), "-t",  "raw", out.string(), "remix"};
        // Each space-separated channel becomes its own remix argument.
        for (const QString& channel : QString(remix).split(' ')) argv.push_back(channel.toStdString());
        EXPECT_TRUE(run(argv));
        return readBytes(out);
    }

    EffectTestHost host;
};

TEST_F(StereoTools, EqualSoxRemixAndUndoRedoExactly) {
    for (const int bits : {8, 16}) {
        const std::vector<uint8_t> original = noiseOf(bits);
        for (const Tool& tool : kTools) {
            // The sox result is the reference for both kinds of document.
            const std::vector<uint8_t> expected = soxRemix(original, bits, tool.remix);
            for (const bool inMemory : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits, tool " << tool.ordinal << (inMemory ? ", memory" : ", file"));
                host.open(original, MakeWaveFormat(22050, 2, bits), inMemory);
                EXPECT_EQ(host.run(tool.ordinal), prOK);
                EXPECT_TRUE(host.data() == expected);
                // A change must mark the document unsaved.
                EXPECT_FALSE(host.document().FSaved);
                // Undo must give back every byte, and Redo the tool's result again.
                ASSERT_TRUE(host.manager.Undo());
                EXPECT_TRUE(host.data() == original);
                ASSERT_TRUE(host.manager.Redo());
                EXPECT_TRUE(host.data() == expected);
                host.close();
            }
        }
    }
    EXPECT_TRUE(host.boxes.isEmpty());
}

// A selection that starts inside a window and ends in the third: only its frames change, in both kinds of document.
TEST_F(StereoTools, SelectionAcrossWindowsChangesOnlyItsFrames) {
    const std::vector<uint8_t> original = noiseOf(16);
    const uint32_t start = 4 * 100001, length = 4 * 170000;
    std::vector<uint8_t> expected = original;
    // Each 4-byte frame in the selection swaps its two left bytes with its two right bytes. Frames
    // outside it keep theirs.
    for (uint32_t at = start; at < start + length; at += 4)
        std::swap_ranges(&expected[at], &expected[at + 2], &expected[at + 2]);
    for (const bool inMemory : {true, false}) {
        host.open(original, MakeWaveFormat(22050, 2, 16), inMemory);
        host.select(start, length);
        EXPECT_EQ(host.run(kSwap), prOK);
        EXPECT_TRUE(host.data() == expected) << (inMemory ? "memory" : "file");
        host.close();
    }
}

TEST_F(StereoTools, MonoIsRefusedWithItsMessage) {
    const std::vector<uint8_t> mono = noiseBytes(1000, 1);
    host.open(mono, MakeWaveFormat(8000, 1, 8), true);
    for (const Tool& tool : kTools) {
        // Queued before each run to answer its refusal box.
        host.whenModal([](QWidget* box) { EffectTestHost::click(box, "OK"); });
        EXPECT_EQ(host.run(tool.ordinal), prCancelled);
    }
    // One message per tool. The refusals write nothing, show no progress and leave no undo step.
    EXPECT_EQ(host.boxes, QStringList(3, QStringLiteral("本功能只对双声道数据有效！")));
    EXPECT_TRUE(host.data() == mono);
    EXPECT_TRUE(host.progress.log().empty());
    EXPECT_FALSE(host.manager.CanUndo());
}

TEST_F(StereoTools, CancelIsTakenBackUnlessUndoWasDeclined) {
    const std::vector<uint8_t> original = noiseOf(16);
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "file");
        // With undo offered, the cancel restores the document and leaves neither undo nor redo.
        host.declineUndo(false);
        host.open(original, MakeWaveFormat(22050, 2, 16), inMemory);
        host.progress.cancelAt(30);
        EXPECT_EQ(host.run(kSwap), prAborted);
        EXPECT_TRUE(host.data() == original);
        EXPECT_FALSE(host.manager.CanUndo());
        EXPECT_FALSE(host.manager.CanRedo());

        // Without undo nothing can take the change back: the document is changed and says so.
        host.declineUndo(true);
        host.progress.cancelAt(30);
        // With undo declined, the same cancel reports prOK and the partial change stays.
        EXPECT_EQ(host.run(kSwap), prOK);
        const std::vector<uint8_t> changed = host.data();
        EXPECT_FALSE(changed == original);
        EXPECT_FALSE(host.document().FSaved);
        host.close();
    }
}

} // namespace

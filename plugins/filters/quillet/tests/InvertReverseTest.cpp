// Invert and reverse through the real program: their dialogs driven by object name, the effects run by the real
// library on documents in memory and in temporary files (reverse with selections that end on a window boundary or
// meet in the tail's window), undo and redo by the real undo store.
#include "EffectDialogFixture.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ordinals passed to host.run to pick the effect.
constexpr int kInvert = 10, kReverse = 17;

class InvertReverse : public ::testing::Test {
protected:
    // The handler has to be registered before host.run, because run opens the dialog modally and
    // blocks until it closes. The handler clicks the named channel button, then BtnOK. A missing
    // button fails the test but still presses OK, so the run does not hang.
    int32_t apply(int ordinal, const char* channel = "RdoBtnBothChannel") {
        host.whenModal([channel](QWidget* dialog) {
            auto* button = dialog->findChild<QRadioButton*>(channel);
            EXPECT_NE(button, nullptr) << channel;
            if (button) button->click();
            EffectTestHost::click(dialog, "BtnOK");
        });
        return host.run(ordinal);
    }
    EffectTestHost host;
};

// Reverses the order of whole frames in [from, to) and keeps the byte order inside each frame.
// With 4-byte frames and from 0, to 12, frames A B C become C B A. Bytes outside the range are
// copied unchanged.
std::vector<uint8_t> reversedFrames(const std::vector<uint8_t>& data, size_t frame, size_t from, size_t to) {
    std::vector<uint8_t> out = data;
    const size_t frames = (to - from) / frame;
    for (size_t k = 0; k < frames; ++k)
        std::copy_n(data.begin() + from + (frames - 1 - k) * frame, frame, out.begin() + from + k * frame);
    return out;
}

TEST_F(InvertReverse, FileEqualsMemoryUndoRedoAreExactAndTwiceRestores) {
    constexpr uint32_t kFrames = 300000;
    for (const int bits : {16, 8}) {
        // Two channels, so frames are 4 bytes at 16 bits and 2 bytes at 8 bits.
        const uint32_t frame = 2 * bits / 8;
        const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * frame, 11);
        // The window size of a temporary-file document, to place selections on and across its boundaries.
        host.open(original, MakeWaveFormat(44100, 2, bits), false);
        // The document is opened only to read its window size in frames, then closed.
        const uint32_t window = uint32_t(host.document().FBufferSize) / frame;
        host.close();
        // Windows must be large enough to place selections inside, and three of them must fit in
        // the data.
        ASSERT_GT(window, 10u);
        ASSERT_LT(2 * window + 10, kFrames);
        struct Selection {
            const char* name;
            uint32_t start, length; // frames
        };
        const Selection selections[] = {
            {"inside, over three windows", 1001, 2 * window + 7},
            {"ending on a window boundary", 5, 2 * window - 5},
            {"meeting in the tail's window", 0, 2 * window + 20},
        };
        for (const int ordinal : {kInvert, kReverse})
            for (const Selection& s : selections) {
                SCOPED_TRACE(testing::Message() << ordinal << ", " << bits << " bits, " << s.name);
                const size_t from = size_t(s.start) * frame, to = from + size_t(s.length) * frame;
                // Indexed by the bool: [1] is the in-memory result and [0] the file result.
                std::vector<uint8_t> results[2];
                for (const bool inMemory : {true, false}) {
                    host.open(original, MakeWaveFormat(44100, 2, bits), inMemory);
                    host.select(uint32_t(from), uint32_t(to - from));
                    ASSERT_EQ(apply(ordinal), prOK);
                    results[inMemory] = host.data();
                    ASSERT_NO_FATAL_FAILURE(checkUndoRedo(host, original, results[inMemory]));
                    // Both effects undo themselves, so a second application must give the original
                    // bytes back.
                    ASSERT_EQ(apply(ordinal), prOK);
                    EXPECT_TRUE(host.data() == original) << "twice restores";
                    host.close();
                }
                EXPECT_TRUE(results[0] == results[1]);
                // Reverse is also checked against reversedFrames, computed independently of the
                // effect.
                if (ordinal == kReverse) { EXPECT_TRUE(results[0] == reversedFrames(original, frame, from, to)); }
            }
    }
    // No message box may have appeared during any of these runs.
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join('\n').toStdString();
}

TEST_F(InvertReverse, OneChannelKeepsTheOtherAndACancelIsTakenBack) {
    const std::vector<uint8_t> original = noiseBytes(size_t(200000) * 4, 12);
    for (const int ordinal : {kInvert, kReverse}) {
        SCOPED_TRACE(ordinal);
        host.open(original, MakeWaveFormat(44100, 2, 16), false);
        ASSERT_EQ(apply(ordinal, "RdoBtnRightChannel"), prOK);
        const std::vector<uint8_t> result = host.data();
        bool leftKept = true, rightChanged = false;
        for (size_t at = 0; at < result.size(); at += 4) {
            // Each 16-bit stereo frame is 4 bytes: bytes 0–1 hold the left sample and 2–3 the
            // right. The check for a change looks only at byte 2.
            leftKept = leftKept && result[at] == original[at] && result[at + 1] == original[at + 1];
            rightChanged = rightChanged || result[at + 2] != original[at + 2];
        }
        EXPECT_TRUE(leftKept);
        EXPECT_TRUE(rightChanged);
        // Undoes the one-channel result, so the cancelled run below starts from the original.
        ASSERT_TRUE(host.manager.Undo());

        host.progress.cancelAt(40);
        // The cancel at 40 % must restore every byte and leave nothing to redo.
        EXPECT_EQ(apply(ordinal), prAborted);
        EXPECT_TRUE(host.data() == original);
        EXPECT_FALSE(host.manager.CanRedo());
        host.close();
    }
}

TEST_F(InvertReverse, TheFormFollowsTheDocument) {
    for (const uint32_t channels : {1u, 2u})
        for (const int ordinal : {kInvert, kReverse}) {
            host.open(noiseBytes(400, 3), MakeWaveFormat(8000, channels, 16), false);
            host.whenModal([&](QWidget* d) {
                EXPECT_EQ(d->windowTitle(), ordinal == kInvert ? "反相" : "反转");
                auto* both = d->findChild<QRadioButton*>("RdoBtnBothChannel");
                // The both-channels button's label depends on the channel count, and the button is
                // checked when the dialog opens.
                EXPECT_EQ(both->text(), channels == 1 ? "单声道" : "双声道(&B)");
                EXPECT_TRUE(both->isChecked());
                EXPECT_EQ(d->findChild<QRadioButton*>("RdoBtnLeftChannel")->isEnabled(), channels == 2);
                EXPECT_EQ(d->findChild<QRadioButton*>("RdoBtnRightChannel")->isEnabled(), channels == 2);
                EffectTestHost::click(d, "BtnCancel");
            });
            // Cancel in the dialog returns prCancelled and records no undo item.
            EXPECT_EQ(host.run(ordinal), prCancelled);
            EXPECT_FALSE(host.manager.CanUndo());
            host.close();
        }
}

} // namespace

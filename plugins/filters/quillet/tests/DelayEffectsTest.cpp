// 3-D expansion and echo through the real program: their exact values on impulses, the refused values, the delays
// that reach past the data, the dialogs' stored values and presets, a failing data file while the echoes are mixed,
// and the host's window after the effects wrote behind it.
#include "EffectDialogFixture.h"
#include "IniFile.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ordinals of the two effects that host.run starts.
constexpr int k3DExpand = 7, kEcho = 9;

class DelayEffects : public ::testing::Test {
protected:
    // Sets the boxes named in values, then OK.
    int32_t apply(int ordinal, const std::vector<std::pair<const char*, const char*>>& values) {
        // The handler is registered before run opens the modal dialog. It types each value into
        // the named box and presses BtnOK.
        host.whenModal([values](QWidget* d) {
            for (const auto& [name, text] : values) box(d, name)->setText(text);
            EffectTestHost::click(d, "BtnOK");
        });
        return host.run(ordinal);
    }
    // As apply, for values the dialog refuses: the message box is answered.
    int32_t refused(int ordinal, const std::vector<std::pair<const char*, const char*>>& values) {
        // The message-box handler is registered inside the dialog's handler, before BtnOK, because
        // the refusal opens the box from within that click. The dialog then ends cancelled.
        host.whenModal([this, values](QWidget* d) {
            for (const auto& [name, text] : values) box(d, name)->setText(text);
            host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, "BtnOK");
        });
        return host.run(ordinal);
    }
    EffectTestHost host;
};

TEST_F(DelayEffects, ExpansionFeedsEachChannelIntoTheOtherOneDelayLater) {
    // 44100 Hz, depth 15 %: 6614 frames, not 6615.
    std::vector<int16_t> s(2 * 8000, 0);
    s[0] = 10000;  // left of frame 0
    s[3] = -10000; // right of frame 1
    s[5] = 100;    // right of frame 2
    for (const bool inMemory : {true, false}) {
        host.open(pcm16(s), MakeWaveFormat(44100, 2, 16), inMemory);
        ASSERT_EQ(apply(k3DExpand, {{"EditAreaWidth", "15"}, {"EditAreaDepth", "15"}}), prOK);
        // Each impulse reaches the other channel 6614 frames later, scaled by the width. Left
        // 10000 of frame 0 becomes right 1499 of frame 6614. Right -10000 of frame 1 becomes left
        // -1499 of frame 6615. Right 100 of frame 2 becomes left 14 of frame 6616. Each product
        // lands one below 1500 or 15.
        std::vector<int16_t> expected = s;
        expected[2 * 6614 + 1] = 1499;
        expected[2 * 6615] = -1499;
        expected[2 * 6616] = 14;
        EXPECT_EQ(samples16(host.data()), expected);
        host.close();
    }

    // Width 0 still limits the rewritten range (from the delay on) to -32767.
    host.open(pcm16(std::vector<int16_t>(2 * 8000, -32768)), MakeWaveFormat(44100, 2, 16), false);
    ASSERT_EQ(apply(k3DExpand, {{"EditAreaWidth", "0"}, {"EditAreaDepth", "15"}}), prOK);
    // Index 2 × 6614 - 1 is the right sample of frame 6613, before the delay, so it stays -32768.
    // From frame 6614 on, the samples read -32767, and the run still leaves an undo item.
    const std::vector<int16_t> out = samples16(host.data());
    EXPECT_EQ(out[2 * 6614 - 1], -32768);
    EXPECT_EQ(out[2 * 6614], -32767);
    EXPECT_EQ(out.back(), -32767);
    EXPECT_TRUE(host.manager.CanUndo());
    host.close();
}

TEST_F(DelayEffects, ExpansionRefusesValuesAndChangesNothingWhenTheDelayPassesTheEnd) {
    // 8000 stereo frames. The two refused runs each answer one message box.
    const std::vector<uint8_t> original = noiseBytes(4 * 8000, 21);
    host.open(original, MakeWaveFormat(8000, 2, 16), true);
    EXPECT_EQ(refused(k3DExpand, {{"EditAreaWidth", "150"}}), prCancelled);
    EXPECT_EQ(refused(k3DExpand, {{"EditAreaWidth", "15"}, {"EditAreaDepth", "abc"}}), prCancelled);
    EXPECT_EQ(host.boxes, QStringList({"音场广度是百分比", "音场深度是百分比"}));
    // The last 100 frames selected, a delay of 800 frames: nothing has its destination in the data.
    host.select(4 * 7900, 400);
    // Depth 10 % of 8000 Hz is 800 frames. Frames 7900..7999 would land at 8700 and beyond, past
    // the 8000 frames of data, so the run ends cancelled.
    EXPECT_EQ(apply(k3DExpand, {{"EditAreaWidth", "50"}, {"EditAreaDepth", "10"}}), prCancelled);
    // A selection ending inside the delay: only the frames whose destination lies in the data are taken.
    host.select(4 * 7000, 4 * 1000);
    // Frames 7000..7999 are selected. With the 800-frame delay only 7000..7199 reach 7800..7999,
    // so the bytes below 4 × 7800 keep their values and the rest change.
    EXPECT_EQ(apply(k3DExpand, {{"EditAreaWidth", "50"}, {"EditAreaDepth", "10"}}), prOK);
    const std::vector<uint8_t> after = host.data();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 4 * 7800, original.begin()));
    EXPECT_FALSE(std::equal(after.begin() + 4 * 7800, after.end(), original.begin() + 4 * 7800));
    // One Undo restores the original and leaves nothing more to undo, so the cancelled run above
    // recorded no item.
    ASSERT_TRUE(host.manager.Undo());
    EXPECT_FALSE(host.manager.CanUndo());
    EXPECT_TRUE(host.data() == original);
    host.close();
}

TEST_F(DelayEffects, ExpansionKeepsItsFormValuesOnFirstUseAndItsStoredValuesAndPresets) {
    // On first use the form shows 15.00 for both. Cancel stores width|depth|divide-mix as
    // 33.50|15.00|1, with two decimals each.
    host.open(noiseBytes(4 * 800, 22), MakeWaveFormat(8000, 2, 16), true);
    host.whenModal([](QWidget* d) {
        EXPECT_EQ(box(d, "EditAreaWidth")->text(), "15.00");
        EXPECT_EQ(box(d, "EditAreaDepth")->text(), "15.00");
        box(d, "EditAreaWidth")->setText("33.5");
        d->findChild<QCheckBox*>("ChkBoxDivideMix")->setChecked(true);
        EffectTestHost::click(d, "BtnCancel");
    });
    EXPECT_EQ(host.run(k3DExpand), prCancelled);
    EXPECT_EQ(IniFile(host.presetsFile()).readString("3DExpand", "ItemDefault", ""), "33.50|15.00|1");

    // A preset named wide is written as Item0. The next open shows the stored 33.50 and the ticked
    // box, and choosing the list's first row loads 80.00, 2.50 and a cleared box.
    IniFile ini(host.presetsFile());
    ASSERT_TRUE(ini.writeString("3DExpand", "Item0", "wide|80.00|2.50|0"));
    ASSERT_TRUE(ini.updateFile());
    host.whenModal([](QWidget* d) {
        EXPECT_EQ(box(d, "EditAreaWidth")->text(), "33.50");
        EXPECT_TRUE(d->findChild<QCheckBox*>("ChkBoxDivideMix")->isChecked());
        d->findChild<QListWidget*>()->setCurrentRow(0);
        EXPECT_EQ(box(d, "EditAreaWidth")->text(), "80.00");
        EXPECT_EQ(box(d, "EditAreaDepth")->text(), "2.50");
        EXPECT_FALSE(d->findChild<QCheckBox*>("ChkBoxDivideMix")->isChecked());
        EffectTestHost::click(d, "BtnCancel");
    });
    EXPECT_EQ(host.run(k3DExpand), prCancelled);
    host.close();
}

TEST_F(DelayEffects, EchoesCarryTheTruncatedChainAtRoundedDelays) {
    // 22050 Hz, 10 ms: 220.5 frames, taken to 220.
    std::vector<int16_t> s(4000, 0);
    // Mono at 22050 Hz. select(0, 4) takes the first 4 bytes, the two samples 10000 and -10000,
    // which are repeated 5 times at 220-frame steps.
    s[0] = 10000;
    s[1] = -10000;
    for (const bool inMemory : {true, false}) {
        host.open(pcm16(s), MakeWaveFormat(22050, 1, 16), inMemory);
        host.select(0, 4);
        ASSERT_EQ(apply(kEcho, {{"EditIntensity", "70"}, {"EditDelayTime", "10"}, {"EditEchoes", "5"}}), prOK);
        std::vector<int16_t> expected = s;
        // Each echo is 70 % of the truncated one before it: 6999 × 0.7 = 4899.3 gives 4899, then
        // 3429, then 2400. 2400 × 0.7 = 1680 comes out as 1679, just as 10000 × 0.7 gives 6999.
        const int16_t chain[] = {6999, 4899, 3429, 2400, 1679};
        for (int k = 1; k <= 5; ++k) {
            expected[220 * k] = chain[k - 1];
            expected[220 * k + 1] = int16_t(-chain[k - 1]);
        }
        EXPECT_EQ(samples16(host.data()), expected);
        // Undo restores every sample in both modes.
        ASSERT_TRUE(host.manager.Undo());
        EXPECT_EQ(samples16(host.data()), s);
        host.close();
    }
    // The progress of 20 echoes: 5 then 8 for the first, never above 100.
    s.resize(10000);
    // The longer data holds all 20 echoes; the last one starts at 220 × 20 = 4400.
    host.open(pcm16(s), MakeWaveFormat(22050, 1, 16), true);
    host.select(0, 4);
    host.progress.clear();
    ASSERT_EQ(apply(kEcho, {{"EditIntensity", "70"}, {"EditDelayTime", "10"}, {"EditEchoes", "20"}}), prOK);
    // The effect reports two positions per echo, so 40 for 20 echoes.
    const std::vector<int> positions = host.progress.positions();
    ASSERT_EQ(positions.size(), 40u);
    EXPECT_EQ(positions[0], 5);
    EXPECT_EQ(positions[1], 8);
    EXPECT_EQ(positions[38], 100);
    EXPECT_EQ(positions[39], 100);
    host.close();
}

TEST_F(DelayEffects, EchoRefusesValuesAndChangesNothingWhenTheFirstEchoPassesTheEnd) {
    // 16000 bytes are 8000 mono samples, one second at 8000 Hz. Values typed in one refused run
    // stay in the boxes for the next run.
    const std::vector<uint8_t> original = noiseBytes(16000, 23);
    host.open(original, MakeWaveFormat(8000, 1, 16), true);
    EXPECT_EQ(refused(kEcho, {{"EditIntensity", "101"}}), prCancelled);
    EXPECT_EQ(refused(kEcho, {{"EditIntensity", "70"}, {"EditEchoes", "0"}}), prCancelled);
    EXPECT_EQ(refused(kEcho, {{"EditEchoes", "20"}, {"EditDelayTime", "0"}}), prCancelled);
    EXPECT_EQ(refused(kEcho, {{"EditDelayTime", "-20"}}), prCancelled);
    EXPECT_EQ(refused(kEcho, {{"EditDelayTime", "abc"}}), prCancelled);
    // One message per refused run: intensity 101, echoes 0, and the three delays 0, -20 and abc.
    EXPECT_EQ(host.boxes, QStringList({"衰减率应在0到100之间。", "回音层次必须大于等于1", "回音延迟数值无效",
                                       "回音延迟数值无效", "回音延迟数值无效"}));
    // Bytes 15000..15999 are samples 7500..7999. A 100 ms delay is 800 samples, so the first echo
    // would start at 8300, past the end, and nothing is written or recorded.
    host.select(15000, 1000);
    EXPECT_EQ(apply(kEcho, {{"EditDelayTime", "100"}}), prCancelled);
    EXPECT_FALSE(host.manager.CanUndo());
    EXPECT_TRUE(host.data() == original);
    // Escape is Cancel.
    host.whenModal([](QWidget* d) {
        // The Escape key is sent straight to the dialog.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &escape);
    });
    EXPECT_EQ(host.run(kEcho), prCancelled);
    // The stored fields are intensity|delay|echoes and a fourth. 70 and 20 were kept from the
    // refused runs, and 100 from the cancelled one.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("Echo", "ItemDefault", ""), "70|100|20|0");
    host.close();
}

// The user's progress window, and behind it a data file that loses its end once the second echo is being mixed.
class ShrinkingFile : public ScriptedProgress {
public:
    // Every text still reaches the scripted base. The second time the mixing text is set, the
    // given shrink runs.
    explicit ShrinkingFile(std::function<void()> shrink) : shrink_(std::move(shrink)) {}
    void SetInformation(const QString& text) override {
        ScriptedProgress::SetInformation(text);
        if (text == QStringLiteral("正在混入") && ++mixing_ == 2) shrink_();
    }

private:
    std::function<void()> shrink_;
    int mixing_ = 0;
};

TEST_F(DelayEffects, AFileFailureWhileEchoingIsTakenBack) {
    // 0.5 s selected, 100 ms delay, 3 echoes: the undo item covers 1600 .. 14400; the third echo reads to 12800.
    const std::vector<uint8_t> original = noiseBytes(32000, 24);
    host.open(original, MakeWaveFormat(8000, 1, 16), false);
    host.select(0, 8000);
    // The shrink cuts the document's own data file to 12000 bytes, below the 12800 the third echo
    // reads.
    const std::string file = host.document().FDataFileName;
    ShrinkingFile progress([file] { std::filesystem::resize_file(file, 12000); });
    host.whenModal([this](QWidget* d) {
        box(d, "EditDelayTime")->setText("100");
        box(d, "EditEchoes")->setText("3");
        host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
        EffectTestHost::click(d, "BtnOK");
    });
    // The failure aborts the run with one message. The first 12000 bytes match the original again,
    // and no redo is left.
    EXPECT_EQ(host.run(kEcho), prAborted);
    EXPECT_EQ(host.boxes, QStringList({"回音临时文件操作出错"}));
    const std::vector<uint8_t> after = host.data();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 12000, original.begin()));
    EXPECT_FALSE(host.manager.CanRedo());
    host.close();
}

TEST_F(DelayEffects, TheHostsWindowHoldsTheFileAfterEffectsWroteBehindIt) {
    // Undo is declined. The data is 300000 stereo frames at 44100 Hz in file mode, run with the
    // dialog's own values.
    host.declineUndo(true);
    for (const int ordinal : {kEcho, k3DExpand}) {
        SCOPED_TRACE(ordinal);
        host.open(noiseBytes(4 * 300000, 25), MakeWaveFormat(44100, 2, 16), false);
        ASSERT_EQ(apply(ordinal, {}), prOK);
        const TWaveObject& wave = host.document();
        // The window must sit at a non-negative offset. n is the window size, or what remains of
        // the data after the offset if that is less, and those bytes must equal the file at that
        // offset.
        ASSERT_GE(wave.FWindowOffset, 0);
        const std::vector<uint8_t> file = host.data();
        const int64_t n = std::min<int64_t>(wave.FBufferSize, wave.FDataLength - wave.FWindowOffset);
        EXPECT_TRUE(std::equal(wave.FData, wave.FData + n, file.begin() + wave.FWindowOffset));
        host.close();
    }
}

} // namespace

// The channel mixers, panning and the compander through the real program: the mixers' bytes and first use, their
// refused coefficients, the pan bars and their exclusive boxes, the law buttons and the compander's stored values.
#include "EffectDialogFixture.h"
#include "IniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;

// Effect ordinals, counted from 1 in the library's order of 24 effects: 14 to 16 are the three
// stereo mixers, 18 is panning, 20 is compress and 21 is expansion.
constexpr int kLPlusR = 14, kLMinusR = 15, kRMinusL = 16, kPanning = 18, kCompress = 20, kExpansion = 21;

class MixPanCompand : public EffectDialogTest {
protected:
    // Writes a section's ItemDefault into the presets file and commits it with updateFile, so the
    // next run of that effect starts from this stored value. A failed ASSERT here ends only this
    // helper, and the test goes on.
    void storeDefaults(const char* section, const std::string& value) {
        IniFile ini(host.presetsFile());
        ASSERT_TRUE(ini.writeString(section, "ItemDefault", value));
        ASSERT_TRUE(ini.updateFile());
    }
};

// Each case opens a fresh two-frame stereo document with L 200 and R 100. With every coefficient
// at 100.00: L+R is 72-28=44, giving 172. Halved it is 22, giving 150. L-R is 72+28=100, giving
// 228. R-L is -100, giving 28.
TEST_F(MixPanCompand, MixersOpenWithTheirFormValuesAndGiveTheirBytes) {
    // 8-bit: L byte 200 (72), R byte 100 (-28).
    struct Case {
        int ordinal;
        bool halve;
        uint8_t byte;
    };
    // Only the L+R mixer is also run with both halving boxes checked, so halving is shown once
    // against the same input.
    const Case cases[] = {{kLPlusR, false, 172}, {kLPlusR, true, 150}, {kLMinusR, false, 228}, {kRMinusL, false, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        // The last argument opens the document in memory rather than through a file.
        host.open(std::vector<uint8_t>{200, 100, 200, 100}, MakeWaveFormat(8000, 2, 8), true);
        const bool halve = c.halve;
        EXPECT_EQ(run(c.ordinal, "BtnOK",
                      [halve](QWidget* d) {
                          // A first use fills all four coefficient boxes from the form's own
                          // value.
                          for (const char* name : {"EditNewLeftMixLeft", "EditNewLeftMixRight", "EditNewRightMixLeft",
                                                   "EditNewRightMixRight"})
                              EXPECT_EQ(box(d, name)->text(), "100.00") << name;
                          child<QCheckBox>(d, "ChkBoxDivideNewLeft")->setChecked(halve);
                          child<QCheckBox>(d, "ChkBoxDivideNewRight")->setChecked(halve);
                      }),
                  prOK);
        // Both channels of both frames are written with the mixed value, so all four bytes are
        // equal.
        EXPECT_EQ(host.data(), std::vector<uint8_t>(4, c.byte));
        host.close();
    }
    // The R-L case runs last in the loop, so its section holds what its OK stored: six fields in
    // the order the mixer keeps them.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("StereoRMinusL", "ItemDefault", ""),
              "100.00|100.00|0|100.00|100.00|0");
}

TEST_F(MixPanCompand, MixersRefuseCoefficientsThatAreNoNumbersAndGreyTheGroupNotWritten) {
    // The document is two hundred frames of 8-bit stereo silence, since the mixer never gets as
    // far as processing it.
    host.open(std::vector<uint8_t>(400, 128), MakeWaveFormat(8000, 2, 8), true);
    const char* boxes[] = {"EditNewLeftMixRight", "EditNewRightMixLeft"};
    for (const char* name : boxes) {
        // The error box opens modally on top of the dialog. The handler that dismisses it is
        // registered before OK is clicked, so it is ready when that box appears.
        host.whenModal([this, name](QWidget* d) {
            box(d, name)->setText("abc");
            host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, "BtnOK");
        });
        // A refused coefficient ends the run as cancelled, even though OK was clicked.
        EXPECT_EQ(host.run(kLMinusR), prCancelled);
        // The stored coefficients are reset to numbers after each attempt, so the second attempt
        // starts with valid boxes and only its own box is wrong.
        storeDefaults("StereoLMinusR", "100|100|0|100|100|0");
    }
    // Each refusal shows one box naming its side: first the left mix, then the right mix.
    EXPECT_EQ(host.boxes, QStringList({"左通道混合比例数值错误！", "右通道混合比例数值错误！"}));
    // No undo step is recorded, which shows the refused runs left the document unchanged.
    EXPECT_FALSE(host.manager.CanUndo());

    // Choosing one output channel enables only that side's coefficient group and greys the other.
    host.whenModal([](QWidget* d) {
        child<QRadioButton>(d, "RdoBtnLeftChannel")->click();
        EXPECT_TRUE(child<QGroupBox>(d, "GrpBoxNewLeft")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>(d, "GrpBoxNewRight")->isEnabled());
        child<QRadioButton>(d, "RdoBtnRightChannel")->click();
        EXPECT_FALSE(child<QGroupBox>(d, "GrpBoxNewLeft")->isEnabled());
        EXPECT_TRUE(child<QGroupBox>(d, "GrpBoxNewRight")->isEnabled());
        EffectTestHost::click(d, "BtnCancel");
    });
    EXPECT_EQ(host.run(kLPlusR), prCancelled);
    host.close();
}

TEST_F(MixPanCompand, PanningBarsTwoPointPanAndPresets) {
    // One hundred 16-bit stereo frames, each with L 1001 and R -1001, stored little-endian: the
    // low byte is pushed first, then the high byte.
    std::vector<uint8_t> frames;
    for (int i = 0; i < 100; ++i) {
        const int16_t v[2] = {1001, -1001};
        for (int16_t s : v) {
            frames.push_back(uint8_t(uint16_t(s) & 0xff));
            frames.push_back(uint8_t(uint16_t(s) >> 8));
        }
    }
    host.open(frames, MakeWaveFormat(8000, 2, 16), true);
    EXPECT_EQ(run(kPanning, "ButtonOk",
                  [](QWidget* d) {
                      auto* bar = child<QSlider>(d, "TrackBarPanOffset");
                      EXPECT_EQ(bar->orientation(), Qt::Vertical);
                      EXPECT_TRUE(bar->invertedAppearance()); // -100, full left, at the top
                      // Moving the bar to 50 shows as "50%" at once, before OK is clicked.
                      bar->setValue(50);
                      EXPECT_EQ(child<QLabel>(d, "StaticTextPanOffset")->text(), "50%");
                      child<QCheckBox>(d, "CheckBoxStaticOffset")->setChecked(true);
                  }),
              prOK);
    const std::vector<int16_t> out = samples16(host.data());
    // After a fixed pan of 50, the left sample falls from 1001 to 500 and the right from -1001 to
    // -1501.
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -1501);

    IniFile ini(host.presetsFile());
    // Item0 gives the pan 30, a cleared fixed box, a checked two-point box and a second point of
    // -60. Item1 has "x" where the pan belongs.
    ASSERT_TRUE(ini.writeString("Panning", "Item0", "sweep|30|0|1|-60"));
    ASSERT_TRUE(ini.writeString("Panning", "Item1", "odd|x|1|0|7"));
    ASSERT_TRUE(ini.updateFile());
    // This second run opens with the values of the run above, because the last use is remembered.
    host.whenModal([](QWidget* d) {
        auto* fixed = child<QCheckBox>(d, "CheckBoxStaticOffset");
        auto* twoPoint = child<QCheckBox>(d, "CheckBoxPingPong");
        EXPECT_TRUE(fixed->isChecked()); // the last use
        EXPECT_EQ(child<QSlider>(d, "TrackBarPanOffset")->value(), 50);
        // The fixed and two-point boxes exclude each other. Checking two-point clears and greys
        // the fixed box and enables the second bar, and unchecking undoes both.
        twoPoint->click();
        EXPECT_FALSE(fixed->isChecked());
        EXPECT_FALSE(fixed->isEnabled());
        EXPECT_TRUE(child<QSlider>(d, "TrackBarPingPongOffset")->isEnabled());
        twoPoint->click();
        EXPECT_TRUE(fixed->isEnabled());
        EXPECT_FALSE(child<QSlider>(d, "TrackBarPingPongOffset")->isEnabled());

        auto* list = d->findChild<QListWidget*>();
        // Choosing a preset row loads all of its fields into the controls at once.
        list->setCurrentRow(0);
        EXPECT_EQ(child<QSlider>(d, "TrackBarPanOffset")->value(), 30);
        EXPECT_FALSE(fixed->isChecked());
        EXPECT_TRUE(twoPoint->isChecked());
        EXPECT_EQ(child<QSlider>(d, "TrackBarPingPongOffset")->value(), -60);
        EXPECT_EQ(child<QLabel>(d, "StaticTextPingPongOffset")->text(), "-60%");
        list->setCurrentRow(1);
        // Item1's "x" is no number, so the pan bar reads 0, while its other fields still load.
        EXPECT_EQ(child<QSlider>(d, "TrackBarPanOffset")->value(), 0);
        EXPECT_TRUE(fixed->isChecked());
        EffectTestHost::click(d, "ButtonCancel");
    });
    EXPECT_EQ(host.run(kPanning), prCancelled);
    // Even though the dialog was cancelled, the values it showed were stored without the preset's
    // name. Item1's "x" is stored as 0.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("Panning", "ItemDefault", ""), "0|1|0|7");
    host.close();
}

TEST_F(MixPanCompand, LawButtonsSetTheLevelMaximaAndStoredValuesRoundTrip) {
    // A mono 8-bit document, so the right-side controls and the both-channels choice are greyed.
    host.open(std::vector<uint8_t>(400, 128), MakeWaveFormat(8000, 1, 8), true);
    host.whenModal([](QWidget* d) {
        // First use: the form's values; a mono document greys the right side.
        EXPECT_TRUE(child<QRadioButton>(d, "RadioButtonULaw")->isChecked());
        EXPECT_EQ(child<QSlider>(d, "TrackBarLeftLevel")->maximum(), 255);
        EXPECT_EQ(child<QSlider>(d, "TrackBarLeftThreshold")->value(), 75);
        EXPECT_EQ(child<QLabel>(d, "StaticTextLeftLevel")->text(), "75");
        EXPECT_EQ(child<QLabel>(d, "StaticTextLeftSmooth")->text(), "75ms");
        EXPECT_FALSE(child<QGroupBox>(d, "GroupBoxRight")->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(d, "RdoBtnBothChannel")->isEnabled());
        // A-law lowers both level bars' maximum from 255 to 100, and the level label gains a "%".
        child<QRadioButton>(d, "RadioButtonALaw")->click();
        EXPECT_EQ(child<QSlider>(d, "TrackBarLeftLevel")->maximum(), 100);
        EXPECT_EQ(child<QSlider>(d, "TrackBarRightLevel")->maximum(), 100);
        EXPECT_EQ(child<QLabel>(d, "StaticTextLeftLevel")->text(), "75%");
        // The right smooth bar is set from code although its group is greyed. Its 20 becomes the
        // last stored field.
        child<QSlider>(d, "TrackBarRightSmooth")->setValue(20);
        EffectTestHost::click(d, "ButtonCancel");
    });
    EXPECT_EQ(host.run(kCompress), prCancelled);
    // The first field is 0 once A-law was chosen, and the cancelled dialog still stored all nine
    // fields.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("Compress", "ItemDefault", ""), "0|100|75|75|75|100|75|75|20");

    // Only the fifth field is no number. The checks below find the bars at their maxima, not at
    // 200, 10 or 9.
    storeDefaults("Expansion", "1|255|200|10|x|255|9|9|9");
    host.whenModal([](QWidget* d) {
        // A value that is no number: mu-law and every bar at its maximum.
        EXPECT_TRUE(child<QRadioButton>(d, "RadioButtonULaw")->isChecked());
        for (const char* name : {"TrackBarLeftLevel", "TrackBarRightLevel"})
            EXPECT_EQ(child<QSlider>(d, name)->value(), 255) << name;
        for (const char* name : {"TrackBarLeftThreshold", "TrackBarLeftSmooth", "TrackBarRightSmooth"})
            EXPECT_EQ(child<QSlider>(d, name)->value(), 100) << name;
        EffectTestHost::click(d, "ButtonCancel");
    });
    EXPECT_EQ(host.run(kExpansion), prCancelled);
    host.close();
}

TEST_F(MixPanCompand, LevelZeroLeavesTheDataAndTheCompressorStartsAlikeInMemoryAndFile) {
    // 20000 stereo 16-bit frames of noise: 4 bytes per frame.
    const std::vector<uint8_t> original = noiseBytes(4 * 20000, 31);
    std::vector<uint8_t> results[2];
    // The same settings run once in memory and once through a file. results is indexed by the
    // bool, so [1] is memory and [0] is file.
    for (const bool inMemory : {true, false}) {
        host.open(original, MakeWaveFormat(44100, 2, 16), inMemory);
        EXPECT_EQ(run(kCompress, "ButtonOk",
                      [](QWidget* d) {
                          // Level 0 applies only to the left side. Threshold and smooth at 0 apply
                          // only to the right.
                          child<QSlider>(d, "TrackBarLeftLevel")->setValue(0);
                          child<QSlider>(d, "TrackBarRightThreshold")->setValue(0);
                          child<QSlider>(d, "TrackBarRightSmooth")->setValue(0);
                      }),
                  prOK);
        results[inMemory] = host.data();
        host.close();
    }
    EXPECT_TRUE(results[0] == results[1]);
    bool leftKept = true, rightChanged = false;
    // Bytes 0 and 1 of each 4-byte frame are the left sample, and 2 and 3 are the right. Only the
    // right's low byte is compared, which is enough to see a change.
    for (size_t at = 0; at < original.size(); at += 4) {
        leftKept = leftKept && results[0][at] == original[at] && results[0][at + 1] == original[at + 1];
        rightChanged = rightChanged || results[0][at + 2] != original[at + 2];
    }
    EXPECT_TRUE(leftKept);
    EXPECT_TRUE(rightChanged);
}

} // namespace

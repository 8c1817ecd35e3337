// Volume, the fades, emphasis, smooth and hard through the real program: their dialogs driven by object name as a
// user would, the effect run by the real library on documents in memory and in temporary files, undo and redo by
// the real undo store.
#include "EffectDialogFixture.h"
#include "IniFile.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using namespace velmor;
using namespace velmor::test;

constexpr int kVolume = 1, kFadeIn = 2, kFadeOut = 3, kSmooth = 4, kHard = 5, kEmphasis = 22;

// Finds a radio button in the dialog by object name.
QRadioButton* radio(QWidget* dialog, const char* name) { return child<QRadioButton>(dialog, name); }

// Sends a FocusIn event straight to the widget, with the reason set to Tab. In the tests, focusing
// a unit's radio button makes its box show the other box's value converted.
void focus(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

using Effect = EffectChoice;

// One entry per effect: ordinal, name, the dialog's OK button name, its left-channel button name,
// and a setup that enters non-neutral values. Button names differ between dialogs (ButtonOK,
// BtnOK, ButtonOk).
const Effect kEffects[] = {
    {kVolume, "volume", "ButtonOK", "RadioButtonLeftChannel",
     [](QWidget* d) {
         // Left at 150 % and right at −6 dB, so both unit paths are exercised.
         box(d, "EditPercentLeft")->setText("150");
         radio(d, "RadioButtonDBRight")->setChecked(true);
         box(d, "EditDBRight")->setText("-6");
     }},
    {kFadeIn, "fade in", "ButtonOK", "RadioButtonLeftChannel",
     [](QWidget* d) {
         // Each channel gets its own setting, so channel handling errors show in the output.
         box(d, "EditPercentLeft")->setText("0");
         box(d, "EditPercentRight")->setText("30");
     }},
    {kFadeOut, "fade out", "ButtonOK", "RadioButtonLeftChannel",
     [](QWidget* d) {
         box(d, "EditPercentLeft")->setText("10");
         radio(d, "RadioButtonDBRight")->setChecked(true);
         box(d, "EditDBRight")->setText("-12");
     }},
    {kSmooth, "smooth", "BtnOK", "RdoBtnLeftChannel", [](QWidget* d) { box(d, "EditRepeatTimes")->setText("3"); }},
    {kHard, "hard", "BtnOK", "RdoBtnLeftChannel", [](QWidget* d) { box(d, "EditRepeatTimes")->setText("2"); }},
    {kEmphasis, "emphasis", "ButtonOk", "RdoBtnLeftChannel",
     [](QWidget* d) {
         // Slider units map to a level by dividing by 10000, so 5000 shows as 0.5000.
         d->findChild<QSlider*>("TrackBarLeftLevel")->setValue(5000);
         d->findChild<QSlider*>("TrackBarRightLevel")->setValue(2500);
     }},
};

class LevelEffects : public EffectDialogTest {};

// Three windows of a temporary-file document; the selection starts inside the first and ends in the third.
constexpr uint32_t kFrames = 300000, kSelStartFrame = 100001, kSelFrames = 170000;

TEST_F(LevelEffects, FileEqualsMemoryAndUndoRedoAreExact) {
    for (const int bits : {16, 8}) {
        const uint32_t frame = 2 * bits / 8;
        const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * frame, 7);
        for (const Effect& e : kEffects) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << bits << " bits");
            std::vector<uint8_t> r;
            ASSERT_NO_FATAL_FAILURE(
                applyInMemoryAndFile(e, original, bits, kSelStartFrame * frame, kSelFrames * frame, r));
            const size_t from = size_t(kSelStartFrame) * frame, to = from + size_t(kSelFrames) * frame;
            // Bytes before and after the selection must be untouched, and bytes inside it must
            // change.
            EXPECT_TRUE(std::equal(r.begin(), r.begin() + from, original.begin()));
            EXPECT_TRUE(std::equal(r.begin() + to, r.end(), original.begin() + to));
            EXPECT_FALSE(std::equal(r.begin() + from, r.begin() + to, original.begin() + from));
        }
    }
    // No message box may have appeared for any effect or sample size.
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join('\n').toStdString();
}

TEST_F(LevelEffects, LeftOnlyKeepsEveryRightByteAndACancelIsTakenBack) {
    const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * 4, 8);
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        // The same check for each effect: left only, right kept, and a stop that puts everything
        // back.
        ASSERT_NO_FATAL_FAILURE(applyLeftOnlyThenStop(e, original));
    }
}

TEST_F(LevelEffects, AStopInPassThreeOfTenEndsThere) {
    host.open(noiseBytes(40000, 9), MakeWaveFormat(8000, 1, 16), true);
    // OK is pressed without setting a count, and the passes are announced counting down from 10.
    // The stop after the "...8" text ends the run in pass three.
    host.progress.cancelAfterText(QStringLiteral("平滑效果...8"));
    host.whenModal([](QWidget* d) { EffectTestHost::click(d, "BtnOK"); });
    EXPECT_EQ(host.run(kSmooth), prAborted);
    // Exactly three pass texts appear, so no pass starts after the stop.
    EXPECT_EQ(host.progress.texts(), (std::vector<QString>{"平滑效果...10", "平滑效果...9", "平滑效果...8"}));
    host.close();
}

TEST_F(LevelEffects, UnitConversionsInTheLevelBoxes) {
    for (const int bits : {16, 8}) {
        host.open(noiseBytes(400, 1), MakeWaveFormat(8000, 2, bits), true);
        look(kVolume, [bits](QWidget* d) {
            // −6 dB is 10^(−6/20), about 0.5012, which shows as 50.12 %.
            box(d, "EditDBLeft")->setText("-6.00");
            focus(radio(d, "RadioButtonPercentLeft"));
            EXPECT_EQ(box(d, "EditPercentLeft")->text(), "50.12");
            // 0 % has no finite dB value, so the box shows a floor that depends on the sample
            // size.
            box(d, "EditPercentRight")->setText("0");
            focus(radio(d, "RadioButtonDBRight"));
            EXPECT_EQ(box(d, "EditDBRight")->text(), bits == 16 ? "-90.31" : "-42.08");
        });
        host.close();
    }
}

TEST_F(LevelEffects, PresetsAndLastValuesRoundTrip) {
    host.open(noiseBytes(400, 2), MakeWaveFormat(8000, 2, 16), true);
    // First use: the percent buttons are checked, so OK always does something.
    look(kVolume, [](QWidget* d) {
        EXPECT_TRUE(radio(d, "RadioButtonPercentLeft")->isChecked());
        EXPECT_TRUE(radio(d, "RadioButtonPercentRight")->isChecked());
        box(d, "EditPercentLeft")->setText("150");
        radio(d, "RadioButtonDBRight")->setChecked(true);
        box(d, "EditDBRight")->setText("-6");
    });
    // Closing the dialog stores the settings as ItemDefault in the presets file.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("Volume", "ItemDefault", ""), "1|150.00|0|0.00|0|100.00|1|-6.00");
    // Reopening restores the saved values, formatted to two decimals, and the saved dB choice for
    // the right channel.
    look(kVolume, [](QWidget* d) {
        EXPECT_EQ(box(d, "EditPercentLeft")->text(), "150.00");
        EXPECT_TRUE(radio(d, "RadioButtonDBRight")->isChecked());
        EXPECT_FALSE(radio(d, "RadioButtonPercentRight")->isChecked());
        EXPECT_EQ(box(d, "EditDBRight")->text(), "-6.00");
    });

    IniFile ini(host.presetsFile());
    // Stores a malformed entry to test how the dialog reads it.
    ASSERT_TRUE(ini.writeString("Emphasis", "ItemDefault", "5000|abc"));
    ASSERT_TRUE(ini.updateFile());
    look(kEmphasis, [](QWidget* d) {
        // The unreadable field makes the whole entry ignored, so both sliders open at 0, not just
        // the right one.
        EXPECT_EQ(d->findChild<QSlider*>("TrackBarLeftLevel")->value(), 0);
        EXPECT_EQ(d->findChild<QSlider*>("TrackBarRightLevel")->value(), 0);
        d->findChild<QSlider*>("TrackBarLeftLevel")->setValue(5000);
        // Moving a slider updates its label at once, to 5000 / 10000 = 0.5000.
        EXPECT_EQ(d->findChild<QLabel*>("StaticTextLeftLevel")->text(), "0.5000");
        EXPECT_EQ(d->findChild<QLabel*>("StaticTextRightLevel")->text(), "0.0");
    });
    // The stored value is rewritten from the sliders, replacing the malformed text.
    EXPECT_EQ(IniFile(host.presetsFile()).readString("Emphasis", "ItemDefault", ""), "5000|0");
    host.close();
}

TEST_F(LevelEffects, RefusedValuesCloseWithNothingRecorded) {
    const std::vector<uint8_t> original = noiseBytes(400, 3);
    host.open(original, MakeWaveFormat(8000, 2, 16), true);
    struct Case {
        int ordinal;
        const char* box;
        const char* text;
        const char* ok;
        const char* message;
    };
    const Case cases[] = {
        {kVolume, "EditPercentLeft", "-1", "ButtonOK", "百分比为无效数值"},
        {kVolume, "EditPercentRight", "abc", "ButtonOK", "百分比为无效数值"},
        {kFadeIn, "EditPercentLeft", "x1", "ButtonOK", "百分比为无效数值"},
        {kSmooth, "EditRepeatTimes", "0", "BtnOK", "重复次数为无效数值"},
        {kHard, "EditRepeatTimes", "abc", "BtnOK", "重复次数为无效数值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.boxes.clear();
        host.whenModal([&](QWidget* d) {
            box(d, c.box)->setText(c.text);
            // The message box opens modally when OK is clicked, so its handler is queued first.
            // Otherwise the click would block.
            host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, c.ok);
        });
        // A refused value shows one message box, and the run then ends as cancelled.
        EXPECT_EQ(host.run(c.ordinal), prCancelled);
        EXPECT_EQ(host.boxes, QStringList({c.message}));
    }
    // Letters in a dB box.
    host.boxes.clear();
    host.whenModal([&](QWidget* d) {
        radio(d, "RadioButtonDBLeft")->setChecked(true);
        box(d, "EditDBLeft")->setText("abc");
        host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
        EffectTestHost::click(d, "ButtonOK");
    });
    EXPECT_EQ(host.run(kVolume), prCancelled);
    EXPECT_EQ(host.boxes, QStringList({"分贝为无效数值"}));
    // None of the refused entries changed the data or left an undo item.
    EXPECT_TRUE(host.data() == original);
    EXPECT_FALSE(host.manager.CanUndo());

    // A count above the box's maximum is taken as typed.
    host.whenModal([](QWidget* d) {
        // 80 is above the box's maximum, yet the typed value is used as it stands.
        box(d, "EditRepeatTimes")->setText("80");
        EffectTestHost::click(d, "BtnOK");
    });
    EXPECT_EQ(host.run(kSmooth), prOK);
    // One progress text per pass, so 80 texts mean 80 passes ran.
    EXPECT_EQ(host.progress.texts().size(), 80u);
    host.close();
}

} // namespace

// DC bias through the real program: the measurement when the dialog opens (whole and in segments, in memory and
// in a temporary file), the auto-adjust boxes and the stored positions, the refused segment time, a stopped
// measurement, mono and one-channel documents; and the shift and the measurement against sox.
#include "EffectDialogFixture.h"
#include "IniFile.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ordinal of the effect that host.run starts in every test of this file.
constexpr int kDcBias = 19;

// Both helpers look up the named child through child<> and read it: a label's text, or a slider's
// value.
QString label(QWidget* d, const char* name) { return child<QLabel>(d, name)->text(); }
int bar(QWidget* d, const char* name) { return child<QSlider>(d, name)->value(); }

// Stereo 16-bit: a square wave of ±3000 around +1000 on the left and -250 on the right; every 50 ms segment at
// 8000 Hz holds whole periods.
std::vector<uint8_t> biased(uint32_t frames) {
    // Samples are interleaved left then right. (i / 4) % 2 flips every 4 frames, so a period is 8
    // frames and a 50 ms segment of 400 frames holds exactly 50 periods. Left alternates 4000 and
    // -2000, a mean of 1000. Right alternates 2750 and -3250, a mean of -250. All of these fit in
    // int16.
    std::vector<int16_t> s;
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t wave = (i / 4) % 2 ? 3000 : -3000;
        s.push_back(int16_t(1000 + wave));
        s.push_back(int16_t(-250 + wave));
    }
    return pcm16(s);
}

// Per-channel means of interleaved stereo 16-bit data. Even indexes are summed as left and odd
// ones as right, and each sum is divided by the frame count, so the data must be stereo.
std::pair<double, double> means(const std::vector<uint8_t>& data) {
    const std::vector<int16_t> s = samples16(data);
    double l = 0, r = 0;
    for (size_t i = 0; i < s.size(); i += 2) l += s[i], r += s[i + 1];
    return {l / (s.size() / 2), r / (s.size() / 2)};
}

class DcBias : public ::testing::Test {
protected:
    // Writes the stored DCBias string before the dialog opens. As these tests read it, the fields
    // are: left bar, left auto-adjust, right bar, right auto-adjust, whole (1) or segmented (0)
    // measurement, and segment length in ms.
    void storeDefaults(const std::string& value) {
        IniFile ini(host.presetsFile());
        ASSERT_TRUE(ini.writeString("DCBias", "ItemDefault", value));
        ASSERT_TRUE(ini.updateFile());
    }
    EffectTestHost host;
};

TEST_F(DcBias, MeasuresWholeAndInSegmentsAndOkRemovesTheOffset) {
    // 160000 frames is 20 s at 8000 Hz. The data is run in all four combinations of memory or file
    // mode and whole or segmented measurement, and each round is undone and closed.
    const std::vector<uint8_t> original = biased(160000);
    for (const bool inMemory : {true, false})
        for (const bool segments : {false, true}) {
            SCOPED_TRACE(testing::Message() << (inMemory ? "memory" : "file") << (segments ? ", segments" : ""));
            storeDefaults(std::string("0|1|0|1|") + (segments ? "0" : "1") + "|50");
            host.open(original, MakeWaveFormat(8000, 2, 16), inMemory);
            // The measured means show as 1000/32768 = 3.052 % and -250/32768 = -0.763 %. With
            // auto-adjust ticked, the bars take the negated values -1000 and 250.
            host.whenModal([](QWidget* d) {
                EXPECT_EQ(label(d, "StaticTextCurrentOffsetLeft"), "3.052%");
                EXPECT_EQ(label(d, "StaticTextCurrentOffsetRight"), "-0.763%");
                EXPECT_EQ(bar(d, "TrackBarOffsetLeft"), -1000);
                EXPECT_EQ(bar(d, "TrackBarOffsetRight"), 250);
                EXPECT_EQ(label(d, "StaticTextSelectedOffsetLeft"), "-3.052%");
                EffectTestHost::click(d, "ButtonOk");
            });
            ASSERT_EQ(host.run(kDcBias), prOK);
            EXPECT_EQ(means(host.data()), std::make_pair(0.0, 0.0));
            // Measured again: nothing left.
            host.whenModal([](QWidget* d) {
                EXPECT_EQ(label(d, "StaticTextCurrentOffsetLeft"), "0.000%");
                EXPECT_EQ(label(d, "StaticTextCurrentOffsetRight"), "0.000%");
                d->close();
            });
            EXPECT_EQ(host.run(kDcBias), prCancelled);
            // A single Undo brings back the original bytes after the OK run and the cancelled
            // rerun.
            ASSERT_TRUE(host.manager.Undo());
            EXPECT_TRUE(host.data() == original);
            host.close();
        }
    // No message box may appear in any of the four rounds.
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join('\n').toStdString();
}

TEST_F(DcBias, ClearedBoxesKeepTheStoredPositionsAndTheUsersClickDecides) {
    const std::vector<uint8_t> original = biased(8000);
    // Both auto-adjust boxes are cleared, so the stored -300 and 200 stay on the bars instead of
    // the measurement. The right bar shows 200/32768 = 0.610 %.
    storeDefaults("-300|0|200|0|1|50");
    host.open(original, MakeWaveFormat(8000, 2, 16), false);
    host.whenModal([](QWidget* d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBoxAutoAdjustLeft")->isChecked());
        EXPECT_EQ(bar(d, "TrackBarOffsetLeft"), -300);
        EXPECT_EQ(bar(d, "TrackBarOffsetRight"), 200);
        EXPECT_EQ(label(d, "StaticTextSelectedOffsetRight"), "0.610%");
        EffectTestHost::click(d, "ButtonOk");
    });
    ASSERT_EQ(host.run(kDcBias), prOK);
    // The means move by the bars: 1000 - 300 = 700 on the left and -250 + 200 = -50 on the right.
    // The stored string comes back unchanged.
    const auto [l, r] = means(host.data());
    EXPECT_EQ(l, 700);
    EXPECT_EQ(r, -50);
    EXPECT_EQ(IniFile(host.presetsFile()).readString("DCBias", "ItemDefault", ""), "-300|0|200|0|1|50");

    // Ticking a box takes the negated measurement; clearing it goes to 0.
    host.whenModal([](QWidget* d) {
        // After the shift above the left measures 700, hence the -700. The right box is clicked
        // twice and so ends cleared. Cancel still stores these values as -700|1|0|0|1|50.
        child<QCheckBox>(d, "CheckBoxAutoAdjustLeft")->click();
        EXPECT_EQ(bar(d, "TrackBarOffsetLeft"), -700);
        child<QCheckBox>(d, "CheckBoxAutoAdjustRight")->click();
        child<QCheckBox>(d, "CheckBoxAutoAdjustRight")->click();
        EXPECT_EQ(bar(d, "TrackBarOffsetRight"), 0);
        EffectTestHost::click(d, "ButtonCancel");
    });
    EXPECT_EQ(host.run(kDcBias), prCancelled);
    EXPECT_EQ(IniFile(host.presetsFile()).readString("DCBias", "ItemDefault", ""), "-700|1|0|0|1|50");
    host.close();

    // On 8-bit data the track bars stop at ±127.
    storeDefaults("-500|0|500|0|1|50");
    // 400 bytes of 128 are stereo 8-bit silence at the unsigned midpoint. The stored ±500 are
    // limited to ±127, so OK gives 128 - 127 = 1 and 128 + 127 = 255.
    host.open(std::vector<uint8_t>(400, 128), MakeWaveFormat(8000, 2, 8), true);
    host.whenModal([](QWidget* d) {
        EXPECT_EQ(bar(d, "TrackBarOffsetLeft"), -127);
        EXPECT_EQ(bar(d, "TrackBarOffsetRight"), 127);
        EffectTestHost::click(d, "ButtonOk");
    });
    ASSERT_EQ(host.run(kDcBias), prOK);
    EXPECT_EQ(host.data()[0], 1);
    EXPECT_EQ(host.data()[1], 255);
    host.close();
}

TEST_F(DcBias, ARefusedSegmentTimeKeepsTheLengthAndAStoppedMeasurementGivesZero) {
    // A fifth field of 0 selects segmented measurement, which is why the segment-length box is
    // enabled.
    storeDefaults("0|1|0|1|0|50");
    host.open(biased(8000), MakeWaveFormat(8000, 2, 16), true);
    host.whenModal([this](QWidget* d) {
        EXPECT_TRUE(child<QWidget>(d, "EditSegmentLength")->isEnabled());
        // The text goes into the line edit inside EditSegmentLength. The handler for the refusing
        // message box is registered before the click that opens it.
        child<QWidget>(d, "EditSegmentLength")->findChild<QLineEdit*>()->setText("abc");
        host.whenModal([](QWidget* box) { EffectTestHost::click(box, "OK"); });
        EffectTestHost::click(d, "ButtonSegmentRecalc");
        // Measured again with the previous segment length.
        EXPECT_EQ(label(d, "StaticTextCurrentOffsetLeft"), "3.052%");
        d->close();
    });
    EXPECT_EQ(host.run(kDcBias), prCancelled);
    // The refusal of the segment time is the only message box.
    EXPECT_EQ(host.boxes, QStringList({"无效分段时间"}));
    host.close();

    host.open(biased(80000), MakeWaveFormat(8000, 2, 16), false);
    // The progress is cancelled once its position reaches 30. The stopped measurement shows 0 %
    // and leaves the bar at 0, and closing the dialog leaves no undo item.
    host.progress.cancelAt(30);
    host.whenModal([](QWidget* d) {
        EXPECT_EQ(label(d, "StaticTextCurrentOffsetLeft"), "0.000%");
        EXPECT_EQ(bar(d, "TrackBarOffsetLeft"), 0);
        d->close();
    });
    EXPECT_EQ(host.run(kDcBias), prCancelled);
    EXPECT_FALSE(host.manager.CanUndo());
    host.close();
}

TEST_F(DcBias, MonoAppliesTheLeftValueAndOneSideKeepsTheOther) {
    // 4000 mono samples of 400 measure 400/32768 = 1.221 %. With one channel, the channel buttons
    // and the right group are disabled, and OK brings every sample to 0.
    std::vector<int16_t> mono(4000, 400);
    host.open(pcm16(mono), MakeWaveFormat(8000, 1, 16), true);
    host.whenModal([](QWidget* d) {
        auto* both = child<QRadioButton>(d, "RdoBtnBothChannel");
        EXPECT_TRUE(both->isChecked());
        EXPECT_FALSE(both->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(d, "RdoBtnLeftChannel")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>(d, "GroupBoxRight")->isEnabled());
        EXPECT_EQ(label(d, "StaticTextCurrentOffsetLeft"), "1.221%");
        EffectTestHost::click(d, "ButtonOk");
    });
    ASSERT_EQ(host.run(kDcBias), prOK);
    EXPECT_EQ(samples16(host.data()), std::vector<int16_t>(4000, 0));
    host.close();

    const std::vector<uint8_t> original = biased(8000);
    // Only the left channel is chosen here.
    host.open(original, MakeWaveFormat(8000, 2, 16), false);
    host.whenModal([](QWidget* d) {
        child<QRadioButton>(d, "RdoBtnLeftChannel")->click();
        EXPECT_FALSE(child<QGroupBox>(d, "GroupBoxRight")->isEnabled());
        EffectTestHost::click(d, "ButtonOk");
    });
    ASSERT_EQ(host.run(kDcBias), prOK);
    const std::vector<uint8_t> result = host.data();
    // Bytes 2 and 3 of each 4-byte frame hold the right sample, which must equal the original.
    bool rightKept = true;
    for (size_t at = 0; at < result.size(); at += 4)
        rightKept = rightKept && result[at + 2] == original[at + 2] && result[at + 3] == original[at + 3];
    EXPECT_TRUE(rightKept);
    EXPECT_EQ(means(result).first, 0);
    host.close();
}

// sox on the same raw input: dcshift adds the same constant within one step, and stats finds the same offset.
TEST_F(DcBias, AgreesWithSoxDcshiftAndStats) {
    TestFolder folder("sox-dc");
    const auto in = folder / "in.raw", out = folder / "out.raw";
    // The raw description of every file here: 8000 Hz, one channel, 16-bit signed integers. The
    // same list describes both input and output.
    const std::vector<std::string> raw = {"-t", "raw", "-r", "8000", "-c", "1", "-b", "16", "-e", "signed-integer"};
    // Builds a sox command that reads in.raw as raw data, followed by the given tail. -V1 keeps
    // only errors and -D turns off dither.
    auto sox = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = {"sox", "-V1", "-D"};
        args.insert(args.end(), raw.begin(), raw.end());
        args.push_back(in.string());
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    // Synthesizes from the null input (-n) 16000 samples of a 440 Hz sine at half volume, shifted
    // by 0.05 of full scale and written as raw.
    std::vector<std::string> make = {"sox", "-V1", "-D", "-r", "8000", "-n"};
    make.insert(make.end(), raw.begin(), raw.end());
    make.insert(make.end(), {in.string(), "synth", "16000s", "sine", "440", "vol", "0.5", "dcshift", "0.05"});
    ASSERT_TRUE(run(make));
    const std::vector<uint8_t> input = readBytes(in);

    // The offset sox reports, as a fraction of full scale.
    const ProcessResult statsRun = runProcess(sox({"-n", "stats"}));
    ASSERT_TRUE(statsRun.ok());
    // stats prints to the error stream. The number is read after the 9 characters of the "DC
    // offset" label, and stod skips the spaces before it.
    const std::string stats = statsRun.errors.toStdString();
    const size_t at = stats.find("DC offset");
    ASSERT_NE(at, std::string::npos) << stats;
    const double soxOffset = std::stod(stats.substr(at + 9));

    // The reference is the input shifted by -0.1 with dcshift, written in the same raw format.
    std::vector<std::string> shiftArgs = sox({});
    shiftArgs.insert(shiftArgs.end(), raw.begin(), raw.end());
    shiftArgs.insert(shiftArgs.end(), {out.string(), "dcshift", "-0.1"});
    ASSERT_TRUE(run(shiftArgs));
    const std::vector<int16_t> reference = samples16(readBytes(out));

    host.open(input, MakeWaveFormat(8000, 1, 16), false);
    int measured = 0;
    host.whenModal([&](QWidget* d) {
        // The bar holds the negated measurement, so negating it again gives the measured offset in
        // sample steps. The bar is then set by hand to -3277, which is 0.1 × 32768 = 3276.8
        // rounded.
        measured = -bar(d, "TrackBarOffsetLeft");
        child<QCheckBox>(d, "CheckBoxAutoAdjustLeft")->click();
        child<QSlider>(d, "TrackBarOffsetLeft")->setValue(-3277); // -0.1 of full scale
        EffectTestHost::click(d, "ButtonOk");
    });
    ASSERT_EQ(host.run(kDcBias), prOK);
    // The measured offset must lie within 1.5 steps of the fraction sox reports, and each output
    // sample within one step of sox's sample.
    EXPECT_NEAR(measured / 32768.0, soxOffset, 1.5 / 32768) << stats;
    const std::vector<int16_t> ours = samples16(host.data());
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_LE(std::abs(ours[i] - reference[i]), 1) << i;
    host.close();
}

} // namespace

// The conversion through the real program: the dialog of Tessaly.so driven by object name as a user would, the
// pipeline run by the real library on documents in memory and in temporary files, undo and redo by the real undo
// store, and the work files looked for in the host's temporary folder afterwards.
#include "EffectTestHost.h"
#include "FileSizeLimit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace velmor;
using namespace velmor::test;

// Passed to host.run to choose the conversion entry; the bench passes the same value.
constexpr int kConvert = 1;

// Finds a line edit by object name: the named widget itself when it is a QLineEdit, otherwise the
// first QLineEdit inside it, which is how the quality and mixing controls are typed into; a
// missing one records a failure naming the control.
QLineEdit* box(QWidget* dialog, const char* name) {
    QWidget* w = dialog->findChild<QWidget*>(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
    QLineEdit* edit = w ? w->findChild<QLineEdit*>() : nullptr;
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

// Finds a button of type T by object name and records a failure naming it when absent.
template <class T = QAbstractButton> T* button(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<T*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// What a user sets in the dialog.
struct Choice {
    // The same rate as most test documents, so by default the rate does not change.
    QString rate = "44100";
    // An index into ComboBoxAlgorithmn; index 0 is the method the dialog shows without a quality.
    int method = 1;
    bool mono = false;
    bool eight = false;
    bool dither = false;
    // Chooses the button RadioGroupDitherLevel followed by this number, clicked only when dither
    // is set.
    int ditherLevel = 0;
    std::optional<std::array<int, 4>> mix = std::nullopt; // new left from L, R; new right from L, R, each box checked
};

class Convert : public ::testing::Test {
protected:
    // Queues a handler for the next modal window, which host.run opens, then sets every control
    // the way a user would and clicks OK. Check boxes are clicked only when their state differs
    // from the choice, because a click toggles them and runs the dialog's handlers as a real click
    // does.
    int32_t convert(const Choice& c) {
        host.whenModal([&](QWidget* d) {
            box(d, "EditFrequency")->setText(c.rate);
            auto* method = d->findChild<QComboBox*>("ComboBoxAlgorithmn");
            method->setCurrentIndex(c.method);
            // setCurrentIndex alone does not emit activated, which Qt emits only on a user's
            // choice, so the signal is invoked by hand to run the dialog's change handler.
            QMetaObject::invokeMethod(method, "activated", Q_ARG(int, c.method));
            button(d, c.mono ? "RdoBtnMono" : "RdoBtnStereo")->click();
            button(d, c.eight ? "RdoBtn8Bit" : "RdoBtn16Bit")->click();
            auto* dither = button<QCheckBox>(d, "ChkBoxEnableDither");
            // Choosing 8 bits from a wider source already checks this box, so it is clicked only
            // on a mismatch.
            if (dither->isChecked() != c.dither) dither->click();
            if (c.dither) button(d, qPrintable(QStringLiteral("RadioGroupDitherLevel%1").arg(c.ditherLevel)))->click();
            if (c.mix) {
                const char* names[] = {"TrackBarSpinEditNewLeftMixLeft", "TrackBarSpinEditNewLeftMixRight",
                                       "TrackBarSpinEditNewRightMixLeft", "TrackBarSpinEditNewRightMixRight"};
                // The four factors are typed before both need-mix boxes end up checked.
                for (int i = 0; i < 4; ++i) box(d, names[i])->setText(QString::number((*c.mix)[size_t(i)]));
                for (const char* check : {"ChkBoxNewLeftNeedMix", "ChkBoxNewRightNeedMix"}) {
                    auto* b = button<QCheckBox>(d, check);
                    if (!b->isChecked()) b->click();
                }
            } else {
                // Choosing mono checks the new left box, so without mixing factors both boxes are
                // unchecked again here.
                for (const char* check : {"ChkBoxNewLeftNeedMix", "ChkBoxNewRightNeedMix"}) {
                    auto* b = button<QCheckBox>(d, check);
                    if (b->isChecked()) b->click();
                }
            }
            EffectTestHost::click(d, "BtnOK");
        });
        // The entry's answer, compared with prOK, prCancelled, prAborted or prFailed by the tests.
        return host.run(kConvert);
    }
    // Work files the run left in the host's temporary folder.
    std::vector<std::string> workFiles() const {
        // The error code turns a missing folder into an empty list instead of an exception; a name
        // counts when it starts with "QZ".
        std::vector<std::string> left;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(host.manager.FTempDir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("QZ", 0) == 0) left.push_back(name);
        }
        return left;
    }

    // One host per test, loading the library under test.
    EffectTestHost host{"Tessaly.so"};
};

// Each value is narrowed to a byte, so 8-bit data is written as unsigned samples with 128 as the
// middle.
std::vector<uint8_t> bytes8(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

TEST_F(Convert, EdgeValuesOfEveryFormatChange) {
    struct Case {
        const char* what;
        std::vector<uint8_t> pcm;
        TWaveFormatRecord from;
        Choice choice;
        std::vector<uint8_t> expected;
    };
    // Traced: 16 to 8 bits takes the sample divided by 256 toward zero plus 128, so 32767 gives
    // 127+128=255, 255 and -255 give 128, -256 gives 127, and -32768 first becomes -32767 and
    // gives 1. The 50/50 mean rounds halves to even: (1+2)/2=1.5 gives 2, (3+2)/2=2.5 gives 2,
    // (-1-2)/2 gives -2. Factors 0,100,100,0 give new left 40 and new right 100. 8-bit 0 becomes
    // -32767, not -32768.
    const Case cases[] = {
        {"identity, but -32768 never comes out",
         pcm16({0, 1, -1, 32767, -32768, -32767, 1234, -4321}),
         MakeWaveFormat(44100, 2, 16),
         {},
         pcm16({0, 1, -1, 32767, -32767, -32767, 1234, -4321})},
        {"16 to 8 bits truncates toward zero",
         pcm16({32767, 255, -255, -256, -32768}),
         MakeWaveFormat(44100, 1, 16),
         {.mono = true, .eight = true},
         bytes8({255, 128, 128, 127, 1})},
        {"mono to stereo copies the channel",
         pcm16({5, -7, 32767}),
         MakeWaveFormat(44100, 1, 16),
         {},
         pcm16({5, 5, -7, -7, 32767, 32767})},
        {"50/50 gives the mean, halves to even",
         pcm16({1, 2, 3, 2, -1, -2, 100, -100}),
         MakeWaveFormat(44100, 2, 16),
         {.mono = true, .mix = std::array<int, 4>{50, 50, 50, 50}},
         pcm16({2, 2, -2, 0})},
        {"stereo from mixed factors uses the unmixed pair",
         pcm16({100, 40}),
         MakeWaveFormat(44100, 2, 16),
         {.mix = std::array<int, 4>{0, 100, 100, 0}},
         pcm16({40, 100})},
        {"8-bit source to 16 bits",
         bytes8({0, 128, 255, 1}),
         MakeWaveFormat(44100, 1, 8),
         {.mono = true},
         pcm16({-32768 + 1, 0, 127 * 256, -127 * 256})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.open(c.pcm, c.from, true);
        ASSERT_EQ(convert(c.choice), prOK);
        EXPECT_EQ(host.data(), c.expected);
        const TWaveFormatRecord& f = host.document().FFormat;
        // The format is checked against mono and eight, so each case's choice must state both to
        // match its expected data.
        EXPECT_EQ(f.Channels, c.choice.mono ? 1u : 2u);
        EXPECT_EQ(f.BitsPerSample, c.choice.eight ? 8u : 16u);
        host.close();
    }
    // All cases are closed by now, so any file left here came from a conversion.
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Convert, DitheredEightBitsKeepFullScaleAtItsOwnEnd) {
    // Near full scale the requantised value passes 2^31 in the 32-bit scale of the dither: it must clamp, not wrap
    // around to the other extreme. Levels 0 and 1 land on the last step; the shaped noise of levels 2 and 3 may
    // reach a few steps into the range, never past its middle.
    std::vector<int16_t> top;
    // The top 128 positive values, 32640 to 32767, all within the last 8-bit step.
    for (int v = 32640; v <= 32767; ++v) top.push_back(int16_t(v));
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        int level;
        std::vector<uint8_t> expected; // exactly, or empty: on the samples' side of the middle
    };
    // Level 0 traced: 32767 gives 255, 32000/256=125 gives 253, -32768 clamps to 1 and 0 stays
    // 128.
    std::vector<Case> cases = {
        {"the dialog's default level", {32767, 32000, -32768, 0}, 0, bytes8({255, 253, 1, 128})},
        {"the strongest level near the bottom", std::vector<int16_t>(64, -32700), 3, {}},
    };
    // Levels 0 and 1 must give 255 for every top value; levels 2 and 3 are checked only for
    // staying on the positive side.
    for (int level = 0; level < 4; ++level)
        cases.push_back({"the top 128 values", top, level,
                         level < 2 ? std::vector<uint8_t>(top.size(), 255) : std::vector<uint8_t>{}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", level " << c.level);
        host.open(pcm16(c.samples), MakeWaveFormat(44100, 1, 16), true);
        ASSERT_EQ(convert({.mono = true, .eight = true, .dither = true, .ditherLevel = c.level}), prOK);
        const std::vector<uint8_t> out = host.data();
        if (!c.expected.empty()) {
            EXPECT_EQ(out, c.expected);
        } else {
            ASSERT_EQ(out.size(), c.samples.size());
            for (size_t k = 0; k < out.size(); ++k)
                ASSERT_TRUE(c.samples[k] > 0 ? out[k] > 128 : out[k] < 128) << k << ": " << int(out[k]);
        }
        host.close();
    }

    // Resampling overshoots a full-scale square wave: the overshoot stays at the top and the bottom.
    std::vector<int16_t> square;
    // A square wave of period 200 samples: 100 at full positive scale, then 100 at full negative
    // scale.
    for (int i = 0; i < 4000; ++i) square.push_back(i / 100 % 2 ? -32768 : 32767);
    host.open(pcm16(square), MakeWaveFormat(44100, 1, 16), true);
    ASSERT_EQ(convert({.rate = "48000", .mono = true, .eight = true, .dither = true}), prOK);
    const std::vector<uint8_t> out = host.data();
    // The ratio 48000/44100 reduces to 160/147, so 4000 frames give 640000/147, 4353 after
    // truncation.
    ASSERT_EQ(out.size(), 4000u * 160 / 147);
    for (size_t k = 0; k < out.size(); ++k) {
        const double at = double(k) * 147 / 160; // the source position of output sample k
        const double inPeriod = std::fmod(at, 100);
        // Output within two source samples of an edge is skipped, since the transition itself
        // passes the middle.
        if (inPeriod < 2 || inPeriod > 98) continue; // the edges themselves
        const bool high = int(at) / 100 % 2 == 0;
        // The high half must stay in the top quarter and the low half in the bottom quarter; a
        // wrap to the other extreme would fail here.
        ASSERT_TRUE(high ? out[k] > 192 : out[k] < 64) << k;
    }
    host.close();
}

TEST_F(Convert, RateChangeGivesTheExactCountAndUndoRedoRestoreByteForByte) {
    // An odd frame count, so the new length depends on truncation: 100003*160/147 gives 108846
    // frames.
    constexpr uint32_t kFrames = 100003;
    const std::vector<uint8_t> original = noiseBytes(size_t(kFrames) * 4, 5);
    const TWaveFormatRecord format = MakeWaveFormat(44100, 2, 16);
    // Both methods, each on a document in memory and in a file.
    for (const int method : {0, 1}) {
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(testing::Message() << "method " << method << (inMemory ? ", memory" : ", file"));
            host.open(original, format, inMemory);
            host.select(4000, 8000); // the conversion takes the whole document whatever is selected
            ASSERT_EQ(convert({.rate = "48000", .method = method}), prOK);
            const uint64_t frames = uint64_t(kFrames) * 160 / 147;
            EXPECT_EQ(host.document().FDataLength, frames * 4);
            EXPECT_EQ(host.document().FFormat.SamplesPerSec, 48000u);
            const std::vector<uint8_t> converted = host.data();
            ASSERT_TRUE(host.manager.Undo());
            // Undo brings back the original bytes together with the old rate and block alignment
            // of 4 bytes for 16-bit stereo.
            EXPECT_TRUE(host.data() == original);
            EXPECT_EQ(host.document().FFormat.SamplesPerSec, 44100u);
            EXPECT_EQ(host.document().FFormat.BlockAlign, 4u);
            ASSERT_TRUE(host.manager.Redo());
            EXPECT_TRUE(host.data() == converted);
            EXPECT_EQ(host.document().FFormat.SamplesPerSec, 48000u);
            host.close();
        }
    }
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Convert, TheThresholdMovesTheDataBetweenMemoryAndFile) {
    // 40000 bytes, 16-bit stereo at 22050 Hz; the rate stays, so only 8 bits changes the size, to
    // 20000.
    const std::vector<uint8_t> original = noiseBytes(40000, 9);
    struct Case {
        bool inMemory;
        int thresholdKB;
        bool eight;
        bool expectMemory;
    };
    // Traced with 30 KB = 30720 bytes: 40000 bytes go to a file, 20000 to memory; with 10 KB =
    // 10240, 20000 still go to a file; with 1024 KB they stay in memory.
    for (const Case& c : {Case{true, 30, false, false}, Case{false, 30, true, true}, Case{false, 10, true, false},
                          Case{true, 1024, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.inMemory << " " << c.thresholdKB);
        host.open(original, MakeWaveFormat(22050, 2, 16), c.inMemory);
        host.manager.FThresholdOfMemoryOrDisk = c.thresholdKB;
        // The manager holds the threshold in KB and the document in bytes; both are set so they
        // agree.
        host.document().FMemoryThreshold = int64_t(c.thresholdKB) * 1024;
        const std::string oldFile = host.document().FDataFileName;
        ASSERT_EQ(convert({.rate = "22050", .eight = c.eight}), prOK);
        EXPECT_EQ(bool(host.document().FInMemory), c.expectMemory);
        EXPECT_EQ(host.data().size(), c.eight ? 20000u : 40000u);
        // A document that was in a file must not leave its old data file behind.
        if (!oldFile.empty()) { EXPECT_FALSE(std::filesystem::exists(oldFile)); }
        ASSERT_TRUE(host.manager.Undo());
        EXPECT_TRUE(host.data() == original);
        ASSERT_TRUE(host.manager.Redo());
        EXPECT_EQ(host.data().size(), c.eight ? 20000u : 40000u);
        host.close();
    }
}

TEST_F(Convert, ACancelInEveryStepLeavesTheDocumentUnchanged) {
    const std::vector<uint8_t> original = noiseBytes(400000, 3);
    // Each progress text of the pipeline; the scripted progress cancels right after that text
    // appears.
    for (const char* step : {"准备临时文件...", "分拆音频通道...", "向上采样...", "采样率修正...", "混合音频通道..."}) {
        for (const bool decline : {false, true}) {
            SCOPED_TRACE(testing::Message() << step << (decline ? ", undo declined" : ""));
            host.open(original, MakeWaveFormat(44100, 2, 16), false);
            host.declineUndo(decline);
            host.progress.cancelAfterText(QString::fromUtf8(step));
            const int32_t result = convert({.rate = "48000"});
            // With undo recorded the pipeline had begun changing and answers aborted; with undo
            // declined it answers cancelled.
            EXPECT_EQ(result, decline ? prCancelled : prAborted);
            if (!decline) { EXPECT_TRUE(host.data() == original); }
            EXPECT_EQ(host.document().FFormat.SamplesPerSec, 44100u);
            // The progress window is hidden again on every cancelled path.
            EXPECT_FALSE(host.progress.visible());
            // Reset before closing, so the next case starts with undo recorded.
            host.declineUndo(false);
            host.close();
        }
    }
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Convert, AFullDiskFailsAndChangesNothing) {
    const std::vector<uint8_t> original = noiseBytes(200000, 4);
    host.open(original, MakeWaveFormat(44100, 2, 16), true);
    host.declineUndo(true);
    int32_t result = -1;
    {
        FileSizeLimit limit(210000); // the copy and the split fit, the resampled channel does not
        result = convert({.rate = "48000"});
    }
    // The failed write gives prFailed with the data, the rate and the temporary folder as before.
    EXPECT_EQ(result, prFailed);
    EXPECT_TRUE(host.data() == original);
    EXPECT_EQ(host.document().FFormat.SamplesPerSec, 44100u);
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(Convert, EachCheckShowsItsMessageAndChangesNothing) {
    const std::vector<uint8_t> original = noiseBytes(4000, 1);
    host.open(original, MakeWaveFormat(44100, 2, 16), true);
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    // Each case puts one bad value into one box: 1999 and 96001 lie just outside 2000 to 96000 Hz,
    // 201 just outside -200 to 200.
    const Case cases[] = {
        {"EditFrequency", "44a00", "不是有效频率"},
        {"EditFrequency", "1999", "频率必须在2000赫兹和96000赫兹之间"},
        {"EditFrequency", "96001", "频率必须在2000赫兹和96000赫兹之间"},
        {"TrackBarSpinEditQuality", "100", "请输入有效的质量值"},
        {"TrackBarSpinEditNewRightMixLeft", "x", "请输入正确的混合数值"},
        {"TrackBarSpinEditNewRightMixRight", "201", "混合数值必须在-200到200之间。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared so each case compares only the messages of its own run.
        host.boxes.clear();
        host.whenModal([&](QWidget* d) {
            // The last-used values may hold the last case's bad one.
            box(d, "EditFrequency")->setText("44100");
            box(d, "TrackBarSpinEditQuality")->setText("10");
            box(d, c.box)->setText(c.text);
            // Queued from inside the dialog's handler, so it answers the error box that opens
            // modally during the OK click.
            host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, "BtnOK");
        });
        // A failed check closes the dialog with 2, shown here as prCancelled.
        EXPECT_EQ(host.run(kConvert), prCancelled);
        EXPECT_EQ(host.boxes, QStringList({c.message}));
        EXPECT_TRUE(host.data() == original);
    }
    // No case got as far as recording an undo item.
    EXPECT_FALSE(host.manager.CanUndo());
}

TEST_F(Convert, TheDialogShowsTheSourceAndFitsItsControls) {
    host.open(noiseBytes(4000, 2), MakeWaveFormat(44100, 2, 16), true);
    host.whenModal([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "转换格式");
        EXPECT_EQ(d->findChild<QLabel*>("SttTextOriginalFormat")->text(), "44100Hz, Stereo, 16 Bits.");
        // Dither only for 8 bits from a wider source.
        auto* dither = button<QCheckBox>(d, "ChkBoxEnableDither");
        // A 16-bit source with 16 bits chosen offers no dither; choosing 8 bits enables it, checks
        // it and enables the levels.
        EXPECT_FALSE(dither->isEnabled());
        button(d, "RdoBtn8Bit")->click();
        EXPECT_TRUE(dither->isEnabled() && dither->isChecked());
        EXPECT_TRUE(d->findChild<QGroupBox*>("RadioGroupDitherLevel")->isEnabled());
        // Mono mixes the new channel, and the right group goes.
        button(d, "RdoBtnMono")->click();
        EXPECT_TRUE(button<QCheckBox>(d, "ChkBoxNewLeftNeedMix")->isChecked());
        EXPECT_FALSE(d->findChild<QGroupBox*>("GrpBoxNewRight")->isEnabled());
        EXPECT_EQ(d->findChild<QGroupBox*>("GrpBoxNewRight")->title(), "无右声道");
        // Direct pickup has no quality.
        auto* method = d->findChild<QComboBox*>("ComboBoxAlgorithmn");
        EXPECT_EQ(method->currentText(), "多点插值");
        method->setCurrentIndex(0);
        QMetaObject::invokeMethod(method, "activated", Q_ARG(int, 0));
        EXPECT_FALSE(d->findChild<QWidget*>("TrackBarSpinEditQuality")->isEnabled());
        EffectTestHost::click(d, "BtnCancel");
    });
    // Cancel still saves the last-used values, which the second run must show.
    EXPECT_EQ(host.run(kConvert), prCancelled);
    // The last-used values come back next time.
    host.whenModal([&](QWidget* d) {
        EXPECT_TRUE(button(d, "RdoBtnMono")->isChecked());
        EXPECT_TRUE(button(d, "RdoBtn8Bit")->isChecked());
        EXPECT_EQ(d->findChild<QComboBox*>("ComboBoxAlgorithmn")->currentIndex(), 0);
        EffectTestHost::click(d, "BtnCancel");
    });
    EXPECT_EQ(host.run(kConvert), prCancelled);
}

TEST_F(Convert, DitherAndTheChannelGroupsFollowSourceAndTarget) {
    struct Case {
        uint32_t channels, bits;
        bool mono, eight;
        bool dither;      // offered, and then checked
        bool left, right; // groups enabled
        const char* rightTitle;
    };
    // Traced: a 1-channel 8-bit source to 8-bit stereo offers no dither, since the source is not
    // wider, yet enables both groups; any mono source to mono disables both groups.
    const Case cases[] = {
        {2, 16, false, false, false, true, true, "新的右声道"}, {2, 16, false, true, true, true, true, "新的右声道"},
        {2, 16, true, true, true, true, false, "无右声道"},     {1, 16, true, false, false, false, false, "无右声道"},
        {1, 8, false, true, false, true, true, "新的右声道"},   {1, 8, true, false, false, false, false, "无右声道"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << (c.mono ? " to mono" : " to stereo")
                                        << (c.eight ? ", 8 bits" : ", 16 bits"));
        host.open(noiseBytes(400, 2), MakeWaveFormat(22050, c.channels, c.bits), true);
        host.whenModal([&](QWidget* d) {
            button(d, c.mono ? "RdoBtnMono" : "RdoBtnStereo")->click();
            button(d, c.eight ? "RdoBtn8Bit" : "RdoBtn16Bit")->click();
            auto* dither = button<QCheckBox>(d, "ChkBoxEnableDither");
            EXPECT_EQ(dither->isEnabled(), c.dither);
            EXPECT_EQ(dither->isChecked(), c.dither);
            EXPECT_EQ(d->findChild<QGroupBox*>("RadioGroupDitherLevel")->isEnabled(), c.dither);
            EXPECT_EQ(d->findChild<QGroupBox*>("GrpBoxNewLeft")->isEnabled(), c.left);
            EXPECT_EQ(d->findChild<QGroupBox*>("GrpBoxNewRight")->isEnabled(), c.right);
            EXPECT_EQ(d->findChild<QGroupBox*>("GrpBoxNewRight")->title(), c.rightTitle);
            EffectTestHost::click(d, "BtnCancel");
        });
        EXPECT_EQ(host.run(kConvert), prCancelled);
        host.close();
    }
}

// Only mono is clicked, so the factors are whatever the dialog starts with; 50 % each gives
// (100+300)/2=200 and (-100-300)/2=-200.
TEST_F(Convert, AFirstStereoToMonoIsTheMeanNotSilence) {
    host.open(pcm16({100, 300, -100, -300}), MakeWaveFormat(44100, 2, 16), true);
    host.whenModal([&](QWidget* d) {
        button(d, "RdoBtnMono")->click();
        EffectTestHost::click(d, "BtnOK");
    });
    ASSERT_EQ(host.run(kConvert), prOK);
    EXPECT_EQ(host.data(), pcm16({200, -200}));
}

TEST_F(Convert, AnEmptyDocumentShowsNoWindow) {
    host.open({}, MakeWaveFormat(44100, 2, 16), true);
    // An empty document answers 2 before any window opens, so no modal widget remains active
    // afterwards.
    EXPECT_EQ(host.run(kConvert), prCancelled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

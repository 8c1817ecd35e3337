// Silence and simple tone through the real program: their dialogs driven by object name, the real library inserting
// into documents in memory and in temporary files (the same bytes both ways), undo and redo by the real undo store,
// and the failures that must leave document and history as they were: a refused service, a full disk.
#include "EffectDialogFixture.h"
#include "FileSizeLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ordinals handed to host.run to choose the effect.
constexpr int kSilence = 8, kSimpleTone = 23;

// Defaults: 3 seconds inserted at the caret, the absolute style (RdoGroupSilenceStyleItem1) and
// both channels. Designated initialisers in the tests follow this field order.
struct SilenceChoice {
    QString seconds = "3";
    bool append = false;
    bool absolute = true;
    const char* channel = "RdoBtnBothChannel";
    QString expectedBox{}; // a box the OK shows, or none
};

// Defaults: left channel only, 1000 Hz on both, 45 % on the left, wave index 0, one second, and
// insert method 0.
struct ToneChoice {
    bool left = true, right = false;
    QString leftFrequency = "1000", rightFrequency = "1000";
    QString leftPercent = "45";
    int leftWave = 0;
    QString duration = "1";
    int method = 0;
    QString expectedBox{};
};

class SilenceTone : public ::testing::Test {
protected:
    // Fills the silence dialog from c, queues an OK for the expected box, and presses BtnOK.
    int32_t silence(const SilenceChoice& c) {
        host.whenModal([this, c](QWidget* d) {
            box(d, "EditSilenceLength")->setText(c.seconds);
            child<QRadioButton>(d, c.append ? "RdoBtnAddToTail" : "RdoBtnInsert")->click();
            child<QRadioButton>(d, c.absolute ? "RdoGroupSilenceStyleItem1" : "RdoGroupSilenceStyleItem0")->click();
            child<QRadioButton>(d, c.channel)->click();
            if (!c.expectedBox.isEmpty())
                host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, "BtnOK");
        });
        const int32_t result = host.run(kSilence);
        // QStringList::value returns an empty string when the list is empty, so a missing box
        // fails the comparison instead of reading past the end.
        if (!c.expectedBox.isEmpty()) { EXPECT_EQ(host.boxes.value(0), c.expectedBox); }
        host.boxes.clear();
        return result;
    }
    // Fills the simple tone dialog from c the same way and presses ButtonOK.
    int32_t tone(const ToneChoice& c) {
        host.whenModal([this, c](QWidget* d) {
            child<QCheckBox>(d, "CheckBoxLeft")->setChecked(c.left);
            child<QCheckBox>(d, "CheckBoxRight")->setChecked(c.right);
            child<QComboBox>(d, "ComboBoxLeftFrequency")->setEditText(c.leftFrequency);
            child<QComboBox>(d, "ComboBoxRightFrequency")->setEditText(c.rightFrequency);
            child<QComboBox>(d, "ComboBoxLeftWaveFlavor")->setCurrentIndex(c.leftWave);
            // Per cent mode is always chosen, so leftPercent is the value that counts.
            child<QRadioButton>(d, "RadioButtonLeftVolumePercent")->setChecked(true);
            box(d, "EditLeftVolumePercent")->setText(c.leftPercent);
            box(d, "EditDurationTime")->setText(c.duration);
            auto* method = child<QComboBox>(d, "ComboBoxInsertMethod");
            // The insert method is set only while its box is enabled. With a selection, or in an
            // empty document, the form disables it (see
            // SimpleToneFormFollowsTheDocumentAndConvertsItsVolumes).
            if (method->isEnabled()) method->setCurrentIndex(c.method);
            if (!c.expectedBox.isEmpty())
                host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            EffectTestHost::click(d, "ButtonOK");
        });
        const int32_t result = host.run(kSimpleTone);
        if (!c.expectedBox.isEmpty()) { EXPECT_EQ(host.boxes.value(0), c.expectedBox); }
        host.boxes.clear();
        return result;
    }
    // The data files in the temporary folder: the documents' own, and none an effect left behind.
    size_t tempFiles() const {
        size_t n = 0;
        // Counts only entries whose names start with QZ_. Any other file in the folder is ignored.
        for (const auto& e : std::filesystem::directory_iterator(host.root() / "tmp"))
            n += e.path().filename().string().starts_with("QZ_");
        return n;
    }
    EffectTestHost host;
};

// Returns data with range inserted before byte at. The long casts give the signed offsets that
// iterator arithmetic takes.
std::vector<uint8_t> spliced(const std::vector<uint8_t>& data, size_t at, const std::vector<uint8_t>& range) {
    std::vector<uint8_t> out(data.begin(), data.begin() + long(at));
    out.insert(out.end(), range.begin(), range.end());
    out.insert(out.end(), data.begin() + long(at), data.end());
    return out;
}

TEST_F(SilenceTone, SilenceInsertsAndAppendsTheSameBytesInMemoryAndFileWithExactUndoAndRedo) {
    // One second of 44100 Hz stereo 16-bit: 176400 bytes.
    const std::vector<uint8_t> original = noiseBytes(size_t(44100) * 4, 5);
    for (const bool append : {false, true}) {
        std::vector<uint8_t> results[2];
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (append ? "append" : "insert") << (inMemory ? " in memory" : " in file"));
            host.open(original, MakeWaveFormat(44100, 2, 16), inMemory);
            // A caret at byte 4000 with nothing selected, so the effect inserts there.
            host.select(4000, 0);
            // Region and view are taken before the run, so undo can be checked against them.
            const TWaveRegionRecord region = host.document().FRegion;
            const TWaveViewRecord view = host.document().FView;
            ASSERT_EQ(silence({.seconds = "3", .append = append}), prOK);
            results[inMemory] = host.data();
            const size_t at = append ? original.size() : 4000;
            // 3 s × 44100 frames × 4 bytes = 529200 zero bytes, placed at 4000 or at the end.
            EXPECT_TRUE(results[inMemory] == spliced(original, at, std::vector<uint8_t>(529200, 0)));
            ASSERT_TRUE(host.manager.Undo());
            EXPECT_TRUE(host.data() == original);
            EXPECT_EQ(host.document().FRegion.SelStart, region.SelStart);
            EXPECT_EQ(host.document().FRegion.SelLength, region.SelLength);
            EXPECT_EQ(host.document().FView.ViewStart, view.ViewStart);
            EXPECT_EQ(host.document().FView.ViewEnd, view.ViewEnd);
            ASSERT_TRUE(host.manager.Redo());
            EXPECT_TRUE(host.data() == results[inMemory]);
            host.close();
        }
        // Memory and file must give byte-identical results.
        EXPECT_TRUE(results[0] == results[1]);
    }
    // After every document is closed, no data file is left in the temporary folder.
    EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(SilenceTone, SilenceLengthsAreCheckedAndWholeFrames) {
    struct Case {
        QString seconds;
        int32_t result;
        int64_t bytes; // added to 8000 Hz 8-bit mono
        QString box;
    };
    // Undo is accepted, so CanUndo tells whether a step was recorded.
    host.declineUndo(false);
    // At 8000 Hz 8-bit mono a second is 8000 bytes: 1000 s add 8000000 bytes, 3600 s add 28800000,
    // and 0.001 s adds 8. Zero, values past 3600 and text are refused with the same box.
    const Case cases[] = {
        {"0", prCancelled, 0, "插入时间必须在0秒至3600秒之间"},
        {"3600.001", prCancelled, 0, "插入时间必须在0秒至3600秒之间"},
        {"abc", prCancelled, 0, "插入时间必须在0秒至3600秒之间"},
        {"1000", prOK, 8000000, {}},
        {"3600", prOK, 28800000, {}},
        {"0.001", prOK, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.toStdString());
        host.open(std::vector<uint8_t>(100, 128), MakeWaveFormat(8000, 1, 8), true);
        EXPECT_EQ(silence({.seconds = c.seconds, .expectedBox = c.box}), c.result);
        // Refused lengths leave the 100 bytes as they were.
        EXPECT_EQ(host.document().FDataLength, 100 + c.bytes);
        EXPECT_EQ(host.manager.CanUndo(), c.result == prOK);
        host.close();
    }
    // 1.5 s at 11025 Hz: Trunc(16537.5) frames.
    host.open(std::vector<uint8_t>(40, 0), MakeWaveFormat(11025, 2, 16), true);
    ASSERT_EQ(silence({.seconds = "1.5"}), prOK);
    // 1.5 × 11025 = 16537.5, truncated to 16537 frames of 4 bytes: 66148 bytes after the 40.
    EXPECT_EQ(host.document().FDataLength, 40 + 16537 * 4);
    host.close();
}

TEST_F(SilenceTone, NoiseTakesOnlyItsValuesAndRepeatsEveryTwoSecondsInTheDataFile) {
    for (const int bits : {8, 16}) {
        host.open({}, MakeWaveFormat(8000, 1, bits), true);
        // absolute = false selects the other style, which writes noise rather than zeros.
        ASSERT_EQ(silence({.seconds = "1", .append = true, .absolute = false}), prOK);
        const std::vector<uint8_t> data = host.data();
        std::set<int> values;
        // Steps by the sample size. 16-bit samples are rebuilt little-endian and read as signed.
        for (size_t i = 0; i < data.size(); i += bits / 8)
            values.insert(bits == 8 ? data[i] : int16_t(uint16_t(data[i] | data[i + 1] << 8)));
        const std::set<int> want =
            bits == 8 ? std::set<int>{127, 128, 129} : std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4};
        EXPECT_EQ(values, want);
        host.close();
    }
    host.open(std::vector<uint8_t>(2, 0), MakeWaveFormat(8000, 1, 16), false);
    ASSERT_EQ(silence({.seconds = "5", .append = true, .absolute = false}), prOK);
    const std::vector<uint8_t> file = host.data();
    // 32000 bytes are two seconds at 8000 Hz 16-bit mono. The bytes after the 2-byte start equal
    // the 32000 bytes that follow them, so the noise repeats with that period.
    EXPECT_TRUE(std::equal(file.begin() + 2, file.begin() + 32002, file.begin() + 32002));
    host.close();
}

TEST_F(SilenceTone, TheHostsWindowShowsTheNewFileAndNoLengthPassesTheHostsLimit) {
    // Undo declined: nothing but the effect itself tells the host what its window buffer now holds.
    host.declineUndo(true);
    // 64000 bytes of noise in a data file: two seconds of 8000 Hz stereo 16-bit.
    host.open(noiseBytes(64000, 4), MakeWaveFormat(8000, 2, 16), false);
    ASSERT_EQ(silence({.seconds = "1"}), prOK);
    TWaveObject& d = host.document();
    const std::vector<uint8_t> file = host.data();
    ASSERT_EQ(d.FWindowOffset, 0);
    // Compares only as much of the host's buffer as it holds, or the whole file if that is
    // smaller.
    const size_t shown = std::min<size_t>(size_t(d.FBufferSize), file.size());
    EXPECT_TRUE(std::equal(d.FData, d.FData + shown, file.begin()));
    host.close();

    // An hour at 192000 Hz stereo would need 2.76e9 bytes.
    ASSERT_TRUE(host.manager.NewFile(MakeWaveFormat(192000, 2, 16)));
    // 192000 × 4 bytes × 3600 s = 2764800000 bytes. The length is refused with the same box as an
    // out-of-range time, and the empty document stays empty.
    EXPECT_EQ(silence({.seconds = "3600", .expectedBox = "插入时间必须在0秒至3600秒之间"}), prCancelled);
    EXPECT_EQ(host.document().FDataLength, 0);
    host.close();
}

TEST_F(SilenceTone, ForceSilenceOverwritesTheChosenChannelOnly) {
    const std::vector<uint8_t> original = noiseBytes(40000, 6);
    for (const bool inMemory : {true, false})
        for (const char* channel : {"RdoBtnLeftChannel", "RdoBtnRightChannel", "RdoBtnBothChannel"}) {
            SCOPED_TRACE(testing::Message() << channel << (inMemory ? " in memory" : " in file"));
            host.open(original, MakeWaveFormat(8000, 2, 16), inMemory);
            // Bytes 400 to 20400 are selected. Force silence overwrites them in place, so the
            // length never changes.
            host.select(400, 20000);
            ASSERT_EQ(silence({.channel = channel}), prOK);
            const std::vector<uint8_t> data = host.data();
            ASSERT_EQ(data.size(), original.size());
            for (size_t at = 0; at < data.size(); ++at) {
                // Each stereo 16-bit frame has 4 bytes. The first two belong to the left channel.
                const bool left = at % 4 < 2;
                // The seventh character of each radio button name is B, L or R.
                const char side = channel[6]; // RdoBtn[B|L|R]...
                // Only selected bytes of the chosen side become 0. Every other byte must keep its
                // original value.
                const bool chosen = at >= 400 && at < 20400 && (side == 'B' || (side == 'L') == left);
                ASSERT_EQ(data[at], chosen ? 0 : original[at]) << at;
            }
            ASSERT_TRUE(host.manager.Undo());
            EXPECT_TRUE(host.data() == original);
            // Undo also brings back the selection of 400 and 20000.
            EXPECT_EQ(host.document().FRegion.SelStart, 400u);
            EXPECT_EQ(host.document().FRegion.SelLength, 20000u);
            ASSERT_TRUE(host.manager.Redo());
            EXPECT_TRUE(host.data() == data);
            host.close();
        }
}

TEST_F(SilenceTone, ForceSilenceReportsProgressPerSampleItWrites) {
    // Four 16-bit stereo frames: both channels count eight samples, one channel four.
    struct Case {
        const char* channel;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"RdoBtnBothChannel", {0, 12, 25, 38, 50, 62, 75, 88}},
        {"RdoBtnLeftChannel", {0, 25, 50, 75}},
        {"RdoBtnRightChannel", {0, 25, 50, 75}},
    };
    for (const bool inMemory : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.channel << (inMemory ? " in memory" : " in file"));
            // 16 bytes: four stereo frames of 4 bytes, all selected below.
            host.open(noiseBytes(16, 3), MakeWaveFormat(8000, 2, 16), inMemory);
            host.select(0, 16);
            // Cleared, so positions() holds only this run's reports.
            host.progress.clear();
            ASSERT_EQ(silence({.channel = c.channel}), prOK);
            EXPECT_EQ(host.progress.positions(), c.positions);
            host.close();
        }
}

TEST_F(SilenceTone, TheSilencePageFollowsTheSelection) {
    for (const bool selected : {true, false}) {
        host.open(std::vector<uint8_t>(400, 0), MakeWaveFormat(8000, 1, 16), true);
        // Each run makes one tab visible and current: tab 0 with a selection, tab 1 without.
        host.select(0, selected ? 200 : 0);
        host.whenModal([selected](QWidget* d) {
            auto* pages = child<QTabWidget>(d, "PageControl1");
            EXPECT_EQ(pages->isTabVisible(0), selected);
            EXPECT_EQ(pages->isTabVisible(1), !selected);
            EXPECT_EQ(pages->currentIndex(), selected ? 0 : 1);
            // In mono the left-channel button is disabled.
            EXPECT_FALSE(child<QRadioButton>(d, "RdoBtnLeftChannel")->isEnabled()) << "mono";
            EffectTestHost::click(d, "BtnCancel");
        });
        EXPECT_EQ(host.run(kSilence), prCancelled);
        host.close();
    }
}

TEST_F(SilenceTone, InsertingIntoAnEmptyDocumentShowsAllOfIt) {
    for (const int ordinal : {kSilence, kSimpleTone}) {
        SCOPED_TRACE(ordinal);
        // NewFile starts with no data at all.
        ASSERT_TRUE(host.manager.NewFile(MakeWaveFormat(8000, 2, 16)));
        ASSERT_EQ(host.document().FDataLength, 0);
        const int32_t result =
            ordinal == kSilence ? silence({.seconds = "2", .append = true}) : tone({.right = true, .duration = "2"});
        ASSERT_EQ(result, prOK);
        const TWaveObject& d = host.document();
        // 2 s × 8000 frames × 4 bytes = 64000. The view must then show the whole document, and
        // nothing is selected.
        EXPECT_EQ(d.FDataLength, 64000);
        EXPECT_EQ(d.FRegion.SelStart, 0u);
        EXPECT_EQ(d.FRegion.SelLength, 0u);
        EXPECT_EQ(d.FView.ViewStart, 0u);
        EXPECT_EQ(d.FView.ViewEnd, 64000u);
        ASSERT_TRUE(host.manager.Undo());
        EXPECT_EQ(host.document().FDataLength, 0);
        host.close();
    }
}

TEST_F(SilenceTone, ARefusedServiceOrAFullDiskLeavesDocumentAndHistoryAsTheyWere) {
    // Two seconds of 8000 Hz stereo 16-bit: 64000 bytes.
    const std::vector<uint8_t> original = noiseBytes(size_t(8000) * 2 * 4, 7);
    struct Case {
        const char* name;
        bool inMemory;
        // 0 means no service is refused and the file is limited in size instead.
        int32_t refused; // 0: the disk is full instead
        QString box;
    };
    // Each case runs against both effects. Only the full disk raises a box.
    const Case cases[] = {
        {"memory refused", true, hsReallocMem, {}},
        {"undo refused", true, hsBeginUndo, {}},
        {"temporary file refused", false, hsGetTempFileName, {}},
        {"work buffer refused", false, hsGetMem, {}},
        {"undo refused in file", false, hsBeginUndo, {}},
        {"full disk", false, 0, "临时文件读写失败!"},
    };
    for (const Case& c : cases)
        for (const int ordinal : {kSilence, kSimpleTone}) {
            SCOPED_TRACE(testing::Message() << c.name << ", ordinal " << ordinal);
            host.open(original, MakeWaveFormat(8000, 2, 16), c.inMemory);
            host.select(4000, 0);
            if (c.refused) host.refuseService(c.refused);
            host.whenModal([&](QWidget* d) {
                if (ordinal == kSilence) {
                    box(d, "EditSilenceLength")->setText("3");
                } else {
                    child<QCheckBox>(d, "CheckBoxLeft")->setChecked(true);
                    box(d, "EditDurationTime")->setText("3");
                }
                if (!c.box.isEmpty()) host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
                EffectTestHost::click(d, ordinal == kSilence ? "BtnOK" : "ButtonOK");
            });
            int32_t result = 0;
            {
                std::optional<FileSizeLimit> full;
                // Three seconds of 8000 Hz stereo 16-bit need 96000 more bytes, far past the 1000
                // bytes of room this limit leaves beyond the document.
                if (!c.refused) full.emplace(original.size() + 1000);
                result = host.run(ordinal);
            }
            // Services are accepted again before data() and close().
            host.acceptServices();
            EXPECT_EQ(result, prFailed);
            EXPECT_EQ(host.boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
            host.boxes.clear();
            EXPECT_TRUE(host.data() == original);
            EXPECT_FALSE(host.manager.CanUndo());
            // A file document keeps its own data file. Any other QZ_ file would have been left
            // behind by the effect.
            EXPECT_EQ(tempFiles(), c.inMemory ? 0u : 1u) << "only the document's own data file";
            host.close();
        }
}

TEST_F(SilenceTone, SimpleToneInsertsWholeFramesOfALimitedTone) {
    // 1 s of 1000 Hz sine at 45 % into mono 44100 Hz: 88200 bytes, no sample beyond 14745.
    const std::vector<uint8_t> original = noiseBytes(1000, 8);
    std::vector<uint8_t> results[2];
    for (const bool inMemory : {true, false}) {
        host.open(original, MakeWaveFormat(44100, 1, 16), inMemory);
        host.select(500, 0);
        ASSERT_EQ(tone({}), prOK);
        results[inMemory] = host.data();
        // 44100 samples × 2 bytes = 88200 bytes, inserted at byte 500, so they occupy bytes 500 to
        // 88700.
        ASSERT_EQ(results[inMemory].size(), 1000u + 88200);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 500, results[inMemory].begin()));
        EXPECT_TRUE(std::equal(original.begin() + 500, original.end(), results[inMemory].begin() + 88700));
        int peak = 0;
        for (size_t i = 500; i < 88700; i += 2)
            peak =
                std::max(peak, std::abs(int(int16_t(uint16_t(results[inMemory][i] | results[inMemory][i + 1] << 8)))));
        // 45 % of 32767 is 14745.15, so no sample's magnitude exceeds 14745 and at least one
        // reaches it.
        EXPECT_EQ(peak, 14745);
        ASSERT_NO_FATAL_FAILURE(checkUndoRedo(host, original, results[inMemory]));
        host.close();
    }
    EXPECT_TRUE(results[0] == results[1]);

    // 1.1 s at 11025 Hz stereo: Trunc(12127.5) whole frames, the right channel silent.
    host.open(original, MakeWaveFormat(11025, 2, 16), true);
    host.select(0, 0);
    // The caret is at the start. 1.1 × 11025 = 12127.5 truncates to 12127 frames of 4 bytes before
    // the original data.
    ASSERT_EQ(tone({.duration = "1.1"}), prOK);
    const std::vector<uint8_t> data = host.data();
    ASSERT_EQ(data.size(), 1000u + 12127 * 4);
    // The right channel is off, so bytes 2 and 3 of every inserted frame are zero.
    for (size_t i = 0; i < 12127 * 4; i += 4) ASSERT_TRUE(data[i + 2] == 0 && data[i + 3] == 0) << i;
    EXPECT_TRUE(std::equal(original.begin(), original.end(), data.begin() + 12127 * 4));
    host.close();
}

TEST_F(SilenceTone, SimpleToneChecksItsValues) {
    struct Case {
        ToneChoice choice;
        QString box;
    };
    // Half of 44100 is 22050, so 22051 is refused as too high while 22050 passes in the mono run
    // at the end. Frequency 0 fails when the generator starts, and durations of 0, -1 and 101 are
    // refused.
    const Case cases[] = {
        {{.leftFrequency = "22051"}, "根据Nyquist原理，产生的频率不能超过采样频率的一半。"},
        {{.leftFrequency = "abc"}, "左通道频率设置错误"},
        {{.leftFrequency = "0"}, "初始化频率发生器失败！"},
        {{.right = true, .rightFrequency = "x"}, "右通道频率设置错误"},
        {{.duration = "0"}, "持续时间设置错误"},
        {{.duration = "-1"}, "持续时间设置错误"},
        {{.duration = "101"}, "持续时间设置错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        host.open(noiseBytes(400, 9), MakeWaveFormat(44100, 2, 16), true);
        host.select(0, 0);
        // Each case copies its choice and adds the box the dialog must show.
        ToneChoice choice = c.choice;
        choice.expectedBox = c.box;
        EXPECT_EQ(tone(choice), prCancelled);
        // After a refusal the 400 bytes stay as they were, and no step is recorded.
        EXPECT_EQ(host.document().FDataLength, 400);
        EXPECT_FALSE(host.manager.CanUndo());
        host.close();
    }
    host.open(noiseBytes(400, 9), MakeWaveFormat(44100, 1, 16), true);
    host.select(0, 0);
    EXPECT_EQ(tone({.leftFrequency = "22050"}), prOK);
    host.close();
}

TEST_F(SilenceTone, SimpleToneOverwritesTheSelectionAndAStopIsTakenBackOrFilledWithSilence) {
    const std::vector<uint8_t> original = noiseBytes(size_t(44100) * 4, 10);
    host.open(original, MakeWaveFormat(44100, 2, 16), true);
    // Bytes 4000 to 44000 are selected, so the tone overwrites them and the length stays the same.
    host.select(4000, 40000);
    ASSERT_EQ(tone({}), prOK);
    std::vector<uint8_t> data = host.data();
    ASSERT_EQ(data.size(), original.size());
    for (size_t at = 0; at < data.size(); at += 4) {
        const bool inside = at >= 4000 && at < 44000;
        // The right channel is off: it keeps its bytes; outside the selection nothing changes.
        ASSERT_TRUE(data[at + 2] == original[at + 2] && data[at + 3] == original[at + 3]) << at;
        if (!inside) { ASSERT_TRUE(data[at] == original[at] && data[at + 1] == original[at + 1]) << at; }
    }
    ASSERT_TRUE(host.manager.Undo());
    EXPECT_TRUE(host.data() == original);

    // A stop while inserting: with undo the host takes the range out again; without, the rest is silence.
    host.select(0, 0);
    // With undo accepted, a stop at 50 returns prAborted and the host puts back the original data.
    host.progress.cancelAt(50);
    EXPECT_EQ(tone({.duration = "2"}), prAborted);
    EXPECT_TRUE(host.data() == original);
    // With undo declined, the same stop returns prOK and keeps all 352800 bytes: 2 s × 44100
    // frames × 4 bytes.
    host.declineUndo(true);
    host.progress.cancelAt(50);
    EXPECT_EQ(tone({.duration = "2"}), prOK);
    data = host.data();
    ASSERT_EQ(data.size(), original.size() + 352800);
    // From byte 200000 to the end of the inserted range, only zeros remain.
    EXPECT_TRUE(std::all_of(data.begin() + 200000, data.begin() + 352800, [](uint8_t b) { return b == 0; }))
        << "no stale copy of the moved data";
    EXPECT_TRUE(std::equal(original.begin(), original.end(), data.begin() + 352800));
    host.close();
}

TEST_F(SilenceTone, SimpleToneStoppedWithoutUndoLeavesSilenceAfterTheLastSampleWritten) {
    // One second inserted at the start of one second of noise, stopped at 40 %: the tone up to there, then silence
    // where the moved audio used to lie, then the old audio.
    for (const uint32_t bits : {8u, 16u}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        // One second at 8000 Hz: 8000 bytes at 8 bits, 16000 at 16.
        const size_t bytes = bits / 8 * 8000;
        const std::vector<uint8_t> original = noiseBytes(bytes, 12);
        host.open(original, MakeWaveFormat(8000, 1, bits), true);
        host.select(0, 0);
        host.declineUndo(true);
        host.progress.cancelAt(40);
        ASSERT_EQ(tone({}), prOK);
        const std::vector<uint8_t> data = host.data();
        ASSERT_EQ(data.size(), 2 * bytes);
        // 8000 × 395 / 1000 = 3160 bytes at 8 bits; 16000 × 395 / 1000 = 6320 at 16.
        const size_t stop = bytes * 395 / 1000; // the first sample at 40 % (39.5 rounds to even)
        // 8-bit samples are unsigned, so their silence is 128; 16-bit silence is 0.
        const uint8_t silence = bits == 8 ? 128 : 0;
        // Before the stop at least one byte is tone. From the stop to the end of the first second
        // every byte is silence.
        EXPECT_TRUE(std::any_of(data.begin(), data.begin() + long(stop), [&](uint8_t b) { return b != silence; }));
        for (size_t at = stop; at < bytes; ++at) ASSERT_EQ(data[at], silence) << at;
        EXPECT_TRUE(std::equal(original.begin(), original.end(), data.begin() + long(bytes)));
        host.close();
        host.declineUndo(false);
    }
}

TEST_F(SilenceTone, SimpleToneFormFollowsTheDocumentAndConvertsItsVolumes) {
    struct Case {
        uint32_t channels, dataBytes, selection;
        bool durationOn, methodOn;
        int method;
    };
    // Stereo with a selection: duration and method disabled, method 0. Mono with a caret: both
    // enabled. Empty stereo document: duration enabled, method disabled, method 1.
    const Case cases[] = {{2, 400, 200, false, false, 0}, {1, 400, 0, true, true, 0}, {2, 0, 0, true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.dataBytes << " bytes");
        std::filesystem::remove(host.presetsFile()); // the form's own values
        if (c.dataBytes) {
            host.open(noiseBytes(c.dataBytes, 3), MakeWaveFormat(8000, c.channels, 16), true);
            host.select(0, c.selection);
        } else {
            ASSERT_TRUE(host.manager.NewFile(MakeWaveFormat(8000, c.channels, 16)));
        }
        host.whenModal([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "简单频率发生器");
            EXPECT_EQ(d->findChild<QWidget*>("EditDurationTime")->isEnabled(), c.durationOn);
            auto* method = child<QComboBox>(d, "ComboBoxInsertMethod");
            EXPECT_EQ(method->isEnabled(), c.methodOn);
            EXPECT_EQ(method->currentIndex(), c.method);
            // The right group is enabled only for two channels.
            EXPECT_EQ(d->findChild<QWidget*>("GroupBoxRight")->isEnabled(), c.channels == 2);
            EXPECT_EQ(child<QComboBox>(d, "ComboBoxLeftWaveFlavor")->currentText(), "正弦波");
            // 45 % in decibels and back, each with two decimals.
            child<QRadioButton>(d, "RadioButtonLeftVolumeDB")->setChecked(true);
            // 20 × log10(0.45) = -6.936, shown as -6.94.
            EXPECT_EQ(box(d, "EditLeftVolumeDB")->text(), "-6.94");
            box(d, "EditLeftVolumeDB")->setText("-20");
            child<QRadioButton>(d, "RadioButtonLeftVolumePercent")->setChecked(true);
            // -20 dB is 10^(-1) = 0.1, shown as 10.00 %.
            EXPECT_EQ(box(d, "EditLeftVolumePercent")->text(), "10.00");
            EffectTestHost::click(d, "ButtonCancel");
        });
        // Cancel leaves the document as it was, and the run returns prCancelled.
        EXPECT_EQ(host.run(kSimpleTone), prCancelled);
        host.close();
    }
}

TEST_F(SilenceTone, SimpleToneKeepsItsLastValues) {
    host.open(noiseBytes(400, 3), MakeWaveFormat(44100, 2, 16), true);
    host.select(0, 0);
    // Every field here differs from the defaults, so the second dialog can show that it opened
    // with this run's values.
    ASSERT_EQ(tone({.right = true, .rightFrequency = "440", .leftWave = 2, .duration = "2.5", .method = 2}), prOK);
    host.whenModal([](QWidget* d) {
        EXPECT_TRUE(child<QCheckBox>(d, "CheckBoxRight")->isChecked());
        EXPECT_EQ(child<QComboBox>(d, "ComboBoxRightFrequency")->currentText(), "440");
        EXPECT_EQ(child<QComboBox>(d, "ComboBoxLeftWaveFlavor")->currentIndex(), 2);
        EXPECT_EQ(box(d, "EditDurationTime")->text(), "2.5");
        EXPECT_EQ(child<QComboBox>(d, "ComboBoxInsertMethod")->currentIndex(), 2);
        EffectTestHost::click(d, "ButtonCancel");
    });
    // The second run only checks the form and cancels.
    EXPECT_EQ(host.run(kSimpleTone), prCancelled);
    host.close();
}

} // namespace

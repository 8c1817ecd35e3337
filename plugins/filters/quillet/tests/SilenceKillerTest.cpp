// The silence remover through the real program, on media made by sox: the worked example's report and result in
// memory and in a temporary file, a pre-scan that changes nothing, undo and redo of the deletion, a full disk and
// refused services that leave everything as it was, and the checks of its values. Simple tone's sine is held against
// sox's own here too.
#include "EffectDialogFixture.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ordinals handed to host.run to choose the effect.
constexpr int kSimpleTone = 23, kKiller = 24;

// a is taken by value, so the left operand is copied, extended and returned, and neither argument
// changes.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A second of 1000 Hz sine at half scale, 8000 Hz mono 16-bit, made by sox.
std::vector<uint8_t> soxTone(const TestFolder& folder, int rate = 8000, const char* seconds = "1") {
    // sox writes signed 16-bit mono raw samples: at 8000 Hz one second is 8000 samples, 16000
    // bytes. EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros work only
    // in functions that return void.
    const auto file = folder / "tone.raw";
    EXPECT_TRUE(run({"sox",  "-V1", "-D",          "-n",    "-r",    std::to_string(rate),
                     "-b",   "16",  "-c",          "1",     "-e",    "signed-integer",
                     "-t",   "raw", file.string(), "synth", seconds, "sine",
                     "1000", "vol", "0.5"}));
    return readBytes(file);
}

// Drives the silence remover's dialog. Each test gets a fresh folder and host.
class SilenceKiller : public ::testing::Test {
protected:
    // Opens the dialog, lets setUp change it, then pre-scans (returning the report) and presses OK or Cancel.
    int32_t remove(const std::function<void(QWidget*)>& setUp = {}, QStringList* report = nullptr, bool ok = true,
                   const QString& expectedBox = {}) {
        // The handler runs once the dialog is modal. setUp edits it first, then an optional
        // pre-scan copies every line of the result list into report, and only then is OK or Cancel
        // pressed.
        host.whenModal([&](QWidget* d) {
            if (setUp) setUp(d);
            if (report) {
                EffectTestHost::click(d, "ButtonPreScan");
                auto* list = d->findChild<QListWidget*>("ListBoxScanResult");
                for (int i = 0; i < list->count(); ++i) *report << list->item(i)->text();
            }
            // The handler for the message box must be queued before the button press that raises
            // it, or the box would wait with nobody to close it.
            if (!expectedBox.isEmpty()) host.whenModal([](QWidget* m) { EffectTestHost::click(m, "OK"); });
            EffectTestHost::click(d, ok ? "ButtonOK" : "ButtonCancel");
        });
        const int32_t result = host.run(kKiller);
        // When a box is expected, exactly that one box and no other must have appeared.
        if (!expectedBox.isEmpty()) { EXPECT_EQ(host.boxes, QStringList{expectedBox}); }
        // Cleared on every call, so a box from this run is never counted against the next.
        host.boxes.clear();
        return result;
    }
    TestFolder folder{"silence-killer"};
    EffectTestHost host;
};

TEST_F(SilenceKiller, TheWorkedExampleReportsAndDeletesExactlyInMemoryAndFile) {
    // The file is one tone, one second of zeros, then the tone again: 48000 bytes, 16000 per
    // second at 8000 Hz 16-bit mono.
    const std::vector<uint8_t> tone = soxTone(folder);
    ASSERT_EQ(tone.size(), 16000u);
    const std::vector<uint8_t> original = tone + std::vector<uint8_t>(16000, 0) + tone;
    // The zeros start after the first tone, at 1000 ms. 856 ms are 13696 bytes at 16 bytes a
    // millisecond; the remaining 2304 bytes of the 16000 stay.
    const std::vector<QString> lines{"起始位置:  1000毫秒，删除长度:   856毫秒", QString(30, '-'),
                                     "总共：1段落，总长度为：856毫秒。"};
    // Indexed by the bool: [1] holds the memory result and [0] the file result. The two are
    // compared at the end.
    std::vector<uint8_t> results[2];
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "in file");
        host.open(original, MakeWaveFormat(8000, 1, 16), inMemory);
        // The data file name is taken before any run, so the file on disk can be checked as well
        // as the document.
        const std::string dataFile = host.document().FDataFileName;
        // The pre-scan alone: the report, and not a byte or a step changed.
        QStringList report;
        // Pre-scan, then Cancel: the result is prCancelled and the report is still filled.
        EXPECT_EQ(remove({}, &report, false), prCancelled);
        EXPECT_EQ(std::vector<QString>(report.begin(), report.end()), lines);
        EXPECT_TRUE(host.data() == original);
        if (!inMemory) { EXPECT_TRUE(readBytes(dataFile) == original); }
        EXPECT_FALSE(host.manager.CanUndo());
        // Opening leaves no selection, yet the deletion below works on the whole document (see the
        // undo check).
        EXPECT_EQ(host.document().FRegion.SelLength, 0u);

        // Cleared, so the log holds only the deletion run's progress.
        host.progress.clear();
        ASSERT_EQ(remove(), prOK);
        results[inMemory] = host.data();
        // One stretch: the deletion's progress stands at 0.
        const auto& log = host.progress.log();
        // Finds the Show command that carries the deletion text. The command after it must be a
        // Position of 0.
        const auto shown = std::find_if(log.begin(), log.end(), [](const ScriptedProgress::Command& c) {
            return c.kind == ScriptedProgress::Command::Show && c.text == "正在删除静音区域...";
        });
        ASSERT_NE(shown, log.end());
        ASSERT_NE(shown + 1, log.end());
        EXPECT_EQ(*(shown + 1), (ScriptedProgress::Command{ScriptedProgress::Command::Position, 0, {}}));
        EXPECT_TRUE(results[inMemory] == tone + std::vector<uint8_t>(2304, 0) + tone);
        EXPECT_EQ(host.document().FRegion.SelStart, 0u);
        // 48000 - 13696 = 34304: after the run the selection covers the whole shortened document.
        EXPECT_EQ(host.document().FRegion.SelLength, 34304u);
        EXPECT_LE(host.document().FView.ViewEnd, 34304u);
        ASSERT_TRUE(host.manager.Undo());
        EXPECT_TRUE(host.data() == original);
        // Undo restores the selection of all 48000 bytes, not the empty one the document was
        // opened with.
        EXPECT_EQ(host.document().FRegion.SelLength, 48000u) << "the selection the run worked on: all";
        EXPECT_EQ(host.document().FView.ViewEnd, 48000u);
        ASSERT_TRUE(host.manager.Redo());
        EXPECT_TRUE(host.data() == results[inMemory]);
        EXPECT_EQ(host.document().FRegion.SelLength, 34304u);
        host.close();
    }
    EXPECT_TRUE(results[0] == results[1]);
}

TEST_F(SilenceKiller, TwoStretchesInsideASelectionMoveTheRestDown) {
    const std::vector<uint8_t> tone = soxTone(folder);
    const std::vector<uint8_t> silence(16000, 0);
    // Three tones, each followed by one second of zeros: 96000 bytes.
    const std::vector<uint8_t> original = tone + silence + tone + silence + tone + silence;
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "in file");
        host.open(original, MakeWaveFormat(8000, 1, 16), inMemory);
        // 80000 bytes end after the third tone: tone, zeros, tone, zeros, tone.
        host.select(0, 80000); // the silence at the end lies outside
        ASSERT_EQ(remove(), prOK);
        const std::vector<uint8_t> kept(2304, 0);
        EXPECT_TRUE(host.data() == tone + kept + tone + kept + tone + silence);
        // Each of the two inner stretches loses 13696 bytes, so the selection shrinks from 80000
        // to 52608.
        EXPECT_EQ(host.document().FRegion.SelLength, 80000u - 2 * 13696);
        host.close();
    }
}

TEST_F(SilenceKiller, NothingFoundStillRecordsAStepAndKeepsTheLength) {
    // Silent left, loud right: every silent window is followed by a loud one, so no silence lasts.
    const std::vector<uint8_t> tone = soxTone(folder);
    std::vector<uint8_t> stereo;
    // Each frame is a zero left sample followed by the two bytes of one tone sample on the right.
    for (size_t i = 0; i < tone.size(); i += 2) stereo.insert(stereo.end(), {0, 0, tone[i], tone[i + 1]});
    host.open(stereo, MakeWaveFormat(8000, 2, 16), false);
    QStringList report;
    ASSERT_EQ(remove({}, &report), prOK);
    // The report holds only the separator and a total of 0 stretches.
    EXPECT_EQ(report, (QStringList{QString(30, '-'), "总共：0段落，总长度为：0毫秒。"}));
    EXPECT_TRUE(host.data() == stereo);
    // Even with nothing deleted, an undo step is recorded.
    EXPECT_TRUE(host.manager.CanUndo());
    host.close();
}

TEST_F(SilenceKiller, AFullDiskOrARefusedServiceChangesNothing) {
    const std::vector<uint8_t> tone = soxTone(folder);
    const std::vector<uint8_t> original = tone + std::vector<uint8_t>(16000, 0) + tone;
    // refused is a host service number; 0 means no service is refused and the file size is limited
    // instead.
    struct Case {
        const char* name;
        int32_t refused; // 0: the disk is full
        QString box;
    };
    const Case cases[] = {
        {"full disk", 0, "临时文件读写失败!"},
        {"temporary file refused", hsGetTempFileName, {}},
        {"undo refused", hsBeginUndo, {}},
        {"window refused", hsReadBlock, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.open(original, MakeWaveFormat(8000, 1, 16), false);
        // Only the named service is refused; any other call still succeeds.
        if (c.refused) host.refuseService(c.refused);
        int32_t result = 0;
        {
            // The limit exists only inside this block, so it is lifted before the checks and
            // before close().
            std::optional<FileSizeLimit> full;
            // 20000 bytes leaves less room than the 48000-byte document.
            if (!c.refused) full.emplace(20000);
            result = remove({}, nullptr, true, c.box);
        }
        // Services are accepted again before data() and close() read the document.
        host.acceptServices();
        EXPECT_EQ(result, prFailed);
        EXPECT_TRUE(host.data() == original);
        EXPECT_FALSE(host.manager.CanUndo());
        host.close();
    }
    // In memory a refused shrink keeps the larger block: the deletion holds.
    host.open(original, MakeWaveFormat(8000, 1, 16), true);
    // Only the in-memory reallocation is refused. The run still reports prOK, the data holds 34304
    // bytes, and undo brings back all 48000.
    host.refuseService(hsReallocMem);
    EXPECT_EQ(remove(), prOK);
    host.acceptServices();
    EXPECT_EQ(host.data().size(), 34304u);
    ASSERT_TRUE(host.manager.Undo());
    EXPECT_TRUE(host.data() == original);
    host.close();
}

TEST_F(SilenceKiller, AStopDuringTheScanCancelsWithoutAStep) {
    const std::vector<uint8_t> tone = soxTone(folder);
    host.open(tone + std::vector<uint8_t>(16000, 0) + tone, MakeWaveFormat(8000, 1, 16), true);
    // A stop at 30 comes while the scan is still running: the result is prCancelled, all 48000
    // bytes remain, and no step is recorded.
    host.progress.cancelAt(30);
    EXPECT_EQ(remove(), prCancelled);
    EXPECT_EQ(host.data().size(), 48000u);
    EXPECT_FALSE(host.manager.CanUndo());
    host.close();
}

TEST_F(SilenceKiller, ValuesAreCheckedInOrder) {
    // edit names the line edit to change, text is the bad value put there, and box is the message
    // that must follow.
    struct Case {
        const char* edit;
        QString text;
        QString box;
    };
    const Case cases[] = {
        {"EditLeftSilenceBelow", "1", "左声道静音音量设定无效！必须为-100dB~0dB之间！"},
        {"EditRightAudioAbove", "0.5", "右声道有声音量设定无效！必须为-100dB~0dB之间！"},
        {"EditLeftSilenceReserved", "-10", "左声道静音保留时间无效！"},
        {"EditRightAudioLeast", "-1", "右声道有声持续时间无效！"},
        {"EditRMSWindowSize", "0", "均方根窗口大小数值不能小于１！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Removing the presets makes each case start from the form's own values, not from values
        // saved by an earlier case.
        std::filesystem::remove(host.presetsFile()); // the form's own values again
        host.open(noiseBytes(8000, 1), MakeWaveFormat(8000, 1, 16), true);
        // Each case spoils one value. The box appears and the run returns prCancelled with no undo
        // step.
        EXPECT_EQ(remove([&](QWidget* d) { box(d, c.edit)->setText(c.text); }, nullptr, true, c.box), prCancelled);
        EXPECT_FALSE(host.manager.CanUndo());
        host.close();
    }
    // Per cent: the levels convert, and 101 % is refused.
    std::filesystem::remove(host.presetsFile());
    host.open(noiseBytes(8000, 1), MakeWaveFormat(8000, 1, 16), true);
    // Switching to per cent converts the dB fields shown. The right silence level is then set to
    // 101, which must be refused with its own box.
    EXPECT_EQ(remove(
                  [](QWidget* d) {
                      d->findChild<QCheckBox*>("CheckBoxUsePercentNotDB")->setChecked(true);
                      EXPECT_EQ(box(d, "EditLeftSilenceBelow")->text(), "1.8"); // 1.78 %, shown with one decimal
                      EXPECT_EQ(box(d, "EditLeftAudioAbove")->text(), "2.0");
                      box(d, "EditRightSilenceBelow")->setText("101");
                  },
                  nullptr, true, "右声道静音音量设定无效！必须为0%~100%之间！"),
              prCancelled);
    host.close();
}

TEST(SimpleToneAgainstSox, TheSineHasSoxsPeakRmsAndFrequency) {
    TestFolder folder("simple-tone-sox");
    EffectTestHost host;
    // A new empty document at 44100 Hz mono 16-bit gives the tone somewhere to go.
    ASSERT_TRUE(host.manager.NewFile(MakeWaveFormat(44100, 1, 16)));
    host.whenModal([](QWidget* d) {
        d->findChild<QCheckBox*>("CheckBoxLeft")->setChecked(true);
        d->findChild<QComboBox*>("ComboBoxLeftFrequency")->setEditText("1000");
        d->findChild<QRadioButton*>("RadioButtonLeftVolumePercent")->setChecked(true);
        box(d, "EditLeftVolumePercent")->setText("45");
        box(d, "EditDurationTime")->setText("1");
        EffectTestHost::click(d, "ButtonOK");
    });
    ASSERT_EQ(host.run(kSimpleTone), prOK);
    // Both files hold one second of 1000 Hz at 44100 Hz mono 16-bit. Ours is set to 45 % and sox's
    // to vol 0.45.
    const auto ours = folder / "ours.raw", theirs = folder / "sox.raw";
    writeBytes(ours, host.data());
    ASSERT_TRUE(run(
        {"sox", "-V1",           "-D",    "-n", "-r",   "44100", "-b",  "16",  "-c", "1", "-e", "signed-integer", "-t",
         "raw", theirs.string(), "synth", "1",  "sine", "1000",  "vol", "0.45"}));
    // sox reads the raw file and discards the output (-n). The stat and stats effects print their
    // tables to standard error, so r.errors carries the text.
    auto measure = [](const std::filesystem::path& file, const char* effect) {
        const ProcessResult r = runProcess({"sox", "-t", "raw", "-r", "44100", "-b", "16", "-c", "1", "-e",
                                            "signed-integer", file.string(), "-n", effect});
        EXPECT_TRUE(r.ok());
        return QString::fromUtf8(r.errors);
    };
    // Returns the first word after key on the first line that starts with key, as a number. If no
    // line has the key, the test is marked failed and 0 is returned.
    auto value = [](const QString& text, const QString& key) {
        for (const QString& line : text.split('\n'))
            if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toDouble();
        ADD_FAILURE() << "no " << key.toStdString() << " in " << text.toStdString();
        return 0.0;
    };
    const QString ourStats = measure(ours, "stats"), soxStats = measure(theirs, "stats");
    // Peak and RMS level must agree with sox's within 0.05 dB.
    EXPECT_NEAR(value(ourStats, "Pk lev dB"), value(soxStats, "Pk lev dB"), 0.05);
    EXPECT_NEAR(value(ourStats, "RMS lev dB"), value(soxStats, "RMS lev dB"), 0.05);
    // The rough frequency that stat reports must lie within 10 Hz of 1000.
    EXPECT_NEAR(value(measure(ours, "stat"), "Rough   frequency:"), 1000, 10);
    host.close();
}

} // namespace

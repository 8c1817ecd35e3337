// The recording dialog offscreen, on the real engine over the fake wave device (its virtual clock decides when
// buffers fill), the fake mixer card and scripted prompts; widgets are found by object name.

#include "AdoptedRecording.h"
#include "RecordDialogFixture.h"
#include "RecordTestHost.h"
#include "TRecordTrayIcon.h"

#include "ManagerTestHost.h"
#include "PlugInTestFolder.h"
#include "TCueListManager.h"
#include "TJvScrollMax.h"
#include "TRadioGroup.h"
#include "TTrackBarSpinEdit.h"
#include "TWaveObjectManager.h"
#include "TestFiles.h"

#include "ModalAnswer.h"
#include "ShellOpen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <set>

using namespace velmor;
using namespace recorddialogtest;
namespace fs = std::filesystem;
using State = TDlgRecord::State;

namespace {

// Looks up a descendant of parent by object name and type; when none matches it records a
// non-fatal failure naming the widget and returns null, so the test goes on and the failure
// message says which name was wrong.
template <class W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each byte is i % 251 plus (i / 251) % 3, so the pattern repeats every 753 bytes and stays at or
// below 252. For example, i = 250 gives 250, i = 251 gives 0 + 1 = 1, and i = 753 gives 0 + 0 = 0.
std::vector<uint8_t> bytePattern(size_t count) {
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = uint8_t(i % 251 + i / 251 % 3);
    return v;
}

// Drives the fixture's dialog through its widgets, much as a user would; d(), folder, prompts,
// fake and the clock helpers come from DialogFixture.
class Dialog : public DialogFixture {
protected:
    // The click is a real mouse click, so it goes through the button's enabled state and its
    // signal, as a user's click does.
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(d(), name), Qt::LeftButton); }
    // Indices are radio buttons within their groups: 0, 0 gives mono 8-bit and 1, 1 gives stereo
    // 16-bit. This is borne out by the 7KB/s and 172KB/s labels below and by the 2-channel 16-bit
    // format that Execute hands back.
    void setRate(const QString& rate, int channelIndex, int sampleIndex) {
        child<QLineEdit>(d(), "EditFrequency")->setText(rate);
        d().RadioGroupChannel->button(channelIndex)->click();
        d().RadioGroupSample->button(sampleIndex)->click();
    }
    // Button 1 of the method group makes the recording go to the named file; the file lies in the
    // test folder so each test's output stays apart.
    void chooseNamed(const std::string& name) {
        d().RadioGroupRecordMethod->button(1)->click();
        child<QLineEdit>(d(), "EditFileName")->setText(QString::fromStdString(folder.str(name)));
    }
    // Ready and Start on the tool buttons, the real timer kept still: the tests run its handler on the fake clock.
    void readyAndStart() {
        click("ToolButtonReady");
        ASSERT_EQ(d().state(), State::Ready) << prompts.texts().join('\n').toStdString();
        // The fake clock restarts between Ready and Start, so advanceSeconds counts from the
        // moment recording begins.
        resetClock();
        click("ToolButtonStart");
        ASSERT_EQ(d().state(), State::Recording);
        d().TimerRecording->stop();
    }
    // Stop moves the dialog to Finishing, not straight to Idle, so callers that look at files or
    // labels must wait for Idle first.
    void stopAndWait() {
        click("ToolButtonStop");
        waitIdle();
    }
    // The capture bytes are swapped under the fake device's own control call, and the vector is
    // moved in.
    void setSource(std::vector<uint8_t> bytes) {
        fake->withControl([&](platform::wave::FakeWaveControl& c) { c.captureSource = std::move(bytes); });
    }
};

// One step of the state table: the state expected after it, the enabled flags of Ready, Start,
// Pause and Stop (the same for tool buttons and tray items), and Close.
struct Row {
    const char* step;
    State state;
    bool ready, start, pause, stop, close;
};

// The state table through Ready, Start, Pause, Start, Stop and the end: tool buttons, tray items and Close.
TEST_F(Dialog, CommandsFollowTheStateTable) {
    d().show();
    // Stop leads to Finishing with Pause and Stop still enabled; only the separate "finished" row,
    // after waiting, expects Idle again.
    const Row rows[] = {{"shown", State::Idle, true, false, false, false, true},
                        {"ToolButtonReady", State::Ready, false, true, false, true, false},
                        {"ToolButtonStart", State::Recording, false, false, true, true, false},
                        {"ToolButtonPause", State::Paused, false, true, false, true, false},
                        {"ToolButtonStart", State::Recording, false, false, true, true, false},
                        {"ToolButtonStop", State::Finishing, false, false, true, true, false},
                        {"finished", State::Idle, true, false, false, false, true}};
    TRecordTrayIcon& tray = d().TrayIcon();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        // "shown" clicks nothing and "finished" only waits; every other step is the name of the
        // tool button to click.
        if (std::string(row.step) == "finished")
            waitIdle();
        else if (std::string(row.step) != "shown")
            click(row.step);
        // Ready restarts the clock, and each Recording row lets half a second of buffers flow
        // before the flags are checked.
        if (row.state == State::Ready) resetClock();
        if (row.state == State::Recording) advanceSeconds(0.5);
        EXPECT_EQ(d().state(), row.state);
        const bool expected[] = {row.ready, row.start, row.pause, row.stop};
        const QToolButton* tools[] = {d().ToolButtonReady, d().ToolButtonStart, d().ToolButtonPause,
                                      d().ToolButtonStop};
        const QAction* items[] = {tray.MItemReady, tray.MItemStart, tray.MItemPause, tray.MItemStop};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tools[i]->isEnabled(), expected[i]) << tools[i]->objectName().toStdString();
            EXPECT_EQ(items[i]->isEnabled(), expected[i]) << items[i]->objectName().toStdString();
        }
        EXPECT_EQ(d().ButtonClose->isEnabled(), row.close);
        EXPECT_EQ(d().EditFrequency->isEnabled(), row.state == State::Idle) << "settings locked while active";
        // Closing is tried in Ready, Recording and Paused, but not in Finishing or Idle; Idle's
        // close is tried once, after the loop.
        if (row.state != State::Idle && row.state != State::Finishing) {
            d().close();
            EXPECT_TRUE(d().isVisible()) << "closing is refused while a recording is under way";
        }
    }
    d().close();
    EXPECT_FALSE(d().isVisible());
}

TEST_F(Dialog, DataRateLabelAndInvalidFrequency) {
    struct Case {
        const char* rate;
        int channel, sample;
        const char* label;
    };
    // Surrounding spaces are accepted, while letters, an empty text, and "441OO" (with letter O)
    // leave the not-chosen label. The rate is truncated: 8000 × 1 × 1 / 1024 = 7.8 gives 7, and
    // 22050 × 2 × 1 / 1024 = 43.07 gives 43.
    for (const Case& c : {Case{"44100", 1, 1, "172KB/s"}, Case{"8000", 0, 0, "7KB/s"}, Case{" 22050 ", 1, 0, "43KB/s"},
                          Case{"abc", 1, 1, "未选择"}, Case{"", 1, 1, "未选择"}, Case{"441OO", 0, 1, "未选择"}}) {
        SCOPED_TRACE(c.rate);
        setRate(c.rate, c.channel, c.sample);
        EXPECT_EQ(d().LabelDataUnit->text(), QString::fromUtf8(c.label));
    }
    // The fifth entry of the frequency list is 22050. The row is selected first, then clicked,
    // since the copy is expected from the click.
    d().ListBoxFrequency->setCurrentRow(4);
    QTest::mouseClick(d().ListBoxFrequency->viewport(), Qt::LeftButton, {},
                      d().ListBoxFrequency->visualItemRect(d().ListBoxFrequency->item(4)).center());
    EXPECT_EQ(d().EditFrequency->text(), "22050") << "a click in the list copies the rate";

    d().show();
    // An invalid rate at Ready raises the message box and leaves the dialog Idle, with nothing
    // opened.
    setRate("abc", 1, 1);
    click("ToolButtonReady");
    EXPECT_EQ(prompts.texts().last(), "无效数值");
    EXPECT_EQ(d().state(), State::Idle);
}

// Stop by time at 10 s: the timer sees more than 10 whole seconds kept, at 11.
TEST_F(Dialog, AutomaticStopByTimeFiresAtElevenKeptSeconds) {
    d().show();
    // Mono 8-bit at 8000 Hz keeps 8000 bytes per second, so KeptBytes / avg counts whole seconds.
    setRate("8000", 0, 0);
    d().ButtonUIAdvancedClick();
    d().RadioGroupAutoStopRecord->button(1)->click();
    d().EditASRByTimeLength->setText("00:00:10");
    readyAndStart();
    EXPECT_EQ(d().AutoStopMode(), 1);
    EXPECT_EQ(d().AutoStopSeconds(), 10u);
    const uint32_t avg = d().Session().RecordFormat().AvgBytesPerSec;
    // The loop ends as soon as the state leaves Recording; twelve seconds is a cap, so a stop that
    // never fires fails the checks after the loop rather than spinning.
    for (int second = 1; second <= 12 && d().state() == State::Recording; ++second) {
        advanceSeconds(1);
        // A fatal assertion inside a helper only returns from that helper, so the test has to
        // check for it here before going on.
        ASSERT_FALSE(HasFatalFailure());
        d().TimerRecordingTimer();
        if (d().state() != State::Recording) {
            // At 10 kept seconds the count is not yet more than 10; the stop fires at the first
            // tick that sees 11.
            EXPECT_EQ(d().Session().KeptBytes() / avg, 11u);
            EXPECT_EQ(second, 11);
        }
    }
    EXPECT_EQ(d().state(), State::Finishing);
    waitIdle();
}

// A 1 MB split on x.wav: x.wav, x-1.wav, x-2.wav each just over 1 MB (the split waits for the next half-ring
// write), valid headers, and together exactly what was captured after Start.
TEST_F(Dialog, SplitByOneMegabyteGivesNumberedPartsJustOverIt) {
    d().show();
    setRate("8000", 0, 0);
    // 8000 × 500 bytes is 500 seconds of source, far more than the three parts need.
    setSource(bytePattern(8000 * 500));
    chooseNamed("x.wav");
    d().ButtonUIAdvancedClick();
    // Button 2 with "1" and unit index 1 sets a split every 2^20 bytes, which AutoSplitBytes
    // confirms.
    d().RadioGroupAutoSplitFile->button(2)->click();
    d().EditASFByDataLength->setText("1");
    d().ComboBoxASFUnit->setCurrentIndex(1);
    readyAndStart();
    EXPECT_EQ(d().AutoSplitBytes(), uint64_t(1) << 20);
    const uint64_t mb = uint64_t(1) << 20, half = d().Session().Sizes().halfSize;
    // The loop runs until the third part has over 100000 bytes. The 5 MB guard on kept bytes ends
    // it if no third part appears.
    while (!fs::exists(folder / "x-2.wav") || fs::file_size(folder / "x-2.wav") < 100000) {
        advanceSeconds(1);
        ASSERT_FALSE(HasFatalFailure());
        d().TimerRecordingTimer();
        ASSERT_LT(d().Session().KeptBytes(), 5 * mb) << "no third part";
    }
    stopAndWait();
    std::string all;
    for (const char* name : {"x.wav", "x-1.wav", "x-2.wav"}) {
        SCOPED_TRACE(name);
        const std::string file = velmor::test::readFile(folder / name);
        all += recordtest::checkedWavData(file, d().Session().RecordFormat());
        if (std::string(name) != "x-2.wav") {
            EXPECT_GT(file.size(), mb);
            // A split may wait up to two half-ring writes past the limit. The 56 bytes are the
            // part's non-data bytes, which are counted the same way in the file-size label check
            // below.
            EXPECT_LE(file.size(), mb + 2 * half + 56) << "split at the next half write after the size was seen";
        }
    }
    EXPECT_FALSE(fs::exists(folder / "x-3.wav"));
    const std::vector<uint8_t> source = bytePattern(8000 * 500);
    const std::string src(reinterpret_cast<const char*>(source.data()), source.size());
    // The parts' start is looked up in the source by its first 4096 bytes, since the device was
    // already capturing before Start. From there, the joined parts must match the source with no
    // gap or repeat at the splits.
    const size_t at = src.find(all.substr(0, 4096));
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(src.compare(at, all.size(), all) == 0) << "the parts together are the captured sound";
}

// Limits of 2 GB and more: a 3 GB stop needs 64 bits; the recording is made to count as long under way.
TEST_F(Dialog, ThreeGigabyteStopLimit) {
    d().show();
    // Stereo 16-bit at 44100 Hz is 176400 bytes per second, the "second" below.
    setRate("44100", 1, 1);
    chooseNamed("long.wav");
    d().ButtonUIAdvancedClick();
    d().RadioGroupAutoStopRecord->button(2)->click();
    d().EditASRByDataLength->setText("3");
    // Unit index 2 with "3" gives 3 << 30 bytes, above what a 32-bit count holds, as AutoStopBytes
    // shows.
    d().ComboBoxASRUnit->setCurrentIndex(2);
    click("ToolButtonReady");
    ASSERT_EQ(d().state(), State::Ready);
    const uint64_t limit = uint64_t(3) << 30, second = 176400;
    // The counters start half a second (88200 bytes) below the 3 GB limit. After 0.25 s, 44100
    // more bytes keep them below it; 0.5 s later, 132300 bytes in all take them past it.
    d().Session().StartCountersAtForTest(limit - second / 2);
    resetClock();
    click("ToolButtonStart");
    d().TimerRecording->stop();
    EXPECT_EQ(d().AutoStopBytes(), limit);
    advanceSeconds(0.25);
    d().TimerRecordingTimer();
    EXPECT_EQ(d().state(), State::Recording) << "just below 3 GB";
    advanceSeconds(0.5);
    d().TimerRecordingTimer();
    EXPECT_EQ(d().state(), State::Finishing) << "past 3 GB";
    waitIdle();
    EXPECT_GT(fs::file_size(folder / "long.wav"), limit);
}

// A nearly full disk stops the recording with one message, also when the timer fires while the box is up.
TEST_F(Dialog, NearlyFullDiskStopsOnceWithOneMessage) {
    d().show();
    setRate("8000", 0, 0);
    readyAndStart();
    advanceSeconds(1);
    int nested = 0;
    // Each prompt runs another timer tick while the box is up, just as the real timer could.
    // nested counts the boxes, and exactly one is expected.
    prompts.onAsk = [&](const PromptRequest&) {
        ++nested;
        d().TimerRecordingTimer(); // the timer's tick during the box
    };
    // 500 KB of free space is what sets off the disk-full stop on the next tick.
    freeSpace = 500 * 1024;
    d().TimerRecordingTimer();
    // The second tick, already in Finishing, must neither ask again nor change state.
    d().TimerRecordingTimer();
    prompts.onAsk = nullptr;
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(prompts.texts(), QStringList{"已经没有可用的磁盘空间了！"});
    EXPECT_EQ(d().state(), State::Finishing);
    EXPECT_FALSE(d().TimerRecording->isActive());
    waitIdle();
    // A tick after Idle must not raise a second message either.
    d().TimerRecordingTimer();
    EXPECT_EQ(prompts.texts().size(), 1);
}

TEST_F(Dialog, TimerShowsFreeSpaceFileSizeGaugeAndHint) {
    d().show();
    setRate("8000", 0, 0);
    // The free space seen at the first tick is 1000 MB; it drops to 750 MB before the checked
    // tick.
    freeSpace = 1000 * 1024 * 1024;
    chooseNamed("t.wav");
    readyAndStart();
    // At 8000 bytes per second, two half-ring writes put eight seconds on disk, so here each half
    // holds four seconds.
    advanceSeconds(9); // two half-ring writes
    freeSpace = 750 * 1024 * 1024;
    d().TimerRecordingTimer();
    // 750 × 1024 × 1024 bytes shown in KB is 750 × 1024 = 768000.
    EXPECT_EQ(d().StaticTextFreeSpace->text(), QString::fromStdString(folder.str()) + ": 768000KB");
    // Eight seconds are on disk, the ninth still in the ring: the size counts both, as the file will have them.
    EXPECT_EQ(d().StaticTextFileSize->text(), QString::number((72000 + 56) / 1024) + "KB");
    // With free space down from 1000 MB at the start to 750 MB, the gauge reads 25.
    EXPECT_EQ(d().ProgressBarRecordProgress->value(), 25);
    EXPECT_EQ(d().TrayIcon().hint(), "录音中 - 持续时间：" + d().StaticTextElapsedTime->text() + ", 可用空间：" +
                                         d().StaticTextFreeSpace->text());
    click("ToolButtonPause");
    // While paused, the tray shows the same hint as in Ready.
    EXPECT_EQ(d().TrayIcon().hint(), "准备中");
    stopAndWait();
    EXPECT_EQ(d().TrayIcon().hint(), "空闲");
}

// Execute tells a temporary recording (adopted by the real document manager, bytes equal) from a named file.
TEST_F(Dialog, ExecuteHandsBackTheTemporaryRecordingForAdoption) {
    setRate("8000", 1, 1);
    // Stereo 16-bit at 8000 Hz is 32000 bytes per second, so three seconds give the 96000 bytes
    // checked below.
    setSource(recordtest::countingFrames(0, 8000 * 20));
    TCueListManager cues(prompts);
    std::string recorded;
    // whenModal runs the script once Execute shows the dialog modally; the script is set up here,
    // before Execute is called.
    velmor::test::whenModal([&](QWidget*) {
        readyAndStart();
        advanceSeconds(3);
        stopAndWait();
        recorded = velmor::test::readFile(d().Session().RecordedFileName());
        d().close();
    });
    // Device -1 and an empty last argument. A temporary recording comes back with Result false,
    // the .TMP name and its format.
    const TRecordExecuteResult r = d().Execute(cues, -1, QString::fromStdString(folder.str()), {});
    ASSERT_TRUE(r.Temporary);
    EXPECT_FALSE(r.Result);
    EXPECT_TRUE(QString::fromStdString(r.FileName).endsWith(".TMP", Qt::CaseInsensitive));
    EXPECT_EQ(r.Format.SamplesPerSec, 8000u);
    EXPECT_EQ(r.Format.Channels, 2u);
    EXPECT_EQ(r.Format.BitsPerSample, 16u);
    ASSERT_EQ(recorded.size(), 3u * 32000u);

    // The real document manager takes the .TMP file, and the document's bytes must equal the file
    // read before close.
    EXPECT_EQ(adoptedRecording(prompts, r, folder.str(), "record-adopt"), recorded);
}

// A named recording is offered for opening; the method decides, so a named "x.tmp" is a file to open (never
// adopted as bare PCM).
TEST_F(Dialog, ExecuteAsksAboutANamedRecording) {
    struct Case {
        const char* name;
        PromptAnswer answer;
        bool result;
    };
    // Answering No gives Result true with no file name; Yes gives Result false with the file name.
    // The name "x.tmp" is still named, not temporary, because the method decides.
    for (const Case& c : {Case{"n.wav", PromptAnswer::No, true}, Case{"n.wav", PromptAnswer::Yes, false},
                          Case{"x.tmp", PromptAnswer::Yes, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.result ? " no" : " yes"));
        // Each case clears the prompts and removes the old file, so the last text and the file
        // checks belong to this case only.
        prompts.clear();
        fs::remove(folder / c.name);
        TCueListManager cues(prompts);
        velmor::test::whenModal([&](QWidget*) {
            setRate("8000", 0, 0);
            chooseNamed(c.name);
            readyAndStart();
            advanceSeconds(1);
            stopAndWait();
            d().close();
        });
        prompts.answer(c.answer);
        const TRecordExecuteResult r = d().Execute(cues, -1, QString::fromStdString(folder.str()), {});
        EXPECT_FALSE(r.Temporary);
        EXPECT_EQ(r.Result, c.result);
        EXPECT_EQ(r.FileName, c.result ? std::string() : folder.str(c.name));
        // A named recording reports no format; only a temporary one carries it.
        EXPECT_EQ(r.Format.SamplesPerSec, 0u);
        EXPECT_EQ(prompts.texts().last(), "是否打开最后录制的文件？");
        EXPECT_TRUE(fs::exists(folder / c.name));
    }
    prompts.clear();
    TCueListManager cues(prompts);
    velmor::test::whenModal([&](QWidget*) { d().close(); });
    // A dialog closed with nothing recorded returns Result true and asks nothing.
    const TRecordExecuteResult nothing = d().Execute(cues, -1, {}, {});
    EXPECT_TRUE(nothing.Result);
    EXPECT_TRUE(nothing.FileName.empty());
    EXPECT_TRUE(prompts.texts().isEmpty()) << "nothing recorded, nothing asked";
}

// A second Ready asks before dropping a finished temporary recording nobody has taken, and deletes it if dropped.
TEST_F(Dialog, SecondReadyAsksBeforeDiscardingAnUnadoptedRecording) {
    d().show();
    setRate("8000", 0, 0);
    readyAndStart();
    advanceSeconds(1);
    stopAndWait();
    const std::string first = d().Session().RecordedFileName();
    ASSERT_TRUE(fs::exists(first));
    // No keeps the first file and leaves the dialog Idle. Yes deletes the file and goes on to
    // Ready with a new temporary name; each answer takes one prompt.
    prompts.answer(PromptAnswer::No);
    click("ToolButtonReady");
    EXPECT_EQ(d().state(), State::Idle);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(prompts.texts().size(), 1);
    prompts.answer(PromptAnswer::Yes);
    click("ToolButtonReady");
    EXPECT_EQ(d().state(), State::Ready);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_NE(d().Session().RecordedFileName(), first);
    EXPECT_EQ(prompts.texts().size(), 2);
}

// The save dialog starts in the default folder, then where the user chose last; a name without extension gets
// ".wav", and a file the dialog confirmed replacing is not asked about again at Ready.
TEST_F(Dialog, BrowseNamesTheFileAndOpenDirectoryOpensItsFolder) {
    fs::create_directories(folder / "chosen");
    options.DefaultPath = QString::fromStdString(folder.str("default"));
    velmor::test::writeFile(folder / "chosen" / "take.wav", "old");
    d().show();
    setRate("8000", 0, 0);
    d().RadioGroupRecordMethod->button(1)->click();
    // The first answer has no extension, and the second browse's folder shows that the chosen
    // folder was remembered. The pre-existing "old" take.wav raises no question at Ready.
    prompts.answerFiles({QString::fromStdString(folder.str("chosen/take"))});
    click("ButtonBrowseFileName");
    prompts.answerFiles({QString::fromStdString(folder.str("chosen/take.wav"))});
    click("ButtonBrowseFileName");
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].file.caption, "选择录制内容的文件名");
    EXPECT_EQ(prompts.asked()[0].file.folder, options.DefaultPath);
    EXPECT_EQ(prompts.asked()[1].file.folder, QString::fromStdString(folder.str("chosen")));
    EXPECT_EQ(d().EditFileName->text(), QString::fromStdString(folder.str("chosen/take.wav")));
    click("ToolButtonReady");
    EXPECT_EQ(d().state(), State::Ready);
    EXPECT_EQ(prompts.asked().size(), 2u) << "the save dialog has asked about replacing it";

    QStringList opened;
    // The shell opener is swapped for one that only records its arguments, so nothing is really
    // opened, and it is put back before the checks.
    platform::setShellOpener([&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return true;
    });
    click("ButtonOpenDirectory");
    // A folder that does not exist makes the button fall back to the recording's folder, so both
    // opens end in "chosen".
    d().EditFileName->setText("/no/such/folder/x.wav");
    click("ButtonOpenDirectory"); // falls back to the recording's folder
    platform::resetShellOpener();
    ASSERT_EQ(opened.size(), 2);
    for (const QString& o : opened)
        EXPECT_TRUE(o.endsWith(QString::fromStdString(folder.str("chosen")))) << o.toStdString();
}

// Closing writes the preset into velmor.ini under [DialogMediaRecord], as rate, channel index and
// sample index joined by "|". A new dialog on the same options reads it back, and 22050 / 1024 =
// 21.5 shows as 21KB/s.
TEST_F(Dialog, PresetsRoundTripThroughTheProgramIni) {
    d().show();
    setRate("22050", 0, 0);
    d().close();
    const std::string ini = velmor::test::readFile(folder / "velmor.ini");
    EXPECT_NE(ini.find("[DialogMediaRecord]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("22050|0|0|"), std::string::npos) << ini;

    TDlgRecord again(options, prompts, nullptr, *fake);
    again.show();
    EXPECT_EQ(again.EditFrequency->text(), "22050");
    EXPECT_EQ(again.RadioGroupChannel->itemIndex(), 0);
    EXPECT_EQ(again.RadioGroupSample->itemIndex(), 0);
    EXPECT_EQ(again.LabelDataUnit->text(), "21KB/s");
    again.close();
}

// The dialog lives for the run: a second showing starts idle with its labels cleared.
TEST_F(Dialog, SecondShowingStartsClean) {
    // The first showing leaves filled-in labels and a finished recording, so the second showing
    // has something to clear.
    d().show();
    setRate("8000", 0, 0);
    chooseNamed("first.wav");
    readyAndStart();
    advanceSeconds(2);
    d().TimerRecordingTimer();
    stopAndWait();
    ASSERT_FALSE(d().StaticTextFreeSpace->text().isEmpty());
    d().close();
    d().show();
    EXPECT_EQ(d().state(), State::Idle);
    EXPECT_EQ(d().StaticTextElapsedTime->text(), "00:00:00");
    EXPECT_TRUE(d().StaticTextFreeSpace->text().isEmpty());
    EXPECT_TRUE(d().StaticTextFileSize->text().isEmpty());
    EXPECT_EQ(d().ProgressBarRecordProgress->value(), 0);
    EXPECT_FALSE(d().Finished());
    EXPECT_TRUE(d().ToolButtonReady->isEnabled());
    EXPECT_FALSE(d().ToolButtonStop->isEnabled());
    EXPECT_EQ(d().TrayIcon().hint(), "空闲");
}

// Ctrl+F3 does nothing while Start is disabled. Ctrl+F2 works with the focus in the frequency
// edit. Ctrl+F4 pauses, Ctrl+F5 stops into Finishing, and Ctrl+3 folds or unfolds the method band.
TEST_F(Dialog, ShortcutsRunEnabledCommandsAndFoldBands) {
    d().show();
    setRate("8000", 0, 0);
    QTest::keyClick(&d(), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(d().state(), State::Idle) << "Start is disabled while idle";
    QTest::keyClick(d().EditFrequency, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(d().state(), State::Ready);
    QTest::keyClick(&d(), Qt::Key_F2);
    QTest::keyClick(&d(), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(d().state(), State::Recording);
    QTest::keyClick(&d(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(d().state(), State::Paused);
    QTest::keyClick(&d(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(d().state(), State::Finishing);
    waitIdle();
    const bool expanded = d().BandMethod->expanded();
    QTest::keyClick(&d(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_NE(d().BandMethod->expanded(), expanded);
}

// The hooks the voice-activation, schedule, cue and CD code plugs into: called at their points, in order, and a
// running schedule takes over Stop.
TEST_F(Dialog, ExtensionIsCalledAtItsPoints) {
    // Logs each hook by name in the order the dialog calls it; buffer notices are only counted,
    // and schedule decides what scheduleRunning reports.
    struct Log : TRecordExtension {
        QStringList calls;
        bool schedule = false;
        int buffers = 0;
        void build(TDlgRecord& d) override {
            calls << "build";
            new QLabel("voice", d.BandVoice->content());
        }
        void formShow() override { calls << "show"; }
        void formClose() override { calls << "close"; }
        bool scheduleRunning() const override { return schedule; }
        void cancelSchedule() override { calls << "cancelSchedule"; }
        void applyVoiceOptions() override { calls << "voice"; }
        void setLocked(bool locked) override { calls << (locked ? "lock" : "unlock"); }
        void started() override { calls << "started"; }
        void paused() override { calls << "paused"; }
        void stopped() override { calls << "stopped"; }
        void finished() override { calls << "finished"; }
        void timerTick() override { calls << "tick"; }
        void bufferProcessed(const record::RecordBufferNotice&) override { ++buffers; }
    } log;
    d().setExtension(&log);
    d().show();
    setRate("8000", 0, 0);
    readyAndStart();
    advanceSeconds(1);
    // 20 notices in one second means, at 8000 bytes per second here, a buffer of 400 bytes.
    EXPECT_EQ(log.buffers, 20);
    click("ToolButtonPause");
    log.schedule = true;
    click("ToolButtonStop");
    // With a schedule running, Stop only cancels it and the dialog stays Paused; the second Stop,
    // with no schedule, really stops.
    EXPECT_EQ(d().state(), State::Paused) << "Stop cancels the schedule, which stops in its turn";
    log.schedule = false;
    click("ToolButtonStop");
    waitIdle();
    d().close();
    // Ready locks the settings and applies the voice options; a tick comes before each of started
    // and paused; unlock follows stopped and comes before finished.
    EXPECT_EQ(log.calls, (QStringList{"build", "show", "lock", "voice", "tick", "started", "tick", "paused",
                                      "cancelSchedule", "stopped", "unlock", "finished", "close"}));
    EXPECT_NE(d().BandVoice->findChild<QLabel*>(), nullptr);
}

// The advanced layout shows four extra bands folded, with the method band open. The simple layout
// hides them again and sets the method and auto-stop back to their first choices, even after an
// applied time stop.
TEST_F(Dialog, LayoutsShowTheirBands) {
    d().ButtonUIAdvancedClick();
    for (TJvScrollMaxBand* b : {d().BandVoice, d().BandSchedule, d().BandCueList, d().BandAutoControl}) {
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_FALSE(b->expanded());
    }
    EXPECT_TRUE(d().BandMethod->expanded());
    chooseNamed("y.wav");
    d().RadioGroupAutoStopRecord->button(1)->click();
    d().ButtonASRApplyClick();
    d().ButtonUISimpleClick();
    for (TJvScrollMaxBand* b : {d().BandVoice, d().BandSchedule, d().BandCueList, d().BandAutoControl})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_FALSE(d().BandMethod->expanded());
    EXPECT_EQ(d().RadioGroupRecordMethod->itemIndex(), 0);
    EXPECT_EQ(d().AutoStopMode(), 0);
    EXPECT_FALSE(d().EditFileName->isEnabled());
    EXPECT_FALSE(d().RadioGroupAutoSplitFile->isEnabled());
    EXPECT_EQ(d().BandVoice->caption(), "声控录音[Ctrl+4]");
}

// Offscreen there is no tray and no X server: minimise instead of hiding, the hot-key message, the tray's state.
TEST_F(Dialog, WithoutTrayMinimisesAndRestores) {
    // Offscreen the tray is not active, so minimising leaves the window visible and only
    // minimised.
    d().show();
    d().ButtonMinimizeClick();
    EXPECT_FALSE(d().TrayIcon().active());
    EXPECT_TRUE(d().isVisible()) << "nothing would bring a hidden program back";
    EXPECT_TRUE(d().isMinimized());
    d().RestoreFromTray();
    EXPECT_FALSE(d().isMinimized());
    EXPECT_TRUE(d().isVisible());
}

// Menu texts are compared in order, with separators skipped. Ready starts the tray animation,
// Start adds blinking, Pause ends the blinking and Stop ends the animation.
TEST_F(Dialog, TrayMenuRunsCommandsAndBlinksWhileRecording) {
    d().show();
    setRate("8000", 0, 0);
    TRecordTrayIcon& tray = d().TrayIcon();
    QStringList names;
    for (QAction* a : tray.menu()->actions())
        if (!a->isSeparator()) names << a->text();
    EXPECT_EQ(names, (QStringList{"准备", "开始", "暂停", "停止", "声控录音", "开始/暂停时自动添加记录", "声控添加记录",
                                  "还原"}));
    EXPECT_EQ(tray.MItemReady->shortcut(), QKeySequence("Ctrl+F2"));
    EXPECT_FALSE(tray.animated());
    tray.MItemReady->trigger();
    EXPECT_EQ(d().state(), State::Ready);
    EXPECT_EQ(tray.hint(), "准备中");
    EXPECT_TRUE(tray.animated());
    EXPECT_FALSE(tray.blinking());
    tray.MItemStart->trigger();
    d().TimerRecording->stop();
    EXPECT_TRUE(tray.blinking());
    std::set<int> frames;
    // until's result is not used; the frame count is checked after it, so a timeout shows as a
    // plain failure with its message.
    until(
        [&] {
            frames.insert(tray.frame());
            return frames.size() == 2;
        },
        2000);
    EXPECT_EQ(frames.size(), 2u) << "the 50 ms frame timer swaps the frames";
    tray.MItemPause->trigger();
    EXPECT_FALSE(tray.blinking());
    tray.MItemStop->trigger();
    EXPECT_FALSE(tray.animated());
    EXPECT_EQ(tray.hint(), "空闲");
    waitIdle();
    // Checking the box also checks the matching tray item.
    d().CheckBoxAddCueItemByAction->setChecked(true);
    EXPECT_TRUE(tray.MItemAutoCueByAction->isChecked());
}

// Beside the test program there are no pages: the box names the one the button looks for.
TEST_F(Dialog, HelpLooksForTheRecordingPage) {
    // The box's text is expected to end in the help page's path, as no pages lie beside the test
    // program.
    click("ButtonHelp");
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].request.text.endsWith("/Help/304.html"));
}

TEST_F(Dialog, GlobalHotKeysWithoutAnXServerShowTheMessage) {
    d().show();
    // Without an X server the registration fails: one error box, and the box is left unchecked and
    // disabled so it cannot be tried again.
    d().CheckBoxRegisterGlobalHotKey->click();
    EXPECT_EQ(prompts.texts(), QStringList{"注册全局快捷键失败！可能有其他软件已经使用这些快捷键！"});
    EXPECT_EQ(prompts.asked().back().request.caption, "错误");
    EXPECT_FALSE(d().CheckBoxRegisterGlobalHotKey->isChecked());
    EXPECT_FALSE(d().CheckBoxRegisterGlobalHotKey->isEnabled());
}

} // namespace

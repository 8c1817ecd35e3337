// The recording dialog's voice activation, cue marks, schedule and CD player, offscreen on the real engine over the
// fake wave device, with a scripted CD drive; widgets found by object name.
#include "CdPlayer.h"
#include "RecordDialogFixture.h"
#include "TCueListManager.h"
#include "TRadioGroup.h"
#include "TRecordExtras.h"
#include "TRecordTrayIcon.h"
#include "TTrackBarSpinEdit.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cmath>

using namespace velmor;
using namespace recorddialogtest;
using platform::CdMode;
using State = TDlgRecord::State;

namespace {

// A drive with a scripted disc.
struct FakeCd : CdPlayer {
    // These fields script the drive. present and openError decide what opening reports, mode is
    // the disc state, and calls logs each command in order.
    bool present = true;
    int openError = 0;
    CdMode mode = CdMode::NotReady;
    // Lengths are counted in frames at the CD rate of 75 per second. That makes 200 s and 185 s,
    // 385 s in all, which the player shows as 6:25.
    std::vector<platform::CdTrack> tracks{{0, 75 * 200}, {75 * 200, 75 * 185}};
    std::vector<std::string> calls;

    bool Present() override { return present; }
    int Open(QString& text) override {
        // Only a failing open fills in the drive's error text, which the unopenable-drive test
        // expects to find in its prompt.
        if (openError) text = QString::fromStdString(platform::CdDrive::errorText(openError));
        return openError;
    }
    void Close() override { calls.push_back("close"); }
    CdMode Mode() override { return mode; }
    std::vector<platform::CdTrack> Tracks() override {
        // A drive that is not ready or has its door open reports no tracks, which is how the
        // fixture presents an empty drive.
        return mode == CdMode::NotReady || mode == CdMode::Open ? std::vector<platform::CdTrack>{} : tracks;
    }
    // Always reports three seconds into track 1.
    bool Position(int& track, int& frame) override {
        track = 1;
        frame = 75 * 3;
        return true;
    }
    int Play(int) override { return act("play", CdMode::Playing); }
    int Pause() override { return act("pause", CdMode::Paused); }
    int Stop() override { return act("stop", CdMode::Stopped); }
    int Eject() override { return act("eject", CdMode::Open); }
    int CloseTray() override { return act("closetray", CdMode::Stopped); }
    // Every command succeeds and moves the disc straight to its next mode, so a test can check the
    // result at once.
    int act(const char* name, CdMode next) {
        calls.push_back(name);
        mode = next;
        return 0;
    }
};

template <class W> W* child(QObject& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class Extras : public DialogFixture {
protected:
    Extras() {
        auto drive = std::make_unique<FakeCd>();
        cd = drive.get();
        // The clock lambda reads now through this, so a test moves the extension's time just by
        // assigning now.
        extras = std::make_unique<TRecordExtras>(options, prompts, std::move(drive), [this] { return now; });
        dialog->setExtension(extras.get());
    }
    ~Extras() override {
        // A test may end in the middle of a recording. Stopping and waiting for Idle lets the
        // engine finish before the dialog is destroyed.
        if (dialog && dialog->state() != State::Idle) {
            dialog->ButtonStopClick();
            until([&] { return dialog->state() == State::Idle; }, 10000);
        }
        dialog.reset();
    }
    void show() {
        dialog->show();
        // Runs pending events so work triggered by showing, such as opening the CD drive, is done
        // before the test continues.
        QCoreApplication::processEvents();
    }
    // The threshold edit is a compound widget, so the test types into the line edit inside it.
    void threshold(const QString& text) { extras->EditAudioLevelThreshold->findChild<QLineEdit*>()->setText(text); }
    QString thresholdText() { return extras->EditAudioLevelThreshold->findChild<QLineEdit*>()->text(); }

    FakeCd* cd = nullptr;
    std::unique_ptr<TRecordExtras> extras;
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
};

// One 50 ms buffer of 16-bit stereo at 44100 Hz: a loud square wave or silence.
std::vector<uint8_t> buffers(const std::string& pattern, uint32_t frames) {
    std::vector<uint8_t> bytes;
    for (char c : pattern) {
        if (c == ' ') continue;
        for (uint32_t f = 0; f < frames; ++f)
            for (int ch = 0; ch < 2; ++ch) {
                // S gives a square wave of plus or minus 16000 with a 20-frame period; any other
                // letter gives silence. Each sample is written little-endian to both channels, 4
                // bytes per frame.
                int16_t v = c == 'S' ? int16_t(f % 20 < 10 ? 16000 : -16000) : int16_t(0);
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t((v >> 8) & 0xFF));
            }
    }
    return bytes;
}

} // namespace

TEST_F(Extras, AutomaticMarksFollowTheSilenceTail) {
    struct Case {
        const char* pattern;
        std::vector<int> markBuffers; // the buffer each mark starts at
    } cases[] = {{"S S s s S", {0}}, {"S s s s s S", {0, 5}}};
    show();
    // Each case records afresh on the same dialog. The boxes are clicked only when unchecked,
    // because a click toggles them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        if (!extras->CheckBoxEnableAudioDetect->isChecked()) extras->CheckBoxEnableAudioDetect->click();
        if (!extras->CheckBoxAutoAddByVolume->isChecked()) extras->CheckBoxAutoAddByVolume->click();
        // Slider value 2 reads back as 100 ms of kept silence.
        extras->TrackBarSilenceReservedTime->setValue(2);
        threshold("-40.000");
        extras->ButtonAudioOptionsApply->click();
        EXPECT_EQ(extras->SilenceReservedMs(), 100);
        prompts.answer(PromptAnswer::Yes); // the last round's recording is not wanted
        dialog->ButtonReadyClick();
        ASSERT_EQ(dialog->state(), State::Ready) << prompts.texts().join('\n').toStdString();
        uint32_t frames = bufferFrames();
        fake->withControl([&](platform::wave::FakeWaveControl& control) {
            control.captureSource = buffers(c.pattern, frames);
            control.captureOffset = 0;
        });
        resetClock();
        dialog->ButtonStartClick();
        // With the recording timer stopped, only advanceFrames feeds the capture, so buffers
        // arrive exactly in pattern order.
        dialog->TimerRecording->stop();
        // One buffer's frames for each non-space letter, which makes five buffers in the first
        // case.
        advanceFrames(uint64_t(frames) *
                      std::count_if(c.pattern, c.pattern + strlen(c.pattern), [](char ch) { return ch != ' '; }));
        TCueList marks;
        ASSERT_TRUE(dialog->CueListManager().RecordGetList(marks));
        // Only the number of marks is compared here; their positions are checked below in bytes.
        // In the second case, four silent buffers outlast the 100 ms tail, so a second mark is
        // expected.
        ASSERT_EQ(marks.size(), c.markBuffers.size());
        uint32_t bufferBytes = frames * 4;
        // Kept bytes before each mark's first buffer: the sounds and the silence kept within the tail.
        EXPECT_EQ(marks[0].StartPos, int32_t(bufferBytes));
        if (marks.size() == 2) { EXPECT_EQ(marks[1].StartPos, int32_t(bufferBytes * 5)); }
        dialog->ButtonStopClick();
        waitIdle();
    }
}

TEST_F(Extras, PercentSwitchAndNoiseMeasurement) {
    show();
    extras->CheckBoxEnableAudioDetect->click();
    // -65 dB shown as percent becomes 0.06, padded to five characters.
    threshold("-65.000");
    extras->CheckBoxUsePercentNotDB->click();
    EXPECT_EQ(thresholdText(), " 0.06");
    EXPECT_EQ(extras->StaticTextAudioLevelThreshold->text(), "%");
    threshold("50");
    extras->ButtonAudioOptionsApply->click();
    EXPECT_NEAR(extras->VoiceThresholdDB(), -6.02, 0.005);
    extras->CheckBoxUsePercentNotDB->click();
    EXPECT_EQ(thresholdText(), "-6.02");
    // An unreadable text falls back to the percent default on the switch.
    threshold("garbage");
    extras->CheckBoxUsePercentNotDB->click();
    EXPECT_EQ(thresholdText(), "50.0");
    extras->CheckBoxUsePercentNotDB->click();

    dialog->ButtonReadyClick();
    ASSERT_TRUE(extras->ButtonNoiseDetect->isEnabled());
    extras->ButtonNoiseDetect->click();
    EXPECT_EQ(extras->ButtonNoiseDetect->text(), "停止环境噪音测量");
    EXPECT_EQ(extras->StaticTextNoiseThreshold->text(), "-96");
    // showNoise feeds the measured loudest levels, and stopping the measurement copies the
    // loudest, -71.254, into the threshold.
    for (const char* loudest : {"-80.000", "-71.254", "-71.254"}) extras->showNoise(loudest);
    extras->ButtonNoiseDetect->click();
    EXPECT_EQ(thresholdText(), "-71.254");
    EXPECT_NEAR(extras->VoiceThresholdDB(), -71.254, 1e-9);
    // In percent mode the measured decibels are converted first.
    extras->CheckBoxUsePercentNotDB->click();
    extras->ButtonNoiseDetect->click();
    extras->showNoise("-6.021");
    extras->ButtonNoiseDetect->click();
    EXPECT_EQ(thresholdText(), "50.00");
}

TEST_F(Extras, CdPlayerDrivesTheRecording) {
    cd->mode = CdMode::NotReady;
    show();
    EXPECT_TRUE(dialog->GroupBoxCDPlayer->isEnabled());
    EXPECT_FALSE(extras->CheckBoxSync->isEnabled());
    EXPECT_EQ(extras->LabelTotalTracks->text(), "共 0首");
    cd->mode = CdMode::Stopped; // a disc goes in
    extras->TimerPollForCDInsertTimer();
    EXPECT_TRUE(extras->CheckBoxSync->isEnabled());
    EXPECT_EQ(extras->LabelTotalTracks->text(), "共2首");
    EXPECT_EQ(extras->LabelTotalTime->text(), "6:25");
    extras->CheckBoxSync->setChecked(true);
    extras->ButtonCDPlay->click();
    EXPECT_EQ(dialog->state(), State::Recording);
    extras->ButtonCDPause->click();
    EXPECT_EQ(dialog->state(), State::Paused);
    extras->ButtonCDStop->click();
    waitIdle();

    // A Ready that fails starts nothing.
    fake->withControl([](platform::wave::FakeWaveControl& control) { control.failOpen = 4; });
    prompts.clear();
    extras->ButtonCDPlay->click();
    EXPECT_EQ(dialog->state(), State::Idle);
    EXPECT_FALSE(prompts.texts().isEmpty());
    fake->withControl([](platform::wave::FakeWaveControl& control) { control.failOpen = 0; });

    // Eject with the door open closes it.
    extras->CheckBoxSync->setChecked(false);
    // With the door open, Eject is expected to close the tray instead.
    cd->mode = CdMode::Open;
    extras->ButtonCDEject->click();
    EXPECT_EQ(cd->calls.back(), "closetray");
}

TEST_F(Extras, NoDriveIsSilentAndAnUnopenableOneSaysWhy) {
    cd->present = false;
    show();
    EXPECT_FALSE(dialog->GroupBoxCDPlayer->isEnabled());
    EXPECT_TRUE(prompts.texts().isEmpty());
    // Hiding and showing again reopens the drive, this time with EACCES scripted.
    dialog->hide();
    cd->present = true;
    cd->openError = EACCES;
    dialog->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_EQ(prompts.texts()[0], QString("未能打开CD播放设备。\nMCI出错号：%1\n出错信息：%2")
                                      .arg(EACCES)
                                      .arg(QString::fromStdString(platform::CdDrive::errorText(EACCES))));
}

TEST_F(Extras, ScheduleBandRefusesAndLoadsWithoutStarting) {
    show();
    extras->ButtonSRStart->click();
    EXPECT_EQ(prompts.texts(), QStringList{"没有定义录音时段，请先添加时段！"});
    EXPECT_FALSE(dialog->TimerScheduleRecord->isActive());
    extras->CheckBoxSRStart->click();
    extras->CheckBoxSRStop->click();
    extras->DateTimePickerSRStartDate->setDate(now.date());
    extras->DateTimePickerSRStopDate->setDate(now.date());
    extras->DateTimePickerSRStartTime->setTime(QTime(12, 0, 0));
    // A one-second gap is under the minimum, so Add is refused.
    extras->DateTimePickerSRStopTime->setTime(QTime(12, 0, 1));
    extras->ButtonSRAddSection->click();
    EXPECT_EQ(prompts.texts().last(), "无效的时间段定义，请检查设定！");
    extras->DateTimePickerSRStartTime->setTime(QTime(13, 0));
    extras->DateTimePickerSRStopTime->setTime(QTime(12, 0));
    EXPECT_EQ(extras->StaticTextSRPeriod->text(), "您设定的时间跨度为负值！");
    extras->ButtonSRAddSection->click();
    ASSERT_EQ(extras->ListBoxSRSections->count(), 1);
    EXPECT_EQ(extras->ListBoxSRSections->item(0)->text(), "2026-12-14 12:00:00 - 2026-12-14 13:00:00");

    // A stop-only section that ends five seconds after the test clock's now.
    test::writeFile(folder / "a.vrs", "[ScheduleRecord]\nItem0-B=\nItem0-E=2026-12-14 09:00:05\n");
    extras->ButtonSROpenClick(QString::fromStdString(folder.str("a.vrs")));
    ASSERT_EQ(extras->ListBoxSRSections->count(), 1);
    EXPECT_EQ(extras->ListBoxSRSections->item(0)->text(), "... - 2026-12-14 09:00:05");
    EXPECT_FALSE(dialog->TimerScheduleRecord->isActive()) << "a loaded schedule never starts by itself";

    // Run it: a stop-only section records at once and the schedule ends at its stop.
    extras->ButtonSRStart->click();
    ASSERT_TRUE(dialog->TimerScheduleRecord->isActive());
    dialog->TimerScheduleRecord->stop(); // the test ticks
    // An hour-long interval keeps the timer active, and so keeps the schedule running, while the
    // test calls the tick itself.
    dialog->TimerScheduleRecord->start(3600 * 1000);
    extras->TimerScheduleRecordTimer();
    // The first tick primes the dialog, and the next one starts recording.
    EXPECT_EQ(dialog->state(), State::Ready);
    now = now.addSecs(1);
    extras->TimerScheduleRecordTimer();
    EXPECT_EQ(dialog->state(), State::Recording);
    dialog->TimerRecording->stop();
    now = now.addSecs(5);
    // Six seconds on, the stop has passed, so the runner ends and the stop path halts the timer.
    extras->TimerScheduleRecordTimer();
    EXPECT_FALSE(dialog->TimerScheduleRecord->isActive());
    waitIdle();
}

/*
 * Wires the range controls, the play and stop buttons, a vertical volume bar and the decode
 * buttons around one GstDecodeEngine, which serves both the preview and the decode. setPlaying is
 * the one place that switches between the idle and the playing state. showSelection works out the
 * Decode button from the range and from whether Stop is enabled, so it must run after Stop
 * changes. While a preview plays, the timer polls the engine's positions and ends the preview
 * through ButtonStopClick. A decode first stops the timer and the preview, then runs the engine
 * synchronously under a busy cursor with a progress handler bound to this dialog, and then closes
 * the dialog.
 */
#include "TDlgDecodePreview.h"

#include "CodecLanguage.h"
#include "CodecWidgets.h"
#include "PlugInProgress.h"
#include "Prompts.h"
#include "TDlgDecodeFLAC.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmor::codecs {

namespace {

// Polling period of the preview timer in milliseconds, so the timer polls once per second.
constexpr int kTimerInterval = 1000;
// The engine's volume runs from -10000 to 0 and the bar holds it negated, so bar 600 stands for
// engine volume -600.
constexpr int kVolumeRange = 10000;

QString timeText(int64_t seconds) { return TDlgDecodeFLAC::TimeText(seconds); }

// Sets the wait cursor for its lifetime and restores it on destruction, including on early returns
// from the scope that holds it.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TDlgDecodePreview::TDlgDecodePreview(GstDecodeEngine& engine, sdk::PlugInProgress* progress, Prompts& prompts,
                                     QWidget* parent, const TDecodePreviewTexts& texts)
    : QDialog(parent), FEngine(engine), FProgress(progress), FPrompts(prompts) {
    setWindowTitle(UseChinese() ? texts.ChineseCaption : texts.Caption);
    // The callback works out the Decode button again whenever the range controls report a change.
    FControls = new TDecodeRangeControls(this, [this](bool) { showSelection(); });
    TrackBarVolume = Named(new QSlider(Qt::Vertical, this), "TrackBarVolume");
    TrackBarVolume->setInvertedAppearance(true); // 0, the loudest, at the top
    TrackBarVolume->setRange(0, kVolumeRange);
    TrackBarVolume->setEnabled(false);
    setTabOrder(FControls->TrackBarDuration, TrackBarVolume);
    LabelVolume = Named(new QLabel(QStringLiteral("Volume:"), this), "LabelVolume");
    ButtonPlay = Named(new QPushButton(QStringLiteral("Play!"), this), "ButtonPlay");
    ButtonPlay->setToolTip(QStringLiteral("Click to play selected range"));
    ButtonStop = Named(new QPushButton(QStringLiteral("Stop!"), this), "ButtonStop");
    ButtonStop->setToolTip(QStringLiteral("Stop playing"));
    ButtonStop->setEnabled(false);
    FButtons = BuildDecodeButtons(this);
    Timer = Named(new QTimer(this), "Timer");
    Timer->setInterval(kTimerInterval);

    auto* play = new QHBoxLayout;
    play->addWidget(ButtonPlay);
    play->addWidget(ButtonStop);
    play->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(FControls->Times);
    left->addLayout(FControls->Length);
    left->addLayout(play);
    extras_ = new QVBoxLayout;
    left->addLayout(extras_);
    auto* volume = new QVBoxLayout;
    volume->addWidget(LabelVolume, 0, Qt::AlignHCenter);
    volume->addWidget(TrackBarVolume, 1, Qt::AlignHCenter);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(volume);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FButtons.Decode);
    buttons->addWidget(FButtons.Cancel);
    buttons->addWidget(FButtons.Help);
    auto* form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addLayout(buttons);
    setMinimumWidth(480);

    // Starts with an unknown length, before any signal is connected.
    SetDuration(0);
    // A bar value of 600 asks the engine for -600; a refused set disables the bar so it does not
    // stay out of step with the engine.
    connect(TrackBarVolume, &QSlider::valueChanged, this, [this](int value) {
        if (!FEngine.SetVolume(-value)) TrackBarVolume->setEnabled(false);
    });
    connect(ButtonPlay, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonPlayClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonStopClick);
    connect(FButtons.Decode, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonDecodeClick);
    connect(FButtons.Cancel, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonCancelClick);
    connect(Timer, &QTimer::timeout, this, &TDlgDecodePreview::TimerTimer);
    if (UseChinese()) translate();
}

// Stopping here keeps a preview and its timer from outliving the dialog that drives them.
TDlgDecodePreview::~TDlgDecodePreview() {
    Timer->stop();
    FEngine.Stop();
}

void TDlgDecodePreview::translate() {
    ApplyChineseFont(this);
    ButtonPlay->setText(QStringLiteral("播放"));
    ButtonPlay->setToolTip(QStringLiteral("按此按钮播放选中段落"));
    ButtonStop->setText(QStringLiteral("停止"));
    ButtonStop->setToolTip(QStringLiteral("停止播放"));
    LabelVolume->setText(QStringLiteral("音量"));
}

void TDlgDecodePreview::SetDuration(int64_t seconds) { FControls->SetDuration(seconds); }

void TDlgDecodePreview::ReadVolume() {
    int32_t volume = 0;
    // Blocks valueChanged so that putting the read value on the bar does not send it straight back
    // through SetVolume.
    const QSignalBlocker quiet(TrackBarVolume);
    if (FEngine.GetVolume(volume)) {
        TrackBarVolume->setRange(0, kVolumeRange);
        TrackBarVolume->setValue(-volume);
    } else {
        // A range of 0..0 keeps the bar disabled even during a preview, because setPlaying enables
        // it only when the maximum is above 0.
        TrackBarVolume->setRange(0, 0);
    }
    // The bar stays disabled until setPlaying enables it for a running preview.
    TrackBarVolume->setEnabled(false);
}

bool TDlgDecodePreview::ToEnd() const { return FControls->Range().ToEndOfFile; }

int64_t TDlgDecodePreview::BeginSecond() const { return FControls->Range().BeginSecond; }

int64_t TDlgDecodePreview::EndSecond() const { return FControls->Range().EndSecond; }

void TDlgDecodePreview::ButtonSetBeginClick() { FControls->SetBeginClick(); }

void TDlgDecodePreview::ButtonSetEndClick() { FControls->SetEndClick(); }

void TDlgDecodePreview::showSelection() {
    const TDecodeRange range = FControls->Range();
    // An enabled Stop means a preview runs, so Decode stays off while playing and while the begin
    // lies after the end.
    FButtons.Decode->setEnabled(range.BeginSecond <= range.EndSecond && !ButtonStop->isEnabled());
}

bool TDlgDecodePreview::StartPreview(int64_t startSecond) { return FEngine.Preview(startSecond); }

void TDlgDecodePreview::setPlaying(bool playing) {
    if (playing) {
        Timer->start();
    } else {
        Timer->stop();
    }
    // The buttons change before showSelection runs, because it reads ButtonStop.
    ButtonPlay->setEnabled(!playing);
    ButtonStop->setEnabled(playing);
    TrackBarVolume->setEnabled(playing && TrackBarVolume->maximum() > 0);
    showSelection();
}

void TDlgDecodePreview::ButtonPlayClick() {
    bool started = false;
    {
        BusyCursor busy;
        // The busy cursor covers only the start and is restored before any message box appears.
        started = StartPreview(FControls->Range().BeginSecond);
    }
    if (!started) {
        // Stopping after a failed start clears whatever the engine set up, and the dialog stays
        // idle.
        FEngine.Stop();
        FPrompts.message(QStringLiteral("提示"), QStringLiteral("播放失败！"), PromptIcon::Error);
        return;
    }
    setPlaying(true);
}

void TDlgDecodePreview::ButtonStopClick() {
    // The idle state comes back only when the engine reports the stop; otherwise the buttons stay
    // as they are while playing.
    if (FEngine.Stop()) setPlaying(false);
}

void TDlgDecodePreview::TimerTimer() {
    int64_t current = 0, stop = 0;
    // Ends the preview when the engine says it ended, when the positions cannot be read, or when
    // the current second reached the stop, e.g. current 5 with stop 5.
    if (FEngine.PreviewEnded() || !FEngine.GetPositions(current, stop) || current >= stop) {
        ButtonStopClick();
        return;
    }
    FControls->LabelCurrentTime->setText(timeText(current));
    // The slider takes an int, so any position above INT32_MAX is held at that value.
    FControls->TrackBarDuration->setValue(int(std::min<int64_t>(current, INT32_MAX)));
}

bool TDlgDecodePreview::progressUpdate(int64_t current, int64_t stop) {
    // Without a progress window nothing can cancel, so false keeps the decode going.
    if (!FProgress) return false;
    int percent = 0;
    const int64_t begin = FControls->Range().BeginSecond;
    // Share of the range done: begin 10, stop 70 and current 40 give 30 / 60 * 100 = 50; a stop at
    // or before the begin leaves 0.
    if (stop > begin) percent = int(std::lround(double(current - begin) / double(stop - begin) * 100.0));
    percent = std::clamp(percent, 0, 100);
    // Only a changed percent reaches the window; returning false for a repeat keeps the decode
    // going.
    if (percent == FLastPercent) return false;
    FLastPercent = percent;
    // The window's answer goes back to the engine as the handler's result.
    return FProgress->ProgressUpdate(percent);
}

void TDlgDecodePreview::ButtonDecodeClick() {
    const TDecodeRange range = FControls->Range();
    // Guards the same case that the disabled Decode button already rules out.
    if (range.BeginSecond > range.EndSecond) return;
    Timer->stop();
    // The preview is stopped so that the decode is the only thing the engine runs.
    FEngine.Stop();
    GstDecodeOutcome outcome;
    {
        BusyCursor busy;
        FEngine.SetProgressHandler([this](int64_t current, int64_t stop) { return progressUpdate(current, stop); });
        // -1 differs from every clamped percent, so the first progress value is always sent, even
        // when it is 0.
        FLastPercent = -1;
        if (FProgress) FProgress->ProgressBegin(0, 100, "正在解码");
        // Kept for RangeLength: a range from 12 to 45 gives 33, computed even when the range runs
        // to the end.
        FRangeLength = range.EndSecond - range.BeginSecond;
        outcome = FEngine.Decode({range.BeginSecond, range.EndSecond, range.ToEndOfFile});
        if (FProgress) FProgress->ProgressEnd();
        // The handler is removed after the decode so the engine no longer calls into this dialog.
        FEngine.SetProgressHandler(nullptr);
    }
    if (outcome == GstDecodeOutcome::Failed) {
        FPrompts.message(QStringLiteral("提示"), QStringLiteral("解码失败！"), PromptIcon::Error);
        done(QDialog::Rejected);
        return;
    }
    // A decode cancelled in the progress window also lands here and closes with OK, keeping what
    // was written.
    FOK = true;
    done(QDialog::Accepted);
}

void TDlgDecodePreview::ButtonCancelClick() { reject(); }

void TDlgDecodePreview::reject() {
    // The flag is set before the base class closes, so Cancelled() is already true once the dialog
    // has closed.
    FCancel = true;
    Timer->stop();
    FEngine.Stop();
    QDialog::reject();
}

} // namespace velmor::codecs

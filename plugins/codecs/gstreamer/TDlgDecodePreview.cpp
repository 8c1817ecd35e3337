#include "TDlgDecodePreview.h"

#include "CodecLanguage.h"
#include "PlugInProgress.h"
#include "Prompts.h"
#include "TDlgDecodeFLAC.h"

#include <QApplication>
#include <QGridLayout>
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

constexpr int kTimerInterval = 1000;
constexpr int kVolumeRange = 10000;

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString timeText(int64_t seconds) { return TDlgDecodeFLAC::TimeText(seconds); }

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TDlgDecodePreview::TDlgDecodePreview(GstDecodeEngine& engine, sdk::PlugInProgress* progress, Prompts& prompts,
                                     QWidget* parent, const TDecodePreviewTexts& texts)
    : QDialog(parent), FEngine(engine), FProgress(progress), FPrompts(prompts) {
    setWindowTitle(texts.Caption);
    TrackBarDuration = named(new QSlider(Qt::Horizontal, this), "TrackBarDuration");
    TrackBarDuration->setToolTip(QStringLiteral("Drag the thumb to set time position"));
    TrackBarVolume = named(new QSlider(Qt::Vertical, this), "TrackBarVolume");
    TrackBarVolume->setInvertedAppearance(true); // 0, the loudest, at the top
    TrackBarVolume->setRange(0, kVolumeRange);
    TrackBarVolume->setEnabled(false);
    LabelBeginTime = named(new QLabel(this), "LabelBeginTime");
    LabelBeginPos = named(new QLabel(this), "LabelBeginPos");
    LabelEndTime = named(new QLabel(this), "LabelEndTime");
    LabelEndPos = named(new QLabel(this), "LabelEndPos");
    LabelCurrentTime = named(new QLabel(this), "LabelCurrentTime");
    LabelSelectedLength = named(new QLabel(this), "LabelSelectedLength");
    LabelLength = named(new QLabel(QStringLiteral("Length:"), this), "LabelLength");
    LabelVolume = named(new QLabel(QStringLiteral("Volume:"), this), "LabelVolume");
    ButtonSetBegin = named(new QPushButton(QStringLiteral("Set Begin"), this), "ButtonSetBegin");
    ButtonSetBegin->setToolTip(QStringLiteral("Click to set begin position for decoding"));
    ButtonSetEnd = named(new QPushButton(QStringLiteral("Set End"), this), "ButtonSetEnd");
    ButtonSetEnd->setToolTip(QStringLiteral("Click to set end position for decoding"));
    ButtonPlay = named(new QPushButton(QStringLiteral("Play!"), this), "ButtonPlay");
    ButtonPlay->setToolTip(QStringLiteral("Click to play selected range"));
    ButtonStop = named(new QPushButton(QStringLiteral("Stop!"), this), "ButtonStop");
    ButtonStop->setToolTip(QStringLiteral("Stop playing"));
    ButtonStop->setEnabled(false);
    ButtonDecode = named(new QPushButton(QStringLiteral("Decode!"), this), "ButtonDecode");
    ButtonDecode->setToolTip(QStringLiteral("Click to decode selected range"));
    ButtonDecode->setDefault(true);
    ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
    ButtonCancel->setToolTip(QStringLiteral("Cancel decode operation"));
    ButtonHelp = named(new QPushButton(QStringLiteral("Help"), this), "ButtonHelp");
    ButtonHelp->setToolTip(QStringLiteral("Show help information"));
    Timer = named(new QTimer(this), "Timer");
    Timer->setInterval(kTimerInterval);

    auto* times = new QGridLayout;
    times->addWidget(LabelBeginTime, 0, 0, Qt::AlignLeft);
    times->addWidget(LabelCurrentTime, 0, 1, Qt::AlignHCenter);
    times->addWidget(LabelEndTime, 0, 2, Qt::AlignRight);
    times->addWidget(TrackBarDuration, 1, 0, 1, 3);
    times->addWidget(LabelBeginPos, 2, 0, Qt::AlignLeft);
    times->addWidget(LabelEndPos, 2, 2, Qt::AlignRight);
    auto* length = new QHBoxLayout;
    length->addWidget(LabelLength);
    length->addWidget(LabelSelectedLength);
    length->addStretch();
    length->addWidget(ButtonSetBegin);
    length->addWidget(ButtonSetEnd);
    auto* play = new QHBoxLayout;
    play->addWidget(ButtonPlay);
    play->addWidget(ButtonStop);
    play->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(times);
    left->addLayout(length);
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
    buttons->addWidget(ButtonDecode);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addLayout(buttons);
    setMinimumWidth(480);

    SetDuration(0);
    connect(TrackBarDuration, &QSlider::valueChanged, this,
            [this](int value) { LabelCurrentTime->setText(timeText(value)); });
    connect(TrackBarVolume, &QSlider::valueChanged, this, [this](int value) {
        if (!FEngine.SetVolume(-value)) TrackBarVolume->setEnabled(false);
    });
    connect(ButtonSetBegin, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonSetBeginClick);
    connect(ButtonSetEnd, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonSetEndClick);
    connect(ButtonPlay, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonPlayClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonStopClick);
    connect(ButtonDecode, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonDecodeClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TDlgDecodePreview::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ShowCodecHelp(this); });
    connect(Timer, &QTimer::timeout, this, &TDlgDecodePreview::TimerTimer);
    if (UseChinese()) {
        setWindowTitle(texts.ChineseCaption);
        translate();
    }
}

TDlgDecodePreview::~TDlgDecodePreview() {
    Timer->stop();
    FEngine.Stop();
}

void TDlgDecodePreview::translate() {
    ApplyChineseFont(this);
    ButtonSetBegin->setText(QStringLiteral("设开始位置"));
    ButtonSetBegin->setToolTip(QStringLiteral("按此按钮设置解码开始位置"));
    ButtonSetEnd->setText(QStringLiteral("设结束位置"));
    ButtonSetEnd->setToolTip(QStringLiteral("按此按钮设置解码结束位置"));
    ButtonPlay->setText(QStringLiteral("播放"));
    ButtonPlay->setToolTip(QStringLiteral("按此按钮播放选中段落"));
    ButtonStop->setText(QStringLiteral("停止"));
    ButtonStop->setToolTip(QStringLiteral("停止播放"));
    ButtonDecode->setText(QStringLiteral("解码！"));
    ButtonDecode->setToolTip(QStringLiteral("按此按钮解码选中段落"));
    ButtonCancel->setText(QStringLiteral("取消"));
    ButtonCancel->setToolTip(QStringLiteral("取消打开操作"));
    ButtonHelp->setText(QStringLiteral("帮助"));
    ButtonHelp->setToolTip(QStringLiteral("显示帮助信息"));
    LabelLength->setText(QStringLiteral("长度:"));
    LabelVolume->setText(QStringLiteral("音量"));
    TrackBarDuration->setToolTip(QStringLiteral("拖动滑块可设置时间位置"));
}

void TDlgDecodePreview::SetDuration(int64_t seconds) {
    FSeconds = std::clamp<int64_t>(seconds, 0, INT32_MAX);
    TrackBarDuration->setRange(0, int(FSeconds));
    FBegin = 0;
    FEnd = FSeconds;
    FToEnd = true;
    LabelBeginTime->setText(timeText(0));
    LabelBeginPos->setText(timeText(0));
    LabelEndTime->setText(timeText(FSeconds));
    LabelEndPos->setText(timeText(FSeconds));
    LabelCurrentTime->setText(timeText(TrackBarDuration->value()));
    showSelection();
}

void TDlgDecodePreview::ReadVolume() {
    int32_t volume = 0;
    const QSignalBlocker quiet(TrackBarVolume);
    if (FEngine.GetVolume(volume)) {
        TrackBarVolume->setRange(0, kVolumeRange);
        TrackBarVolume->setValue(-volume);
    } else {
        TrackBarVolume->setRange(0, 0);
    }
    TrackBarVolume->setEnabled(false);
}

void TDlgDecodePreview::ButtonSetBeginClick() {
    FBegin = TrackBarDuration->value();
    LabelBeginTime->setText(timeText(FBegin));
    showSelection();
}

void TDlgDecodePreview::ButtonSetEndClick() {
    FEnd = TrackBarDuration->value();
    FToEnd = FEnd >= FSeconds;
    LabelEndTime->setText(timeText(FEnd));
    showSelection();
}

void TDlgDecodePreview::showSelection() {
    const bool valid = FBegin <= FEnd;
    LabelSelectedLength->setText(valid ? timeText(FEnd - FBegin) : QStringLiteral("--"));
    ButtonDecode->setEnabled(valid && !ButtonStop->isEnabled());
}

bool TDlgDecodePreview::StartPreview(int64_t startSecond) { return FEngine.Preview(startSecond); }

void TDlgDecodePreview::setPlaying(bool playing) {
    if (playing) {
        Timer->start();
    } else {
        Timer->stop();
    }
    ButtonPlay->setEnabled(!playing);
    ButtonStop->setEnabled(playing);
    TrackBarVolume->setEnabled(playing && TrackBarVolume->maximum() > 0);
    showSelection();
}

void TDlgDecodePreview::ButtonPlayClick() {
    bool started = false;
    {
        BusyCursor busy;
        started = StartPreview(FBegin);
    }
    if (!started) {
        FEngine.Stop();
        FPrompts.message(QStringLiteral("提示"), QStringLiteral("播放失败！"), PromptIcon::Error);
        return;
    }
    setPlaying(true);
}

void TDlgDecodePreview::ButtonStopClick() {
    if (FEngine.Stop()) setPlaying(false);
}

void TDlgDecodePreview::TimerTimer() {
    int64_t current = 0, stop = 0;
    if (FEngine.PreviewEnded() || !FEngine.GetPositions(current, stop) || current >= stop) {
        ButtonStopClick();
        return;
    }
    LabelCurrentTime->setText(timeText(current));
    TrackBarDuration->setValue(int(std::min<int64_t>(current, INT32_MAX)));
}

bool TDlgDecodePreview::progressUpdate(int64_t current, int64_t stop) {
    if (!FProgress) return false;
    int percent = 0;
    if (stop > FBegin) percent = int(std::lround(double(current - FBegin) / double(stop - FBegin) * 100.0));
    percent = std::clamp(percent, 0, 100);
    if (percent == FLastPercent) return false;
    FLastPercent = percent;
    return FProgress->ProgressUpdate(percent);
}

void TDlgDecodePreview::ButtonDecodeClick() {
    if (FBegin > FEnd) return;
    Timer->stop();
    FEngine.Stop();
    GstDecodeOutcome outcome;
    {
        BusyCursor busy;
        FEngine.SetProgressHandler([this](int64_t current, int64_t stop) { return progressUpdate(current, stop); });
        FLastPercent = -1;
        if (FProgress) FProgress->ProgressBegin(0, 100, "正在解码");
        FRangeLength = FEnd - FBegin;
        outcome = FEngine.Decode({FBegin, FEnd, FToEnd});
        if (FProgress) FProgress->ProgressEnd();
        FEngine.SetProgressHandler(nullptr);
    }
    if (outcome == GstDecodeOutcome::Failed) {
        FPrompts.message(QStringLiteral("提示"), QStringLiteral("解码失败！"), PromptIcon::Error);
        done(QDialog::Rejected);
        return;
    }
    FOK = true;
    done(QDialog::Accepted);
}

void TDlgDecodePreview::ButtonCancelClick() { reject(); }

void TDlgDecodePreview::reject() {
    FCancel = true;
    Timer->stop();
    FEngine.Stop();
    QDialog::reject();
}

} // namespace velmor::codecs

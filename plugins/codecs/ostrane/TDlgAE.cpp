#include "TDlgAE.h"

#include "CodecLanguage.h"
#include "ProgramPaths.h"
#include "TAEVideoView.h"
#include "TDlgDecodeFLAC.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmor::ostrane {

namespace {

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString timeText(int64_t seconds) { return codecs::TDlgDecodeFLAC::TimeText(seconds); }

void box(const codecs::CodecCall& call, const QString& caption, const QString& text) {
    codecs::CodecPrompts(call.Resource.ParentWindow).message(caption, text, PromptIcon::Error);
}

// The hourglass for as long as the dialog prepares or decodes.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TDlgAE::TDlgAE(codecs::CodecCall& call, QWidget* parent) : QDialog(parent), FCall(call), FAE(std::make_unique<TAE>()) {
    setObjectName(QStringLiteral("DlgAE"));
    setWindowTitle(QStringLiteral("Audio Extractor"));
    TrackBarDuration = named(new QSlider(Qt::Horizontal, this), "TrackBarDuration");
    TrackBarDuration->setRange(0, 0);
    TrackBarDuration->setToolTip(QStringLiteral("Drag the thumb to set time position"));
    LabelBeginTime = named(new QLabel(QStringLiteral("Begin Time"), this), "LabelBeginTime");
    LabelBeginPos = named(new QLabel(timeText(0), this), "LabelBeginPos");
    LabelEndTime = named(new QLabel(QStringLiteral("End Time"), this), "LabelEndTime");
    LabelEndPos = named(new QLabel(timeText(0), this), "LabelEndPos");
    LabelCurrentTime = named(new QLabel(QStringLiteral("Current Time"), this), "LabelCurrentTime");
    LabelSelectedLength = named(new QLabel(timeText(0), this), "LabelSelectedLength");
    LabelLength = named(new QLabel(QStringLiteral("Length:"), this), "LabelLength");
    LabelVolume = named(new QLabel(QStringLiteral("Volume:"), this), "LabelVolume");
    TrackBarVolume = named(new QSlider(Qt::Horizontal, this), "TrackBarVolume");
    TrackBarVolume->setRange(0, 0);
    TrackBarVolume->setEnabled(false);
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
    CheckBoxShowVideo = named(new QCheckBox(QStringLiteral("Show Video"), this), "CheckBoxShowVideo");
    CheckBoxShowVideo->setChecked(true);
    PanelVideo = new TAEVideoView(this);
    PanelVideo->hide();
    TimerPlay = named(new QTimer(this), "TimerPlay");
    TimerPlay->setInterval(1000);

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
    play->addWidget(CheckBoxShowVideo);
    play->addStretch();
    play->addWidget(LabelVolume);
    play->addWidget(TrackBarVolume);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonDecode);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* form = new QVBoxLayout(this);
    form->addWidget(PanelVideo, 0, Qt::AlignHCenter);
    form->addLayout(times);
    form->addLayout(length);
    form->addLayout(play);
    form->addLayout(buttons);
    setMinimumWidth(460);

    connect(TrackBarDuration, &QSlider::valueChanged, this,
            [this](int value) { LabelCurrentTime->setText(timeText(value)); });
    connect(ButtonSetBegin, &QPushButton::clicked, this, [this] {
        FBegin = TrackBarDuration->value();
        LabelBeginPos->setText(timeText(FBegin));
        showSelection();
    });
    connect(ButtonSetEnd, &QPushButton::clicked, this, [this] {
        FEnd = TrackBarDuration->value();
        LabelEndPos->setText(timeText(FEnd));
        showSelection();
    });
    connect(ButtonPlay, &QPushButton::clicked, this, &TDlgAE::ButtonPlayClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TDlgAE::ButtonStopClick);
    connect(ButtonDecode, &QPushButton::clicked, this, &TDlgAE::ButtonDecodeClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { codecs::ShowCodecHelp(this); });
    connect(TimerPlay, &QTimer::timeout, this, &TDlgAE::TimerPlayTimer);
    connect(TrackBarVolume, &QSlider::valueChanged, this, [this](int value) {
        if (FAE->SetVolume(-value) != kAEOk) TrackBarVolume->setEnabled(false);
    });
    connect(this, &QDialog::rejected, this, [this] { FCancelled = true; });
    FAE->SetFrameHandler([view = PanelVideo](const uint8_t* rgbx, int width, int height, int stride) {
        view->ShowFrame(rgbx, width, height, stride);
    });
    if (codecs::UseChinese()) translate();
}

TDlgAE::~TDlgAE() { FAE->Done(); }

void TDlgAE::translate() {
    codecs::ApplyChineseFont(this);
    setWindowTitle(QStringLiteral("通用音频解码器"));
    LabelBeginTime->setText(QStringLiteral("开始位置"));
    LabelEndTime->setText(QStringLiteral("结束位置"));
    LabelCurrentTime->setText(QStringLiteral("当前位置"));
    ButtonSetBegin->setText(QStringLiteral("设开始位置"));
    ButtonSetBegin->setToolTip(QStringLiteral("按此按钮设置解码开始位置"));
    ButtonSetEnd->setText(QStringLiteral("设结束位置"));
    ButtonSetEnd->setToolTip(QStringLiteral("按此按钮设置解码结束位置"));
    ButtonDecode->setText(QStringLiteral("解码！"));
    ButtonDecode->setToolTip(QStringLiteral("按此按钮解码选中段落"));
    ButtonPlay->setText(QStringLiteral("播放"));
    ButtonPlay->setToolTip(QStringLiteral("按此按钮播放选中段落"));
    ButtonStop->setText(QStringLiteral("停止"));
    ButtonStop->setToolTip(QStringLiteral("停止播放"));
    ButtonCancel->setText(QStringLiteral("取消"));
    ButtonCancel->setToolTip(QStringLiteral("取消打开操作"));
    ButtonHelp->setText(QStringLiteral("帮助"));
    ButtonHelp->setToolTip(QStringLiteral("显示帮助信息"));
    LabelLength->setText(QStringLiteral("长度:"));
    LabelVolume->setText(QStringLiteral("音量"));
    CheckBoxShowVideo->setText(QStringLiteral("显示视频"));
    TrackBarDuration->setToolTip(QStringLiteral("拖动滑块可设置时间位置"));
}

bool TDlgAE::prepare(const std::string& FileName, const std::string& DataFileName) {
    WaitCursor wait;
    const std::string programFolder = ProgramPaths::ofHostProgram(FCall.Resource.HostExeName).programFolder();
    if (FAE->Init(programFolder) != kAEOk) {
        box(FCall, windowTitle(), QString::fromStdString(FAE->Error()));
        return false;
    }
    if (!FPreviewSink.empty()) FAE->SetPreviewSink(FPreviewSink);
    const int32_t source = FAE->SetSourceFile(FileName);
    if (source == kAENoAudio) {
        box(FCall, windowTitle(), QStringLiteral("filter not found, maybe no audio."));
        return false;
    }
    if (source != kAEOk && source != kAENoVideo) return false;
    if (FAE->SetDumpFile(DataFileName) != kAEOk) return false;
    if (FAE->NoVideo()) {
        CheckBoxShowVideo->setChecked(false);
        CheckBoxShowVideo->setEnabled(false);
    }
    std::string refusal;
    if (FAE->GetFormat(FFormat, &refusal) != kAEOk) {
        if (!refusal.empty()) box(FCall, windowTitle(), QString::fromStdString(refusal));
        return false;
    }
    double duration = 0;
    if (FAE->GetDuration(duration) == kAEOk) {
        FSeconds = std::clamp<int64_t>(int64_t(duration), 0, INT32_MAX);
        TrackBarDuration->setRange(0, int(FSeconds));
        FEnd = FSeconds;
        LabelEndPos->setText(timeText(FSeconds));
    }
    showSelection();
    int32_t volume = 0;
    if (FAE->GetVolume(volume) == kAEOk) {
        TrackBarVolume->setRange(0, 10000);
        TrackBarVolume->setValue(-volume);
    }
    return true;
}

bool TDlgAE::Execute(const std::string& FileName, const std::string& DataFileName, TAEExtraction& extraction) {
    FOK = false;
    FCancelled = false;
    if (prepare(FileName, DataFileName)) exec();
    FAE->Done();
    extraction.Format = FFormat;
    extraction.RangeLength = FEnd - FBegin;
    extraction.ToEnd = FEnd >= FSeconds;
    return FOK;
}

void TDlgAE::showSelection() {
    const bool valid = FBegin <= FEnd;
    LabelSelectedLength->setText(valid ? timeText(FEnd - FBegin) : QStringLiteral("--"));
    ButtonDecode->setEnabled(valid && !TimerPlay->isActive());
}

void TDlgAE::setPlaying(bool playing) {
    if (playing) {
        TimerPlay->start();
    } else {
        TimerPlay->stop();
        PanelVideo->hide();
        PanelVideo->Clear();
    }
    ButtonPlay->setEnabled(!playing);
    ButtonStop->setEnabled(playing);
    TrackBarVolume->setEnabled(playing && TrackBarVolume->maximum() > 0);
    showSelection();
}

void TDlgAE::ButtonPlayClick() {
    const bool showVideo = CheckBoxShowVideo->isChecked();
    if (FAE->Preview(showVideo, FBegin) != kAEOk) {
        box(FCall, windowTitle(), QStringLiteral("播放失败！"));
        return;
    }
    PanelVideo->setVisible(showVideo);
    setPlaying(true);
}

void TDlgAE::ButtonStopClick() {
    if (FAE->Stop() == kAEOk) setPlaying(false);
}

void TDlgAE::TimerPlayTimer() {
    int64_t current = 0, stop = 0;
    if (FAE->GetPositions(current, stop) != kAEOk || current >= stop || FAE->PreviewEnded()) {
        ButtonStopClick();
        return;
    }
    LabelCurrentTime->setText(timeText(current));
    TrackBarDuration->setValue(int(std::clamp<int64_t>(current, 0, FSeconds)));
}

bool TDlgAE::progressUpdate(int64_t current, int64_t stop) {
    const double span = double(stop - FRangeStart);
    const int32_t percent =
        span > 0 ? int32_t(std::clamp(std::nearbyint(double(current - FRangeStart) / span * 100.0), 0.0, 100.0)) : 0;
    if (percent != FLastPercent) FLastPercent = percent;
    return FCall.Progress.ProgressUpdate(FLastPercent);
}

void TDlgAE::ButtonDecodeClick() {
    TimerPlay->stop();
    FAE->Stop();
    bool decoded = false;
    {
        WaitCursor wait;
        FAE->SetProgressHandler([this](int64_t current, int64_t stop) { return progressUpdate(current, stop); });
        FLastPercent = -1;
        FCall.Progress.ProgressBegin(0, 100, "正在解码");
        FRangeStart = FBegin;
        // A range that ends at the bar's maximum runs to the stream's end: the bar counts whole seconds only.
        decoded = FAE->Decode(FEnd >= FSeconds, true, FEnd, FBegin) == kAEOk;
        FCall.Progress.ProgressEnd();
        FAE->SetProgressHandler({});
    }
    if (!decoded) {
        box(FCall, windowTitle(), QStringLiteral("解码失败！"));
        reject();
        FCancelled = false;
        return;
    }
    FOK = true;
    accept();
}

} // namespace velmor::ostrane

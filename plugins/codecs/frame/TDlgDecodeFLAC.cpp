#include "TDlgDecodeFLAC.h"

#include "CodecLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor::codecs {

namespace {

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

QString TDlgDecodeFLAC::TimeText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TDlgDecodeFLAC::TDlgDecodeFLAC(int64_t seconds, QWidget* parent, const TDecodeRangeTexts& texts)
    : QDialog(parent), FSeconds(std::clamp<int64_t>(seconds, 0, INT32_MAX)) {
    setObjectName(QStringLiteral("DlgDecodeFLAC"));
    setWindowTitle(texts.Caption);
    TrackBarDuration = named(new QSlider(Qt::Horizontal, this), "TrackBarDuration");
    TrackBarDuration->setRange(0, int(FSeconds));
    TrackBarDuration->setToolTip(QStringLiteral("Drag the thumb to set time position"));
    LabelBeginTime = named(new QLabel(this), "LabelBeginTime");
    LabelBeginPos = named(new QLabel(this), "LabelBeginPos");
    LabelEndTime = named(new QLabel(this), "LabelEndTime");
    LabelEndPos = named(new QLabel(this), "LabelEndPos");
    LabelCurrentTime = named(new QLabel(this), "LabelCurrentTime");
    LabelSelectedLength = named(new QLabel(this), "LabelSelectedLength");
    LabelLength = named(new QLabel(QStringLiteral("Length:"), this), "LabelLength");
    ButtonSetBegin = named(new QPushButton(QStringLiteral("Set Begin"), this), "ButtonSetBegin");
    ButtonSetBegin->setToolTip(QStringLiteral("Click to set begin position for decoding"));
    ButtonSetEnd = named(new QPushButton(QStringLiteral("Set End"), this), "ButtonSetEnd");
    ButtonSetEnd->setToolTip(QStringLiteral("Click to set end position for decoding"));
    ButtonDecode = named(new QPushButton(QStringLiteral("Decode!"), this), "ButtonDecode");
    ButtonDecode->setToolTip(QStringLiteral("Click to decode selected range"));
    ButtonDecode->setDefault(true);
    ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
    ButtonCancel->setToolTip(QStringLiteral("Cancel decode operation"));
    ButtonHelp = named(new QPushButton(QStringLiteral("Help"), this), "ButtonHelp");
    ButtonHelp->setToolTip(QStringLiteral("Show help information"));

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonDecode);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* form = new QVBoxLayout(this);
    form->addLayout(times);
    form->addLayout(length);
    form->addLayout(buttons);
    setMinimumWidth(420);

    FRange = {0, FSeconds, true};
    LabelBeginTime->setText(TimeText(0));
    LabelBeginPos->setText(TimeText(0));
    LabelEndTime->setText(TimeText(FSeconds));
    LabelEndPos->setText(TimeText(FSeconds));
    LabelCurrentTime->setText(TimeText(0));
    showSelection();

    connect(TrackBarDuration, &QSlider::valueChanged, this,
            [this](int value) { LabelCurrentTime->setText(TimeText(value)); });
    connect(ButtonSetBegin, &QPushButton::clicked, this, &TDlgDecodeFLAC::ButtonSetBeginClick);
    connect(ButtonSetEnd, &QPushButton::clicked, this, &TDlgDecodeFLAC::ButtonSetEndClick);
    connect(ButtonDecode, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ShowCodecHelp(this); });
    if (UseChinese()) {
        setWindowTitle(texts.ChineseCaption);
        translate();
    }
}

void TDlgDecodeFLAC::translate() {
    ApplyChineseFont(this);
    ButtonSetBegin->setText(QStringLiteral("设开始位置"));
    ButtonSetBegin->setToolTip(QStringLiteral("按此按钮设置解码开始位置"));
    ButtonSetEnd->setText(QStringLiteral("设结束位置"));
    ButtonSetEnd->setToolTip(QStringLiteral("按此按钮设置解码结束位置"));
    ButtonDecode->setText(QStringLiteral("解码！"));
    ButtonDecode->setToolTip(QStringLiteral("按此按钮解码选中段落"));
    ButtonCancel->setText(QStringLiteral("取消"));
    ButtonCancel->setToolTip(QStringLiteral("取消打开操作"));
    ButtonHelp->setText(QStringLiteral("帮助"));
    ButtonHelp->setToolTip(QStringLiteral("显示帮助信息"));
    LabelLength->setText(QStringLiteral("长度:"));
    TrackBarDuration->setToolTip(QStringLiteral("拖动滑块可设置时间位置"));
}

void TDlgDecodeFLAC::ButtonSetBeginClick() {
    FRange.BeginSecond = TrackBarDuration->value();
    LabelBeginTime->setText(TimeText(FRange.BeginSecond));
    showSelection();
}

void TDlgDecodeFLAC::ButtonSetEndClick() {
    FRange.EndSecond = TrackBarDuration->value();
    // At the maximum the whole tail is meant, also the part of a second behind the last whole one.
    FRange.ToEndOfFile = FRange.EndSecond >= FSeconds;
    LabelEndTime->setText(TimeText(FRange.EndSecond));
    showSelection();
}

void TDlgDecodeFLAC::showSelection() {
    const bool valid = FRange.BeginSecond <= FRange.EndSecond;
    LabelSelectedLength->setText(valid ? TimeText(FRange.EndSecond - FRange.BeginSecond) : QStringLiteral("--"));
    ButtonDecode->setEnabled(valid);
}

} // namespace velmor::codecs
